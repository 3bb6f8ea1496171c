// Text between the store's 8-bit text and the UTF-16 of Unicode .reg files.
#include "TextCodec.h"
#include "VellumregTest.h"

namespace vellumreg_test {
namespace {

using namespace vellumreg;

TEST(TextCodecTest, AsciiIsTheSameEverywhere) {
  EXPECT_EQ(StoreTextToUtf16("Abc \\\"[]"), u"Abc \\\"[]");
  EXPECT_EQ(Utf16ToStoreText(u"Abc"), "Abc");
  EXPECT_TRUE(SurvivesUtf16(std::string("a\0b", 3)));
}

TEST(TextCodecTest, LinuxTakesUtf8AndWindows1252ForOtherBytes) {
  VELLUM_SKIP_ON_WIN32("8-bit text is the ANSI code page there");
#ifndef _WIN32
  struct Row {
    std::string bytes;
    std::u16string units;
    bool survives;
  };
  const Row rows[] = {
      {"\xC3\xA9", u"\u00E9", true},
      {"\xE2\x82\xAC", u"\u20AC", true},
      {"\xF0\x9F\x98\x80", u"\U0001F600", true},
      {"\xE9", u"\u00E9", false},                      // Latin-1 e acute
      {"\x80\x9F", u"\u20AC\u0178", false},            // Windows-1252's euro and Y diaeresis
      {"\x81\x8D", u"\u0081\u008D", false},            // undefined there: the C1 control
      {"\xC3", u"\u00C3", false},                      // a cut sequence
      {"\xC0\x80", u"\u00C0\u20AC", false},            // an overlong zero
      {"\xED\xA0\x80", u"\u00ED\u00A0\u20AC", false},  // an encoded surrogate
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.bytes));
    EXPECT_EQ(StoreTextToUtf16(row.bytes), row.units);
    EXPECT_EQ(SurvivesUtf16(row.bytes), row.survives);
  }
  EXPECT_EQ(Utf16ToStoreText(u"\u00E9\U0001F600"), "\xC3\xA9\xF0\x9F\x98\x80");
  EXPECT_EQ(Utf16ToStoreText(std::u16string(1, u'\xD800')), "\xEF\xBF\xBD");  // lone surrogate
#endif
}

TEST(TextCodecTest, Utf16LeBytes) {
  EXPECT_EQ(Utf16LeBytes(u"A\u20AC"), std::string("A\0\xAC\x20", 4));
  std::string tail;
  EXPECT_EQ(FromUtf16LeBytes(std::string("A\0\xAC\x20x", 5), &tail), u"A\u20AC");
  EXPECT_EQ(tail, "x");
}

}  // namespace
}  // namespace vellumreg_test
