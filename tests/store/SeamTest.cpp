// Each fault of the store's seam once: the call fails with the registry's code for it, the
// store is unharmed, and it works again once the fault is gone.
#include <string>

#include <gtest/gtest.h>

#include "RegTestUtil.h"
#include "StoreSeam.h"
#include "support/TempStore.h"

using namespace store_test;
using vcl::regapi::seam::Fault;
using vcl::regapi::seam::ScopedFault;

namespace {

class SeamTest : public vellum_test::StoreTest {
 protected:
  void SetUp() override {
    Key key = MustCreate(CurrentUser(), "s");
    ASSERT_EQ(SetBytes(key.get(), "v", REG_SZ, "before"), ERROR_SUCCESS);
  }

  std::string Value() {
    Key key;
    if (Open(CurrentUser(), "s", &key, Access::Read) != ERROR_SUCCESS) return "<no key>";
    std::string data;
    return GetBytes(key.get(), "v", &data) == ERROR_SUCCESS ? data : "<no value>";
  }

  LONG Write(const char* data) {
    Key key;
    const LONG code = Open(CurrentUser(), "s", &key);
    return code != ERROR_SUCCESS ? code : SetBytes(key.get(), "v", REG_SZ, data);
  }
};

TEST_F(SeamTest, BusyWriteWaitsThenFailsAndReadsGoOn) {
  {
    ScopedFault fault(Fault::Busy, 100);
    EXPECT_EQ(Write("during"), ERROR_BUSY);
    Key made;
    EXPECT_EQ(RegCreateKey(CurrentUser(), "new", Access::All, made.out()), ERROR_BUSY);
    EXPECT_EQ(Value(), "before");
    EXPECT_NE(RegErrorText(ERROR_BUSY).find("locked"), std::string::npos);
    EXPECT_GT(vcl::regapi::seam::FaultHits(), 0u);
  }
  EXPECT_EQ(Write("after"), ERROR_SUCCESS);
  EXPECT_EQ(Value(), "after");
}

TEST_F(SeamTest, ReadOnlyFileRefusesWritesAndFullAccess) {
  {
    ScopedFault fault(Fault::ReadOnly);
    EXPECT_EQ(Value(), "before");
    Key key;
    EXPECT_EQ(Open(CurrentUser(), "s", &key, Access::All), ERROR_ACCESS_DENIED);
    EXPECT_EQ(SetBytes(CurrentUser(), "v", REG_SZ, "x"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegBeginTransaction(), ERROR_ACCESS_DENIED);
    Key reader;
    ASSERT_EQ(Open(CurrentUser(), "s", &reader, Access::Read), ERROR_SUCCESS);
    EXPECT_EQ(RegSetKeyReadOnly(reader.get(), true), ERROR_ACCESS_DENIED);
  }
  EXPECT_EQ(Write("after"), ERROR_SUCCESS);
  EXPECT_EQ(Value(), "after");
}

TEST_F(SeamTest, DiskFullFailsTheWriteAndKeepsTheOldValue) {
  {
    ScopedFault fault(Fault::DiskFull);
    // Big enough that it must reach the file at once.
    Key key;
    ASSERT_EQ(Open(CurrentUser(), "s", &key), ERROR_SUCCESS);
    EXPECT_EQ(SetBytes(key.get(), "v", REG_BINARY, std::string(1 << 20, 'x')), ERROR_DISK_FULL);
    EXPECT_NE(RegErrorText(ERROR_DISK_FULL).find(RegLocation()), std::string::npos);
  }
  EXPECT_EQ(Value(), "before");
  EXPECT_EQ(Write("after"), ERROR_SUCCESS);
  EXPECT_EQ(Value(), "after");
}

TEST_F(SeamTest, DiskFullInABatchLosesTheWholeBatch) {
  ASSERT_EQ(RegBeginTransaction(), ERROR_SUCCESS);
  ASSERT_EQ(Write("in batch"), ERROR_SUCCESS);
  {
    ScopedFault fault(Fault::DiskFull);
    Key key;
    ASSERT_EQ(Open(CurrentUser(), "s", &key), ERROR_SUCCESS);
    // Big enough to spill out of the page cache into the file.
    EXPECT_EQ(SetBytes(key.get(), "big", REG_BINARY, std::string(8 << 20, 'x')), ERROR_DISK_FULL);
  }
  // The batch is doomed: a later write must not land on its own, and the commit fails.
  EXPECT_EQ(Write("after the failure"), ERROR_DISK_FULL);
  Key made;
  EXPECT_EQ(RegCreateKey(CurrentUser(), "new", Access::All, made.out()), ERROR_DISK_FULL);
  EXPECT_EQ(RegCommitTransaction(), ERROR_DISK_FULL);
  EXPECT_EQ(Value(), "before");
  Key probe;
  EXPECT_EQ(Open(CurrentUser(), "new", &probe), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(Write("after"), ERROR_SUCCESS);
}

TEST_F(SeamTest, IoErrorFailsTheCall) {
  {
    ScopedFault fault(Fault::IoError);
    EXPECT_EQ(Write("during"), ERROR_REGISTRY_IO_FAILED);
    const std::string text = RegErrorText(ERROR_REGISTRY_IO_FAILED);
    EXPECT_NE(text.find(RegLocation()), std::string::npos) << text;
    EXPECT_NE(text.find("I/O"), std::string::npos) << text;  // SQLite's own detail follows
  }
  EXPECT_EQ(Value(), "before");
}

TEST_F(SeamTest, IoErrorWhileOpeningFailsEveryCall) {
  RegReconnect();
  {
    ScopedFault fault(Fault::IoError);
    Key key;
    EXPECT_EQ(Open(CurrentUser(), "s", &key, Access::Read), ERROR_REGISTRY_IO_FAILED);
  }
  EXPECT_EQ(Value(), "before");
}

TEST_F(SeamTest, DamagedFileIsReportedAndComesBackWhenSound) {
  {
    ScopedFault fault(Fault::Damaged);
    Key key;
    EXPECT_EQ(Open(CurrentUser(), "s", &key, Access::Read), ERROR_BADDB);
    EXPECT_EQ(Write("during"), ERROR_BADDB);
    EXPECT_NE(RegErrorText(ERROR_BADDB).find(RegLocation()), std::string::npos);
  }
  EXPECT_EQ(Value(), "before");
  EXPECT_EQ(Write("after"), ERROR_SUCCESS) << "the damage was the seam's, not the file's";
}

// A write that fails part of the way through its pages leaves nothing of itself behind: a
// multi-level create appears whole or not at all, and a replaced value keeps its old data.
TEST_F(SeamTest, WriteFailingHalfWayLeavesNothingBehind) {
  int failed = 0, succeeded = 0;
  for (uint64_t after = 0; after < 12; ++after) {
    SCOPED_TRACE("disk full after " + std::to_string(after) + " writes");
    const std::string top = "deep" + std::to_string(after);
    LONG created, replaced;
    {
      vcl::regapi::seam::SetFaultAfter(Fault::DiskFull, after);
      Key key;
      created = RegCreateKey(CurrentUser(), top + "\\a\\b\\c\\d", Access::All, key.out());
      replaced = Write(std::string(20000 + after, 'n').c_str());
      vcl::regapi::seam::SetFault(Fault::None);
    }
    EXPECT_TRUE(created == ERROR_SUCCESS || created == ERROR_DISK_FULL) << created;
    EXPECT_TRUE(replaced == ERROR_SUCCESS || replaced == ERROR_DISK_FULL) << replaced;
    Key probe;
    const LONG topCode = Open(CurrentUser(), top, &probe);
    if (created == ERROR_SUCCESS) {
      ++succeeded;
      EXPECT_EQ(Open(CurrentUser(), top + "\\a\\b\\c\\d", &probe), ERROR_SUCCESS);
    } else {
      ++failed;
      EXPECT_EQ(topCode, ERROR_FILE_NOT_FOUND);
    }
    const std::string now = Value();
    if (replaced == ERROR_SUCCESS) {
      EXPECT_EQ(now, std::string(20000 + after, 'n'));
    } else {
      EXPECT_EQ(now, "before");
    }
    // Whatever happened, the store works on.
    ASSERT_EQ(Write("before"), ERROR_SUCCESS);
    EXPECT_EQ(Value(), "before");
  }
  EXPECT_GT(failed, 0);
  EXPECT_GT(succeeded, 0);
}

}  // namespace
