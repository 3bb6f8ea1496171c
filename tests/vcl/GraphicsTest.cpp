/*
 * Checks the table of colour names and the two lookups built around it, name to value and value to
 * name. A table written out here serves as the reference: the library's table must match it row by
 * row, and then each row must survive both lookups. The remaining tests take inputs that are
 * absent from the table and require a false result with the output argument left alone.
 */
#include <vcl/Graphics.h>

#include <set>
#include <string>

#include <gtest/gtest.h>

namespace {

using vcl::TColor;

// Values are kept as unsigned 32-bit numbers so that those with the top bit set can be written
// plainly; the tests cast to or from TColor. Plain colours carry red in the lowest byte, as clRed
// 0x000000FF and clBlue 0x00FF0000 show.
struct Ident {
  const char* name;
  uint32_t value;
};

// The table in its fixed order, with the values written out.
const Ident Expected[] = {
    {"clBlack", 0x00000000},         {"clMaroon", 0x00000080},
    {"clGreen", 0x00008000},         {"clOlive", 0x00008080},
    {"clNavy", 0x00800000},          {"clPurple", 0x00800080},
    {"clTeal", 0x00808000},          {"clGray", 0x00808080},
    {"clSilver", 0x00C0C0C0},        {"clRed", 0x000000FF},
    {"clLime", 0x0000FF00},          {"clYellow", 0x0000FFFF},
    {"clBlue", 0x00FF0000},          {"clFuchsia", 0x00FF00FF},
    {"clAqua", 0x00FFFF00},          {"clWhite", 0x00FFFFFF},
    {"clScrollBar", 0x80000000},     {"clBackground", 0x80000001},
    {"clActiveCaption", 0x80000002}, {"clInactiveCaption", 0x80000003},
    {"clMenu", 0x80000004},          {"clWindow", 0x80000005},
    {"clWindowFrame", 0x80000006},   {"clMenuText", 0x80000007},
    {"clWindowText", 0x80000008},    {"clCaptionText", 0x80000009},
    {"clActiveBorder", 0x8000000A},  {"clInactiveBorder", 0x8000000B},
    {"clAppWorkSpace", 0x8000000C},  {"clHighlight", 0x8000000D},
    {"clHighlightText", 0x8000000E}, {"clBtnFace", 0x8000000F},
    {"clBtnShadow", 0x80000010},     {"clGrayText", 0x80000011},
    {"clBtnText", 0x80000012},       {"clInactiveCaptionText", 0x80000013},
    {"clBtnHighlight", 0x80000014},  {"cl3DDkShadow", 0x80000015},
    {"cl3DLight", 0x80000016},       {"clInfoText", 0x80000017},
    {"clInfoBk", 0x80000018},        {"clNone", 0x1FFFFFFF},
};

TEST(ColorIdents, FortyTwoNamesInTheirFixedOrder) {
  const auto& table = vcl::ColorIdents();
  // Must stop the test on a mismatch, because the loop indexes both tables with the same i.
  ASSERT_EQ(table.size(), std::size(Expected));
  // A repeated value would make this set smaller than the table. Uniqueness matters to
  // ColorToIdent, which can give back just one name for a value.
  std::set<TColor> values;
  for (size_t i = 0; i < table.size(); ++i) {
    SCOPED_TRACE(Expected[i].name);
    EXPECT_STREQ(table[i].Name, Expected[i].name);
    EXPECT_EQ(static_cast<uint32_t>(table[i].Value), Expected[i].value);
    values.insert(table[i].Value);
  }
  EXPECT_EQ(values.size(), table.size());  // every value has at most one name
  EXPECT_EQ(vcl::clWindowText, static_cast<TColor>(0x80000008u));
  EXPECT_EQ(vcl::clNone, 0x1FFFFFFF);
}

// Looks up by name and then by value. With two names for one value, the second lookup could not
// return the name of both rows.
TEST(ColorIdents, BothWaysForEveryRow) {
  for (const Ident& row : Expected) {
    SCOPED_TRACE(row.name);
    // A value that no row has, so a lookup that reports success without storing a colour is
    // caught.
    TColor color = 12345;
    ASSERT_TRUE(vcl::IdentToColor(row.name, color));
    EXPECT_EQ(static_cast<uint32_t>(color), row.value);
    std::string name;
    ASSERT_TRUE(vcl::ColorToIdent(static_cast<TColor>(row.value), name));
    EXPECT_EQ(name, row.name);
  }
}

TEST(IdentToColor, IgnoresTheCaseOfLettersOnly) {
  struct Row {
    const char* text;
    bool found;
    uint32_t value;
  };
  // Case is folded for letters, but the whole text has to match: blanks at either end, a missing
  // or extra letter, a dropped "cl" prefix and a trailing non-ASCII byte all fail.
  const Row rows[] = {
      {"clred", true, 0x000000FF},
      {"CLRED", true, 0x000000FF},
      {"ClWiNdOwTeXt", true, 0x80000008},
      {"CL3DDKSHADOW", true, 0x80000015},
      {"clnone", true, 0x1FFFFFFF},
      {"clRed ", false, 0},
      {" clRed", false, 0},
      {"clRe", false, 0},
      {"clReds", false, 0},
      {"Red", false, 0},
      {"", false, 0},
      {"clRed\xE9", false, 0},
      {"clOrange", false, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string("\"") + row.text + "\"");
    // Not a colour in the table, so it shows whether a failed lookup wrote to the output.
    TColor color = 777;
    EXPECT_EQ(vcl::IdentToColor(row.text, color), row.found);
    EXPECT_EQ(static_cast<uint32_t>(color),
              row.found ? row.value : 777u);  // untouched if not found
  }
}

TEST(ColorToIdent, ValuesWithoutANameAreNotFound) {
  // Several of these are near misses: 0x80000019 is one past clInfoBk, the last of the 0x80000000
  // range, 0x20000000 is one past clNone, and 0x00000005 is clWindow without its top bit.
  for (uint32_t value : {0x00000005u, 0x00C08000u, 0x80000019u, 0xFFFFFFFFu, 0x20000000u}) {
    SCOPED_TRACE(value);
    std::string name = "unchanged";
    EXPECT_FALSE(vcl::ColorToIdent(static_cast<TColor>(value), name));
    EXPECT_EQ(name, "unchanged");
  }
}

}  // namespace
