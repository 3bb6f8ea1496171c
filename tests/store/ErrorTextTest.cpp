// RegErrorText: every code the store returns has a text of its own; the codes about the store
// file name the file, and the detail of the last failure follows its code only.
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "RegTestUtil.h"
#include "support/TempStore.h"

using namespace store_test;

namespace {

TEST(ErrorText, EveryCodeHasItsOwnText) {
  vellum_test::TempStore store;
  const struct {
    LONG code;
    bool namesTheFile;
  } codes[] = {
      {ERROR_SUCCESS, false},
      {ERROR_FILE_NOT_FOUND, false},
      {ERROR_ACCESS_DENIED, false},
      {ERROR_INVALID_HANDLE, false},
      {ERROR_NOT_ENOUGH_MEMORY, false},
      {ERROR_INVALID_PARAMETER, false},
      {ERROR_DISK_FULL, true},
      {ERROR_BAD_PATHNAME, false},
      {ERROR_BUSY, true},
      {ERROR_MORE_DATA, false},
      {ERROR_NO_MORE_ITEMS, false},
      {ERROR_BADDB, true},
      {ERROR_CANTOPEN, true},
      {ERROR_REGISTRY_IO_FAILED, true},
      {ERROR_KEY_DELETED, false},
  };
  std::set<std::string> seen;
  for (const auto& row : codes) {
    SCOPED_TRACE("code " + std::to_string(row.code));
    const std::string text = RegErrorText(row.code);
    EXPECT_TRUE(seen.insert(text).second) << "the same text twice: " << text;
    EXPECT_EQ(text.find(store.File().string()) != std::string::npos, row.namesTheFile) << text;
  }
  EXPECT_EQ(RegErrorText(12345), "error 12345");
}

TEST(ErrorText, DetailFollowsOnlyItsOwnCode) {
  vellum_test::TempStore store;
  Key reader = MustCreate(CurrentUser(), "k");
  ASSERT_EQ(RegOpenKey(CurrentUser(), "k", Access::Read, reader.out()), ERROR_SUCCESS);
  ASSERT_EQ(SetBytes(reader.get(), "v", REG_SZ, "x"), ERROR_ACCESS_DENIED);
  EXPECT_NE(RegErrorText(ERROR_ACCESS_DENIED).find("opened for reading"), std::string::npos)
      << RegErrorText(ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegErrorText(ERROR_FILE_NOT_FOUND).find("opened for reading"), std::string::npos);
  // A later failure of another kind replaces the detail.
  std::string data;
  ASSERT_EQ(GetBytes(reader.get(), "none", &data), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegErrorText(ERROR_ACCESS_DENIED).find("opened for reading"), std::string::npos);
}

}  // namespace
