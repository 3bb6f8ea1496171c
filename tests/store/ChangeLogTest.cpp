// The change log: another process's commit makes this one forget only what it changed, a writer
// the log cannot follow makes it forget everything, and RegNotifyChangeKeyValue's registrations
// are signalled by what changed, where, and once.
#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "OtherConnection.h"
#include "RegTestUtil.h"
#include "WorkerRun.h"
#include "StoreSeam.h"
#include "support/TempStore.h"


using namespace store_test;

namespace {


std::string Read(HKEY key, const std::string& name) {
  std::string data;
  const LONG code = GetBytes(key, name, &data);
  return code == ERROR_SUCCESS ? data : "#" + std::to_string(code);
}

class ChangeLogTest : public vellum_test::StoreTest {};

// Values of two keys held in memory; another process changes one value: the others are still
// answered from memory, the changed one is read anew. (The first commit of another process that
// meets the cache makes this one listen; nothing was logged for it before.)
TEST_F(ChangeLogTest, AnotherProcesssCommitDropsOnlyWhatItChanged) {
  {
    Key a = MustCreate(CurrentUser(), "A");
    Key b = MustCreate(CurrentUser(), "B");
    for (const char* name : {"v1", "v2", "v3"}) {
      ASSERT_EQ(SetBytes(a.get(), name, REG_SZ, std::string("a") + name), ERROR_SUCCESS);
      ASSERT_EQ(SetBytes(b.get(), name, REG_SZ, std::string("b") + name), ERROR_SUCCESS);
    }
  }
  Key a, b;
  ASSERT_EQ(Open(CurrentUser(), "A", &a, Access::Read), ERROR_SUCCESS);
  ASSERT_EQ(Open(CurrentUser(), "B", &b, Access::Read), ERROR_SUCCESS);
  const auto readAll = [&] {
    for (const char* name : {"v1", "v2", "v3"}) {
      Read(a.get(), name);
      Read(b.get(), name);
    }
  };
  readAll();
  ASSERT_EQ(Worker({"setdata", "A", "v2", "first"}), 0);
  EXPECT_EQ(Read(a.get(), "v2"), "first");
  readAll();

  ASSERT_EQ(Worker({"setdata", "A", "v2", "theirs"}), 0);
  EXPECT_EQ(Read(a.get(), "v2"), "theirs");  // read anew
  const uint64_t statements = vcl::regapi::seam::StatementsRun.load();
  EXPECT_EQ(Read(a.get(), "v1"), "av1");
  EXPECT_EQ(Read(a.get(), "v3"), "av3");
  EXPECT_EQ(Read(b.get(), "v2"), "bv2");
  EXPECT_EQ(vcl::regapi::seam::StatementsRun.load(), statements)
      << "values that did not change were read anew";

  // Once this process listens, its watcher reads the log as soon as another process commits:
  // the next read is answered from memory.
  readAll();
  ASSERT_EQ(Worker({"setdata", "B", "v3", "later"}), 0);
  bool followed = false;
  for (int i = 0; i < 500 && !followed; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const uint64_t before = vcl::regapi::seam::StatementsRun.load();
    followed = Read(a.get(), "v1") == "av1" && vcl::regapi::seam::StatementsRun.load() == before;
  }
  EXPECT_TRUE(followed) << "the watcher never read the log";
  EXPECT_EQ(Read(b.get(), "v3"), "later");

  // A key deleted by another process: its values are gone, the other key's are right.
  ASSERT_EQ(Worker({"deletetree", "A"}), 0);
  EXPECT_EQ(Read(a.get(), "v1"), "#1018");
  EXPECT_EQ(Read(b.get(), "v1"), "bv1");
  Key again;
  EXPECT_EQ(Open(CurrentUser(), "A", &again, Access::Read), ERROR_FILE_NOT_FOUND);
}

// Writers the log cannot follow, or follow too far: a program with the triggers turned off, and
// more entries than are followed one by one. Every answer afterwards is the database's.
TEST_F(ChangeLogTest, WhatTheLogCannotTellDropsEverything) {
  Key k = MustCreate(CurrentUser(), "K");
  ASSERT_EQ(SetBytes(k.get(), "v", REG_SZ, "old"), ERROR_SUCCESS);
  ASSERT_EQ(Read(k.get(), "v"), "old");

  ExecOther(Store.File(), "UPDATE vals SET data = CAST('unlogged' AS BLOB)", false);
  EXPECT_EQ(Read(k.get(), "v"), "unlogged");

  // Far more entries than are followed: one import-sized transaction of another process.
  std::string sql = "BEGIN;";
  for (int i = 0; i < 5000; ++i)
    sql += "INSERT INTO vals(key, folded, seq, name, type, data) SELECT id, CAST('N" +
           std::to_string(i) + "' AS BLOB), " + std::to_string(100 + i) + ", CAST('n" +
           std::to_string(i) +
           "' AS BLOB), 1, CAST('x' AS BLOB) FROM keys WHERE name = CAST('K' "
           "AS BLOB);";
  sql += "UPDATE vals SET data = CAST('many' AS BLOB) WHERE folded = CAST('V' AS BLOB); COMMIT;";
  ExecOther(Store.File(), sql);
  EXPECT_EQ(Read(k.get(), "v"), "many");
  KeyInfo info;
  ASSERT_EQ(RegQueryInfoKey(k.get(), &info), ERROR_SUCCESS);
  EXPECT_EQ(info.values, 5001u);
}

// The log stays bounded, and a reader that fell behind its pruned end takes everything as
// changed.
TEST_F(ChangeLogTest, TheLogIsPrunedAndAReaderBehindItsEndStaysRight) {
  Key k = MustCreate(CurrentUser(), "K");
  ASSERT_EQ(SetBytes(k.get(), "v", REG_SZ, "old"), ERROR_SUCCESS);
  ASSERT_EQ(Read(k.get(), "v"), "old");
  std::string sql = "BEGIN;";
  for (int i = 0; i < 40000; ++i)
    sql += "UPDATE vals SET data = CAST('w" + std::to_string(i) +
           "' AS BLOB) WHERE folded = CAST('V' AS BLOB);";
  sql += "COMMIT;";
  ExecOther(Store.File(), sql);
  EXPECT_EQ(Read(k.get(), "v"), "w39999");
  // Pruned every 1,024 entries to the last 16,384.
  EXPECT_LE(std::stoll(QueryOther(Store.File(), "SELECT count(*) FROM changes")), 16384 + 1024);
}

class NotifyTest : public vellum_test::StoreTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(RegCreateEvent(&FEvent), ERROR_SUCCESS);
    MakeKeys();
  }
  static void MakeKeys() {
    Key k = MustCreate(CurrentUser(), "W\\Sub");
    ASSERT_EQ(SetBytes(k.get(), "v", REG_SZ, "1"), ERROR_SUCCESS);
    MustCreate(CurrentUser(), "Other");
  }
  void TearDown() override { RegCloseEvent(FEvent); }
  HEVENT FEvent = nullptr;
};

// A table of changes made by another process: which registrations each signals. A signal is
// waited for up to five seconds; its absence is checked after the change has been seen by a
// read of this process (which reads the log) and a moment more.
TEST_F(NotifyTest, RegistrationsAreSignalledByWhatChangedAndWhere) {
  struct Row {
    const char* what;
    const char* watched;
    bool subtree;
    uint32_t filter;
    std::vector<std::string> change;  // store_worker's words
    bool signalled;
  };
  const uint32_t values = REG_NOTIFY_CHANGE_LAST_SET, names = REG_NOTIFY_CHANGE_NAME;
  const Row rows[] = {
      {"value set in the key", "W\\Sub", false, values, {"setvalue", "W\\Sub", "x"}, true},
      {"value deleted in the key", "W\\Sub", false, values, {"deletevalue", "W\\Sub", "v"}, true},
      {"value set, names watched", "W\\Sub", false, names, {"setvalue", "W\\Sub", "x"}, false},
      {"value set below, no subtree", "W", false, values, {"setvalue", "W\\Sub", "x"}, false},
      {"value set below, subtree", "W", true, values, {"setvalue", "W\\Sub", "x"}, true},
      {"subkey added", "W", false, names, {"create", "W\\New"}, true},
      {"subkey added deeper, no subtree", "W", false, names, {"create", "W\\Sub\\New"}, false},
      {"subkey added deeper, subtree", "W", true, names, {"create", "W\\Sub\\New"}, true},
      {"subkey deleted", "W", false, names, {"deletetree", "W\\Sub"}, true},
      {"the key itself deleted", "W\\Sub", false, values, {"deletetree", "W"}, true},
      {"another key", "W", true, values | names, {"setvalue", "Other", "x"}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    vellum_test::TempStore store;
    MakeKeys();
    RegResetEvent(FEvent);
    Key watched;
    ASSERT_EQ(Open(CurrentUser(), row.watched, &watched, Access::Read), ERROR_SUCCESS);
    ASSERT_EQ(RegNotifyChangeKeyValue(watched.get(), row.subtree, row.filter, FEvent, true),
              ERROR_SUCCESS);
    ASSERT_EQ(Worker(row.change), 0);
    if (row.signalled) {
      EXPECT_EQ(RegWaitEvent(FEvent, 5000), ERROR_SUCCESS);
    } else {
      Key other;
      Open(CurrentUser(), "Other", &other, Access::Read);
      Read(other.get(), "x");
      EXPECT_EQ(RegWaitEvent(FEvent, 200), WAIT_TIMEOUT);
    }
    watched.Reset();
  }
}

// Signalled once and gone; closing the handle signals; this process's own write signals; the
// synchronous form waits for another thread's write.
TEST_F(NotifyTest, OnceOnlyClosingAndOwnWritesAndWaiting) {
  Key w;
  ASSERT_EQ(Open(CurrentUser(), "W\\Sub", &w), ERROR_SUCCESS);
  ASSERT_EQ(RegNotifyChangeKeyValue(w.get(), false, REG_NOTIFY_CHANGE_LAST_SET, FEvent, true),
            ERROR_SUCCESS);
  ASSERT_EQ(SetBytes(w.get(), "own", REG_SZ, "x"), ERROR_SUCCESS);
  EXPECT_EQ(RegWaitEvent(FEvent, 5000), ERROR_SUCCESS) << "this process's own write";
  RegResetEvent(FEvent);
  ASSERT_EQ(Worker({"setvalue", "W\\Sub", "again"}), 0);
  EXPECT_EQ(Read(w.get(), "again"), "again");
  EXPECT_EQ(RegWaitEvent(FEvent, 200), WAIT_TIMEOUT) << "signalled twice by one registration";

  ASSERT_EQ(RegNotifyChangeKeyValue(w.get(), false, REG_NOTIFY_CHANGE_LAST_SET, FEvent, true),
            ERROR_SUCCESS);
  w.Reset();
  EXPECT_EQ(RegWaitEvent(FEvent, 0), ERROR_SUCCESS) << "closing the handle signals";

  Key sync;
  ASSERT_EQ(Open(CurrentUser(), "W", &sync), ERROR_SUCCESS);
  std::thread writer([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    Key k = MustCreate(CurrentUser(), "W\\Sub");
    SetBytes(k.get(), "late", REG_SZ, "x");
  });
  EXPECT_EQ(RegNotifyChangeKeyValue(sync.get(), true, REG_NOTIFY_CHANGE_LAST_SET, nullptr, false),
            ERROR_SUCCESS);
  writer.join();
  Key k;
  ASSERT_EQ(Open(CurrentUser(), "W\\Sub", &k, Access::Read), ERROR_SUCCESS);
  EXPECT_EQ(Read(k.get(), "late"), "x");

  EXPECT_EQ(RegNotifyChangeKeyValue(sync.get(), true, 0x100, FEvent, true),
            ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegNotifyChangeKeyValue(sync.get(), true, REG_NOTIFY_CHANGE_NAME, nullptr, true),
            ERROR_INVALID_PARAMETER);
}

}  // namespace
