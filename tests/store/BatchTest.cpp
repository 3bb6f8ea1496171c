// Batches: writes between RegBeginTransaction and RegCommitTransaction land whole or not at all.
#include <string>

#include <gtest/gtest.h>

#include "RegTestUtil.h"
#include "support/TempStore.h"

using namespace store_test;

namespace {

// Each test opens a batch, writes through it, ends it by commit, rollback or reconnect, and then
// looks at keys and values to see what stayed. The fixture stores the value "old" under "existing"
// before any batch begins. WriteSome then creates keys, sets values and deletes "old", so
// additions and a removal can both be checked.
class BatchTest : public vellum_test::StoreTest {
 protected:
  // Writes a few keys and values as an import would.
  void WriteSome() {
    Key a = MustCreate(CurrentUser(), "imp\\a");
    ASSERT_EQ(SetBytes(a.get(), "v", REG_SZ, "1"), ERROR_SUCCESS);
    Key b = MustCreate(CurrentUser(), "imp\\b\\c");
    // The length is given because the data holds zero bytes: built from the literal alone, the
    // string would end after the first byte instead of holding all 4.
    ASSERT_EQ(SetBytes(b.get(), "w", REG_DWORD, std::string("\1\0\0\0", 4)), ERROR_SUCCESS);
    ASSERT_EQ(RegDeleteValue(FExisting.get(), "old"), ERROR_SUCCESS);
  }
  void SetUp() override {
    FExisting = MustCreate(CurrentUser(), "existing");
    ASSERT_EQ(SetBytes(FExisting.get(), "old", REG_SZ, "x"), ERROR_SUCCESS);
  }
  Key FExisting;
};

TEST_F(BatchTest, CommitKeepsEveryWrite) {
  ASSERT_EQ(RegBeginTransaction(), ERROR_SUCCESS);
  WriteSome();
  // Inside the batch its own writes are seen.
  Key c;
  EXPECT_EQ(Open(CurrentUser(), "imp\\b\\c", &c), ERROR_SUCCESS);
  ASSERT_EQ(RegCommitTransaction(), ERROR_SUCCESS);
  // Reconnecting invalidates the open handles, FExisting included, so the keys are opened anew
  // below and the answers come from what was committed.
  RegReconnect();
  Key a;
  EXPECT_EQ(Open(CurrentUser(), "imp\\a", &a), ERROR_SUCCESS);
  std::string data;
  EXPECT_EQ(GetBytes(a.get(), "v", &data), ERROR_SUCCESS);
  Key existing;
  ASSERT_EQ(Open(CurrentUser(), "existing", &existing), ERROR_SUCCESS);
  EXPECT_EQ(GetBytes(existing.get(), "old", &data), ERROR_FILE_NOT_FOUND);
}

TEST_F(BatchTest, RollbackUndoesEveryWrite) {
  ASSERT_EQ(RegBeginTransaction(), ERROR_SUCCESS);
  WriteSome();
  ASSERT_EQ(RegRollbackTransaction(), ERROR_SUCCESS);
  Key imp;
  // "imp" came into being only as the parent of the keys created in the batch, so it must vanish
  // with them.
  EXPECT_EQ(Open(CurrentUser(), "imp", &imp), ERROR_FILE_NOT_FOUND);
  std::string data;
  EXPECT_EQ(GetBytes(FExisting.get(), "old", &data), ERROR_SUCCESS);
  EXPECT_EQ(data, "x");
}

TEST_F(BatchTest, AFailedCallLeavesTheBatchAsItWas) {
  ASSERT_EQ(RegBeginTransaction(), ERROR_SUCCESS);
  Key a = MustCreate(CurrentUser(), "imp\\a");
  ASSERT_EQ(SetBytes(a.get(), "v", REG_SZ, "1"), ERROR_SUCCESS);
  Key refused;
  // The last name, 300 characters long, is refused. The valid "ok" before it must not be left
  // behind, which the open after the commit checks.
  EXPECT_EQ(RegCreateKey(CurrentUser(), "imp\\ok\\" + std::string(300, 'x'), Access::All,
                         refused.out()),
            ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegDeleteKey(CurrentUser(), "imp"), ERROR_ACCESS_DENIED);  // has subkeys
  ASSERT_EQ(RegCommitTransaction(), ERROR_SUCCESS);
  std::string data;
  EXPECT_EQ(GetBytes(a.get(), "v", &data), ERROR_SUCCESS);
  Key ok;
  EXPECT_EQ(Open(CurrentUser(), "imp\\ok", &ok), ERROR_FILE_NOT_FOUND);
}

TEST_F(BatchTest, BatchesDoNotNestAndNeedABegin) {
  EXPECT_EQ(RegCommitTransaction(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegRollbackTransaction(), ERROR_INVALID_PARAMETER);
  ASSERT_EQ(RegBeginTransaction(), ERROR_SUCCESS);
  EXPECT_EQ(RegBeginTransaction(), ERROR_INVALID_PARAMETER);
  // The refused second begin leaves the first batch open, so this commit still succeeds.
  EXPECT_EQ(RegCommitTransaction(), ERROR_SUCCESS);
}

TEST_F(BatchTest, ReconnectDropsAnOpenBatch) {
  ASSERT_EQ(RegBeginTransaction(), ERROR_SUCCESS);
  MustCreate(CurrentUser(), "imp\\lost");
  RegReconnect();
  Key imp;
  EXPECT_EQ(Open(CurrentUser(), "imp", &imp), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegCommitTransaction(), ERROR_INVALID_PARAMETER);
}

}  // namespace
