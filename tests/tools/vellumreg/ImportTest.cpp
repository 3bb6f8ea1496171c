// vellumreg import: every part of the .reg format, every encoding and line end, and that a file
// with an error imports nothing and says where and why.
#include "VellumregTest.h"

namespace vellumreg_test {
namespace {

// Feeds .reg text to the import verb, mostly as bytes through ImportBytes, and reads the resulting
// keys and values back from the store. Good input is checked value by value, including type and
// exact bytes. Bad input is checked by the line number and reason in the message, and by a
// snapshot of all roots that must not change. Tests that import several good files open a new
// TempStore for each one, so that no result leaks into the next.
const auto CU = regapi::Root::CurrentUser;

using ImportTest = VellumregTest;

TEST_F(ImportTest, EveryFormOfTheFormat) {
  ASSERT_TRUE(Seed(CU, "Software\\Old\\Deep", "x", regapi::REG_SZ, Bytes("gone")));
  ASSERT_TRUE(Seed(CU, "Software\\T", "drop", regapi::REG_SZ, Bytes("gone")));
  ASSERT_TRUE(Seed(CU, "Software\\T", "", regapi::REG_SZ, Bytes("gone")));
  const ToolRun run = ImportBytes(
      "REGEDIT4\r\n"
      "; a comment\r\n"
      "# another\r\n"
      "\r\n"
      "  [HKEY_CURRENT_USER\\Software\\T]  \r\n"
      "\"text\"=\"a \\\"quoted\\\" \\\\ [x] = y\"\r\n"
      "\"empty\"=\"\"\r\n"
      "\"\"=\"empty name is the default\"\r\n"
      "\"number\"=dword:0000002A\r\n"
      "\"short\"=dword:7\r\n"
      "\"bin\" = hex:00,ff,\\\r\n"
      "    10 , 20,\\\r\n"
      "  30\r\n"
      "\"none\"=hex(0):\r\n"
      "\"odd type\"=HEX(1234):de,ad\r\n"
      "\"expand\"=hex(2):25,54,00\r\n"
      "\"drop\"=-\r\n"
      "@=-\r\n"
      "\r\n"
      "[-HKEY_CURRENT_USER\\Software\\Old]\r\n"
      "[-HKEY_CURRENT_USER\\Software\\NeverWasThere]\r\n"
      "[hkcu\\Software\\\\T\\a]b]\r\n"
      "\"in\"=\"bracket\"\r\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out + run.err, "");
  struct Row {
    std::string name;
    uint32_t type;
    std::vector<uint8_t> data;
  };
  const Row rows[] = {
      {"text", regapi::REG_SZ, Str("a \"quoted\" \\ [x] = y")},
      {"empty", regapi::REG_SZ, Str("")},
      {"number", regapi::REG_DWORD, {0x2A, 0, 0, 0}},
      {"short", regapi::REG_DWORD, {7, 0, 0, 0}},
      {"bin", regapi::REG_BINARY, {0x00, 0xFF, 0x10, 0x20, 0x30}},
      {"none", regapi::REG_NONE, {}},
      {"odd type", 0x1234, {0xDE, 0xAD}},
      {"expand", regapi::REG_EXPAND_SZ,
       Bytes(std::string("%T\0", 3))},  // REGEDIT4: bytes as they are
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const StoredValue v = Stored(CU, "Software\\T", row.name);
    ASSERT_TRUE(v.exists);
    EXPECT_EQ(v.type, row.type);
    EXPECT_EQ(v.data, row.data);
  }
  EXPECT_FALSE(Stored(CU, "Software\\T", "drop").exists);
  EXPECT_FALSE(Stored(CU, "Software\\T", "").exists);  // "" then @=- : set, then deleted
  EXPECT_FALSE(KeyExists(CU, "Software\\Old"));
  EXPECT_TRUE(KeyExists(CU, "Software"));
  EXPECT_EQ(Stored(CU, "Software\\T\\a]b", "in").data, Str("bracket"));
}

TEST_F(ImportTest, LineEndsAndEncodings) {
  const std::string lines[] = {
      "REGEDIT4", "", "[HKEY_CURRENT_USER\\Software\\E]", "\"v\"=\"x\"", "\"b\"=hex:01,\\",
      "  02",     ""};
  auto join = [&](const std::string& eol, const std::string& header) {
    std::string s = header;
    for (size_t i = 1; i < std::size(lines); ++i) s += eol + lines[i];
    return s;
  };
  const std::string v5 = "Windows Registry Editor Version 5.00";
  struct Row {
    std::string name, bytes;
  };
  const Row rows[] = {
      {"CRLF", join("\r\n", "REGEDIT4")},
      {"LF", join("\n", "REGEDIT4")},
      {"CR only", join("\r", "REGEDIT4")},
      {"no line end at the end",
       join("\r\n", "REGEDIT4").substr(0, join("\r\n", "REGEDIT4").size() - 2)},
      {"UTF-8 with BOM", "\xEF\xBB\xBF" + join("\r\n", v5)},
      {"UTF-8 without BOM", join("\n", v5)},
      {"UTF-16LE with BOM", Utf16(join("\r\n", v5))},
      {"UTF-16LE without BOM", Utf16(join("\r\n", v5), {}, false)},
      {"UTF-16LE, CR only", Utf16(join("\r", v5))},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    vellum_test::TempStore store;
    const ToolRun run = ImportBytes(row.bytes);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Stored(CU, "Software\\E", "v").data, Str("x"));
    EXPECT_EQ(Stored(CU, "Software\\E", "b").data, (std::vector<uint8_t>{1, 2}));
  }
}

// Each ~ in the text gives way to the next character of the list: the first goes into the key
// name, the second into a value name, the last two into a string. That takes one import through
// all three places where text is converted.
TEST_F(ImportTest, UnicodeTextBecomesTheStoresText) {
  // In a 5.00 file, string data in hex(1), hex(2) and hex(7) is UTF-16LE, as Windows writes it.
  const ToolRun run = ImportBytes(
      Utf16("Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\U~]\r\n"
            "\"n~me\"=\"~ and ~\"\r\n"
            "\"exp\"=hex(2):25,00,e9,00,00,00\r\n"
            "\"multi\"=hex(7):61,00,00,00,ac,20,00,00,00,00\r\n"
            "\"bin\"=hex:e9,00\r\n",
            {u'\u00E9', u'\u00E4', u'\u20AC', u'\u00FF'}));
  ASSERT_EQ(run.status, 0) << run.err;
#ifndef _WIN32
  // On Linux the store's text is UTF-8.
  const std::string key = "Software\\U\xC3\xA9";
  EXPECT_EQ(Stored(CU, key, "n\xC3\xA4me").data, Bytes("\xE2\x82\xAC and \xC3\xBF"));
  // The six bytes are the units 0025, 00E9 and 0000. In UTF-8 they become 25, C3 A9 and 00, four
  // bytes in all, with the terminator kept.
  EXPECT_EQ(Stored(CU, key, "exp").data, Bytes(std::string("%\xC3\xA9\0", 4)));
  // The units are a, 0, the euro sign, 0, 0. The euro sign takes three bytes in UTF-8, which makes
  // 1 + 1 + 3 + 2 = 7. The length is passed because the text holds zeros.
  EXPECT_EQ(Stored(CU, key, "multi").data, Bytes(std::string("a\0\xE2\x82\xAC\0\0", 7)));
  EXPECT_EQ(Stored(CU, key, "bin").data, (std::vector<uint8_t>{0xE9, 0x00}));  // binary stays
#endif
}

TEST_F(ImportTest, BadFilesImportNothingAndNameTheLine) {
  ASSERT_TRUE(Seed(CU, "Software\\Existing", "keep", regapi::REG_SZ, Bytes("me")));
  const std::string before = QueryAllRoots();
  const std::string h =
      "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Imported]\r\n\"ok\"=\"1\"\r\n";
  struct Row {
    std::string name, bytes;
    size_t line;
    std::string reason;
  };
  const Row rows[] = {
      {"no header", "[HKEY_CURRENT_USER\\Software\\Imported]\r\n\"a\"=\"b\"\r\n", 1, "no header"},
      {"wrong header", "REGEDIT5\r\n", 1, "no header"},
      {"empty file", "", 1, "the file is empty"},
      {"value before any key", "REGEDIT4\r\n\r\n\"a\"=\"b\"\r\n", 3,
       "a value line before any [KEY] line"},
      {"unterminated string", h + "\"a\"=\"b\r\n", 5, "an unterminated string"},
      {"unterminated string on a later line", h + "\"a\"=\"b\"\r\n\"c\"=\"d\r\n", 6,
       "an unterminated string"},
      {"unterminated name", h + "\"a\r\n", 5, "an unterminated value name"},
      {"bad escape", h + "\"a\"=\"b\\n\"\r\n", 5, "a bad escape \\'n' in a string"},
      {"bad escape in a name", h + "\"\\a\"=\"b\"\r\n", 5, "a bad escape \\'a' in a value name"},
      {"odd hex digits", h + "\"a\"=hex:01,2\r\n", 5, "a byte in hex data needs two hex digits"},
      {"three hex digits", h + "\"a\"=hex:012\r\n", 5, "more than two hex digits"},
      {"two commas", h + "\"a\"=hex:01,,02\r\n", 5, "an empty byte"},
      {"odd digits on a continuation line", h + "\"a\"=hex:01,\\\r\n  02,3\r\n", 6,
       "two hex digits"},
      {"dword with 9 digits", h + "\"a\"=dword:000000001\r\n", 5,
       "dword: takes at most 8 hex digits"},
      {"dword without digits", h + "\"a\"=dword:\r\n", 5, "dword: needs 1 to 8 hex digits"},
      {"dword with a bad digit", h + "\"a\"=dword:0000000g\r\n", 5, "a bad character 'g' in dword"},
      {"key line without ]", h + "[HKEY_CURRENT_USER\\Software\\T\r\n", 5,
       "a key line without a closing ]"},
      {"text after ]", h + "[HKEY_CURRENT_USER\\T] x\r\n", 5, "text after the ]"},
      {"bad root", h + "[HKEY_NOWHERE\\Software]\r\n", 5, "unknown root key \"HKEY_NOWHERE\""},
      {"no root", h + "[\\Software]\r\n", 5, "a key line without a root key"},
      {"deleting a root", h + "[-HKEY_CURRENT_USER]\r\n", 5, "a root key cannot be deleted"},
      {"bad value below a deleted key", h + "[-HKEY_CURRENT_USER\\X]\r\n\"a\"=\"b\r\n", 6,
       "an unterminated string"},
      {"unknown type", h + "\"a\"=str:x\r\n", 5, "unknown data type str:"},
      {"bad type number", h + "\"a\"=hex(2g):00\r\n", 5, "a bad type number in hex(2g):"},
      {"type number too long", h + "\"a\"=hex(123456789):00\r\n", 5, "unknown data"},
      {"no =", h + "\"a\" \"b\"\r\n", 5, "expected = after the value name"},
      {"no data", h + "\"a\"=\r\n", 5, "no data after ="},
      {"text after the data", h + "\"a\"=\"b\" c\r\n", 5, "unexpected 'c' after the value's data"},
      {"text after =-", h + "\"a\"=-x\r\n", 5, "unexpected 'x' after =-"},
      {"stray text", h + "x=1\r\n", 5, "unexpected 'x' at the start of a line"},
      {"continuation without a comma", h + "\"a\"=hex:6c,00\\\r\n  01\r\n", 5,
       "must follow a comma"},
      {"# comment after data", h + "\"a\"=\"b\" # no\r\n", 5,
       "unexpected '#' after the value's data"},
      {"text after a continuation", h + "\"a\"=hex:01,\\ 02\r\n", 5, "text after the \\"},
      {"key name part too long", h + "[HKEY_CURRENT_USER\\" + std::string(256, 'k') + "]\r\n", 5,
       "a key name longer than 255 characters"},
      {"value name too long", h + "\"" + std::string(16384, 'n') + "\"=\"x\"\r\n", 5,
       "a value name longer than 16383 characters"},
      {"half a UTF-16 character", Utf16("REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\X]\r\n") + "x", 4,
       "the middle of a UTF-16 character"},
      {"UTF-16 big-endian", "\xFE\xFF", 1, "big-endian"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const ToolRun run = ImportBytes(row.bytes);
    EXPECT_EQ(run.status, 1);
    const std::string start =
        "vellumreg: " + File("in.reg") + ": line " + std::to_string(row.line) + ": ";
    EXPECT_EQ(run.err.rfind(start, 0), 0u) << run.err;
    EXPECT_NE(run.err.find(row.reason), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("(nothing imported)\n"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(QueryAllRoots(), before);
  }
}

// Windows closes the key at a [-KEY] line: the value lines below it, until the next [KEY] line,
// set and delete nothing, and the rest of the file is imported. Each is named on the error
// stream with its line.
TEST_F(ImportTest, ValueLinesBelowADeletedKeyChangeNothing) {
  struct Row {
    std::string name, body;
    std::vector<size_t> lines;  // of the value lines that change nothing
  };
  const Row rows[] = {
      {"a value", "[-HKEY_CURRENT_USER\\Software\\Gone]\r\n\"a\"=\"b\"\r\n", {4}},
      {"every kind of value line",
       "[-HKEY_CURRENT_USER\\Software\\Gone]\r\n"
       "@=\"default\"\r\n"
       "\"n\"=dword:00000001\r\n"
       "\"h\"=hex:01,\\\r\n  02\r\n"
       "; a comment\r\n"
       "\"keep\"=-\r\n",
       {4, 5, 6, 9}},
      {"below two deleted keys",
       "[-HKEY_CURRENT_USER\\Software\\Gone]\r\n[-HKEY_CURRENT_USER\\Software\\Other]\r\n"
       "\"a\"=\"b\"\r\n",
       {5}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_TRUE(Seed(CU, "Software\\Gone\\Deep", "x", regapi::REG_SZ, Bytes("gone")));
    ASSERT_TRUE(Seed(CU, "Software\\Kept", "keep", regapi::REG_SZ, Bytes("me")));
    const ToolRun run =
        ImportBytes("REGEDIT4\r\n\r\n" + row.body +
                    "\r\n[HKEY_CURRENT_USER\\Software\\Kept]\r\n\"after\"=\"set\"\r\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    std::string notices;
    for (size_t line : row.lines)
      notices += "vellumreg: " + File("in.reg") + ": line " + std::to_string(line) +
                 ": the value line has no effect: it stands below [-HKEY_CURRENT_USER\\Software\\" +
                 (row.name == "below two deleted keys" ? "Other" : "Gone") +
                 "], and until the next [KEY] line value lines change nothing, as on Windows\n";
    EXPECT_EQ(run.err, notices);
    EXPECT_FALSE(KeyExists(CU, "Software\\Gone"));
    EXPECT_FALSE(KeyExists(CU, "Software\\Other"));
    EXPECT_EQ(Stored(CU, "Software\\Kept", "keep").data, Bytes("me"));  // "keep"=- changed nothing
    EXPECT_EQ(Stored(CU, "Software\\Kept", "after").data, Str("set"));
    EXPECT_FALSE(Stored(CU, "", "").exists);
  }
}

// Each key line's key is made where its path says, whatever the key lines before it: a parent
// deleted in between, a parent spelled otherwise, a name that begins like the key before it,
// keys that go up and down again.
TEST_F(ImportTest, EachKeyGoesWhereItsPathSays) {
  const ToolRun run = ImportBytes(
      "REGEDIT4\r\n"
      "[HKEY_CURRENT_USER\\T\\A]\r\n\"v\"=\"1\"\r\n"
      "[-HKEY_CURRENT_USER\\T\\A]\r\n"
      "[HKEY_CURRENT_USER\\T\\A\\B]\r\n\"w\"=\"2\"\r\n"
      "[HKEY_CURRENT_USER\\T\\C]\r\n"
      "[HKEY_CURRENT_USER\\t\\c\\D]\r\n\"x\"=\"3\"\r\n"
      "[HKEY_CURRENT_USER\\T\\X]\r\n"
      "[HKEY_CURRENT_USER\\T\\X2]\r\n\"y\"=\"4\"\r\n"
      "[HKEY_CURRENT_USER\\T\\X\\Y\\Z]\r\n\"z\"=\"5\"\r\n"
      "[HKEY_LOCAL_MACHINE\\T\\X\\Y\\Z]\r\n\"z\"=\"6\"\r\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_FALSE(Stored(CU, "T\\A", "v").exists);
  EXPECT_EQ(Stored(CU, "T\\A\\B", "w").data, Str("2"));
  EXPECT_EQ(Stored(CU, "T\\C\\D", "x").data, Str("3"));
  EXPECT_EQ(Stored(CU, "T\\X2", "y").data, Str("4"));
  EXPECT_FALSE(Stored(CU, "T\\X", "y").exists);
  EXPECT_EQ(Stored(CU, "T\\X\\Y\\Z", "z").data, Str("5"));
  EXPECT_EQ(Stored(regapi::Root::LocalMachine, "T\\X\\Y\\Z", "z").data, Str("6"));
  EXPECT_FALSE(KeyExists(regapi::Root::LocalMachine, "T\\X2"));
}

TEST_F(ImportTest, KeyPathsDeeperThan512LevelsAreRefused) {
  std::string path = "HKEY_CURRENT_USER";
  // 513 parts below the root are one more than the limit. Checking for the first "k" afterwards
  // shows that the path was refused as a whole and not created down to the limit.
  for (int i = 0; i < 513; ++i) path += "\\k";
  const ToolRun run = ImportBytes("REGEDIT4\r\n[" + path + "]\r\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("line 2: a key path deeper than 512 levels"), std::string::npos)
      << run.err;
  EXPECT_FALSE(KeyExists(CU, "k"));
}

TEST_F(ImportTest, CheckedInFilesGiveTheFixtureBack) {
  // The golden exports of both platforms, in 8-bit and UTF-16 with a byte order mark, and the
  // same file with CR-only line ends, all import as the fixture key that `query` shows in its
  // golden file.
  for (const char* name :
       {"export_fixture.reg", "export_fixture_unicode.reg", "export_fixture_win32.reg",
        "export_fixture_unicode_win32.reg", "fixture_cr_only.reg"}) {
    SCOPED_TRACE(name);
    vellum_test::TempStore store;
    ToolRun run = Tool({"import", GoldenPath(name)});
    ASSERT_EQ(run.status, 0) << run.err;
    run = Tool({"query", "HKCU\\Software\\Fixture", "-s"});
    EXPECT_EQ(run.out, ReadFile(GoldenPath("query_fixture_s.txt")));
  }
}

TEST_F(ImportTest, MissingFile) {
  const ToolRun run = Tool({"import", File("nothing.reg")});
  EXPECT_EQ(run.status, 1);
  // Only the path at the start is fixed; the reason after it is left open.
  EXPECT_EQ(run.err.rfind("vellumreg: " + File("nothing.reg") + ": ", 0), 0u) << run.err;
}

}  // namespace
}  // namespace vellumreg_test
