// vellumreg add: keys, values of every type with their data parsing, and no overwrite without -f.
#include "VellumregTest.h"

namespace vellumreg_test {
namespace {

using AddTest = VellumregTest;
const auto CU = regapi::Root::CurrentUser;

TEST_F(AddTest, DataOfEveryType) {
  struct Row {
    std::string type;       // empty: no -t
    std::string data;       // "<none>": no -d
    std::string separator;  // empty: no -s
    uint32_t storedType;
    std::vector<uint8_t> stored;
  };
  const Row rows[] = {
      {"", "plain text", "", regapi::REG_SZ, Str("plain text")},
      {"REG_SZ", "", "", regapi::REG_SZ, Str("")},
      {"reg_sz", "<none>", "", regapi::REG_SZ, Str("")},
      {"REG_SZ", "caf\xC3\xA9 \\0 stays", "", regapi::REG_SZ, Str("caf\xC3\xA9 \\0 stays")},
      {"REG_EXPAND_SZ", "%TEMP%\\x", "", regapi::REG_EXPAND_SZ, Str("%TEMP%\\x")},
      {"REG_MULTI_SZ", "a\\0b\\0c", "", regapi::REG_MULTI_SZ, Bytes(std::string("a\0b\0c\0\0", 7))},
      {"REG_MULTI_SZ", "", "", regapi::REG_MULTI_SZ, {0}},
      {"REG_MULTI_SZ", "a\\0", "", regapi::REG_MULTI_SZ, Bytes(std::string("a\0\0", 3))},
      {"REG_MULTI_SZ", "\\0", "", regapi::REG_MULTI_SZ, {0, 0}},
      {"REG_MULTI_SZ", "C:\\a\\0C:\\b", "", regapi::REG_MULTI_SZ,
       Bytes(std::string("C:\\a\0C:\\b\0\0", 11))},
      {"REG_MULTI_SZ", "a,b\\0c", ",", regapi::REG_MULTI_SZ, Bytes(std::string("a\0b\\0c\0\0", 8))},
      {"REG_MULTI_SZ", "a#", "#", regapi::REG_MULTI_SZ, Bytes(std::string("a\0\0", 3))},
      {"REG_MULTI_SZ", "x\xC3\xA9y", "\xC3\xA9", regapi::REG_MULTI_SZ,
       Bytes(std::string("x\0y\0\0", 5))},
      {"7", "x\\0", "", regapi::REG_MULTI_SZ, Bytes(std::string("x\0\0", 3))},
      {"REG_DWORD", "42", "", regapi::REG_DWORD, {42, 0, 0, 0}},
      {"REG_DWORD", "0x2A", "", regapi::REG_DWORD, {42, 0, 0, 0}},
      {"REG_DWORD", "4294967295", "", regapi::REG_DWORD, {255, 255, 255, 255}},
      {"REG_DWORD_LITTLE_ENDIAN", "0x01020304", "", regapi::REG_DWORD, {4, 3, 2, 1}},
      {"REG_QWORD", "0x0102030405060708", "", regapi::REG_QWORD, {8, 7, 6, 5, 4, 3, 2, 1}},
      {"REG_QWORD", "18446744073709551615", "", regapi::REG_QWORD, std::vector<uint8_t>(8, 255)},
      {"REG_QWORD", "-1", "", regapi::REG_QWORD, std::vector<uint8_t>(8, 255)},
      {"REG_QWORD", "-2", "", regapi::REG_QWORD, {0xFE, 255, 255, 255, 255, 255, 255, 255}},
      {"REG_QWORD", "-9223372036854775808", "", regapi::REG_QWORD, {0, 0, 0, 0, 0, 0, 0, 0x80}},
      {"REG_BINARY", "00ff7Fa0", "", regapi::REG_BINARY, {0x00, 0xFF, 0x7F, 0xA0}},
      {"REG_BINARY", "abc", "", regapi::REG_BINARY, {0x0A, 0xBC}},
      {"REG_BINARY", "1", "", regapi::REG_BINARY, {0x01}},
      {"REG_BINARY", "", "", regapi::REG_BINARY, {}},
      {"0x1234", "dead", "", 0x1234, {0xDE, 0xAD}},
  };
  int n = 0;
  for (const Row& row : rows) {
    const std::string name = "v" + std::to_string(n++);
    SCOPED_TRACE(name + " " + row.type + " " + row.data);
    vellumreg::Args words = {"add", "HKCU\\Software\\Add", "-v", name};
    if (!row.type.empty()) words.insert(words.end(), {"-t", row.type});
    if (row.data != "<none>") words.insert(words.end(), {"-d", row.data});
    if (!row.separator.empty()) words.insert(words.end(), {"-s", row.separator});
    const ToolRun run = Tool(words);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out + run.err, "");
    const StoredValue v = Stored(CU, "Software\\Add", name);
    ASSERT_TRUE(v.exists);
    EXPECT_EQ(v.type, row.storedType);
    EXPECT_EQ(v.data, row.stored);
  }
}

TEST_F(AddTest, BadTypeOrDataWritesNothing) {
  struct Row {
    std::string type, data, reason;
  };
  const Row rows[] = {
      {"REG_WORD", "1", "bad type name \"REG_WORD\""},
      {"0x1FFFFFFFF", "1", "bad type name"},
      {"REG_DWORD", "4294967296", "bad data for REG_DWORD"},
      {"REG_DWORD", "-1", "bad data for REG_DWORD"},
      {"REG_DWORD", "12abc", "bad data for REG_DWORD"},
      {"REG_DWORD", "0x", "bad data for REG_DWORD"},
      {"REG_DWORD_BIG_ENDIAN", "4294967296", "bad data for REG_DWORD_BIG_ENDIAN"},
      {"REG_QWORD", "18446744073709551616", "bad data for REG_QWORD"},
      {"REG_QWORD", "-9223372036854775809", "bad data for REG_QWORD"},
      {"REG_QWORD", "--1", "bad data for REG_QWORD"},
      {"REG_BINARY", "zz", "bad data for REG_BINARY"},
      {"REG_BINARY", "abg", "bad data for REG_BINARY"},
      {"0x99", "0g", "bad data for 0x99"},
      {"REG_MULTI_SZ", "\\0a", "bad data for REG_MULTI_SZ: an empty item"},
      {"REG_MULTI_SZ", "two\\0\\0strings", "bad data for REG_MULTI_SZ: an empty item"},
      {"REG_MULTI_SZ", "a\\0\\0", "bad data for REG_MULTI_SZ: an empty item"},
      {"REG_MULTI_SZ", "\\0\\0", "bad data for REG_MULTI_SZ: an empty item"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.type + " " + row.data);
    vellumreg::Args words = {"add", "HKCU\\Software\\Bad", "-v", "x", "-t", row.type};
    if (row.data != "<none>") words.insert(words.end(), {"-d", row.data});
    const ToolRun run = Tool(words);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(
        run.err.rfind("vellumreg: HKEY_CURRENT_USER\\Software\\Bad, value \"x\": " + row.reason, 0),
        0u)
        << run.err;
    EXPECT_FALSE(KeyExists(CU, "Software\\Bad"));  // not even the key
  }
}

// What Windows' reg stores where a tool of its own might choose otherwise: the bytes of a number
// are little-endian whatever its type's name; no number is 0, a signed hex number is none; text
// ends in a terminating zero on Windows, and there REG_NONE text is stored as reg stores it, as
// UTF-16 with a zero character.
TEST_F(AddTest, DataAsWindowsRegStoresIt) {
  const bool win = vellum_test::OnWin32Registry;
  struct Row {
    std::string type;
    std::string data;  // "<none>": no -d
    std::vector<uint8_t> stored;
    std::string shown;  // by query, when not empty
  };
  const Row rows[] = {
      {"REG_DWORD_BIG_ENDIAN", "456", {0xC8, 0x01, 0, 0}, "0x1c8"},
      {"REG_DWORD_BIG_ENDIAN", "0x01020304", {4, 3, 2, 1}, "0x1020304"},
      {"reg_dword_big_endian", "<none>", {0, 0, 0, 0}, "0x0"},
      {"REG_DWORD", "<none>", {0, 0, 0, 0}, "0x0"},
      {"REG_DWORD", "", {0, 0, 0, 0}, "0x0"},
      {"REG_QWORD", "<none>", std::vector<uint8_t>(8, 0), "0x0"},
      {"REG_QWORD", "", std::vector<uint8_t>(8, 0), "0x0"},
      {"REG_SZ", "text", Str("text"), "text"},
      {"REG_EXPAND_SZ", "%TEMP%", Str("%TEMP%"), "%TEMP%"},
      {"REG_MULTI_SZ", "a\\0b", Bytes(std::string("a\0b\0\0", 5)), "a\\0b"},
      {"REG_NONE", "deadbeef",
       win ? Bytes(std::string("d\0e\0a\0d\0b\0e\0e\0f\0\0\0", 18)) : Bytes("deadbeef"), ""},
      {"REG_NONE", "<none>", win ? std::vector<uint8_t>{0, 0} : std::vector<uint8_t>{}, ""},
  };
  int n = 0;
  for (const Row& row : rows) {
    const std::string name = "w" + std::to_string(n++);
    SCOPED_TRACE(name + " " + row.type + " " + row.data);
    vellumreg::Args words = {"add", "HKCU\\Software\\Win", "-v", name, "-t", row.type};
    if (row.data != "<none>") words.insert(words.end(), {"-d", row.data});
    const ToolRun run = Tool(words);
    ASSERT_EQ(run.status, 0) << run.err;
    const StoredValue v = Stored(CU, "Software\\Win", name);
    EXPECT_EQ(v.data, row.stored);
    if (row.shown.empty()) continue;
    const ToolRun query = Tool({"query", "HKCU\\Software\\Win", "-v", name});
    EXPECT_NE(query.out.find("    " + row.shown + "\n"), std::string::npos) << query.out;
  }

  for (const char* type : {"REG_QWORD", "REG_DWORD", "REG_DWORD_BIG_ENDIAN"}) {
    for (const char* data : {"-0x1", "-0X10"}) {
      SCOPED_TRACE(std::string(type) + " " + data);
      const ToolRun run =
          Tool({"add", "HKCU\\Software\\Signed", "-v", "x", "-t", type, "-d", data});
      EXPECT_EQ(run.status, 1);
      EXPECT_NE(run.err.find("bad data for " + std::string(type)), std::string::npos) << run.err;
      EXPECT_FALSE(KeyExists(CU, "Software\\Signed"));
    }
  }
}

TEST_F(AddTest, ExistingValueNeedsForce) {
  ASSERT_TRUE(Seed(CU, "Software\\A", "Keep", regapi::REG_SZ, Bytes("old")));
  // KEEP finds the value stored as Keep, since names are matched without regard to case; the
  // message repeats the name as it was typed.
  ToolRun run = Tool({"add", "HKCU\\Software\\A", "-v", "KEEP", "-d", "new"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "vellumreg: HKEY_CURRENT_USER\\Software\\A, value \"KEEP\": the value exists "
            "already; add -f to replace it\n");
  EXPECT_EQ(Stored(CU, "Software\\A", "Keep").data, Bytes("old"));

  // With the force option, here in its slash form, the type is replaced along with the data: the
  // REG_SZ text turns into a four-byte REG_DWORD.
  run = Tool({"add", "HKCU\\Software\\A", "-v", "KEEP", "-t", "REG_DWORD", "-d", "7", "/f"});
  ASSERT_EQ(run.status, 0) << run.err;
  const StoredValue v = Stored(CU, "Software\\A", "Keep");
  EXPECT_EQ(v.type, regapi::REG_DWORD);
  EXPECT_EQ(v.data, (std::vector<uint8_t>{7, 0, 0, 0}));
}

TEST_F(AddTest, WithoutANameTheDefaultValueIsSet) {
  ToolRun run = Tool({"add", "HKCU\\Software\\New\\Deep\\Er"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out + run.err, "");
  StoredValue v = Stored(CU, "Software\\New\\Deep\\Er", "");
  EXPECT_TRUE(v.exists);
  EXPECT_EQ(v.type, regapi::REG_SZ);
  EXPECT_EQ(v.data, Str(""));
  EXPECT_FALSE(Stored(CU, "Software\\New\\Deep", "").exists);  // only the named key gets one

  // The empty default value is a value like any other: replaced only with -f.
  run = Tool({"add", "HKCU\\Software\\New\\Deep\\Er"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "vellumreg: HKEY_CURRENT_USER\\Software\\New\\Deep\\Er, default value: the value "
            "exists already; add -f to replace it\n");
  run = Tool({"add", "HKCU\\Software\\New\\Deep\\Er", "-t", "REG_DWORD", "-d", "9", "-f"});
  ASSERT_EQ(run.status, 0) << run.err;
  v = Stored(CU, "Software\\New\\Deep\\Er", "");
  EXPECT_EQ(v.type, regapi::REG_DWORD);
  EXPECT_EQ(v.data, (std::vector<uint8_t>{9, 0, 0, 0}));

  run = Tool({"add", "HKCU\\Software\\New", "-d", "the default"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Stored(CU, "Software\\New", "").data, Str("the default"));
  run = Tool({"add", "HKCU\\Software\\New", "/ve", "/d", "again"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "vellumreg: HKEY_CURRENT_USER\\Software\\New, default value: the value exists "
            "already; add -f to replace it\n");
  run = Tool({"add", "HKCU\\Software\\New", "-ve", "-d", "again", "-f"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Stored(CU, "Software\\New", "").data, Str("again"));
}

TEST_F(AddTest, DataMayLookLikeAnOption) {
  const ToolRun run = Tool({"add", "HKCU\\Software\\A", "-v", "-f", "-d", "-v"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Stored(CU, "Software\\A", "-f").data, Str("-v"));
}

TEST_F(AddTest, UsageErrorsWriteNothing) {
  struct Row {
    vellumreg::Args words;
    std::string errStart;
  };
  // The two -s rows bracket the one character allowed, with two and with none. The last two rows
  // fail on the key name, which ends in one backslash after the bare root and in two after
  // Software\A.
  const Row rows[] = {
      {{"add", "HKCU\\Software\\A", "-v", "x", "-ve"},
       "vellumreg add: -v and -ve exclude each other"},
      {{"add", "HKCU\\Software\\A", "-v", "x", "-v", "y"}, "vellumreg add: option -v given twice"},
      {{"add", "HKCU\\Software\\A", "extra"}, "vellumreg add: unexpected argument"},
      {{"add", "HKCU\\Software\\A", "-t", "REG_MULTI_SZ", "-d", "a", "-s", ",,"},
       "vellumreg add: -s takes one character"},
      {{"add", "HKCU\\Software\\A", "-t", "REG_MULTI_SZ", "-d", "a", "-s", ""},
       "vellumreg add: -s takes one character"},
      {{"add", "HKCU\\"},
       "vellumreg: HKCU\\: a backslash after the root must be followed by a key name"},
      {{"add", "HKCU\\Software\\A\\\\"},
       "vellumreg: HKCU\\Software\\A\\\\: the key name ends with two backslashes"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.words));
    const ToolRun run = Tool(row.words);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err.rfind(row.errStart, 0), 0u) << run.err;
    EXPECT_FALSE(KeyExists(CU, "Software\\A"));
    // The row with the bare root names no subkey, so a stray write from it would land in the
    // root's own default value, where the check on Software\A could not see it.
    EXPECT_FALSE(Stored(CU, "", "").exists);
  }
}

}  // namespace
}  // namespace vellumreg_test
