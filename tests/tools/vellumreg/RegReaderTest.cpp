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

// The terminating zero that a "text" line's data ends in on Windows, as a Recorder event shows it.
const std::string Z = vellum_test::OnWin32Registry ? "0," : "";

// Writes each call of the reader as one line of text, so that a test can compare a whole file's
// calls as a list of strings. A key reads "3 key ROOT|path" and a value "5 value n 4:2,1,0,0,",
// with the line number first, then the name, the type and the bytes.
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
    // Bytes are written in decimal, each with a comma after it, so empty data leaves nothing after
    // the colon.
    for (uint8_t b : v.data) e += std::to_string(b) + ",";
    events.push_back(e);
    return true;
  }
};

const char Good[] =
    "Windows Registry Editor Version 5.00\r\n\r\n"
    "[HKEY_CLASSES_ROOT\\.txt]\r\n@=\"txtfile\"\r\n\"n\"=dword:00000102\r\n\r\n"
    "[-HKCU\\Software\\Gone]\r\n"
    "[HKLM\\Software\\\\A\\]\r\n\"b\"=hex:01,\\\r\n  02\r\n\"c\"=-\r\n"
    "\"s\"=hex(1):41,00\r\n";

TEST(RegReaderTest, HandsEachLineToTheSink) {
  Recorder sink;
  const auto result = ReadRegFile(Good, &sink);
  ASSERT_TRUE(result.ok) << result.Message();
  EXPECT_EQ(result.version, vellumreg::RegFileVersion::Version5);
  EXPECT_EQ(result.encoding, vellumreg::RegFileEncoding::Bytes);
  EXPECT_EQ(result.keys, 3u);
  EXPECT_EQ(result.values, 5u);
  const std::vector<std::string> expected = {
      "3 key HKEY_CLASSES_ROOT|.txt",
      "4 value  1:116,120,116,102,105,108,101," + Z,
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
  const auto result = ReadRegFile(Good, &sink);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.Message(), "line 5: no thanks");
  EXPECT_EQ(sink.events.size(), 2u);
}

TEST(RegReaderTest, EveryPrefixOfAGoodFileEndsCleanly) {
  const std::string good = Good;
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
  const std::string good = Good;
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

// A case of the value-line rules: the lines below a key line, and what the reader hands on
// (the events of `Recorder`) or the start of its error ("line N: reason").
struct LineCase {
  const char* name;
  std::string body;
  std::vector<std::string> events;  // the value events, after the key's
  std::string error;                // empty when the file is good
};

void CheckCases(const std::vector<LineCase>& cases) {
  for (const LineCase& row : cases) {
    SCOPED_TRACE(row.name);
    Recorder sink;
    const auto result = ReadRegFile("REGEDIT4\r\n[HKCU\\K]\r\n" + row.body, &sink);
    if (!row.error.empty()) {
      EXPECT_FALSE(result.ok);
      // Compares only the start of the message, so a case can leave out the end of a long reason.
      // Events of a failing case are not looked at.
      EXPECT_EQ(result.Message().rfind(row.error, 0), 0u) << result.Message();
      continue;
    }
    ASSERT_TRUE(result.ok) << result.Message();
    // The first event is the key line; without this check, begin() + 1 would go past the end of an
    // empty list.
    ASSERT_FALSE(sink.events.empty());
    EXPECT_EQ(std::vector<std::string>(sink.events.begin() + 1, sink.events.end()), row.events);
  }
}

TEST(RegReaderTest, ACommentMayFollowTheData) {
  CheckCases({
      {"after a string", "\"a\"=\"text\";comment\r\n", {"3 value a 1:116,101,120,116," + Z}, ""},
      {"after a string and blanks",
       "\"a\"=\"x\" \t ; comment \"quoted\"\r\n",
       {"3 value a 1:120," + Z},
       ""},
      {"a ; inside a string is text", "\"a\"=\"x;y\"\r\n", {"3 value a 1:120,59,121," + Z}, ""},
      {"after a dword and a blank",
       "\"b\"=dword:02040608 ;comment\r\n",
       {"3 value b 4:8,6,4,2,"},
       ""},
      {"right after dword digits", "\"c\"=dword:1234;5678\r\n", {"3 value c 4:52,18,0,0,"}, ""},
      {"after hex data", "\"d\"=hex(2):41,00 ;comment\r\n", {"3 value d 2:65,0,"}, ""},
      {"right after a hex byte", "\"d\"=hex:41;x\r\n", {"3 value d 3:65,"}, ""},
      {"after a trailing comma", "\"d\"=hex:41,;x\r\n", {"3 value d 3:65,"}, ""},
      {"after =-", "\"e\"=- ;comment\r\n", {"3 value e -0:"}, ""},
      {"right after =-", "\"e\"=-;comment\r\n", {"3 value e -0:"}, ""},
      {"the next line is read as usual",
       "\"a\"=\"1\" ;c\r\n\"b\"=\"2\"\r\n",
       {"3 value a 1:49," + Z, "4 value b 1:50," + Z},
       ""},
      {"# after a string",
       "\"a\"=\"x\" #no\r\n",
       {},
       "line 3: unexpected '#' after the value's data"},
      {"# after a dword",
       "\"b\"=dword:1 #no\r\n",
       {},
       "line 3: unexpected '#' after the value's data"},
      {"# right after dword digits",
       "\"b\"=dword:1#no\r\n",
       {},
       "line 3: a bad character '#' in dword: data"},
      {"# after hex data", "\"d\"=hex:41 #no\r\n", {}, "line 3: a bad character '#' in hex data"},
      {"# after =-", "\"e\"=- #no\r\n", {}, "line 3: unexpected '#' after =-"},
  });
}

TEST(RegReaderTest, HexDataContinuedOnLaterLines) {
  CheckCases({
      {"a comment after the backslash",
       "\"a\"=hex:01,\\ ;more below\r\n  02\r\n",
       {"3 value a 3:1,2,"},
       ""},
      {"a comment right after the backslash",
       "\"a\"=hex:01,\\;x\r\n  02\r\n",
       {"3 value a 3:1,2,"},
       ""},
      {"comment lines between",
       "\"a\"=hex:01,\\\r\n;one\r\n   ; two\r\n\t02\r\n",
       {"3 value a 3:1,2,"},
       ""},
      {"blank lines between",
       "\"a\"=hex:01,\\\r\n\r\n  \r\n\r\n  02,\\\r\n\r\n03\r\n",
       {"3 value a 3:1,2,3,"},
       ""},
      {"the next value after it",
       "\"a\"=hex:01,\\\r\n02\r\n\"b\"=\"x\"\r\n",
       {"3 value a 3:1,2,", "5 value b 1:120," + Z},
       ""},
      {"a backslash right after the type", "\"a\"=hex(0):\\\r\n  01\r\n", {"3 value a 0:1,"}, ""},
      {"the file ends after the backslash", "\"a\"=hex:01,02,\\", {"3 value a 3:1,2,"}, ""},
      {"the file ends after its line end", "\"a\"=hex:01,\\\r\n", {"3 value a 3:1,"}, ""},
      {"the file ends after blank lines", "\"a\"=hex:01,\\\r\n\r\n  ", {"3 value a 3:1,"}, ""},
      {"the file ends in a comment", "\"a\"=hex:01,\\ ;x", {"3 value a 3:1,"}, ""},
      {"the file ends in a comment line", "\"a\"=hex:01,\\\r\n; x", {"3 value a 3:1,"}, ""},
      {"a UTF-16 string split over lines",
       "\"s\"=hex(1):41,\\\r\n  00\r\n",
       {"3 value s 1:65,0,"},
       ""},
      {"a backslash after a byte without its comma",
       "\"a\"=hex:6c,00\\\r\n  01\r\n",
       {},
       "line 3: a \\ that continues hex data must follow a comma"},
      {"a backslash after a blank without a comma",
       "\"a\"=hex:6c,00 \\\r\n  01\r\n",
       {},
       "line 3: a \\ that continues hex data must follow a comma"},
      {"a line holding only a backslash",
       "\"a\"=hex:01,\\\r\n  \\\r\n  02\r\n",
       {},
       "line 4: a line holding only the \\ that continues hex data"},
      {"text after the backslash", "\"a\"=hex:01,\\ 02\r\n", {}, "line 3: text after the \\"},
      {"# is no comment there",
       "\"a\"=hex:01,\\\r\n# no\r\n02\r\n",
       {},
       "line 4: a bad character '#' in hex data"},
  });
}

// Blanks may stand before and after the digits but not between them. In 12 34 the blank ends the
// number, so the 3 is reported as text after the data. Fewer than eight digits are filled up with
// leading zeros: 1 gives the bytes 1,0,0,0.
TEST(RegReaderTest, BlanksBeforeDwordDigits) {
  CheckCases({
      {"blanks", "\"a\"=dword:  00000008\r\n", {"3 value a 4:8,0,0,0,"}, ""},
      {"a tab", "@=dword:\t00000008\r\n", {"3 value  4:8,0,0,0,"}, ""},
      {"blanks on both sides", "\"a\"=dword: \t 1 \t\r\n", {"3 value a 4:1,0,0,0,"}, ""},
      {"only blanks", "\"a\"=dword:   \r\n", {}, "line 3: dword: needs 1 to 8 hex digits"},
      {"a blank inside the digits",
       "\"a\"=dword:12 34\r\n",
       {},
       "line 3: unexpected '3' after the value's data"},
  });
}

// A key name of 255 characters and a value name of 16383 must both be accepted. The file also uses
// bare \n line ends, unlike the other good files here.
TEST(RegReaderTest, NamesUpToTheLimitsAreTaken) {
  const std::string part(255, 'k');
  const std::string name(16383, 'n');
  Recorder sink;
  const auto result =
      ReadRegFile("REGEDIT4\n[HKCU\\" + part + "]\n\"" + name + "\"=\"v\"\n", &sink);
  ASSERT_TRUE(result.ok) << result.Message();
  ASSERT_EQ(sink.events.size(), 2u);
  EXPECT_EQ(sink.events[0], "2 key HKEY_CURRENT_USER|" + part);
}

}  // namespace
}  // namespace vellumreg_test
