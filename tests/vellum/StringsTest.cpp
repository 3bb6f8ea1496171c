// String lists: SetStrings' comma text, GetStrings in both renderings.
#include <memory>
#include <string>
#include <vector>

#include "VellumTest.h"

namespace vellum_test {
namespace {

using namespace vcl::regapi;
using Lines = std::vector<std::string>;

// Items go in through Add one at a time, so an item with a comma or a quote stays a single item
// and nothing is parsed here.
std::unique_ptr<vcl::TStringList> ListOf(const Lines& lines) {
  auto list = std::make_unique<vcl::TStringList>();
  for (const auto& l : lines) list->Add(l);
  return list;
}

// A plain vector compares by value and lets a failing test print its lines.
Lines LinesOf(const vcl::TStrings& list) {
  Lines lines;
  for (int i = 0; i < list.Count(); ++i) lines.push_back(list.Strings(i));
  return lines;
}

// Both helpers work through the component V and check after their calls that its key is closed, so
// the tests built on them need not repeat that.
class Strings : public ComponentTest {
 protected:
  // The revision is set on V at each call, so a read in the earlier rendering does not carry over
  // into the next one.
  Lines Get(const std::string& name, vellum::TStringsRevision revision = vellum::srCurrent) {
    V.SetStringsRevision(revision);
    vcl::TStringList list;
    list.Add("left over");  // GetStrings always empties its target first
    V.GetStrings(name, list);
    EXPECT_FALSE(V.KeyOpen());
    return LinesOf(list);
  }
  // Every row reuses the value L, so a list also has to replace the longer or shorter text of the
  // row before it.
  Lines RoundTrip(const Lines& lines) {
    V.SetStrings("L", *ListOf(lines));
    EXPECT_FALSE(V.KeyOpen());
    return Get("L");
  }
};

struct ListRow {
  const char* Title;
  Lines Items;
};

// In the current rendering every list that SetStrings writes comes back as it was.
TEST_F(Strings, EveryListComesBack) {
  std::string high;
  for (int c = 128; c < 256; ++c) high += static_cast<char>(c);
  // Starts at 1 because a zero byte ends an item's text when it is written, so such an item could
  // not come back whole.
  std::string controls;
  for (int c = 1; c < 32; ++c) controls += static_cast<char>(c);
  // The items alone come to 22890 characters: 1500 times 12 for the words and blanks, plus 4890
  // digits. Quotes and commas are added to that.
  Lines many;
  for (int i = 0; i < 1500; ++i) many.push_back("item number " + std::to_string(i));
  // The one-item rows are the delicate ones. Their text has no separating comma, and such a text
  // is read as a single line unless it is one properly quoted item, so the quotes written around a
  // blank must be taken off again on reading.
  const ListRow rows[] = {
      {"empty list", {}},
      {"one plain item", {"abc"}},
      {"one character", {"x"}},
      {"one empty item", {""}},
      {"two empty items", {"", ""}},
      {"three empty items", {"", "", ""}},
      {"one item with a blank", {"a b"}},
      {"one item with a double quote", {"say \"hi\""}},
      {"one item that is a double quote", {"\""}},
      {"one item of two double quotes", {"\"\""}},
      {"one item with a comma", {"a,b"}},
      {"one item of 300 characters", {std::string(300, 'p')}},
      {"one quoted item of 300 characters", {std::string(150, 'q') + " " + std::string(149, 'q')}},
      {"one item of leading and trailing blanks", {"  padded  "}},
      {"plain items", {"a", "b", "c"}},
      {"leading and trailing blanks", {" a", "b ", " c "}},
      {"control characters", {controls, "\t", "x\ry\nz"}},
      {"quotes", {"\"", "a\"b", "\"quoted\"", "end\""}},
      {"commas", {",", "a,b", ",,"}},
      {"empty item first", {"", "a", "b"}},
      {"empty item between", {"a", "", "b"}},
      {"empty item last", {"a", "b", ""}},
      {"bytes 128 to 255", {high, "\xE9t\xE9", "\xFF"}},
      {"bytes 128 to 255 alone", {high}},
      {"sequence lines", {"2000,red,off,off,off,off,green", "500, yellow"}},
      {"a text of over 10000 characters", many},
  };
  for (const ListRow& r : rows) {
    SCOPED_TRACE(r.Title);
    EXPECT_EQ(RoundTrip(r.Items), r.Items);
  }
}

TEST_F(Strings, SetStringsWritesCommaText) {
  // An empty list and a list of one empty item must not share a text, so the latter is written as
  // two quotes. Among several items an empty one needs no quotes, since the commas mark its place.
  const struct {
    const char* Title;
    Lines Items;
    std::string Text;
  } rows[] = {
      {"empty list", {}, ""},
      {"one empty item", {""}, "\"\""},
      {"a, empty, b", {"a", "", "b"}, "a,,b"},
      {"item with a blank", {"a b", "c"}, "\"a b\",c"},
      {"item with a double quote", {"a\"b"}, "\"a\"\"b\""},
      {"two empty items", {"", ""}, ","},
      {"one character", {"x"}, "x"},
      {"an item cut at a zero byte", {std::string("ab\0cd", 5), "e"}, "ab,e"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Title);
    // Kept in a variable so that it can be compared after the write: the item of five bytes is
    // stored as ab, yet stays five bytes long in the list.
    const auto list = ListOf(r.Items);
    V.SetStrings("L", *list);
    const auto raw = ReadRaw("App", "L");
    // The value has to exist even for the empty list, which is stored as empty text and not left
    // out.
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw->Type, REG_SZ);
    EXPECT_EQ(raw->Data, r.Text);
    EXPECT_EQ(LinesOf(*list), r.Items);  // the list itself is not changed
  }
}

// Text is seeded directly, not through SetStrings, so it can take forms that SetStrings does not
// write, such as an unclosed quote.
struct ReadRow {
  const char* Title;
  std::string Text;
  Lines Current;
  Lines Earlier;
};

// Texts as other programs (or older versions) may have stored them.
TEST_F(Strings, ReadingStoredTexts) {
  const std::string s252(252, 'w');
  const std::string s253(253, 'w');
  const std::string s251(251, 'w');
  const std::string cut = std::string(252, 'w') + "...";
  const ReadRow rows[] = {
      {"a b,c: blanks separate too", "a b,c", {"a", "b", "c"}, {"a", "b", "c"}},
      {"a and a comma", "a,", {"a", ""}, {"a", ""}},
      {"a comma and a", ",a", {"", "a"}, {"", "a"}},
      {"unclosed quote", "\"xyz,", {"xyz,"}, {"xyz,"}},
      {"no comma: never split", "a b c", {"a b c"}, {"a b c"}},
      {"no comma, quotes inside", "a \"b\" c", {"a \"b\" c"}, {"a \"b\" c"}},
      {"one quoted item", "\"a b\"", {"a b"}, {"\"a b\""}},
      {"one quoted item with doubled quotes",
       "\"say \"\"hi\"\"\"",
       {"say \"hi\""},
       {"\"say \"\"hi\"\"\""}},
      {"two quotes", "\"\"", {""}, {"\"\""}},
      {"two quoted items without a comma stay one line",
       "\"a\" \"b\"",
       {"\"a\" \"b\""},
       {"\"a\" \"b\""}},
      {"a lone quote inside a quoted text", "\"a\"b\"", {"\"a\"b\""}, {"\"a\"b\""}},
      {"a lone quote", "\"", {"\""}, {"\""}},
      // Not one quoted item: its last quote is a stray one, not the closing one.
      {"a stray quote after a quoted item", "\"x\"\"", {"\"x\"\""}, {"\"x\"\""}},
      {"a stray quote, with a comma: read as comma text", "\"x\"\",y", {"x\",y"}, {"x\",y"}},
      {"252 characters", s252, {s252}, {s252}},
      {"253 characters", s253, {s253}, {cut}},
      {"a cut inside a UTF-8 letter is made before it",
       s251 + "\xC3\xA9",
       {s251 + "\xC3\xA9"},
       {OnWin32Registry ? s251 + "\xC3..." : s251 + "..."}},
      {"one character", "x", {"x"}, {"x"}},
      {"a comma", ",", {"", ""}, {"", ""}},
      {"empty", "", {}, {""}},
      {"a zero byte ends the text", std::string("a,b\0c,d", 7), {"a", "b"}, {"a", "b"}},
  };
  for (const ReadRow& r : rows) {
    SCOPED_TRACE(r.Title);
    ASSERT_TRUE(Seed("App", "T", REG_SZ, r.Text));
    EXPECT_EQ(Get("T", vellum::srCurrent), r.Current);
    EXPECT_EQ(Get("T", vellum::srEarlier), r.Earlier);
  }
}

struct TypeRow {
  const char* Title;
  uint32_t Type;
  std::string Data;
  Lines Current;
  Lines Earlier;
};

TEST_F(Strings, OtherTypes) {
  // The number of stored bytes matters as well as the type. Text of one zero byte has a size of 1
  // and gives one empty line, while an unknown type of no bytes gives no line in the current
  // rendering. Expandable text is split at commas, but its variables stay as written.
  const TypeRow rows[] = {
      {"integer -5", REG_DWORD, Dword(-5), {"-5"}, {"-5"}},
      {"integer 0", REG_DWORD, Dword(0), {"0"}, {"0"}},
      {"expandable string", REG_EXPAND_SZ, "%HOME%,x", {"%HOME%", "x"}, {"%HOME%", "x"}},
      {"multi-string", REG_MULTI_SZ, Bytes({'a', 0, 'b', 0, 0}), {"<unknown>"}, {"<unknown>"}},
      {"unknown type of one byte", REG_NONE, "z", {"<unknown>"}, {"<unknown>"}},
      {"unknown type of no bytes", REG_NONE, "", {}, {"<unknown>"}},
      {"binary of no bytes", REG_BINARY, "", {}, {}},
      {"text of one zero byte", REG_SZ, Bytes({0}), {""}, {""}},
  };
  for (const TypeRow& r : rows) {
    SCOPED_TRACE(r.Title);
    ASSERT_TRUE(Seed("App", "T", r.Type, r.Data));
    EXPECT_EQ(Get("T", vellum::srCurrent), r.Current);
    EXPECT_EQ(Get("T", vellum::srEarlier), r.Earlier);
  }
}

TEST_F(Strings, MissingValueGivesAnEmptyList) {
  EXPECT_EQ(Get("Missing"), Lines{});
  // A key missing anywhere along the path counts the same as a missing value and raises nothing.
  EXPECT_EQ(Get("No\\Such\\Key", vellum::srEarlier), Lines{});
}

TEST_F(Strings, AnIntegerThatDoesNotFitRaisesAfterEmptying) {
  // Five bytes do not fit into a 32-bit integer, so the read fails on size.
  ASSERT_TRUE(Seed("App", "Five", REG_DWORD, "12345"));
  vcl::TStringList list;
  list.Add("old");
  EXPECT_EQ(MessageOf([&] { V.GetStrings("Five", list); }), "Failed to get data for 'Five'");
  // The list is emptied before the value is read, so the old line is gone although the call
  // raised.
  EXPECT_EQ(list.Count(), 0);
  EXPECT_FALSE(V.KeyOpen());
}

TEST_F(Strings, SetStringsOnAReadOnlyKeyDoesNothing) {
  VELLUM_SKIP_ON_WIN32("read-only keys are the store's");
  ASSERT_TRUE(Seed("App\\RO", "L", REG_SZ, "kept"));
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKey(RootOf(), "App\\RO", Access::Read, &key), ERROR_SUCCESS);
  // The mark belongs to the key and not to this handle, since it still holds after the handle is
  // closed below.
  ASSERT_EQ(RegSetKeyReadOnly(key, true), ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_NO_THROW(V.SetStrings("RO\\L", *ListOf({"a", "b"})));
  // ReadRaw still sees the stored text, while the component's own read in the next check treats
  // the key as missing.
  EXPECT_EQ(ReadRaw("App\\RO", "L")->Data, "kept");
  EXPECT_EQ(Get("RO\\L"), Lines{});
  EXPECT_FALSE(V.KeyOpen());
}

}  // namespace
}  // namespace vellum_test
