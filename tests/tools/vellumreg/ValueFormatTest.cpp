// Value data as `query` and `compare` show it, and type names both ways.
#include "ValueFormat.h"
#include "VellumregTest.h"

namespace vellumreg_test {
namespace {

using vellumreg::FormatData;

TEST(ValueFormatTest, DataAsShown) {
  struct Row {
    uint32_t type;
    std::string data;
    std::string shown;
  };
  const Row rows[] = {
      // Strings without the one terminating zero that Windows' tools store; other zeros shown.
      {regapi::REG_SZ, std::string("ab\0", 3), "ab"},
      {regapi::REG_SZ, std::string("ab\0\0", 4), "ab\\0"},
      {regapi::REG_SZ, std::string("a\0b", 3), "a\\0b"},
      {regapi::REG_SZ, std::string("\0", 1), ""},
      {regapi::REG_SZ, "", ""},
      {regapi::REG_EXPAND_SZ, std::string("%T%\0", 4), "%T%"},
      {regapi::REG_MULTI_SZ, std::string("a\0b\0\0", 5), "a\\0b"},
      {regapi::REG_MULTI_SZ, std::string("a\0", 2), "a"},
      {regapi::REG_MULTI_SZ, std::string("\0\0", 2), ""},
      {regapi::REG_MULTI_SZ, "ab", "ab"},
      {regapi::REG_NONE, "ab", "6162"},
      {regapi::REG_DWORD, "\x04\x03\x02\x01", "0x1020304"},
      {regapi::REG_DWORD_BIG_ENDIAN, "\x01\x02\x03\x04", "0x4030201"},  // a tag: little-endian
      {regapi::REG_DWORD_BIG_ENDIAN, std::string("\0\0\0\0", 4), "0x0"},
      {regapi::REG_DWORD_BIG_ENDIAN, "\x01\x02\x03", "010203"},
      {regapi::REG_QWORD, "\x08\x07\x06\x05\x04\x03\x02\x01", "0x102030405060708"},
      {regapi::REG_QWORD, "\x01\x02", "0102"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.type) + " " + testing::PrintToString(row.data));
    EXPECT_EQ(FormatData(row.type, Bytes(row.data)), row.shown);
  }
}

TEST(ValueFormatTest, TypeNames) {
  EXPECT_EQ(vellumreg::TypeName(regapi::REG_DWORD), "REG_DWORD");
  EXPECT_EQ(vellumreg::TypeName(regapi::REG_DWORD_BIG_ENDIAN), "REG_DWORD_BIG_ENDIAN");
  // A type without a name is shown as its number in hex.
  EXPECT_EQ(vellumreg::TypeName(6), "0x6");
  struct Row {
    std::string text;
    uint32_t type;
  };
  // Parsing takes more than TypeName gives: a second name for REG_DWORD, lower case, and decimal
  // or hex numbers.
  const Row rows[] = {{"REG_DWORD_LITTLE_ENDIAN", regapi::REG_DWORD},
                      {"reg_dword_big_endian", regapi::REG_DWORD_BIG_ENDIAN},
                      {"REG_QWORD", regapi::REG_QWORD},
                      {"5", regapi::REG_DWORD_BIG_ENDIAN},
                      {"0x1234", 0x1234}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    // A value that no row expects, so a parse that reports success without storing a type fails.
    uint32_t type = 99;
    ASSERT_TRUE(vellumreg::ParseTypeName(row.text, &type));
    EXPECT_EQ(type, row.type);
  }
  uint32_t type = 0;
  EXPECT_FALSE(vellumreg::ParseTypeName("REG_DWORD_MIDDLE_ENDIAN", &type));
}

}  // namespace
}  // namespace vellumreg_test
