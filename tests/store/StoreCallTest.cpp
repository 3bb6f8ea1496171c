// The store's process-wide calls: snapshots, the integrity check, opening the store up front and
// choosing its file.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "OtherConnection.h"
#include "RegTestUtil.h"
#include "support/TempStore.h"

using namespace store_test;
namespace fs = std::filesystem;

namespace {

std::string ValueOf(std::string_view path, std::string_view name) {
  Key key;
  if (Open(CurrentUser(), path, &key, Access::Read) != ERROR_SUCCESS) return "<no key>";
  std::string bytes;
  return GetBytes(key.get(), name, &bytes) == ERROR_SUCCESS ? bytes : "<no value>";
}

using Snapshot = vellum_test::StoreTest;

// Another connection's commits stay out of a snapshot until its outermost end, also through
// keys opened and closed inside it; writes of this process are refused meanwhile.
TEST_F(Snapshot, ReadsOneStateUntilTheOutermostEnd) {
  {
    Key key = MustCreate(CurrentUser(), "S");
    ASSERT_EQ(SetBytes(key.get(), "v", REG_SZ, "one"), ERROR_SUCCESS);
  }
  const std::string other = "UPDATE vals SET data = CAST('two' AS BLOB)";
  ASSERT_EQ(RegBeginSnapshot(), ERROR_SUCCESS);
  ASSERT_EQ(RegBeginSnapshot(), ERROR_SUCCESS);  // nested
  ExecOther(Store.File(), other.c_str());
  EXPECT_EQ(ValueOf("S", "v"), "one");
  ExecOther(Store.File(), "INSERT INTO keys(parent, name, folded) VALUES(2, x'4e', x'4e')");
  {
    Key root;
    ASSERT_EQ(Open(CurrentUser(), "", &root, Access::Read), ERROR_SUCCESS);
    EXPECT_EQ(SubKeyNames(root.get()), std::vector<std::string>{"S"});
  }

  Key key;
  ASSERT_EQ(Open(CurrentUser(), "S", &key), ERROR_SUCCESS);
  EXPECT_EQ(SetBytes(key.get(), "w", REG_SZ, "x"), ERROR_INVALID_PARAMETER);
  EXPECT_NE(RegErrorText(ERROR_INVALID_PARAMETER).find("snapshot"), std::string::npos);
  Key made;
  EXPECT_EQ(RegCreateKey(CurrentUser(), "New", Access::All, made.out()), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegDeleteTree(CurrentUser(), "S"), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegBeginTransaction(), ERROR_INVALID_PARAMETER);

  ASSERT_EQ(RegEndSnapshot(), ERROR_SUCCESS);
  EXPECT_EQ(ValueOf("S", "v"), "one") << "the outer snapshot still holds";
  ASSERT_EQ(RegEndSnapshot(), ERROR_SUCCESS);
  EXPECT_EQ(RegEndSnapshot(), ERROR_INVALID_PARAMETER) << "no snapshot left";
  std::this_thread::sleep_for(std::chrono::milliseconds(5));  // past the handle's read span
  EXPECT_EQ(ValueOf("S", "v"), "two");
  EXPECT_EQ(SetBytes(key.get(), "w", REG_SZ, "x"), ERROR_SUCCESS);
  key.Reset();
  EXPECT_EQ(ValueOf("N", ""), "<no value>") << "the other connection's key is seen now";
}

// Inside a batch a snapshot shows the batch's state, its own writes included.
TEST_F(Snapshot, InsideABatchSeesTheBatch) {
  ASSERT_EQ(RegBeginTransaction(), ERROR_SUCCESS);
  {
    Key key = MustCreate(CurrentUser(), "B");
    ASSERT_EQ(SetBytes(key.get(), "v", REG_SZ, "batched"), ERROR_SUCCESS);
  }
  ASSERT_EQ(RegBeginSnapshot(), ERROR_SUCCESS);
  EXPECT_EQ(ValueOf("B", "v"), "batched");
  ASSERT_EQ(RegEndSnapshot(), ERROR_SUCCESS);
  ASSERT_EQ(RegCommitTransaction(), ERROR_SUCCESS);
  EXPECT_EQ(ValueOf("B", "v"), "batched");
}

using CheckStore = vellum_test::StoreTest;

TEST_F(CheckStore, SoundStoreHasNoProblems) {
  {
    Key key = MustCreate(CurrentUser(), "a\\b\\c");
    ASSERT_EQ(SetBytes(key.get(), "v", REG_BINARY, std::string(5000, 'x')), ERROR_SUCCESS);
  }
  std::vector<std::string> problems{"stale"};
  EXPECT_EQ(RegCheckStore(&problems), ERROR_SUCCESS);
  EXPECT_TRUE(problems.empty()) << problems.front();
}

// What the check finds: rows that no call can reach, and pages that SQLite finds damaged.
TEST_F(CheckStore, FindsDamage) {
  const struct {
    const char* name;
    const char* sql;       // run on the sound store by another connection, or null
    bool garblePages;      // overwrite the file's later pages with garbage
    const char* expected;  // a part of the first problem
  } rows[] = {
      {"orphan key", "INSERT INTO keys(parent, name, folded) VALUES(9999, x'41', x'41')", false,
       "not below any root"},
      {"orphan value",
       "INSERT INTO vals(key, folded, seq, name, type, data) VALUES(9999, x'', 1, x'', 1, x'')",
       false, "belong to no key"},
      {"missing root", "DELETE FROM keys WHERE id = 4", false, "root keys"},
      {"damaged pages", nullptr, true, ""},  // what SQLite says depends on the page hit
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    vellum_test::TempStore store;
    {
      for (int i = 0; i < 200; ++i) {
        Key key = MustCreate(CurrentUser(), "key" + std::to_string(i));
        ASSERT_EQ(SetBytes(key.get(), "v", REG_SZ, std::string(300, 'a' + i % 26)), ERROR_SUCCESS);
      }
    }
    RegReconnect();  // the last connection folds the WAL into the file
    if (row.sql) ExecOther(store.File(), row.sql);
    if (row.garblePages) {
      const auto size = fs::file_size(store.File());
      ASSERT_GT(size, 16u * 4096);
      std::fstream file(store.File(), std::ios::in | std::ios::out | std::ios::binary);
      file.seekp(8 * 4096);
      const std::string garbage(6 * 4096, '\x5a');
      file.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
    }
    std::vector<std::string> problems;
    EXPECT_EQ(RegCheckStore(&problems), ERROR_BADDB);
    ASSERT_FALSE(problems.empty());
    EXPECT_LE(problems.size(), 20u);
    EXPECT_NE(problems.front().find(row.expected), std::string::npos) << problems.front();
    RegReconnect();
  }
}

// RegOpenStore tells up front what every later call would meet.
TEST(OpenStore, TellsWhetherTheStoreCanBeUsed) {
  const struct {
    const char* name;
    std::string contents;  // of the store file; "-" for no file (a new store)
    LONG code;
    const char* detail;
  } rows[] = {
      {"new store", "-", ERROR_SUCCESS, ""},
      {"empty file", "", ERROR_SUCCESS, ""},
      {"foreign file", std::string(8192, 'q'), ERROR_BADDB, "not a registry store"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    vellum_test::TempStore store;
    if (row.contents != "-") std::ofstream(store.File(), std::ios::binary) << row.contents;
    const LONG code = RegOpenStore();
    EXPECT_EQ(code, row.code) << RegErrorText(code);
    EXPECT_NE(RegErrorText(code).find(row.detail), std::string::npos) << RegErrorText(code);
    // Every later call meets the same answer.
    Key key;
    EXPECT_EQ(RegCreateKey(CurrentUser(), "k", Access::All, key.out()), row.code);
  }
}

class SetLocation : public vellum_test::StoreTest {
 protected:
  ~SetLocation() override { RegSetLocation(""); }
};

// A chosen file is made as the default one is, used from the next call on, and named by
// RegLocation; the empty path goes back to the default.
TEST_F(SetLocation, UsesTheChosenFile) {
  { Key key = MustCreate(CurrentUser(), "InDefault"); }
  const fs::path chosen = Store.Dir() / "made" / "here" / "program.db";
  ASSERT_EQ(RegSetLocation(chosen.string()), ERROR_SUCCESS);
  EXPECT_EQ(RegLocation(), chosen.string());
  Key key;
  EXPECT_EQ(Open(CurrentUser(), "InDefault", &key), ERROR_FILE_NOT_FOUND);
  key = MustCreate(CurrentUser(), "InChosen");
  key.Reset();
  struct stat st;
  ASSERT_EQ(stat(chosen.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(stat(chosen.parent_path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(stat(chosen.parent_path().parent_path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // A handle of the old connection is gone with it.
  Key old = MustCreate(CurrentUser(), "InChosen");
  ASSERT_EQ(RegSetLocation(""), ERROR_SUCCESS);
  EXPECT_EQ(RegLocation(), Store.File().string());
  std::string bytes;
  EXPECT_EQ(GetBytes(old.get(), "", &bytes), ERROR_INVALID_HANDLE);
  old.Release();
  EXPECT_EQ(Open(CurrentUser(), "InDefault", &key), ERROR_SUCCESS);
  EXPECT_EQ(Open(CurrentUser(), "InChosen", &key), ERROR_FILE_NOT_FOUND);
}

TEST_F(SetLocation, RefusesWhatItCannotTake) {
  const fs::path other = Store.Dir() / "other.db";
  EXPECT_EQ(RegSetLocation(std::string("a\0b", 3)), ERROR_INVALID_PARAMETER);
  ASSERT_EQ(RegBeginTransaction(), ERROR_SUCCESS);
  EXPECT_EQ(RegSetLocation(other.string()), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegRollbackTransaction(), ERROR_SUCCESS) << "the batch is still there";
  ASSERT_EQ(RegBeginSnapshot(), ERROR_SUCCESS);
  EXPECT_EQ(RegSetLocation(other.string()), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegEndSnapshot(), ERROR_SUCCESS);
  EXPECT_EQ(RegLocation(), Store.File().string());
  // The same refusals as the default path: a folder in the way of the file.
  fs::create_directory(other);
  ASSERT_EQ(RegSetLocation(other.string()), ERROR_SUCCESS);
  EXPECT_EQ(RegOpenStore(), ERROR_CANTOPEN);
  EXPECT_NE(RegErrorText(ERROR_CANTOPEN).find("not a regular file"), std::string::npos)
      << RegErrorText(ERROR_CANTOPEN);
}

}  // namespace
