#include <vcl/SysUtils.h>

#include <algorithm>
#include <climits>
#include <string>

#include <gtest/gtest.h>

#include "support/Platform.h"

namespace {

using vcl::EConvertError;
using vcl::StrToInt;

std::string Message(const std::string& text) {
  return "'" + text + "' is not a valid integer value";
}

struct Accepted {
  std::string text;
  int32_t value;
};

TEST(StrToInt, AcceptsDecimalAndHexadecimal) {
  const Accepted rows[] = {
      {"0", 0},
      {"7", 7},
      {"-7", -7},
      {"+7", 7},
      {"007", 7},
      {"-0", 0},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"+2147483647", 2147483647},
      {"00000000000000000000012", 12},
      {" 12", 12},
      {"\t\r\n 12", 12},
      {"\x01\x1f 12", 12},
      {"   -12", -12},
      {"$0", 0},
      {"$FA0", 4000},
      {"$fa0", 4000},
      {"$fA0", 4000},
      {"$7FFFFFFF", 2147483647},
      {"$80000000", INT32_MIN},
      {"$FFFFFFFF", -1},
      {"$0000000000FFFFFFFF", -1},
      {" $10", 16},
  };
  for (const Accepted& row : rows) {
    SCOPED_TRACE("text \"" + row.text + "\"");
    EXPECT_EQ(StrToInt(row.text), row.value);
  }
}

TEST(StrToInt, RejectsWithTheWholeTextInTheMessage) {
  const std::string rows[] = {
      "",
      " ",
      "\t",
      "+",
      "-",
      "$",
      "+-1",
      "--1",
      "-$10",
      "+$10",
      "$-1",
      "1 ",
      " 1 ",
      "1x",
      "x1",
      "0x10",
      "1.0",
      "1,000",
      "1e3",
      "$G",
      "$FFFFFFFFF",
      "$100000000",
      "2147483648",
      "-2147483649",
      "99999999999999999999",
      "$ 1",
      "- 1",
      std::string("1\0", 2),
      std::string("\0"
                  "1",
                  2),
      "\x80"
      "1",
      "\xA0"
      "1",  // a no-break space is no blank
  };
  for (const std::string& text : rows) {
    SCOPED_TRACE("text \"" + text + "\"");
    try {
      StrToInt(text);
      ADD_FAILURE() << "accepted";
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), Message(text));
      EXPECT_EQ(std::string(e.what()), Message(text).c_str());
    }
  }
}

TEST(StrToInt, ConvertErrorIsAClassLibraryException) {
  EXPECT_THROW(StrToInt("fast"), vcl::Exception);
  EXPECT_THROW(StrToInt("fast"), std::exception);
}

TEST(IntToStr, SignedDecimal) {
  EXPECT_EQ(vcl::IntToStr(0), "0");
  EXPECT_EQ(vcl::IntToStr(-5), "-5");
  EXPECT_EQ(vcl::IntToStr(INT32_MIN), "-2147483648");
  EXPECT_EQ(vcl::IntToStr(4294967295LL), "4294967295");
}

TEST(Format, FillsPlaceholders) {
  EXPECT_EQ(vcl::Format("Error reading %s.%s: %s", "TCompReg", "Font.Nme",
                        "Property does not exist"),
            "Error reading TCompReg.Font.Nme: Property does not exist");
  EXPECT_EQ(vcl::Format("<binary L=%d>", 44), "<binary L=44>");
  EXPECT_EQ(vcl::Format("%s", ""), "");
  const std::string long_text(5000, 'x');
  EXPECT_EQ(vcl::Format("[%s]", long_text.c_str()), "[" + long_text + "]");
}

struct Comparison {
  std::string a, b;
  int ansi;   // sign of AnsiCompareText
  int ascii;  // sign of CompareText
};

int Sign(int v) { return (v > 0) - (v < 0); }

TEST(CompareText, AsciiAndCodePageLetters) {
  const Comparison rows[] = {
      {"", "", 0, 0},
      {"abc", "ABC", 0, 0},
      {"Traffic_List", "TRAFFIC_LIST", 0, 0},
      {"a", "b", -1, -1},
      {"B", "a", 1, 1},
      {"ab", "abc", -1, -1},
      {"abc", "ab", 1, 1},
      {"[", "{", -1, -1},  // other characters compare exactly
#ifdef _WIN32
      // The system's text is Windows-1252.
      {"\xE9t\xE9", "\xC9T\xC9", 0, 1},  // été / ÉTÉ: letters of the code page
      {"\x9A", "\x8A", 0, 1},            // š / Š
      {"\xFF", "\x9F", 0, 1},            // ÿ / Ÿ
      {"\xF7", "\xD7", 1, 1},            // ÷ and × are no letters
      {"\xDF", "SS", 1, 1},              // ß has no upper-case form of one byte
#else
      // The system's text is UTF-8.
      {"\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89", 0, 1},  // été / ÉTÉ
      {"Gr\xC3\xBC\xC3\x9F"
       "e",
       "GR\xC3\x9C\xC3\x9F"
       "E",
       0, 1},                           // Grüße / GRÜßE
      {"\xC3\x9F", "SS", 1, 1},         // ß has no upper-case form of its own
      {"\xC4\x9A", "\xC4\x8A", 1, 1},   // Ě and Ċ are different letters
      {"\xC4\x9B", "\xC4\x9A", 0, 1},   // ě / Ě
      {"\xC5\xBE", "\xC5\xBD", 0, 1},   // ž / Ž
      {"\xC3\xBF", "\xC5\xB8", 0, -1},  // ÿ / Ÿ
      {"\xC3\xB7", "\xC3\x97", 1, 1},   // ÷ and × are no letters
      {"\xD0\xBF\xD1\x80\xD0\xB8", "\xD0\x9F\xD0\xA0\xD0\x98", 0, 1},  // при / ПРИ
      {"\xCF\x82", "\xCE\xA3", 0, 1},                                  // ς / Σ
      {"\xE9", "\xC9", 1, 1},  // bytes that are no UTF-8 compare exactly
      {"\xE9", "\xE9", 0, 0},
      {"\xC3", "\xC3\xA9", -1, -1},  // a cut sequence is its bytes, in the registry's order
      {"\xC4\x9A", "\xC4", 1, 1},    // a letter after the bytes of its own start
#endif
  };
  for (const Comparison& row : rows) {
    SCOPED_TRACE("\"" + row.a + "\" vs \"" + row.b + "\"");
    EXPECT_EQ(Sign(vcl::AnsiCompareText(row.a, row.b)), row.ansi);
    EXPECT_EQ(Sign(vcl::CompareText(row.a, row.b)), row.ascii);
    EXPECT_EQ(Sign(vcl::AnsiCompareText(row.b, row.a)), -row.ansi);
    EXPECT_EQ(vcl::AnsiSameText(row.a, row.b), row.ansi == 0);
    EXPECT_EQ(vcl::SameText(row.a, row.b), row.ascii == 0);
  }
}

// The characters of the system's 8-bit text: UTF-8 on Linux, one byte each on Windows.
TEST(CharText, CountsAndCutsUtf8Characters) {
  struct Row {
    const char* title;
    std::string text;
    bool valid;
    int32_t length;  // on Linux
  } rows[] = {
      {"empty", "", true, 0},
      {"ASCII", "Traffic", true, 7},
      {"two-byte letters",
       "Gr\xC3\xBC\xC3\x9F"
       "e",
       true, 5},                                             // Grüße
      {"three-byte euro sign", "\xE2\x82\xAC 5", true, 3},   // € 5
      {"four-byte character", "\xF0\x9F\x9A\xA6", true, 1},  // U+1F6A6
      {"Windows-1252 byte", "caf\xE9", false, 4},
      {"stray continuation byte", "\x80x", false, 2},
      {"lead byte cut short", "x\xE2\x82", false, 3},
      {"overlong form", "\xC0\xAF", false, 2},
      {"surrogate", "\xED\xA0\x80", false, 3},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", false, 4},
      {"zero byte", std::string("a\0b", 3), true, 3},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.title);
    EXPECT_EQ(vcl::Utf8Valid(row.text), row.valid);
    EXPECT_EQ(vcl::CharLength(row.text),
              vellum_test::OnWin32Registry ? static_cast<int32_t>(row.text.size()) : row.length);
  }
}

TEST(CharText, CutsNoSequenceInHalf) {
  const std::string euro = "\xE2\x82\xAC";
  const std::string text = "ab" + euro + "c";  // a b [E2 82 AC] c
  struct Row {
    size_t limit;
    size_t cut;  // on Linux
  } rows[] = {{0, 0}, {2, 2}, {3, 2}, {4, 2}, {5, 5}, {6, 6}, {100, 6}};
  for (const Row& row : rows) {
    SCOPED_TRACE("limit " + std::to_string(row.limit));
    EXPECT_EQ(vcl::CharCut(text, row.limit),
              vellum_test::OnWin32Registry ? std::min(row.limit, text.size()) : row.cut);
  }
  // Bytes that are no UTF-8 are cut where the limit falls.
  EXPECT_EQ(vcl::CharCut("\x80\x80\x80\x80", 2), 2u);
  EXPECT_EQ(vcl::CharCut("x\xE2\x82", 2), 2u) << "a sequence cut short already";
}

}  // namespace
