// "Display Registry" and the tree it builds from the walk's events, and the memo that a click
// on a value node fills.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <vcl/Placement.h>

#include "KeyScopeFixture.h"

namespace keyscope_test {
namespace {

using namespace vcl;

// The section of the worked example: software\pelton\tvellum holds no values and the one
// subkey KEYSCOPE, which holds FORMPLACE (a placement record), HKEY 1 and SUBKEY, in that order.
// Subkey names are seeded in upper case, the spelling in which the store lists them.
void SeedExample() {
  CreateKey(Root::CurrentUser, "software\\pelton\\tvellum");
  TWindowPlacement wp;
  std::vector<uint8_t> place(sizeof wp);
  std::memcpy(place.data(), &wp, sizeof wp);
  WriteBinary(Root::CurrentUser, "software\\pelton\\tvellum\\KEYSCOPE", "FORMPLACE", place);
  WriteDword(Root::CurrentUser, "software\\pelton\\tvellum\\KEYSCOPE", "HKEY", 1);
  WriteSz(Root::CurrentUser, "software\\pelton\\tvellum\\KEYSCOPE", "SUBKEY",
          "software\\pelton\\tvellum");
}

// Records what the tree looks like at each event, and passes the event on to the form's own
// handler, which stays the one that builds the tree.
struct EventLog {
  std::vector<std::string> events;
  std::vector<int> updateCounts;
  std::vector<TCursor> cursors;

  void Attach(TfrmKeyScopeMain& f) {
    auto* form = &f;
    auto before = f.Vellum2->OnBeforeGetAll();
    f.Vellum2->SetOnBeforeGetAll([=, this](TObject* Sender) {
      events.push_back("before");
      cursors.push_back(Screen->Cursor());
      before(Sender);
      updateCounts.push_back(form->Tree->Items().UpdateCount());
    });
    auto level = f.Vellum2->OnGetAllNewLevel();
    f.Vellum2->SetOnGetAllNewLevel(
        [=, this](TObject* Sender, const std::string& Key, int32_t Level, bool& Continue) {
          events.push_back("level " + std::to_string(Level) + " " + Key);
          level(Sender, Key, Level, Continue);
          updateCounts.push_back(form->Tree->Items().UpdateCount());
        });
    auto value = f.Vellum2->OnGetAll();
    f.Vellum2->SetOnGetAll([=, this](TObject* Sender, const std::string& Key, int32_t Level,
                                     const std::string& Ident, const std::string& Value,
                                     bool& Continue) {
      events.push_back("value " + std::to_string(Level) + " " + Key + " " + Ident);
      value(Sender, Key, Level, Ident, Value, Continue);
      updateCounts.push_back(form->Tree->Items().UpdateCount());
    });
    auto after = f.Vellum2->OnAfterGetAll();
    f.Vellum2->SetOnAfterGetAll([=, this](TObject* Sender) {
      events.push_back("after");
      after(Sender);
      updateCounts.push_back(form->Tree->Items().UpdateCount());
    });
  }
};

TEST_F(KeyScopeTest, RunFromClickToTreeBuildsTheTreeNodeByNode) {
  SeedExample();
  EventLog log;
  log.Attach(Form());
  const int refreshes = Form().Tree->RefreshCount();
  Display("software\\pelton\\tvellum", "9");

  const std::string key = "software\\pelton\\tvellum\\KEYSCOPE";
  EXPECT_EQ(log.events,
            (std::vector<std::string>{"before", "level 0 software\\pelton\\tvellum",
                                      "level 1 KEYSCOPE", "value 2 " + key + " FORMPLACE",
                                      "value 2 " + key + " HKEY", "value 2 " + key + " SUBKEY",
                                      "after"}));
  // The tree is not redrawn while it is built, and once when it is done.
  EXPECT_EQ(log.updateCounts, (std::vector<int>{1, 1, 1, 1, 1, 1, 0}));
  EXPECT_EQ(Form().Tree->RefreshCount(), refreshes + 1);
  EXPECT_EQ(log.cursors, (std::vector<TCursor>{crHourGlass}));
  EXPECT_EQ(Screen->Cursor(), crDefault);

  EXPECT_EQ(TreeLines(), (std::vector<std::string>{"0|software\\pelton\\tvellum|0", "1|KEYSCOPE|0",
                                                   "2|FORMPLACE = <binary L=44>|1", "2|HKEY = 1|2",
                                                   "2|SUBKEY = software\\pelton\\tvellum|3"}));
  ASSERT_EQ(Form().ValuePaths().Count(), 3);
  EXPECT_EQ(Form().ValuePaths().Strings(0), key + "\\FORMPLACE");
  EXPECT_EQ(Form().ValuePaths().Strings(1), key + "\\HKEY");
  EXPECT_EQ(Form().ValuePaths().Strings(2), key + "\\SUBKEY");
  EXPECT_EQ(Form().LevelNode(0), nullptr);
  EXPECT_EQ(Form().LevelNode(1), FindPath({0}));
  EXPECT_EQ(Form().LevelNode(2), FindPath({0, 0}));
  // All collapsed: only the top node shows until the user opens it.
  EXPECT_FALSE(FindPath({0})->Expanded());
  EXPECT_FALSE(FindPath({0, 0})->Expanded());
  EXPECT_EQ(TopNode(1), nullptr);

  ClickNode(FindText("HKEY = 1"));
  EXPECT_EQ(MemoLines(), (std::vector<std::string>{"1"}));
}

struct ClickRow {
  const char* name;
  uint32_t type;
  std::vector<uint8_t> data;
  std::vector<std::string> memo;  // in the rendering the viewer uses
};

TEST_F(KeyScopeTest, ClickOnAValueShowsItsDisplayLines) {
  const std::vector<uint8_t> hello = {0x48, 0x65, 0x6C, 0x6C, 0x6F, 0x00, 0x21};
  const ClickRow rows[] = {
      {"integer", vcl::regapi::REG_DWORD, {0xFB, 0xFF, 0xFF, 0xFF}, {"-5"}},
      {"text with commas", vcl::regapi::REG_SZ, SzData("a b,c"), {"a", "b", "c"}},
      {"text without a comma", vcl::regapi::REG_SZ, SzData("a b"), {"a b"}},
      {"binary",
       vcl::regapi::REG_BINARY,
       hello,
       {"0000 48656C6C 6F0021" + std::string(22, ' ') + "*Hello.!*"}},
      // The earlier rendering: one byte still gives a dump line, an empty text one empty line.
      {"one byte", vcl::regapi::REG_BINARY, {0x41}, {"0000 41" + std::string(35, ' ') + "*A*"}},
      {"empty text", vcl::regapi::REG_SZ, {}, {""}},
      {"multi-string", vcl::regapi::REG_MULTI_SZ, {'a', 0, 0}, {"<unknown>"}},
  };
  for (const ClickRow& row : rows)
    WriteValue(Root::CurrentUser, "Click", row.name, row.type, row.data);
  Display("Click", "0");
  for (const ClickRow& row : rows) {
    SCOPED_TRACE(row.name);
    Form().Memo1->Lines().Clear();
    Form().Memo1->Lines().Add("before");
    vcl::TTreeNode* node = nullptr;
    for (int i = 0; i < TopNode()->Count(); ++i)
      if (TopNode()->Item(i)->Text().rfind(std::string(row.name) + " = ", 0) == 0)
        node = TopNode()->Item(i);
    ClickNode(node);
    EXPECT_EQ(MemoLines(), row.memo);
  }
}

// A dump line as the viewer shows it, put together here on its own: the offset's four hex
// digits, the bytes in groups of four padded to 38 characters, the bytes as characters.
std::string DumpLineOf(const std::vector<uint8_t>& Data, size_t Offset) {
  const size_t count = std::min<size_t>(16, Data.size() - Offset);
  char offset[8];
  std::snprintf(offset, sizeof offset, "%04X", static_cast<unsigned>(Offset & 0xFFFF));
  std::string hex, chars;
  for (size_t i = 0; i < count; ++i) {
    char digits[4];
    std::snprintf(digits, sizeof digits, "%02X", Data[Offset + i]);
    hex += (i % 4 == 0 ? " " : "") + std::string(digits);
    const uint8_t c = Data[Offset + i];
    chars += c >= 20 && c <= 127 ? static_cast<char>(c) : '.';
  }
  return offset + hex + std::string(38 - hex.size(), ' ') + "*" + chars + "*";
}

// Values far larger than an edit control takes at ease: the memo shows every line, the last
// reached by scrolling to the end, the hourglass up while the value is read.
TEST_F(KeyScopeTest, ClickOnAVeryLargeValueShowsItsWholeDump) {
  std::vector<uint8_t> binary((1 << 20) + 5);  // 65,536 full lines and one of 5 bytes
  for (size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<uint8_t>(i * 7 + i / 4096);
  std::string list, lastItem;
  for (int i = 0; i < 50000; ++i) {
    lastItem = "item" + std::to_string(i);
    list += (i ? "," : "") + lastItem;
  }
  struct Row {
    const char* name;
    uint32_t type;
    std::vector<uint8_t> data;
    int lines;
    std::string first, last;
  };
  const Row rows[] = {
      {"Dump", vcl::regapi::REG_BINARY, binary, 65537, DumpLineOf(binary, 0),
       DumpLineOf(binary, binary.size() - 5)},
      {"List", vcl::regapi::REG_SZ, SzData(list), 50000, "item0", lastItem},
  };
  for (const Row& row : rows) WriteValue(Root::CurrentUser, "Large", row.name, row.type, row.data);
  Display("Large", "0");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Form().Memo1->Lines().Clear();
    Form().Memo1->Lines().Add("before");
    std::vector<TCursor> cursors;
    Form().Memo1->SetOnChange([&](TObject*) { cursors.push_back(Screen->Cursor()); });
    vcl::TTreeNode* node = nullptr;
    for (int i = 0; i < TopNode()->Count(); ++i)
      if (TopNode()->Item(i)->Text().rfind(std::string(row.name) + " = ", 0) == 0)
        node = TopNode()->Item(i);
    ClickNode(node);
    Form().Memo1->SetOnChange(nullptr);
    ASSERT_FALSE(cursors.empty());
    EXPECT_EQ(cursors.front(), crHourGlass);
    EXPECT_EQ(Screen->Cursor(), crDefault);

    // Not a cut copy: every line as the component renders the value.
    TStringList rendered;
    Form().Vellum2->GetStrings("Large", row.name, rendered);
    ASSERT_EQ(rendered.Count(), row.lines);
    EXPECT_EQ(rendered.Strings(0), row.first);
    EXPECT_EQ(rendered.Strings(row.lines - 1), row.last);
    TStrings& memo = Form().Memo1->Lines();
    ASSERT_EQ(memo.Count(), row.lines);
    int differing = 0;
    for (int i = 0; i < row.lines; ++i) differing += memo.Strings(i) != rendered.Strings(i);
    EXPECT_EQ(differing, 0);

    EXPECT_EQ(vcl::testing::ShownLines(*Form().Memo1).front(), row.first);
    vcl::testing::ScrollToEnd(*Form().Memo1);
    const std::vector<std::string> shown = vcl::testing::ShownLines(*Form().Memo1);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), row.last);
  }
}

TEST_F(KeyScopeTest, ClickOnAKeyNodeOrWithNoSelectionLeavesTheMemo) {
  SeedExample();
  Display("software\\pelton\\tvellum", "9");
  Form().Memo1->Lines().Add("kept");
  ASSERT_EQ(Form().Tree->Selected(), nullptr);
  ClickBelowRows();
  // No row under the click. (The Win32 tree view selects its first row when it takes the focus
  // with none selected; that row is a key.)
  TTreeNode* selected = Form().Tree->Selected();
  EXPECT_TRUE(selected == nullptr || selected == TopNode());
  EXPECT_EQ(MemoLines(), (std::vector<std::string>{"kept"}));
  ClickNode(FindPath({0, 0}));
  EXPECT_EQ(Form().Tree->Selected(), FindPath({0, 0}));
  EXPECT_EQ(MemoLines(), (std::vector<std::string>{"kept"}));
  EXPECT_THROW(Form().TreeClick(Form().Memo1), vcl::Exception);
}

TEST_F(KeyScopeTest, ValueTextsLongerThanThirtyFiveCharactersShowTheirLength) {
  struct Row {
    const char* name;
    std::string value;
    std::string shown;
  } rows[] = {
      {"empty", "", "Empty = "},
      {"35", std::string(35, 'x'), "35 = " + std::string(35, 'x')},
      {"36", std::string(36, 'y'), "36 = <String L=36>"},
      // The component has cut it to 252 characters and "..." already.
      {"1000", std::string(1000, 'z'), "1000 = <String L=255>"},
  };
  // UTF-8 text counts its characters, not its bytes.
  std::string umlauts35, umlauts36;
  for (int i = 0; i < 35; ++i) umlauts35 += "\xC3\xBC";
  umlauts36 = umlauts35 + "\xC3\xBC";
  for (const auto& row : rows)
    WriteSz(Root::CurrentUser, "Long", row.name == std::string("empty") ? "Empty" : row.name,
            row.value);
  WriteSz(Root::CurrentUser, "Long",
          "\xC3\xBC"
          "35",
          umlauts35);
  WriteSz(Root::CurrentUser, "Long",
          "\xC3\xBC"
          "36",
          umlauts36);
  Display("Long", "0");
  ASSERT_NE(TopNode(), nullptr);
  ASSERT_EQ(TopNode()->Count(), 6);
  // UTF-8 on Linux; on Windows 8-bit text is the ANSI code page, a byte a character.
#ifdef _WIN32
  const std::string shown35 =
      "\xC3\xBC"
      "35 = <String L=70>";
  const std::string shown36 =
      "\xC3\xBC"
      "36 = <String L=72>";
#else
  const std::string shown35 =
      "\xC3\xBC"
      "35 = " +
      umlauts35;
  const std::string shown36 =
      "\xC3\xBC"
      "36 = <String L=36>";
#endif
  // Each registry lists the values in an order of its own: a node is found by its value's name.
  auto nodeOf = [&](const std::string& name) -> TTreeNode* {
    for (int i = 0; i < TopNode()->Count(); ++i)
      if (TopNode()->Item(i)->Text().rfind(name + " = ", 0) == 0) return TopNode()->Item(i);
    return nullptr;
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TTreeNode* node = nodeOf(row.name == std::string("empty") ? "Empty" : row.name);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->Text(), row.shown);
  }
  ASSERT_NE(nodeOf("\xC3\xBC"
                   "35"),
            nullptr);
  EXPECT_EQ(nodeOf("\xC3\xBC"
                   "35")
                ->Text(),
            shown35)
      << "35 characters in 70 bytes";
  ASSERT_NE(nodeOf("\xC3\xBC"
                   "36"),
            nullptr);
  EXPECT_EQ(nodeOf("\xC3\xBC"
                   "36")
                ->Text(),
            shown36)
      << "36 characters in 72 bytes";
  // The 36 characters are all there for the memo.
  ClickNode(nodeOf("36"));
  EXPECT_EQ(MemoLines(), (std::vector<std::string>{std::string(36, 'y')}));
}

// Deep\K1\K2\...\K<depth - 1>, with one value in every key.
void SeedDeep(int depth) {
  std::string path = "Deep";
  for (int i = 0; i < depth; ++i) {
    WriteDword(Root::CurrentUser, path, "Depth", i);
    path += "\\K" + std::to_string(i + 1);
  }
}

TEST_F(KeyScopeTest, LevelTextsLimitTheTree) {
  SeedDeep(21);
  struct Row {
    const char* levels;
    int keyNodes;       // key nodes in the tree afterwards
    const char* error;  // the text of the error box, null for none
  } rows[] = {
      {"0", 1, nullptr},
      {"3", 4, nullptr},
      {"-1", 0, nullptr},
      {"$2", 3, nullptr},
      {"19", 20, nullptr},
      {"25", 20, "nesting level exceeded."},
      {"x", -1, "'x' is not a valid integer value."},
      {"", -1, "'' is not a valid integer value."},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string("levels '") + row.levels + "'");
    // A tree from before, to see what a failed press leaves.
    Display("Deep", "1");
    const std::vector<std::string> before = TreeLines();
    std::string shown;
    if (row.error) AnswerErrorBox(&shown);
    const int errors = Application->ExceptionCount();
    Display("Deep", row.levels);
    EXPECT_EQ(Application->ExceptionCount(), errors + (row.error ? 1 : 0));
    if (row.error) {
      EXPECT_EQ(shown, row.error);
    }
    EXPECT_EQ(Screen->Cursor(), crDefault);
    EXPECT_EQ(Form().Tree->Items().UpdateCount(), 0);
    if (row.keyNodes < 0) {
      EXPECT_EQ(TreeLines(), before);
      continue;
    }
    // Every key node down to the limit, each with its value, nested one in the other.
    const std::vector<std::string> lines = TreeLines();
    ASSERT_EQ(lines.size(), static_cast<size_t>(2 * row.keyNodes));
    EXPECT_EQ(Form().ValuePaths().Count(), row.keyNodes);
    std::string path = "Deep";
    for (int k = 0; k < row.keyNodes; ++k) {
      const std::string name = k == 0 ? "Deep" : "K" + std::to_string(k);
      if (k > 0) path += "\\" + name;
      EXPECT_EQ(lines[2 * k], std::to_string(k) + "|" + name + "|0");
      EXPECT_EQ(lines[2 * k + 1], std::to_string(k + 1) + "|Depth = " + std::to_string(k) + "|" +
                                      std::to_string(k + 1));
      EXPECT_EQ(Form().ValuePaths().Strings(k), path + "\\Depth");
    }
  }
  // After the nesting error the value nodes still work: the deepest one shows its value.
  std::string shown;
  AnswerErrorBox(&shown);
  Display("Deep", "25");
  vcl::TTreeNode* deepest = FindText("Depth = 19");
  ClickNode(deepest);
  EXPECT_EQ(MemoLines(), (std::vector<std::string>{"19"}));
}

TEST_F(KeyScopeTest, TwoPressesGiveTheTreeOnceAndKeepTheMemo) {
  SeedExample();
  Display("software\\pelton\\tvellum", "9");
  const std::vector<std::string> first = TreeLines();
  ClickNode(FindText("SUBKEY = software\\pelton\\tvellum"));
  const std::vector<std::string> memo = MemoLines();
  Display("software\\pelton\\tvellum", "9");
  EXPECT_EQ(TreeLines(), first);
  EXPECT_EQ(Form().ValuePaths().Count(), 3);
  EXPECT_EQ(MemoLines(), memo);
}

TEST_F(KeyScopeTest, EmptySubkeyStartsAtTheRoot) {
  WriteSz(Root::CurrentUser, "", "AtRoot", "top value");
  Display("", "0");
  EXPECT_EQ(TreeLines(),
            (std::vector<std::string>{"0|HKEY_CURRENT_USER|0", "1|AtRoot = top value|1"}));
  EXPECT_EQ(Form().ValuePaths().Strings(0), "\\AtRoot");
  ClickNode(FindText("AtRoot = top value"));
  EXPECT_EQ(MemoLines(), (std::vector<std::string>{"top value"}));
}

// A registry value name may hold backslashes, and be longer than the 255 characters that a
// composite name keeps; each such value sits beside the lookalike that its composite name would
// find instead.
TEST_F(KeyScopeTest, EveryValueNodeShowsAndOpensItsOwnValue) {
  const std::string long300(300, 'n');
  struct Row {
    const char* title;
    std::string start, key, name, data;
    std::string lookalikeKey, lookalikeName;
  } rows[] = {
      {"a backslash in the name", "Odd", "Odd", "x\\y", "own data", "Odd\\x", "y"},
      {"a name ending in a backslash", "Odd", "Odd", "dir\\", "own data", "Odd\\dir", ""},
      {"a 300-character name", "Long", "Long", long300, "own data", "Long", long300.substr(0, 255)},
      {"a backslash in a name at the root", "", "", "a\\b", "own data", "a", "b"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.title);
    WriteSz(Root::CurrentUser, row.lookalikeKey, row.lookalikeName, "lookalike");
    WriteSz(Root::CurrentUser, row.key, row.name, row.data);
    Display(row.start, "0");
    vcl::TTreeNode* node = FindText(row.name + " = own data");
    ASSERT_NE(node, nullptr) << "no node shows the value's own data";
    Form().Tree->SetSelected(nullptr);
    ClickNode(node);
    EXPECT_EQ(MemoLines(), (std::vector<std::string>{"own data"}));
    DeleteValue(Root::CurrentUser, row.key, row.name);
  }
}

TEST_F(KeyScopeTest, MissingStartKeyGivesTheSingleTopNode) {
  Display("No\\Such\\Key", "9");
  EXPECT_EQ(TreeLines(), (std::vector<std::string>{"0|No\\Such\\Key|0"}));
}

TEST_F(KeyScopeTest, ClickReadsTheValueAsStoredNowUnderTheCurrentRoot) {
  WriteSz(Root::CurrentUser, "Now", "V", "first");
  WriteSz(Root::Users, "Now", "V", "under users");
  Display("Now", "0");
  vcl::TTreeNode* node = FindText("V = first");
  WriteSz(Root::CurrentUser, "Now", "V", "second");
  ClickNode(node);
  EXPECT_EQ(MemoLines(), (std::vector<std::string>{"second"}));
  // Another root without a new walk: the same path under the new root.
  vcl::testing::SelectItem(*Form().cbHKEY, 3);
  Form().Tree->SetSelected(nullptr);
  ClickNode(node);
  EXPECT_EQ(MemoLines(), (std::vector<std::string>{"under users"}));
  // Deleted meanwhile: the memo is emptied.
  DeleteValue(Root::Users, "Now", "V");
  Form().Tree->SetSelected(nullptr);
  ClickNode(node);
  EXPECT_EQ(MemoLines(), std::vector<std::string>{});
}

TEST_F(KeyScopeTest, PathListOutlivesTheCloseQuery) {
  // A close query that does not end the window (a cancelled log-off) leaves a working tree.
  SeedExample();
  Display("software\\pelton\\tvellum", "9");
  bool canClose = true;
  Form().FormCloseQuery(&Form(), canClose);
  EXPECT_TRUE(canClose);
  ClickNode(FindText("HKEY = 1"));
  EXPECT_EQ(MemoLines(), (std::vector<std::string>{"1"}));
  // The example's key is the settings key itself: the close query added LEVELS to it.
  Display("software\\pelton\\tvellum", "9");
  EXPECT_EQ(Form().ValuePaths().Count(), 4);
  EXPECT_NE(FindText("LEVELS = 9"), nullptr);
}

}  // namespace
}  // namespace keyscope_test
