// Import, export, import into a second store, export again: every value comes back byte for
// byte, in both file formats.
#include "VellumregTest.h"

namespace vellumreg_test {
namespace {

// One value with its key's path; the defaulted comparison covers all four members, so a changed
// type counts as much as changed data.
struct Entry {
  std::string key, name;
  uint32_t type;
  std::vector<uint8_t> data;
  bool operator==(const Entry&) const = default;
};

// Every value below a key, through the registry API.
void Dump(regapi::HKEY key, const std::string& path, std::vector<Entry>* out) {
  // Indexes count up until the call reports anything but success, which ends the list.
  for (uint32_t i = 0;; ++i) {
    Entry e{path, {}, 0, {}};
    if (regapi::RegEnumValue(key, i, &e.name, &e.type, &e.data) != regapi::ERROR_SUCCESS) break;
    out->push_back(std::move(e));
  }
  // A marker for each key, so that a key without values still shows in the list and a lost empty
  // key makes the lists differ.
  out->push_back({path, "<end of values>", 0, {}});
  for (uint32_t i = 0;; ++i) {
    std::string name;
    if (regapi::RegEnumKey(key, i, &name) != regapi::ERROR_SUCCESS) break;
    regapi::HKEY sub = nullptr;
    // A failed ASSERT returns from this call only; the callers go on with what was collected.
    ASSERT_EQ(regapi::RegOpenKey(key, name, regapi::Access::Read, &sub), regapi::ERROR_SUCCESS);
    Dump(sub, path + "\\" + name, out);
    regapi::RegCloseKey(sub);
  }
}

std::vector<Entry> DumpRound() {
  std::vector<Entry> out;
  regapi::HKEY key = nullptr;
  EXPECT_EQ(regapi::RegOpenKey(regapi::RootHandle(regapi::Root::CurrentUser), "Software\\Round",
                               regapi::Access::Read, &key),
            regapi::ERROR_SUCCESS);
  // The key stays null if it could not be opened. The list is then empty, which the size check in
  // `RoundTrip` reports.
  if (key) Dump(key, "Round", &out);
  regapi::RegCloseKey(key);
  return out;
}

std::string Hex(const std::vector<uint8_t>& data) {
  static const char Digits[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < data.size(); ++i) {
    if (i) out += (i % 20 == 0) ? ",\\\r\n  " : ",";
    out += Digits[data[i] >> 4];
    out += Digits[data[i] & 15];
  }
  return out;
}

// The source file. `high` is text with bytes 128 to 255: all of them as they are for REGEDIT4,
// or UTF-8 text for a Unicode export, which carries text only as UTF-16.
std::string SourceFile(const std::string& high) {
  std::vector<uint8_t> all(300);
  // Since 7 is odd, the first 256 products modulo 256 give every byte value once; the other 44
  // bytes repeat the start.
  for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<uint8_t>(i * 7);
  std::vector<uint8_t> expand(high.begin(), high.end());
  expand.insert(expand.begin(), {'%', 'P', '%', '\\'});
  expand.push_back(0);
  // Three strings, each ended by a zero, and one more zero to end the list. The middle one holds
  // the signs that have a meaning in the file format.
  std::vector<uint8_t> multi = {'a', 0, '"', '\\', '[', ']', '=', 0};
  multi.insert(multi.end(), high.begin(), high.end());
  multi.insert(multi.end(), {0, 0});
  // The odd key name takes only the first 120 bytes of `high`. In the UTF-8 text those are 60
  // whole characters of two bytes, so none is cut in half. Empty is never given a line of its own,
  // so the import has to create it on the way to Deeper.
  return "REGEDIT4\r\n\r\n"
         "; every kind of value, and names that need care\r\n"
         "[HKEY_CURRENT_USER\\Software\\Round]\r\n"
         "@=\"the default\"\r\n"
         "\"quote\\\"d\"=\"va\\\"lue\"\r\n"
         "\"back\\\\slash\"=\"C:\\\\path\\\\\"\r\n"
         "\"equals=name\"=\"a=b\"\r\n"
         "\"[brackets]\"=\"][\"\r\n"
         "\"high " +
         high + "\"=\"" + high +
         "\"\r\n"
         "\"empty\"=\"\"\r\n"
         "\"dword\"=dword:deadbeef\r\n"
         "\"dword of 5 bytes\"=hex(4):01,02,03,04,05\r\n"
         "\"dword of 0 bytes\"=hex(4):\r\n"
         "\"qword\"=hex(b):08,07,06,05,04,03,02,01\r\n"
         "\"expand\"=hex(2):" +
         Hex(expand) +
         "\r\n"
         "\"multi\"=hex(7):" +
         Hex(multi) +
         "\r\n"
         "\"none\"=hex(0):\r\n"
         "\"binary\"=hex:" +
         Hex(all) +
         "\r\n"
         "\"empty binary\"=hex:\r\n"
         "\"type 0x1234\"=hex(1234):00,ff\r\n"
         "\"sz with zeros\"=hex(1):61,00,62,00\r\n"
         "\"sz with a line break\"=hex(1):61,0d,0a,62\r\n"
         "\r\n"
         "[HKEY_CURRENT_USER\\Software\\Round\\Key [with] = \"odd\" name " +
         high.substr(0, 120) +
         "]\r\n"
         "@=\"\"\r\n"
         "\"\\\\\"=\"\\\"\"\r\n"
         "\r\n"
         "[HKEY_CURRENT_USER\\Software\\Round\\Empty\\Deeper]\r\n";
}

// Carries the data from source.reg into one store, out to first.reg, into another store and out to
// second.reg. Each store lives only inside its block, so the second import starts from nothing and
// can take its values only from the first export.
void RoundTrip(const std::string& high, bool unicode, const vellum_test::TempDir& dir) {
  const std::string source = (dir.Path() / "source.reg").string();
  const std::string first = (dir.Path() / "first.reg").string();
  const std::string second = (dir.Path() / "second.reg").string();
  WriteFile(source, SourceFile(high));
  vellumreg::Args exportWords = {"export", "HKCU\\Software\\Round"};
  auto exportTo = [&](const std::string& file) {
    vellumreg::Args words = exportWords;
    words.push_back(file);
    if (unicode) words.push_back("--unicode");
    return Tool(words);
  };

  std::string query1, query2;
  std::vector<Entry> values1, values2;
  {
    vellum_test::TempStore store;
    ToolRun run = Tool({"import", source});
    ASSERT_EQ(run.status, 0) << run.err;
    run = exportTo(first);
    ASSERT_EQ(run.status, 0) << run.err;
    query1 = Tool({"query", "HKCU\\Software\\Round", "-s"}).out;
    // Read through the registry API and not the tool, so that an error shared by export and query
    // cannot hide a changed value.
    values1 = DumpRound();
  }
  {
    vellum_test::TempStore store;
    ToolRun run = Tool({"import", first});
    ASSERT_EQ(run.status, 0) << run.err;
    run = exportTo(second);
    ASSERT_EQ(run.status, 0) << run.err;
    query2 = Tool({"query", "HKCU\\Software\\Round", "-s"}).out;
    values2 = DumpRound();
  }
  const std::string a = ReadFile(first), b = ReadFile(second);
  EXPECT_FALSE(a.empty());
  // The two exports are compared with each other and not with the source, whose hex lines are
  // broken elsewhere.
  EXPECT_EQ(a, b);
  EXPECT_NE(query1.find("Key [with] = \"odd\" name"), std::string::npos) << query1;
  EXPECT_EQ(query1, query2);
  // Software\Round has 19 values and the oddly named key 2; the four end markers are for these
  // two, Empty and Deeper.
  EXPECT_EQ(values1.size(), 25u);  // 21 values and 4 keys' ends
  EXPECT_EQ(values1, values2);
  // The long binary value was written with continuation lines.
  const std::string cont = unicode ? std::string(",\0\\\0\r\0\n\0 \0 \0", 12) : ",\\\r\n  ";
  // In a Unicode export each character takes two bytes, so the pattern needs its length of 12
  // spelled out; otherwise it would end at its first zero.
  EXPECT_NE(a.find(cont), std::string::npos);
}

class RoundTripTest : public VellumregTest {};

TEST_F(RoundTripTest, Regedit4KeepsEveryByte) {
  std::string high;
  // Each byte from 128 to 255 once. Together they are not valid UTF-8, which an 8-bit file does
  // not mind.
  for (int c = 128; c < 256; ++c) high += static_cast<char>(c);
  RoundTrip(high, false, Dir);
}

TEST_F(RoundTripTest, UnicodeKeepsEveryByteOfUtf8Text) {
  std::string high;
  for (int c = 0x80; c < 0x100; ++c) {  // U+0080..U+00FF as UTF-8: the bytes 0x80..0xC3
    high += static_cast<char>(0xC0 | (c >> 6));
    high += static_cast<char>(0x80 | (c & 0x3F));
  }
  high += "\xE2\x82\xAC \xF0\x9F\x98\x80";  // euro sign, and one beyond the BMP
  RoundTrip(high, true, Dir);
}

TEST_F(RoundTripTest, LargeValues) {
  std::vector<uint8_t> binary(3 << 20), text(1 << 20, 'x'), multi;
  // i * 131 alone repeats every 256 bytes. The shifted part changes the pattern every 4096 bytes,
  // so lost or swapped pieces would show.
  for (size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<uint8_t>(i * 131 + (i >> 12));
  // Quotes have to be escaped in the file, so the written text is longer than the data and the
  // escapes fall at many different places.
  for (size_t i = 0; i < text.size(); i += 97) text[i] = '"';
  for (int i = 0; i < 100000; ++i) {
    const std::string item = "item " + std::to_string(i);
    multi.insert(multi.end(), item.begin(), item.end());
    multi.push_back(0);
  }
  // Each item has its own zero; this one ends the list.
  multi.push_back(0);
  for (bool unicode : {false, true}) {
    SCOPED_TRACE(unicode ? "unicode" : "REGEDIT4");
    const std::string file = File(unicode ? "big16.reg" : "big.reg");
    {
      // This store is gone before the one for the import is opened, so the values checked below
      // can come only from the file.
      vellum_test::TempStore store;
      ASSERT_TRUE(
          Seed(regapi::Root::CurrentUser, "Software\\Big", "binary", regapi::REG_BINARY, binary));
      ASSERT_TRUE(Seed(regapi::Root::CurrentUser, "Software\\Big", "text", regapi::REG_SZ, text));
      ASSERT_TRUE(
          Seed(regapi::Root::CurrentUser, "Software\\Big", "multi", regapi::REG_MULTI_SZ, multi));
      vellumreg::Args words = {"export", "HKCU\\Software\\Big", file};
      if (unicode) words.push_back("--unicode");
      const ToolRun run = Tool(words);
      ASSERT_EQ(run.status, 0) << run.err;
    }
    vellum_test::TempStore store;
    const ToolRun run = Tool({"import", file});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Stored(regapi::Root::CurrentUser, "Software\\Big", "binary").data, binary);
    EXPECT_EQ(Stored(regapi::Root::CurrentUser, "Software\\Big", "text").data, text);
    EXPECT_EQ(Stored(regapi::Root::CurrentUser, "Software\\Big", "multi").data, multi);
  }
}

TEST_F(RoundTripTest, Utf8FileTextBecomesTheStoresText) {
  const std::string text =
      "[HKEY_CURRENT_USER\\Software\\Same]\r\n\"n\"=\"caf\xC3\xA9\"\r\n\"b\"=hex:01\r\n";
  // 8-bit text: the bytes as they are, on every platform.
  WriteFile(File("a.reg"), "REGEDIT4\r\n\r\n" + text);
  ASSERT_EQ(Tool({"import", File("a.reg")}).status, 0);
  EXPECT_EQ(Stored(regapi::Root::CurrentUser, "Software\\Same", "n").data, Str("caf\xC3\xA9"));
  const std::string one = QueryAllRoots();
  ASSERT_EQ(Tool({"delete", "HKCU\\Software\\Same", "-f"}).status, 0);

  // UTF-8 marked as such: the same bytes, UTF-8 being the 8-bit text on both platforms.
  WriteFile(File("b.reg"), "\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n\r\n" + text);
  ASSERT_EQ(Tool({"import", File("b.reg")}).status, 0);
  EXPECT_EQ(QueryAllRoots(), one);
  EXPECT_EQ(Stored(regapi::Root::CurrentUser, "Software\\Same", "b").data,
            (std::vector<uint8_t>{1}));
}

}  // namespace
}  // namespace vellumreg_test
