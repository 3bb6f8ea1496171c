// The fixture key of the golden-file tests: every kind of value, under HKCU\Software\Fixture.
// Values are created in the order of their names, default value first, and subkey names are
// plain letters, so that the store and the Win32 registry enumerate them alike (Wine sorts
// values by name and folds subkey names to lower case for their order).
#pragma once

#include "VellumregTest.h"

namespace vellumreg_test {

inline void SeedFixture() {
  const auto cu = regapi::Root::CurrentUser;
  const std::string k = "Software\\Fixture";
  ASSERT_TRUE(Seed(cu, k, "", regapi::REG_SZ, Bytes("fixture default")));
  ASSERT_TRUE(Seed(cu, k, "Binary", regapi::REG_BINARY, {0x00, 0x01, 0x7F, 0x80, 0xFF}));
  ASSERT_TRUE(Seed(cu, k, "DwordFive", regapi::REG_DWORD, {1, 2, 3, 4, 5}));
  ASSERT_TRUE(Seed(cu, k, "Empty", regapi::REG_SZ, {}));
  ASSERT_TRUE(Seed(cu, k, "Expand", regapi::REG_EXPAND_SZ, Bytes("%TEMP%\\x")));
  ASSERT_TRUE(Seed(cu, k, "Multi", regapi::REG_MULTI_SZ, Bytes(std::string("one\0two\0\0", 9))));
  ASSERT_TRUE(Seed(cu, k, "None", regapi::REG_NONE, {0xAB}));
  ASSERT_TRUE(Seed(cu, k, "Number", regapi::REG_DWORD, {42, 0, 0, 0}));
  ASSERT_TRUE(Seed(cu, k, "Other", 0x1234, {0xDE, 0xAD}));
  ASSERT_TRUE(Seed(cu, k, "Quad", regapi::REG_QWORD, {8, 7, 6, 5, 4, 3, 2, 1}));
  ASSERT_TRUE(Seed(cu, k, "Text", regapi::REG_SZ, Bytes("a \"quoted\" \\ [text] = x")));
  ASSERT_TRUE(Seed(cu, k, "Zero", regapi::REG_SZ, Bytes(std::string("ab\0", 3))));
  ASSERT_TRUE(Seed(cu, k + "\\Alpha", "Level", regapi::REG_DWORD, {1, 0, 0, 0}));
  ASSERT_TRUE(SeedKey(cu, k + "\\Beta"));
  ASSERT_TRUE(Seed(cu, k + "\\Beta\\Deep", "Level", regapi::REG_DWORD, {2, 0, 0, 0}));
}

}  // namespace vellumreg_test
