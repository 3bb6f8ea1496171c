// The text of .reg files on its way in: UTF-16 that holds half a surrogate pair, and the limits
// of names, which are counted in characters and judged on the registry's own text when the
// file is read.
#include "RegReader.h"
#include "VellumregTest.h"

namespace vellumreg_test {
namespace {

const auto CU = regapi::Root::CurrentUser;
const std::string V5 = "Windows Registry Editor Version 5.00\r\n\r\n";

using ImportTextTest = VellumregTest;

TEST_F(ImportTextTest, ALoneSurrogateIsRefusedWithItsLine) {
  struct Row {
    const char* name;
    std::string bytes;
    size_t line;
    std::string reason;
  };
  const std::string key = "[HKEY_CURRENT_USER\\Software\\U]\r\n";
  const Row rows[] = {
      {"high half in a key name", Utf16(V5 + "[HKEY_CURRENT_USER\\Software\\a~b]\r\n", {0xD800}), 3,
       "a lone UTF-16 surrogate 0xD800 in the key name"},
      {"low half in a value name", Utf16(V5 + key + "\"n~\"=\"x\"\r\n", {0xDC01}), 4,
       "a lone UTF-16 surrogate 0xDC01 in the value name"},
      {"a pair the wrong way round", Utf16(V5 + key + "\"n\"=\"~~\"\r\n", {0xDE00, 0xD83D}), 4,
       "a lone UTF-16 surrogate 0xDE00 in the string"},
      {"high half at the end of a string", Utf16(V5 + key + "\"n\"=\"ab~\"\r\n", {0xD83D}), 4,
       "a lone UTF-16 surrogate 0xD83D in the string"},
      {"in hex(1) data over two lines, at the value's first line",
       Utf16(V5 + key + "\"n\"=hex(1):41,00,\\\r\n  00,d8,00,00\r\n"), 4,
       "a lone UTF-16 surrogate 0xD800 in the value's UTF-16 text"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const ToolRun run = ImportBytes(row.bytes);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err.rfind("vellumreg: " + File("in.reg") + ": line " + std::to_string(row.line) +
                                ": " + row.reason,
                            0),
              0u)
        << run.err;
    EXPECT_FALSE(KeyExists(CU, "Software\\U"));
  }
  // A whole pair is one character, U+1F600.
  const ToolRun run =
      ImportBytes(Utf16(V5 + key + "\"n~~\"=\"~~\"\r\n", {0xD83D, 0xDE00, 0xD83D, 0xDE00}));
  ASSERT_EQ(run.status, 0) << run.err;
#ifndef _WIN32
  EXPECT_EQ(Stored(CU, "Software\\U", "n\xF0\x9F\x98\x80").data, Bytes("\xF0\x9F\x98\x80"));
#endif
}

TEST_F(ImportTextTest, NameLimitsCountCharactersAndAreJudgedWhenTheFileIsRead) {
  VELLUM_SKIP_ON_WIN32("8-bit text is the ANSI code page there, where these letters take one byte");
  const std::string e = "\xC3\xA9";  // é in UTF-8, two bytes of the store's text
  struct Row {
    const char* name;
    std::string bytes;
    std::string reason;  // empty: the file is good
  };
  const std::string key = "[HKEY_CURRENT_USER\\Software\\N]\r\n";
  const Row rows[] = {
      {"key name of 256 ASCII characters",
       "REGEDIT4\r\n[HKEY_CURRENT_USER\\" + std::string(256, 'k') + "]\r\n",
       "line 2: a key name longer than 255 characters"},
      {"key name of 300 letters of two bytes",
       "REGEDIT4\r\n[HKEY_CURRENT_USER\\" + Repeat(e, 300) + "]\r\n",
       "line 2: a key name longer than 255 characters"},
      {"key name of 200 letters, 400 bytes",
       "REGEDIT4\r\n[HKEY_CURRENT_USER\\" + Repeat(e, 200) + "]\r\n",
       "line 2: a key name that takes 400 bytes of the registry's 8-bit text (200 characters), "
       "more than its 255"},
      {"UTF-16 key name of 255 letters",
       Utf16(V5 + "[HKEY_CURRENT_USER\\" + std::string(255, '~') + "]\r\n",
             std::vector<char16_t>(255, 0xE9)),
       "line 3: a key name that takes 510 bytes of the registry's 8-bit text (255 characters), "
       "more than its 255"},
      {"UTF-16 value name of 16383 letters",
       Utf16(V5 + key + "\"" + std::string(16383, '~') + "\"=\"x\"\r\n",
             std::vector<char16_t>(16383, 0xE9)),
       "line 4: a value name that takes 32766 bytes of the registry's 8-bit text (16383 "
       "characters), more than its 16383"},
      {"value name of 16384 characters",
       "REGEDIT4\r\n" + key + "\"" + std::string(16384, 'n') + "\"=\"x\"\r\n",
       "line 3: a value name longer than 16383 characters"},
      {"key name of 127 letters, 254 bytes",
       "REGEDIT4\r\n[HKEY_CURRENT_USER\\Software\\N\\" + Repeat(e, 127) + "]\r\n", ""},
      {"value name of 8191 letters, 16382 bytes",
       "REGEDIT4\r\n" + key + "\"" + Repeat(e, 8191) + "\"=\"x\"\r\n", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Reading alone, before anything is applied, finds it.
    const vellumreg::RegReadResult read = vellumreg::ReadRegFile(row.bytes, nullptr);
    EXPECT_EQ(read.ok, row.reason.empty()) << read.Message();
    if (!row.reason.empty()) {
      EXPECT_EQ(read.Message(), row.reason);
    }
    const ToolRun run = ImportBytes(row.bytes);
    EXPECT_EQ(run.status, row.reason.empty() ? 0 : 1) << run.err;
    if (!row.reason.empty()) {
      EXPECT_EQ(run.err,
                "vellumreg: " + File("in.reg") + ": " + row.reason + " (nothing imported)\n");
    }
  }
  // add counts in characters too.
  const ToolRun run = Tool({"add", "HKCU\\Software\\N", "-v", Repeat(e, 10000), "-d", "x"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find(
                ": a value name that takes 20000 bytes of the registry's 8-bit text (10000 "
                "characters), more than its 16383\n"),
            std::string::npos)
      << run.err.substr(run.err.size() - 200);
}

}  // namespace
}  // namespace vellumreg_test
