#include <vcl/Classes.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/Text.h"

namespace {

using vcl::TStringList;
using vellum_test::Lines;
using Lns = std::vector<std::string>;

// Appends to what the list already holds; it doesn't clear it first.
void Fill(TStringList& list, const Lns& items) {
  for (const std::string& s : items) list.Add(s);
}

std::string Write(const Lns& items) {
  TStringList list;
  Fill(list, items);
  return list.CommaText();
}

Lns Read(const std::string& text) {
  TStringList list;
  list.SetCommaText(text);
  return Lines(list);
}

// Joins items with bars so that failures are easy to read: {"a", "", "b"} gives [a||b].
std::string Show(const Lns& items) {
  std::string out = "[";
  for (size_t i = 0; i < items.size(); ++i) out += (i ? "|" : "") + items[i];
  return out + "]";
}

struct WriteRow {
  const char* name;
  Lns items;
  std::string text;
};

TEST(CommaTextWriting, Table) {
  // An item is quoted when it holds a blank, a control character, a comma or a double quote, and
  // quotes inside are doubled: say "hi" becomes "say ""hi""". Empty items are written as nothing
  // between commas, except that a single one becomes "", because empty text means an empty list.
  // Items end at their first zero character.
  const WriteRow rows[] = {
      {"empty list", {}, ""},
      {"one empty item", {""}, "\"\""},
      {"one plain item", {"abc"}, "abc"},
      {"plain items", {"a", "b", "c"}, "a,b,c"},
      {"empty item between", {"a", "", "b"}, "a,,b"},
      {"empty items first and last", {"", "a", ""}, ",a,"},
      {"two empty items", {"", ""}, ","},
      {"blank inside", {"a b"}, "\"a b\""},
      {"leading and trailing blanks", {" a", "b "}, "\" a\",\"b \""},
      {"comma inside", {"a,b", "c"}, "\"a,b\",c"},
      {"double quote inside", {"say \"hi\""}, "\"say \"\"hi\"\"\""},
      {"lone double quote", {"\""}, "\"\"\"\""},
      {"control characters are blanks",
       {"a\tb",
        "c\x01"
        "d",
        "e\x1f"},
       "\"a\tb\",\"c\x01"
       "d\",\"e\x1f\""},
      {"code 127 is not a blank",
       {"a\x7f"
        "b"},
       "a\x7f"
       "b"},
      {"codes 128 to 255 never quote", {"\x80\xA0\xE9\xFF"}, "\x80\xA0\xE9\xFF"},
      {"single quote is ordinary", {"it's"}, "it's"},
      {"item cut at a zero character", {std::string("ab\0 c", 5), "d"}, "ab,d"},
      {"one item that is only a zero", {std::string("\0x", 2)}, "\"\""},
      {"traffic lines",
       {"1000 clRed clBlack clBlack", "500 clYellow"},
       "\"1000 clRed clBlack clBlack\",\"500 clYellow\""},
  };
  for (const WriteRow& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Write(row.items), row.text);
  }
}

struct ReadRow {
  const char* name;
  std::string text;
  Lns items;
};

TEST(CommaTextReading, Table) {
  // Each comma outside quotes separates two items, so ",," gives three empty ones, while blanks at
  // the end add none. A quote counts only at the start of an item: ab"c keeps it. An unclosed
  // quote runs to the end of the text, commas included, and text right after a closing quote
  // starts a new item. A zero character ends the text, even inside quotes.
  const ReadRow rows[] = {
      {"empty text", "", {}},
      {"only blanks", " \t\r\n", {}},
      {"one item", "abc", {"abc"}},
      {"pair of quotes", "\"\"", {""}},
      {"empty item between", "a,,b", {"a", "", "b"}},
      {"blanks separate like commas", "a b,c", {"a", "b", "c"}},
      {"blanks around items dropped", "  a ,  b  ", {"a", "b"}},
      {"trailing comma", "a,", {"a", ""}},
      {"trailing comma and blanks", "a,  ", {"a", ""}},
      {"leading comma", ",a", {"", "a"}},
      {"single comma", ",", {"", ""}},
      {"two commas", ",,", {"", "", ""}},
      {"quoted with blank", "\"a b\",c", {"a b", "c"}},
      {"doubled quotes", "\"say \"\"hi\"\"\"", {"say \"hi\""}},
      {"unclosed quote", "\"xyz,", {"xyz,"}},
      {"unclosed quote after doubled", "\"a\"\"", {"a\""}},
      {"quote inside plain item", "ab\"c d", {"ab\"c", "d"}},
      {"quoted then plain directly", "\"ab\"cd", {"ab", "cd"}},
      {"quoted then blanks then comma", "\"a\"  ,b", {"a", "b"}},
      {"control characters separate",
       "a\x01"
       "b\tc",
       {"a", "b", "c"}},
      {"codes 128 to 255 are ordinary", "\x80\xA0,\xFF", {"\x80\xA0", "\xFF"}},
      {"zero character ends the text", std::string("a,b\0,c", 6), {"a", "b"}},
      {"zero right after a comma", std::string("a,\0b", 4), {"a", ""}},
      {"zero inside quotes", std::string("\"a\0b\"", 5), {"a"}},
  };
  for (const ReadRow& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Show(Read(row.text)), Show(row.items));
  }
}

// Setting the text replaces the items and doesn't append to them; empty text leaves an empty list.
TEST(CommaTextReading, EmptiesTheListFirst) {
  TStringList list;
  Fill(list, {"old", "lines"});
  list.SetCommaText("new");
  EXPECT_EQ(Lines(list), (Lns{"new"}));
  list.SetCommaText("");
  EXPECT_EQ(list.Count(), 0);
}

TEST(CommaText, RoundTripsListsOfTwoOrMoreItems) {
  // The lists hold what reading would drop or split if writing didn't quote it, such as outer
  // blanks, commas and line ends. None holds a zero character, since writing cuts items there.
  const std::vector<Lns> lists = {
      {"a", "b"},
      {" lead", "trail ", " both "},
      {"", "x"},
      {"x", ""},
      {"", "", ""},
      {"x", "", "y"},
      {"\"", "\"\"", "a\"b", "\"quoted\""},
      {"a,b", ",", ",,"},
      {"tab\there", "cr\rlf\n", "\x01\x1f"},
      {"\x80", "\xC9t\xE9", "\xFF\xFE"},
      {"1000 clRed clBlack clBlack clGreen clBlack clRed", "3000 clRed"},
  };
  for (const Lns& items : lists) {
    SCOPED_TRACE(Show(items));
    EXPECT_EQ(Show(Read(Write(items))), Show(items));
  }
}

// Compares the lists themselves, because Show gives [] both for no items and for one empty item,
// which is the difference that matters here.
TEST(CommaText, OneEmptyItemRoundTrips) {
  EXPECT_EQ(Read(Write({""})), (Lns{""}));
  EXPECT_EQ(Read(Write({})), (Lns{}));
}

// A long list is written whole and read whole: no length limit cuts it.
TEST(CommaText, LongListsAreNeitherCutWhenWrittenNorWhenRead) {
  // The blank in every item forces quotes, and each seventh item also ends in a comma and a quote
  // that must be doubled. 1499 isn't a multiple of 7, so the text ends in item 1499 and its
  // closing quote, ten characters that show the end wasn't cut.
  Lns items;
  for (int i = 0; i < 1500; ++i)
    items.push_back("item " + std::to_string(i) + (i % 7 ? "" : ",\""));
  const std::string text = Write(items);
  ASSERT_GT(text.size(), 10000u);
  EXPECT_EQ(text.substr(text.size() - 10), "item 1499\"");
  const Lns back = Read(text);
  // Comparing the sizes first ends the test with two numbers if items are lost.
  ASSERT_EQ(back.size(), items.size());
  EXPECT_EQ(back, items);

  // One long item without quotes, read alone and then between two others, tests the length of an
  // item and not the number of items.
  const std::string one_long(12000, 'z');
  EXPECT_EQ(Read(one_long), (Lns{one_long}));
  EXPECT_EQ(Read("a," + one_long + ",b"), (Lns{"a", one_long, "b"}));
}

}  // namespace
