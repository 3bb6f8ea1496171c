// The .reg reader as a library function: what it hands to its sink, and that no input, however
// cut or garbled, makes it crash or run away.
#include <random>

#include "RegReader.h"
#include "VellumregTest.h"

namespace vellumreg_test {
namespace {

using vellumreg::ReadRegFile;
using vellumreg::RegKeyLine;
using vellumreg::RegValueLine;

struct Recorder : vellumreg::RegFileSink {
  std::vector<std::string> events;
  bool OnKey(const RegKeyLine& key, std::string*) override {
    events.push_back(std::to_string(key.line) + (key.remove ? " -key " : " key ") +
                     regapi::RootName(key.root) + "|" + key.path);
    return true;
  }
  bool OnValue(const RegValueLine& v, std::string*) override {
    std::string e = std::to_string(v.line) + " value " + v.name + (v.remove ? " -" : " ") +
                    std::to_string(v.type) + ":";
    for (uint8_t b : v.data) e += std::to_string(b) + ",";
    events.push_back(e);
    return true;
  }
};

const char kGood[] =
    "Windows Registry Editor Version 5.00\r\n\r\n"
    "[HKEY_CLASSES_ROOT\\.txt]\r\n@=\"txtfile\"\r\n\"n\"=dword:00000102\r\n\r\n"
    "[-HKCU\\Software\\Gone]\r\n"
    "[HKLM\\Software\\\\A\\]\r\n\"b\"=hex:01,\\\r\n  02\r\n\"c\"=-\r\n"
    "\"s\"=hex(1):41,00\r\n";

TEST(RegReaderTest, HandsEachLineToTheSink) {
  Recorder sink;
  const auto result = ReadRegFile(kGood, &sink);
  ASSERT_TRUE(result.ok) << result.Message();
  EXPECT_EQ(result.version, vellumreg::RegFileVersion::Version5);
  EXPECT_EQ(result.encoding, vellumreg::RegFileEncoding::Bytes);
  EXPECT_EQ(result.keys, 3u);
  EXPECT_EQ(result.values, 5u);
  const std::vector<std::string> expected = {
      "3 key HKEY_CLASSES_ROOT|.txt",
      "4 value  1:116,120,116,102,105,108,101,",
      "5 value n 4:2,1,0,0,",
      "7 -key HKEY_CURRENT_USER|Software\\Gone",
      "8 key HKEY_LOCAL_MACHINE|Software\\A",
      "9 value b 3:1,2,",
      "11 value c -0:",
      "12 value s 1:65,",  // UTF-16LE string data of a 5.00 file
  };
  EXPECT_EQ(sink.events, expected);
}

TEST(RegReaderTest, ASinkFailureStopsAtItsLine) {
  struct Refuser : Recorder {
    bool OnValue(const RegValueLine& v, std::string* reason) override {
      if (v.name == "n") {
        *reason = "no thanks";
        return false;
      }
      return Recorder::OnValue(v, reason);
    }
  } sink;
  const auto result = ReadRegFile(kGood, &sink);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.Message(), "line 5: no thanks");
  EXPECT_EQ(sink.events.size(), 2u);
}

TEST(RegReaderTest, EveryPrefixOfAGoodFileEndsCleanly) {
  const std::string good = kGood;
  for (size_t n = 0; n <= good.size(); ++n) {
    Recorder sink;
    const auto result = ReadRegFile(std::string_view(good).substr(0, n), &sink);
    if (!result.ok) {
      EXPECT_GE(result.line, 1u) << n;
      EXPECT_FALSE(result.reason.empty()) << n;
    }
  }
}

TEST(RegReaderTest, GarbledInputNeverCrashes) {
  std::mt19937 random(12345);
  const std::string good = kGood;
  for (int round = 0; round < 3000; ++round) {
    std::string bytes = (round % 3 == 2) ? std::string("\xFF\xFE") + good : good;
    const int edits = 1 + static_cast<int>(random() % 8);
    for (int e = 0; e < edits; ++e) {
      const size_t at = random() % bytes.size();
      switch (random() % 3) {
        case 0: bytes[at] = static_cast<char>(random()); break;
        case 1: bytes.erase(at, 1 + random() % 4); break;
        default: bytes.insert(at, 1, "[]\"\\,:=-@;\r\n\0"[random() % 13]); break;
      }
      if (bytes.empty()) bytes = "x";
    }
    Recorder sink;
    const auto result = ReadRegFile(bytes, &sink);
    if (!result.ok) {
      EXPECT_FALSE(result.reason.empty());
    }
  }
  for (int round = 0; round < 300; ++round) {
    std::string bytes(random() % 300, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    ReadRegFile(bytes, nullptr);
  }
}

TEST(RegReaderTest, NamesUpToTheLimitsAreTaken) {
  const std::string part(255, 'k');
  const std::string name(16383, 'n');
  Recorder sink;
  const auto result = ReadRegFile(
      "REGEDIT4\n[HKCU\\" + part + "]\n\"" + name + "\"=\"v\"\n", &sink);
  ASSERT_TRUE(result.ok) << result.Message();
  ASSERT_EQ(sink.events.size(), 2u);
  EXPECT_EQ(sink.events[0], "2 key HKEY_CURRENT_USER|" + part);
}

}  // namespace
}  // namespace vellumreg_test
