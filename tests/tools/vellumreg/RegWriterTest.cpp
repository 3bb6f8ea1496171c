// The .reg writer: which form each value gets, and hex lines wrapped as Windows' editor wraps
// them.
#include "RegReader.h"
#include "RegWriter.h"
#include "VellumregTest.h"

namespace vellumreg_test {
namespace {

// Uses a new writer for each value and writes no key line first, so the result is the value's text
// alone, after a byte order mark if `unicode` is set. A refusal is reported as a test failure, and
// the output is still returned.
std::string Written(const std::string& name, uint32_t type, const std::vector<uint8_t>& data,
                    bool unicode = false) {
  vellumreg::RegWriter w(unicode);
  std::string reason;
  EXPECT_TRUE(w.Value(name, type, data, &reason)) << reason;
  return w.Output();
}

TEST(RegWriterTest, EachValueGetsTheFormThatGivesItBack) {
  struct Row {
    std::string name;
    uint32_t type;
    std::vector<uint8_t> data;
    std::string line;
  };
  const Row rows[] = {
      {"s", regapi::REG_SZ, Str("a\"b\\c"), "\"s\"=\"a\\\"b\\\\c\"\r\n"},
      {"", regapi::REG_SZ, Str(""), "@=\"\"\r\n"},
      {"q\"\\", regapi::REG_SZ, Str("x"), "\"q\\\"\\\\\"=\"x\"\r\n"},
      {"crlf", regapi::REG_SZ, Bytes("a\r\nb"), "\"crlf\"=hex(1):61,0d,0a,62\r\n"},
      {"d", regapi::REG_DWORD, {0x2A, 0, 0, 0x80}, "\"d\"=dword:8000002a\r\n"},
      {"d5", regapi::REG_DWORD, {1, 2, 3, 4, 5}, "\"d5\"=hex(4):01,02,03,04,05\r\n"},
      {"d0", regapi::REG_DWORD, {}, "\"d0\"=hex(4):\r\n"},
      {"b", regapi::REG_BINARY, {0xAB, 0x01}, "\"b\"=hex:ab,01\r\n"},
      {"e", regapi::REG_EXPAND_SZ, Bytes("%A%"), "\"e\"=hex(2):25,41,25\r\n"},
      {"m", regapi::REG_MULTI_SZ, Bytes(std::string("a\0\0", 3)), "\"m\"=hex(7):61,00,00\r\n"},
      {"n", regapi::REG_NONE, {}, "\"n\"=hex(0):\r\n"},
      {"q",
       regapi::REG_QWORD,
       {1, 0, 0, 0, 0, 0, 0, 0},
       "\"q\"=hex(b):01,00,00,00,00,00,00,00\r\n"},
      {"big", 0xFFFFFFFFu, {1}, "\"big\"=hex(ffffffff):01\r\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Written(row.name, row.type, row.data), row.line);
  }
}

// "text" stands for what an import gives back from it: on Windows the text with its one
// terminating zero, as regedit writes every string; on Linux the text alone, as the store keeps
// it. Every other REG_SZ is hex(1), so that reading the line back gives its bytes exactly.
TEST(RegWriterTest, TextIsWrittenWhereItReadsBackExactly) {
  struct Row {
    std::string data, onLinux, onWindows;  // the data, and the form after "v"=
  };
  const Row rows[] = {
      {"abc", "\"abc\"", "hex(1):61,62,63"},
      {std::string("abc\0", 4), "hex(1):61,62,63,00", "\"abc\""},
      {"", "\"\"", "hex(1):"},
      {std::string("\0", 1), "hex(1):00", "\"\""},
      {std::string("a\0b\0", 4), "hex(1):61,00,62,00", "hex(1):61,00,62,00"},
      {std::string("ab\0\0", 4), "hex(1):61,62,00,00", "hex(1):61,62,00,00"},
      {std::string("a\r\n\0", 4), "hex(1):61,0d,0a,00", "hex(1):61,0d,0a,00"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.data));
    const std::string form = vellum_test::OnWin32Registry ? row.onWindows : row.onLinux;
    for (bool unicode : {false, true}) {
      const std::string out = Written("v", regapi::REG_SZ, Bytes(row.data), unicode);
      if (!unicode) {
        EXPECT_EQ(out, "\"v\"=" + form + "\r\n");
      } else if (form[0] == '"') {
        EXPECT_EQ(out, Utf16("\"v\"=" + form + "\r\n"));
      }
      struct Last : vellumreg::RegFileSink {
        std::vector<uint8_t> data;
        bool OnKey(const vellumreg::RegKeyLine&, std::string*) override { return true; }
        bool OnValue(const vellumreg::RegValueLine& v, std::string*) override {
          data = v.data;
          return true;
        }
      } last;
      const std::string header =
          unicode ? Utf16("Windows Registry Editor Version 5.00\r\n[HKCU\\K]\r\n")
                  : "REGEDIT4\r\n[HKCU\\K]\r\n";
      const auto read = vellumreg::ReadRegFile(header + (unicode ? out.substr(2) : out), &last);
      ASSERT_TRUE(read.ok) << read.Message();
      EXPECT_EQ(last.data, Bytes(row.data));
    }
  }
}

TEST(RegWriterTest, HexLinesWrapAt80ColumnsWith25BytesPerContinuationLine) {
  const std::string text = Written("Bin", regapi::REG_BINARY, std::vector<uint8_t>(100, 0xAB));
  std::vector<std::string> lines;
  // Needs the text to end in \r\n. Without it, find would give npos, and npos + 2 wraps round to
  // 1, so the loop would start over.
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find("\r\n", at);
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  ASSERT_EQ(lines.size(), 5u);
  // The 10 characters of the name and type, 23 bytes of 3 characters each and the backslash make
  // 80. A continuation line has 2 + 25 * 3 + 1 = 78, and a 26th byte would make it 81.
  EXPECT_EQ(lines[0].size(), 80u);  // "Bin"=hex: and 23 bytes
  EXPECT_EQ(lines[0].substr(0, 13), "\"Bin\"=hex:ab,");
  for (size_t i = 1; i < 4; ++i) {
    EXPECT_EQ(
        lines[i], "  " + [] {
          std::string s;
          for (int k = 0; k < 25; ++k) s += "ab,";
          return s;
        }() + "\\");
  }
  EXPECT_EQ(lines[4], "  ab,ab");  // 23 + 3 * 25 + 2 = 100
}

TEST(RegWriterTest, UnicodeStringDataIsUtf16) {
  // Two conversions meet here: the string's data becomes UTF-16 before it is written as hex, so %
  // gives 25,00, and then the line itself is stored as UTF-16.
  const std::string out = Written("e", regapi::REG_EXPAND_SZ, Bytes("%A"), true);
  const std::string expected = "\"e\"=hex(2):25,00,41,00\r\n";
  std::string utf16 = "\xFF\xFE";  // the writer's byte order mark comes first
  // Adding a zero after each character is right only because the expected line is plain ASCII.
  for (char c : expected) utf16 += std::string{c, '\0'};
  EXPECT_EQ(out, utf16);
}

TEST(RegWriterTest, ALongValueSpillsInPieces) {
  const std::vector<uint8_t> data(2 << 20, 0x5A);
  vellumreg::RegWriter whole(false), pieces(false);
  std::string spilled;
  size_t largest = 0, count = 0;
  // The callback gets the writer's own buffer and has to empty it, or the same text would be
  // handed over again.
  pieces.SetSpill([&](std::string& bytes) {
    largest = std::max(largest, bytes.size());
    ++count;
    spilled += bytes;
    bytes.clear();
  });
  std::string reason;
  ASSERT_TRUE(whole.Value("v", regapi::REG_BINARY, data, &reason));
  ASSERT_TRUE(pieces.Value("v", regapi::REG_BINARY, data, &reason));
  // What came after the last spill is still in the writer, so both parts together must equal the
  // text written in one go.
  EXPECT_EQ(spilled + pieces.Output(), whole.Output());
  EXPECT_GE(count, 5u);                   // 6 MiB of text
  EXPECT_LT(largest, (1u << 20) + 100u);  // a megabyte and one line at most
}

TEST(RegWriterTest, RefusesWhatAFileCannotGiveBack) {
  std::string reason;
  vellumreg::RegWriter plain(false), unicode(true);
  EXPECT_FALSE(plain.Key("HKEY_CURRENT_USER\\a\nb", &reason));
  EXPECT_FALSE(plain.Value("a\rb", regapi::REG_SZ, {}, &reason));
  // A lone E9 byte is fine in an 8-bit file, which carries bytes as they are.
  EXPECT_TRUE(plain.Value("caf\xE9", regapi::REG_SZ, Bytes("caf\xE9"), &reason));
#ifndef _WIN32
  // The same byte is not valid UTF-8, so there is no UTF-16 text that would read back as it.
  EXPECT_FALSE(unicode.Key("HKEY_CURRENT_USER\\caf\xE9", &reason));
  EXPECT_FALSE(unicode.Value("caf\xE9", regapi::REG_SZ, {}, &reason));
  EXPECT_FALSE(
      unicode.Value("v", regapi::REG_MULTI_SZ, Bytes(std::string("\xFF\0\0", 3)), &reason));
  EXPECT_NE(reason.find("export without --unicode"), std::string::npos);
  // Binary data is never converted, so any bytes are fine.
  EXPECT_TRUE(unicode.Value("v", regapi::REG_BINARY, Bytes("\xFF"), &reason));
#endif
}

}  // namespace
}  // namespace vellumreg_test
