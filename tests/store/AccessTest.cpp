// Read-only keys and read-only store files: what opens, what reads and what is refused.
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "RegTestUtil.h"
#include "support/TempStore.h"

using namespace store_test;

namespace {

// t\locked is read-only and holds a value and a subkey; t\free is an ordinary key.
class AccessTest : public vellum_test::StoreTest {
 protected:
  // The mark comes last, because the value and the subkey could not be written once it is set. A
  // failed ASSERT here keeps the test body from running.
  void SetUp() override {
    Key locked = MustCreate(CurrentUser(), "t\\locked");
    ASSERT_EQ(SetBytes(locked.get(), "v", REG_SZ, "kept"), ERROR_SUCCESS);
    MustCreate(locked.get(), "child");
    MustCreate(CurrentUser(), "t\\free");
    Key reader;
    ASSERT_EQ(Open(CurrentUser(), "t\\locked", &reader, Access::Read), ERROR_SUCCESS);
    // The handle was opened with Access::Read: setting the mark does not need write access to the
    // key.
    ASSERT_EQ(RegSetKeyReadOnly(reader.get(), true), ERROR_SUCCESS);
  }
};

TEST_F(AccessTest, ReadOnlyKeyOpensOnlyForReading) {
  Key key;
  // Asking for full access is refused outright, not lowered to reading, and the handle stays
  // empty.
  EXPECT_EQ(Open(CurrentUser(), "t\\locked", &key, Access::All), ERROR_ACCESS_DENIED);
  EXPECT_FALSE(key);
  // Creating an existing key opens it, so the mark counts here too. The other case shows that
  // names match regardless of case: otherwise this would make a new key "LOCKED" and succeed.
  EXPECT_EQ(RegCreateKey(CurrentUser(), "t\\LOCKED", Access::All, key.out()), ERROR_ACCESS_DENIED);
  ASSERT_EQ(Open(CurrentUser(), "t\\locked", &key, Access::Read), ERROR_SUCCESS);
  std::string data;
  EXPECT_EQ(GetBytes(key.get(), "v", &data), ERROR_SUCCESS);
  EXPECT_EQ(data, "kept");
  bool marked = false;
  EXPECT_EQ(RegGetKeyReadOnly(key.get(), &marked), ERROR_SUCCESS);
  EXPECT_TRUE(marked);
}

TEST_F(AccessTest, NothingChangesInAReadOnlyKey) {
  Key reader;
  ASSERT_EQ(Open(CurrentUser(), "t\\locked", &reader, Access::Read), ERROR_SUCCESS);
  Key parent;
  ASSERT_EQ(Open(CurrentUser(), "t", &parent), ERROR_SUCCESS);
  Key made;
  // The initializers run in order while the array is built, so all the attempts are over before
  // the first code is checked. The reads at the end therefore show the combined effect of all of
  // them.
  const struct {
    const char* name;
    LONG code;
  } calls[] = {
      {"set value", SetBytes(reader.get(), "v", REG_SZ, "changed")},
      {"new value", SetBytes(reader.get(), "w", REG_SZ, "new")},
      {"delete value", RegDeleteValue(reader.get(), "v")},
      {"create below", RegCreateKey(reader.get(), "new", Access::All, made.out())},
      {"create below from the root",
       RegCreateKey(CurrentUser(), "t\\locked\\new", Access::Read, made.out())},
      {"delete a subkey", RegDeleteKey(reader.get(), "child")},
      {"delete the key", RegDeleteTree(parent.get(), "locked")},
      {"empty the key", RegDeleteTree(reader.get(), "")},
      {"delete the tree above", RegDeleteTree(CurrentUser(), "t")},
  };
  for (const auto& row : calls) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.code, ERROR_ACCESS_DENIED);
  }
  std::string data;
  EXPECT_EQ(GetBytes(reader.get(), "v", &data), ERROR_SUCCESS);
  EXPECT_EQ(data, "kept");
  EXPECT_EQ(ValueNames(reader.get()), std::vector<std::string>{"v"});
  EXPECT_EQ(SubKeyNames(reader.get()), std::vector<std::string>{"child"});
  // t itself has no mark, yet deleting it was refused because of the marked key below. That "free"
  // is still here shows the refusal came without deleting part of the tree.
  EXPECT_EQ(SubKeyNames(parent.get()), (std::vector<std::string>{"free", "locked"}));
}

TEST_F(AccessTest, TheMarkAppliesToThatKeyAlone) {
  Key child;
  // The child lies below the marked key and t above it; both still open with full access, so the
  // mark is passed neither down nor up.
  ASSERT_EQ(Open(CurrentUser(), "t\\locked\\child", &child, Access::All), ERROR_SUCCESS);
  EXPECT_EQ(SetBytes(child.get(), "v", REG_SZ, "fine"), ERROR_SUCCESS);
  Key parent;
  EXPECT_EQ(Open(CurrentUser(), "t", &parent, Access::All), ERROR_SUCCESS);
}

TEST_F(AccessTest, ClearingTheMarkGivesFullAccessBack) {
  Key reader;
  ASSERT_EQ(Open(CurrentUser(), "t\\locked", &reader, Access::Read), ERROR_SUCCESS);
  // Clearing has to work through a read handle, since a marked key cannot be opened with
  // Access::All.
  ASSERT_EQ(RegSetKeyReadOnly(reader.get(), false), ERROR_SUCCESS);
  Key key;
  // Opens a second handle for the write, because reader keeps the read access it was opened with.
  ASSERT_EQ(Open(CurrentUser(), "t\\locked", &key, Access::All), ERROR_SUCCESS);
  EXPECT_EQ(SetBytes(key.get(), "v", REG_SZ, "changed"), ERROR_SUCCESS);
}

TEST_F(AccessTest, AReadHandleDoesNotWrite) {
  Key reader;
  ASSERT_EQ(Open(CurrentUser(), "t\\free", &reader, Access::Read), ERROR_SUCCESS);
  // t\free carries no mark, so this refusal comes from the access the handle was opened with.
  EXPECT_EQ(SetBytes(reader.get(), "v", REG_SZ, "x"), ERROR_ACCESS_DENIED);
  // There is no value "v" here, yet the answer is access denied and not file not found: access is
  // checked before the value is looked up.
  EXPECT_EQ(RegDeleteValue(reader.get(), "v"), ERROR_ACCESS_DENIED);
  std::string data;
  EXPECT_EQ(GetBytes(reader.get(), "v", &data), ERROR_FILE_NOT_FOUND);
}

// A store file that the user may not write: opened read-only, as if every key were read-only.
TEST(ReadOnlyStoreFile, BehavesAsIfEveryKeyWereReadOnly) {
  if (geteuid() == 0) GTEST_SKIP() << "file permissions do not bind root; the seam test covers it";
  vellum_test::TempStore store;
  {
    Key key = MustCreate(CurrentUser(), "k");
    ASSERT_EQ(SetBytes(key.get(), "v", REG_SZ, "1"), ERROR_SUCCESS);
  }
  // An open descriptor keeps the rights it was opened with, so the store has to be reopened after
  // the chmod for the new mode to matter.
  RegReconnect();
  ASSERT_EQ(chmod(store.File().c_str(), 0400), 0);
  Key key;
  // No key was marked here; the refusal comes from the file's mode alone.
  EXPECT_EQ(Open(CurrentUser(), "k", &key, Access::All), ERROR_ACCESS_DENIED);
  ASSERT_EQ(Open(CurrentUser(), "k", &key, Access::Read), ERROR_SUCCESS);
  std::string data;
  EXPECT_EQ(GetBytes(key.get(), "v", &data), ERROR_SUCCESS);
  EXPECT_EQ(data, "1");
  // Even the root handle, which the test never opened itself, is refused a write.
  EXPECT_EQ(SetBytes(CurrentUser(), "v", REG_SZ, "x"), ERROR_ACCESS_DENIED);
  Key made;
  EXPECT_EQ(RegCreateKey(CurrentUser(), "new", Access::Read, made.out()), ERROR_ACCESS_DENIED);
  RegReconnect();
  // Gives the owner write access back, so that later use of the file is not bound by this test's
  // mode.
  chmod(store.File().c_str(), 0600);
}

}  // namespace
