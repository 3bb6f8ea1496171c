// The single-typed values: strings, integers, colours, Booleans, binary blocks, data sizes, and
// keys that may be read but not written.
#include <cstring>
#include <string>
#include <vector>

#include "VellumTest.h"

namespace vellum_test {
namespace {

using namespace vcl::regapi;

struct RenderRow {
  const char* Title;
  uint32_t Type;
  std::string Data;
  std::string Expected;
};

TEST_F(ComponentTest, GetStringRendersEveryType) {
  // 252 characters is the longest text returned whole. The 253-character text ends in a different
  // letter, so a cut made one place too late would show it.
  const std::string s252(252, 'a');
  const std::string s253 = std::string(252, 'b') + "c";
  // With a three-byte character added, a cut at 252 would keep only its first byte, so on Linux
  // the cut moves back to 251. After 249 letters the same character ends exactly at 252 and is
  // kept whole.
  const std::string s251(251, 'a');
  // Text and integers are rendered as their value, binary data as its size, and the other types as
  // a fixed word. An integer of one byte reads as 7, so the bytes it lacks count as zero. A zero
  // byte ends the text wherever it stands, even first, and what follows it is dropped.
  const RenderRow rows[] = {
      {"string", REG_SZ, "hello", "hello"},
      {"string ends before a zero byte", REG_SZ, Bytes({'a', 'b', 0, 'c'}), "ab"},
      // The zero byte in each place of an eight-byte word, after a whole word, and past the
      // length up to which texts are searched word by word.
      {"zero byte first", REG_SZ, std::string("\0abcdefghij", 11), ""},
      {"zero byte eighth", REG_SZ, std::string("abcdefg\0hij", 11), "abcdefg"},
      {"zero byte ninth", REG_SZ, std::string("abcdefgh\0ij", 11), "abcdefgh"},
      {"zero byte in the tail", REG_SZ, std::string("abcdefghij\0", 11), "abcdefghij"},
      {"zero byte in the second of two words", REG_SZ, std::string("abcdefghijkl\0nopqrstu", 21),
       "abcdefghijkl"},
      {"zero byte after two words", REG_SZ, std::string(17, 'w') + '\0' + std::string(22, 'v'),
       std::string(17, 'w')},
      {"zero byte after 100 characters", REG_SZ, std::string(100, 'y') + '\0' + "tail",
       std::string(100, 'y')},
      {"zero byte early in a long text", REG_SZ,
       std::string(100, 'y') + '\0' + std::string(300, 'x'), std::string(100, 'y')},
      {"empty string", REG_SZ, "", ""},
      {"expandable string stays unexpanded", REG_EXPAND_SZ, "%HOME%\\x", "%HOME%\\x"},
      {"integer -5", REG_DWORD, Dword(-5), "-5"},
      {"integer 0", REG_DWORD, Dword(0), "0"},
      {"integer max", REG_DWORD, Dword(2147483647), "2147483647"},
      {"integer of fewer than 4 bytes", REG_DWORD, Bytes({7}), "7"},
      {"binary of 44 bytes", REG_BINARY, std::string(44, '\0'), "<binary L=44>"},
      {"empty binary", REG_BINARY, "", "<binary L=0>"},
      {"multi-string", REG_MULTI_SZ, Bytes({'a', 0, 0}), "<unknown>"},
      {"none", REG_NONE, "xy", "<unknown>"},
      {"big-endian dword", REG_DWORD_BIG_ENDIAN, Dword(1), "<unknown>"},
      {"a type of no name", 12345, "z", "<unknown>"},
      {"252 characters stay whole", REG_SZ, s252, s252},
      {"253 characters are cut to 252 and ...", REG_SZ, s253, std::string(252, 'b') + "..."},
      // On Linux the text is UTF-8: a cut inside a character is made before it.
      {"a cut inside a UTF-8 sequence", REG_SZ, s251 + "\xE2\x82\xAC",
       OnWin32Registry ? s251 + "\xE2..." : s251 + "..."},
      {"a cut after a UTF-8 sequence", REG_SZ, std::string(249, 'a') + "\xE2\x82\xAC" + "xyz",
       std::string(249, 'a') + "\xE2\x82\xAC..."},
  };
  for (const RenderRow& r : rows) {
    SCOPED_TRACE(r.Title);
    ASSERT_TRUE(Seed("App\\K", "V", r.Type, r.Data));
    // No row expects the word default, so a value wrongly taken for missing fails the comparison.
    EXPECT_EQ(V.GetString("K\\V", "default"), r.Expected);
    EXPECT_FALSE(V.KeyOpen());
  }
}

TEST_F(ComponentTest, GetStringOfAMissingValueGivesTheDefaultWhole) {
  // Longer than the 252 characters at which stored text is cut, to show that the cut does not
  // apply to a default. It is tried first without the key, then with the key but without the
  // value.
  const std::string longDefault(400, 'd');
  EXPECT_EQ(V.GetString("K\\V", longDefault), longDefault);
  ASSERT_TRUE(SeedKey("App\\K"));
  EXPECT_EQ(V.GetString("K\\V", longDefault), longDefault);
  EXPECT_FALSE(V.KeyOpen());
}

TEST_F(ComponentTest, GetStringRaisesWhenTheIntegerDoesNotFit) {
  // The five bytes cannot fit into a 32-bit integer. The error is raised and not replaced by the
  // default, which is meant for missing values.
  ASSERT_TRUE(Seed("App\\K", "Five", REG_DWORD, "12345"));
  EXPECT_EQ(MessageOf([&] { V.GetString("K\\Five", ""); }), "Failed to get data for 'Five'");
  EXPECT_FALSE(V.KeyOpen());
}

TEST_F(ComponentTest, SetStringWritesTheCharactersWithoutTerminator) {
  V.SetString("K\\S", "abc");
  // An empty string is a real value: it is stored with size 0 and reads back as empty, not as the
  // default.
  V.SetString("K\\E", "");
  auto s = ReadRaw("App\\K", "S");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->Type, REG_SZ);
  EXPECT_EQ(s->Data, "abc");
  auto e = ReadRaw("App\\K", "E");
  ASSERT_TRUE(e);
  EXPECT_EQ(e->Type, REG_SZ);
  EXPECT_EQ(e->Data, "");
  EXPECT_EQ(V.GetString("K\\E", "default"), "");
  EXPECT_EQ(V.GetDataSize("K\\E"), 0);
  // Replacing an integer by a string changes the type.
  V.SetInteger("K\\S", 3);
  V.SetString("K\\S", "again");
  EXPECT_EQ(ReadRaw("App\\K", "S")->Type, REG_SZ);
}

// Type and Data are read only when Present is true; the missing rows test the default alone.
struct BoolRow {
  const char* Title;
  bool Present;
  uint32_t Type;
  std::string Data;
  bool Def;
  bool Expected;
};

TEST_F(ComponentTest, GetBooleanIsTrueUnlessTheTextIsExactlyZero) {
  // Each stored row has a default opposite to its expected result, so returning the default by
  // mistake fails. The test is made on the text that GetString renders: integer 0 becomes 0 and is
  // false, while a binary 0 is rendered with its size in angle brackets and is therefore true.
  const BoolRow rows[] = {
      {"\"0\"", true, REG_SZ, "0", true, false},
      {"\"1\"", true, REG_SZ, "1", false, true},
      {"empty string", true, REG_SZ, "", false, true},
      {"\"00\"", true, REG_SZ, "00", false, true},
      {"\"false\"", true, REG_SZ, "false", false, true},
      {"integer 0", true, REG_DWORD, Dword(0), true, false},
      {"integer 1", true, REG_DWORD, Dword(1), false, true},
      {"binary", true, REG_BINARY, "0", false, true},
      {"unknown type", true, REG_MULTI_SZ, Bytes({'0', 0, 0}), false, true},
      {"missing, default true", false, 0, "", true, true},
      {"missing, default false", false, 0, "", false, false},
  };
  int n = 0;
  for (const BoolRow& r : rows) {
    SCOPED_TRACE(r.Title);
    // Every row gets a name of its own, B1, B2 and so on, so the missing rows do not find what an
    // earlier row stored.
    const std::string name = "B" + std::to_string(++n);
    if (r.Present) {
      ASSERT_TRUE(Seed("App", name, r.Type, r.Data));
    }
    EXPECT_EQ(V.GetBoolean(name, r.Def), r.Expected);
    EXPECT_FALSE(V.KeyOpen());
  }
}

TEST_F(ComponentTest, SetBooleanStoresOneCharacter) {
  V.SetBoolean("T", true);
  V.SetBoolean("F", false);
  EXPECT_EQ(ReadRaw("App", "T")->Data, "1");
  EXPECT_EQ(ReadRaw("App", "T")->Type, REG_SZ);
  EXPECT_EQ(ReadRaw("App", "F")->Data, "0");
  // The defaults are again the opposite of what was stored.
  EXPECT_TRUE(V.GetBoolean("T", false));
  EXPECT_FALSE(V.GetBoolean("F", true));
}

// A descendant's GetString and SetString serve GetBoolean and SetBoolean too.
class TBracketing : public TProbe {
 public:
  // Ignores the store, so its answer can be told from one that was read.
  std::string GetString(const std::string&, const std::string&) override { return "0"; }
  // The brackets leave a trace in the stored text, which shows that SetBoolean came through here.
  void SetString(const std::string& AName, const std::string& AValue) override {
    TProbe::SetString(AName, "[" + AValue + "]");
  }
};

TEST_F(StoreTest, BooleansGoThroughTheVirtualStringMethods) {
  TBracketing v;
  v.SetBoolean("B", true);
  EXPECT_EQ(ReadRaw("", "B")->Data, "[1]");
  // Both the default and the stored text, a 1 in brackets, would give true. False can only come
  // from the overriding GetString.
  EXPECT_FALSE(v.GetBoolean("B", true));
}

TEST_F(ComponentTest, IntegersAndColoursRoundTrip) {
  // As 32 bits -5 is FFFFFFFB in hexadecimal, stored with the low byte first.
  V.SetInteger("K\\I", -5);
  auto raw = ReadRaw("App\\K", "I");
  ASSERT_TRUE(raw);
  EXPECT_EQ(raw->Type, REG_DWORD);
  EXPECT_EQ(raw->Data, Bytes({0xFB, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(V.GetInteger("K\\I", 0), -5);
  EXPECT_EQ(V.GetInteger("K\\Missing", 42), 42);

  // A system colour has the top bit set: 80000008 in hexadecimal. The round trip shows that this
  // bit survives and that the value is not resolved to an actual colour.
  V.SetColor("K\\C", vcl::clWindowText);
  EXPECT_EQ(ReadRaw("App\\K", "C")->Data, Bytes({0x08, 0, 0, 0x80}));
  EXPECT_EQ(V.GetColor("K\\C", vcl::clRed), vcl::clWindowText);
  EXPECT_EQ(V.GetColor("K\\Missing", vcl::clRed), vcl::clRed);
  // Colours and integers are the same 32-bit values.
  EXPECT_EQ(V.GetInteger("K\\C", 0), vcl::clWindowText);
  EXPECT_FALSE(V.KeyOpen());
}

TEST_F(ComponentTest, GetIntegerOfAStringNamesTheValueNotTheCompositeName) {
  // The two texts fail for different reasons. Two bytes fit into an integer, so the type is what
  // is wrong; five bytes do not fit, and that is reported before the type is looked at.
  ASSERT_TRUE(Seed("App\\K", "Two", REG_SZ, "12"));
  ASSERT_TRUE(Seed("App\\K", "Five", REG_SZ, "12345"));
  EXPECT_EQ(MessageOf([&] { V.GetInteger("K\\Two", 0); }), "Invalid data type for 'Two'");
  EXPECT_FALSE(V.KeyOpen());
  EXPECT_EQ(MessageOf([&] { V.GetInteger("K\\Five", 0); }), "Failed to get data for 'Five'");
  EXPECT_FALSE(V.KeyOpen());
  // GetColor gives the same two messages for the same two values.
  EXPECT_EQ(MessageOf([&] { V.GetColor("K\\Two", 0); }), "Invalid data type for 'Two'");
  EXPECT_EQ(MessageOf([&] { V.GetColor("K\\Five", 0); }), "Failed to get data for 'Five'");
  EXPECT_FALSE(V.KeyOpen());
  // The raising is an ERegistryException.
  EXPECT_THROW(V.GetInteger("K\\Two", 0), vcl::ERegistryException);
}

TEST_F(ComponentTest, GetBinaryCopiesAValueThatFits) {
  const std::string data = Bytes({1, 2, 3, 4, 5});
  V.SetBinary("K\\B", data.data(), 5);
  EXPECT_EQ(ReadRaw("App\\K", "B")->Type, REG_BINARY);
  EXPECT_EQ(ReadRaw("App\\K", "B")->Data, data);

  // The buffer is larger than the value and filled with a marker, so the three bytes left over
  // show that nothing is written past the five copied.
  std::vector<uint8_t> buffer(8, 0xEE);
  EXPECT_EQ(V.GetBinary("K\\B", buffer.data(), 8), 5);
  EXPECT_EQ(buffer, (std::vector<uint8_t>{1, 2, 3, 4, 5, 0xEE, 0xEE, 0xEE}));
  EXPECT_FALSE(V.KeyOpen());
}

TEST_F(ComponentTest, GetBinaryWithASmallBufferRaisesAndCopiesNothing) {
  const std::string data(10, 'x');
  V.SetBinary("K\\B", data.data(), 10);
  // One byte too small for the ten stored. The value is refused as a whole, not copied in part,
  // and the message is the same as for a wrong type.
  std::vector<uint8_t> buffer(9, 0xEE);
  EXPECT_EQ(MessageOf([&] { V.GetBinary("K\\B", buffer.data(), 9); }), "Invalid data type for 'B'");
  EXPECT_EQ(buffer, std::vector<uint8_t>(9, 0xEE));
  EXPECT_FALSE(V.KeyOpen());
  // A value of another type raises the same, also when it would fit.
  ASSERT_TRUE(Seed("App\\K", "S", REG_SZ, "ab"));
  EXPECT_EQ(MessageOf([&] { V.GetBinary("K\\S", buffer.data(), 9); }), "Invalid data type for 'S'");
  EXPECT_EQ(buffer, std::vector<uint8_t>(9, 0xEE));
}

TEST_F(ComponentTest, GetBinaryOfAMissingValueGivesZeroAndLeavesTheBuffer) {
  // The marker bytes show that a miss leaves the buffer alone, so a caller has to go by the
  // returned 0 and not by the contents.
  std::vector<uint8_t> buffer(4, 0xEE);
  EXPECT_EQ(V.GetBinary("K\\B", buffer.data(), 4), 0);
  ASSERT_TRUE(SeedKey("App\\K"));
  EXPECT_EQ(V.GetBinary("K\\B", buffer.data(), 4), 0);
  EXPECT_EQ(buffer, std::vector<uint8_t>(4, 0xEE));
  EXPECT_FALSE(V.KeyOpen());
}

TEST_F(ComponentTest, GetDataSize) {
  // -1 stands for no key or no value, which keeps a missing value apart from an empty one, whose
  // size is 0.
  EXPECT_EQ(V.GetDataSize("K\\V"), -1);  // no key
  ASSERT_TRUE(SeedKey("App\\K"));
  EXPECT_EQ(V.GetDataSize("K\\V"), -1);  // no value
  ASSERT_TRUE(Seed("App\\K", "V", REG_SZ, ""));
  EXPECT_EQ(V.GetDataSize("K\\V"), 0);
  // Seeding replaces both data and type of the same value, and the size follows without regard to
  // the type.
  ASSERT_TRUE(Seed("App\\K", "V", REG_BINARY, std::string(44, 'x')));
  EXPECT_EQ(V.GetDataSize("K\\V"), 44);
  ASSERT_TRUE(Seed("App\\K", "V", REG_DWORD, "12345"));  // a 5-byte integer is sized, not read
  EXPECT_EQ(V.GetDataSize("K\\V"), 5);
  EXPECT_FALSE(V.KeyOpen());
}

TEST_F(ComponentTest, AReadOnlyKeyCountsAsMissing) {
  VELLUM_SKIP_ON_WIN32("read-only keys are the store's");
  ASSERT_TRUE(Seed("App\\RO", "V", REG_SZ, "stored"));
  ASSERT_TRUE(Seed("App\\RO", "I", REG_DWORD, Dword(9)));
  HKEY key = nullptr;
  // A handle is needed only to set the mark. Read access is enough for that, and the mark outlasts
  // the handle.
  ASSERT_EQ(RegOpenKey(RootOf(), "App\\RO", Access::Read, &key), ERROR_SUCCESS);
  ASSERT_EQ(RegSetKeyReadOnly(key, true), ERROR_SUCCESS);
  RegCloseKey(key);

  // The defaults differ from the stored values, so these checks show that the component returned
  // the defaults although the values exist.
  EXPECT_EQ(V.GetString("RO\\V", "def"), "def");
  EXPECT_EQ(V.GetInteger("RO\\I", -1), -1);
  EXPECT_EQ(V.GetDataSize("RO\\V"), -1);
  EXPECT_FALSE(V.KeyOpen());

  // Writes are dropped without an error, both for a value that exists and for new ones. A caller
  // gets no sign of it, so the stored data is checked below.
  EXPECT_NO_THROW(V.SetString("RO\\V", "new"));
  EXPECT_NO_THROW(V.SetString("RO\\W", "new"));
  EXPECT_NO_THROW(V.SetInteger("RO\\I", 1));
  EXPECT_NO_THROW(V.SetBinary("RO\\B", "ab", 2));
  EXPECT_FALSE(V.KeyOpen());
  // ReadRaw goes past the component and can read the key, which proves that the old values were
  // kept and the new ones not created.
  EXPECT_EQ(ReadRaw("App\\RO", "V")->Data, "stored");
  EXPECT_EQ(ReadRaw("App\\RO", "I")->Data, Dword(9));
  EXPECT_FALSE(ReadRaw("App\\RO", "W"));
  EXPECT_FALSE(ReadRaw("App\\RO", "B"));
}

// A form without state: it reports a default placement and accepts any, enough for calls of which
// only the closing of the key is checked.
class TPlainForm : public vcl::IWindowPlacement {
 public:
  bool GetWindowPlacement(vcl::TWindowPlacement& Placement) override {
    Placement = vcl::TWindowPlacement{};
    return true;
  }
  bool SetWindowPlacement(const vcl::TWindowPlacement&) override { return true; }
};

class TPlainControl : public vcl::IFontAndColor {
 public:
  // Hands out a reference to the member, so a caller can change the font in place; a colour that
  // is set is dropped.
  vcl::TFont& Font() override { return FFont; }
  vcl::TColor Color() const override { return vcl::clWindow; }
  void SetColor(vcl::TColor) override {}

 private:
  vcl::TFont FFont;
};

// Every call closes its key: afterwards the key can be deleted and the accessor holds nothing.
TEST_F(ComponentTest, NoKeyStaysOpenAfterAnyCall) {
  // Three values for three kinds of outcome: S reads as text and has the wrong type elsewhere,
  // Five does not fit an integer, and Bad is binary data that is no valid font.
  ASSERT_TRUE(Seed("App\\K", "S", REG_SZ, "text"));
  ASSERT_TRUE(Seed("App\\K", "Five", REG_DWORD, "12345"));
  ASSERT_TRUE(Seed("App\\K", "Bad", REG_BINARY, "TPF0 and then nothing sensible"));
  std::vector<uint8_t> buffer(64);
  vcl::TStringList list;
  TPlainForm form;
  TPlainControl control;
  vcl::TFont font;
  // The order matters. The placement, the font and the font with colour are written by one row
  // before a later row reads them. The raising GetStrings empties the shared list, so SetStrings
  // after it writes an empty one. The row that sets a handler on V comes last, because the handler
  // stays in place for later calls.
  const std::pair<const char*, std::function<void()>> calls[] = {
      {"GetString", [&] { V.GetString("K\\S", ""); }},
      {"GetString raising", [&] { V.GetString("K\\Five", ""); }},
      {"GetInteger raising", [&] { V.GetInteger("K\\S", 0); }},
      {"GetColor raising", [&] { V.GetColor("K\\Five", 0); }},
      {"GetBinary raising", [&] { V.GetBinary("K\\S", buffer.data(), 64); }},
      {"GetBoolean", [&] { V.GetBoolean("K\\S", false); }},
      {"GetDataSize", [&] { V.GetDataSize("K\\S"); }},
      {"GetStrings", [&] { V.GetStrings("K\\S", list); }},
      {"GetStrings raising", [&] { V.GetStrings("K\\Five", list); }},
      {"SetString", [&] { V.SetString("K\\N1", "x"); }},
      {"SetInteger", [&] { V.SetInteger("K\\N2", 1); }},
      {"SetColor", [&] { V.SetColor("K\\N3", 1); }},
      {"SetBoolean", [&] { V.SetBoolean("K\\N4", true); }},
      {"SetBinary", [&] { V.SetBinary("K\\N5", "x", 1); }},
      {"SetStrings", [&] { V.SetStrings("K\\N6", list); }},
      {"SetFormPlace", [&] { V.SetFormPlace("K\\P", form); }},
      {"GetFormPlace", [&] { V.GetFormPlace("K\\P", form); }},
      {"GetFormPlace raising", [&] { V.GetFormPlace("K\\S", form); }},
      {"SetFont", [&] { V.SetFont("K\\F", font); }},
      {"GetFont", [&] { V.GetFont("K\\F", font); }},
      {"GetFont raising a read error", [&] { V.GetFont("K\\Bad", font); }},
      {"GetFont raising a registry error", [&] { V.GetFont("K\\S", font); }},
      {"SetFontAndColor", [&] { V.SetFontAndColor("K\\FC", control); }},
      {"GetFontAndColor", [&] { V.GetFontAndColor("K\\FC", control); }},
      {"GetFontAndColor raising", [&] { V.GetFontAndColor("K\\Bad", control); }},
      {"GetAll", [&] { V.GetAll("App", 5); }},
      {"GetAll raising",
       [&] {
         V.SetOnGetAll([](vcl::TObject*, const std::string&, int32_t, const std::string&,
                          const std::string&, bool&) {});
         V.GetAll("App", 5);
       }},
  };
  for (const auto& [title, call] : calls) {
    SCOPED_TRACE(title);
    // Raising and plain calls share this loop. An exception of the library is swallowed so that
    // the key is checked after both; one of another kind escapes and fails the test.
    try {
      call();
    } catch (const vcl::Exception&) {
    }
    // Checked after each call and not once at the end, so that the trace names the call that left
    // a key open.
    EXPECT_FALSE(V.KeyOpen());
  }
  // Nothing holds the key: it deletes cleanly with everything in it.
  EXPECT_EQ(RegDeleteTree(RootOf(), "App"), ERROR_SUCCESS);
  // A second look through a fresh lookup: the success code alone would not show that the key
  // itself is gone.
  EXPECT_FALSE(KeyExists("App"));
}

}  // namespace
}  // namespace vellum_test
