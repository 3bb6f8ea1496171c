// Keys and values whose names only Unicode spells (CJK, a character beyond the BMP) are reached
// like any other: export writes them in both formats, query shows them, import gives them back.
// On Windows they are written through the wide registry calls, as any other program there
// writes them; the 8-bit text of vellumreg is UTF-8 on both platforms.
#include "VellumregTest.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace vellumreg_test {
namespace {

using WideNamesTest = VellumregTest;
const auto CU = regapi::Root::CurrentUser;

const std::string Nihon = "\xE6\x97\xA5\xE6\x9C\xAC";  // U+65E5 U+672C
const std::string Name = "\xE5\x90\x8D";               // U+540D
const std::string Data = "\xE5\x80\xA4";               // U+5024
const std::string Globe = "\xF0\x9F\x8C\x8D";          // U+1F30D, two UTF-16 units

void SeedWideNames() {
#ifdef _WIN32
  HKEY key = nullptr;
  ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Wide\\\x65E5\x672C", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const wchar_t text[] = L"\x5024";
  ASSERT_EQ(::RegSetValueExW(key, L"\x540D", 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                             sizeof text),
            ERROR_SUCCESS);
  ::RegCloseKey(key);
  ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Wide\\\xD83C\xDF0D", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const DWORD one = 1;
  ASSERT_EQ(::RegSetValueExW(key, L"\xD83C\xDF0D", 0, REG_DWORD,
                             reinterpret_cast<const BYTE*>(&one), sizeof one),
            ERROR_SUCCESS);
  ::RegCloseKey(key);
#else
  ASSERT_TRUE(Seed(CU, "Software\\Wide\\" + Nihon, Name, regapi::REG_SZ, Bytes(Data)));
  ASSERT_TRUE(Seed(CU, "Software\\Wide\\" + Globe, Globe, regapi::REG_DWORD, {1, 0, 0, 0}));
#endif
}

TEST_F(WideNamesTest, EveryNameIsReachedAndWrittenAsTheFormatHoldsIt) {
  SeedWideNames();
  if (HasFatalFailure()) return;

  // The CJK key sorts before the globe both by its UTF-16 units and by its UTF-8 bytes.
  const std::string body =
      "[HKEY_CURRENT_USER\\Software\\Wide]\r\n\r\n"
      "[HKEY_CURRENT_USER\\Software\\Wide\\" +
      Nihon +
      "]\r\n"
      "\"" +
      Name + "\"=\"" + Data +
      "\"\r\n\r\n"
      "[HKEY_CURRENT_USER\\Software\\Wide\\" +
      Globe +
      "]\r\n"
      "\"" +
      Globe + "\"=dword:00000001\r\n\r\n";
  ToolRun run = Tool({"export", "HKCU\\Software\\Wide", File("plain.reg")});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadFile(File("plain.reg")), "REGEDIT4\r\n\r\n" + body);

  // 5.00 is UTF-16: the same lines, each character as its UTF-16 units.
  run = Tool({"export", "HKCU\\Software\\Wide", File("unicode.reg"), "--unicode"});
  ASSERT_EQ(run.status, 0) << run.err;
  std::string ascii = "Windows Registry Editor Version 5.00\r\n\r\n" + body;
  std::vector<char16_t> units;
  std::string shape;
  for (size_t i = 0; i < ascii.size();) {
    if (ascii.compare(i, Globe.size(), Globe) == 0) {
      units.insert(units.end(), {0xD83C, 0xDF0D});
      shape += "~~";
      i += Globe.size();
      continue;
    }
    bool wide = false;
    for (const auto& [utf8, unit] :
         {std::pair{Nihon.substr(0, 3), char16_t{0x65E5}},
          std::pair{Nihon.substr(3), char16_t{0x672C}}, std::pair{Name, char16_t{0x540D}},
          std::pair{Data, char16_t{0x5024}}}) {
      if (ascii.compare(i, utf8.size(), utf8) == 0) {
        units.push_back(unit);
        shape += '~';
        i += utf8.size();
        wide = true;
        break;
      }
    }
    if (!wide) shape += ascii[i++];
  }
  EXPECT_EQ(ReadFile(File("unicode.reg")), Utf16(shape, units));

  run = Tool({"query", "HKCU\\Software\\Wide", "-s"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string listing = run.out;
  EXPECT_NE(run.out.find("    " + Name + "    REG_SZ    " + Data + "\n"), std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("    " + Globe + "    REG_DWORD    0x1\n"), std::string::npos) << run.out;

  // And back: deleted, then imported from each file, the same tree again.
  for (const char* file : {"plain.reg", "unicode.reg"}) {
    SCOPED_TRACE(file);
    ASSERT_EQ(Tool({"delete", "HKCU\\Software\\Wide", "-f"}).status, 0);
    run = Tool({"import", File(file)});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Tool({"query", "HKCU\\Software\\Wide", "-s"}).out, listing);
    EXPECT_EQ(Stored(CU, "Software\\Wide\\" + Nihon, Name).data, Str(Data));
    EXPECT_EQ(Stored(CU, "Software\\Wide\\" + Globe, Globe).data,
              (std::vector<uint8_t>{1, 0, 0, 0}));
  }
}

}  // namespace
}  // namespace vellumreg_test
