// The window's settings: read at show, written at close, and the root that follows cbHKEY.
#include <algorithm>
#include <cstring>
#include <optional>
#include <string>


#include "support/Placements.h"
#include <vcl/Placement.h>
#include <vcl/regapi/RegApi.h>

#include <vcl/gui/Testing.h>

#include "KeyScopeFixture.h"

namespace keyscope_test {
namespace {

using namespace vcl;
using vcl::regapi::REG_BINARY;

// The user picks a font in the font dialog: a name the forms use and a height in pixels.
void PickFont(vcl::testing::TModalWindow& Dialog, const char* Name, int32_t Pixels) {
  TFont font;
  font.SetName(Name);
  font.SetHeight(-Pixels);
  Dialog.SelectFont(font);
}
using vcl::regapi::REG_DWORD;
using vcl::regapi::REG_SZ;

TEST_F(KeyScopeTest, FirstStartOnAnEmptyStoreShowsTheDesignAndWritesNothing) {
  TfrmKeyScopeMain& f = Form();
  EXPECT_EQ(f.Left(), 388);
  EXPECT_EQ(f.Top(), 39);
  EXPECT_EQ(f.Width(), 560);
  EXPECT_EQ(f.Height(), 500);
  EXPECT_EQ(f.cbHKEY->ItemIndex(), 1);
  EXPECT_EQ(f.cbHKEY->Text(), "HKEY_CURRENT_USER");
  EXPECT_EQ(f.edSubKey->Text(), "software\\pelton\\tvellum");
  EXPECT_EQ(f.edLevels->Text(), "9");
  EXPECT_EQ(f.Tree->Font().Name(), "Times New Roman");
  EXPECT_EQ(f.Tree->Font().Height(), -16);
  EXPECT_EQ(f.Memo1->Font().Name(), "Courier New");
  EXPECT_EQ(f.Memo1->Color(), clNavy);
  EXPECT_EQ(f.Vellum2->RootKey(), vellum::RKEY_CURRENT_USER);
  EXPECT_TRUE(f.Tree->Items().Count() == 0 && f.ValuePaths().Count() == 0);
  // Nothing written by the start: not even the key exists.
  {
    vcl::regapi::HKEY key = nullptr;
    EXPECT_EQ(vcl::regapi::RegOpenKey(vcl::regapi::RootHandle(Root::CurrentUser), SettingsKey,
                                      vcl::regapi::Access::Read, &key),
              vcl::regapi::ERROR_FILE_NOT_FOUND);
  }

  Close();
  const auto place = Setting("FORMPLACE");
  ASSERT_TRUE(place);
  EXPECT_EQ(place->type, REG_BINARY);
  ASSERT_EQ(place->data.size(), sizeof(TWindowPlacement));
  TWindowPlacement wp;
  std::memcpy(&wp, place->data.data(), sizeof wp);
  EXPECT_EQ(wp.length, 44u);
  EXPECT_EQ(wp.rcNormalPosition.left, 388);
  EXPECT_EQ(wp.rcNormalPosition.top, 39);
  EXPECT_EQ(wp.rcNormalPosition.right, 388 + 560);
  EXPECT_EQ(wp.rcNormalPosition.bottom, 39 + 500);
  const auto hkey = Setting("HKEY");
  ASSERT_TRUE(hkey);
  EXPECT_EQ(hkey->type, REG_DWORD);
  EXPECT_EQ(DwordOf(*hkey), 1);
  EXPECT_EQ(SzOf(*Setting("SUBKEY")), "software\\pelton\\tvellum");
  EXPECT_EQ(Setting("SUBKEY")->type, REG_SZ);
  EXPECT_EQ(SzOf(*Setting("LEVELS")), "9");
  EXPECT_FALSE(Setting("TREE_FONT"));
  EXPECT_FALSE(Setting("MEMO_FAC"));
  // Which values, not their order: each registry lists values in an order of its own.
  std::vector<std::string> names = ValueNames(Root::CurrentUser, SettingsKey);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"FORMPLACE", "HKEY", "LEVELS", "SUBKEY"}));
}

// A stored rectangle with no room would give a window that can be neither seen nor closed: it is
// ignored, the window opens where the design puts it, and the next close stores that.
TEST_F(KeyScopeTest, StoredPlacementWithoutRoomIsIgnored) {
  for (const auto& row : vellum_test::RectsWithoutRoom) {
    SCOPED_TRACE(row.title);
    Stop();
    TWindowPlacement stored;
    stored.showCmd = SW_SHOWNORMAL;
    stored.rcNormalPosition = row.rect;
    std::vector<uint8_t> bytes(sizeof stored);
    std::memcpy(bytes.data(), &stored, sizeof stored);
    WriteBinary(Root::CurrentUser, SettingsKey, "FORMPLACE", bytes);
    TfrmKeyScopeMain& f = Start();
    EXPECT_TRUE(vcl::testing::Showing(f));
    EXPECT_EQ(f.Left(), 388);
    EXPECT_EQ(f.Top(), 39);
    EXPECT_EQ(f.Width(), 560);
    EXPECT_EQ(f.Height(), 500);
    Close();
    EXPECT_FALSE(vcl::testing::Showing(f));
    const auto place = Setting("FORMPLACE");
    ASSERT_TRUE(place && place->data.size() == sizeof(TWindowPlacement));
    TWindowPlacement saved;
    std::memcpy(&saved, place->data.data(), sizeof saved);
    EXPECT_EQ(saved.rcNormalPosition.left, 388);
    EXPECT_EQ(saved.rcNormalPosition.right, 388 + 560);
    EXPECT_EQ(saved.rcNormalPosition.top, 39);
    EXPECT_EQ(saved.rcNormalPosition.bottom, 39 + 500);
  }
}

// A whole stored rectangle that the window could not be seen or closed in opens a window on the
// screen with room for its caption; opening leaves the stored value alone, and the close stores
// the window as it was.
TEST_F(KeyScopeTest, StoredPlacementOffTheScreenOpensOnIt) {
  for (const auto& row : vellum_test::RectsOffTheScreen) {
    SCOPED_TRACE(row.title);
    Stop();
    TWindowPlacement stored;
    stored.showCmd = SW_SHOWNORMAL;
    stored.rcNormalPosition = row.rect;
    std::vector<uint8_t> bytes(sizeof stored);
    std::memcpy(bytes.data(), &stored, sizeof stored);
    WriteBinary(Root::CurrentUser, SettingsKey, "FORMPLACE", bytes);
    TfrmKeyScopeMain& f = Start();
    EXPECT_TRUE(vcl::testing::Showing(f));
    const TRect opened{f.Left(), f.Top(), f.Left() + f.Width(), f.Top() + f.Height()};
    EXPECT_TRUE(
        vellum_test::SeenAndClosable(opened, Screen->Width(), Screen->Height(), f.MinTrackSize()));
    EXPECT_EQ(Setting("FORMPLACE")->data, bytes) << "opening rewrites nothing";
    Close();
    EXPECT_FALSE(vcl::testing::Showing(f));
    const auto place = Setting("FORMPLACE");
    ASSERT_TRUE(place && place->data.size() == sizeof(TWindowPlacement));
    TWindowPlacement saved;
    std::memcpy(&saved, place->data.data(), sizeof saved);
    EXPECT_EQ(saved.rcNormalPosition.left, opened.left);
    EXPECT_EQ(saved.rcNormalPosition.top, opened.top);
    EXPECT_EQ(saved.rcNormalPosition.right, opened.right);
    EXPECT_EQ(saved.rcNormalPosition.bottom, opened.bottom);
  }
}

TEST_F(KeyScopeTest, RestartRestoresEverySetting) {
  TfrmKeyScopeMain& f = Form();
  f.SetBounds(120, 90, 610, 430);
  // The user picks HKEY_USERS from the list.
  vcl::testing::SelectItem(*f.cbHKEY, 3);
  f.edSubKey->SetText("Software\\Other");
  f.edLevels->SetText("x");
  Answer(true, [](vcl::testing::TModalWindow& dialog) { PickFont(dialog, "Courier New", 20); });
  vcl::testing::Click(*f.btnTreeFont);
  Answer(true, [](vcl::testing::TModalWindow& dialog) { dialog.SelectColor(clGreen); });
  Answer(true, [](vcl::testing::TModalWindow& dialog) { PickFont(dialog, "Times New Roman", 24); });
  vcl::testing::Click(*f.btnMemoFont);
  TFont treeFont, memoFont;
  treeFont.Assign(f.Tree->Font());
  memoFont.Assign(f.Memo1->Font());
  ASSERT_FALSE(treeFont.SameAttributes(memoFont));

  Restart();
  TfrmKeyScopeMain& g = Form();
  EXPECT_EQ(g.Left(), 120);
  EXPECT_EQ(g.Top(), 90);
  EXPECT_EQ(g.Width(), 610);
  EXPECT_EQ(g.Height(), 430);
  EXPECT_EQ(g.cbHKEY->ItemIndex(), 3);
  EXPECT_EQ(g.cbHKEY->Text(), "HKEY_USERS");
  EXPECT_EQ(g.Vellum2->RootKey(), vellum::RKEY_USERS);
  EXPECT_EQ(g.edSubKey->Text(), "Software\\Other");
  // The level text is kept as typed; only "Display Registry" converts it.
  EXPECT_EQ(g.edLevels->Text(), "x");
  EXPECT_TRUE(g.Tree->Font().SameAttributes(treeFont));
  EXPECT_TRUE(g.Memo1->Font().SameAttributes(memoFont));
  EXPECT_EQ(g.Memo1->Color(), 0x008000);
}

struct HkeyRow {
  const char* name;
  std::optional<int32_t> stored;  // nothing: no "HKEY" value
  int32_t index;                  // cbHKEY's item index after the start
  const char* probe;              // the text of "Probe" found by a walk under Vellum2's root
  int32_t storedAtClose;
};

TEST_F(KeyScopeTest, StoredRootSelectsTheItemAndTheBrowsingRoot) {
  // One value of the same name under three roots tells which root Vellum2 walks.
  WriteSz(Root::CurrentUser, "Probe", "Where", "current user");
  WriteSz(Root::Users, "Probe", "Where", "users");
  WriteSz(Root::ClassesRoot, "Probe", "Where", "classes root");
  const HkeyRow rows[] = {
      {"missing", std::nullopt, 1, "current user", 1},
      {"classes root", 0, 0, "classes root", 0},
      {"users", 3, 3, "users", 3},
      {"outside the items", 7, -1, "current user", -1},
      {"no selection", -1, -1, "current user", -1},
  };
  for (const HkeyRow& row : rows) {
    SCOPED_TRACE(row.name);
    Stop();
    if (row.stored)
      WriteDword(Root::CurrentUser, SettingsKey, "HKEY", *row.stored);
    else
      DeleteValue(Root::CurrentUser, SettingsKey, "HKEY");
    Start();
    EXPECT_EQ(Form().cbHKEY->ItemIndex(), row.index);
    if (row.index < 0) {
      EXPECT_EQ(Form().cbHKEY->Text(), "");
    }
    Display("Probe", "0");
    EXPECT_EQ(TreeLines(), (std::vector<std::string>{"0|Probe|0", std::string("1|Where = ") +
                                                                      row.probe + "|1"}));
    Close();
    EXPECT_EQ(DwordOf(*Setting("HKEY")), row.storedAtClose);
  }
}

struct TextRow {
  const char* name;
  const char* value;   // stored SUBKEY and LEVELS; null: none stored
  const char* subKey;  // shown after the start
  const char* levels;
};

TEST_F(KeyScopeTest, StoredTextsAreShownAsStored) {
  const TextRow rows[] = {
      {"missing", nullptr, "software\\pelton\\tvellum", "9"},
      {"empty", "", "", ""},
      {"not a number", "x", "x", "x"},
      {"blanks kept", " 12 ", " 12 ", " 12 "},
  };
  for (const TextRow& row : rows) {
    SCOPED_TRACE(row.name);
    Stop();
    if (row.value) {
      WriteSz(Root::CurrentUser, SettingsKey, "SUBKEY", row.value);
      WriteSz(Root::CurrentUser, SettingsKey, "LEVELS", row.value);
    } else {
      DeleteValue(Root::CurrentUser, SettingsKey, "SUBKEY");
      DeleteValue(Root::CurrentUser, SettingsKey, "LEVELS");
    }
    Start();
    EXPECT_EQ(Form().edSubKey->Text(), row.subKey);
    EXPECT_EQ(Form().edLevels->Text(), row.levels);
  }
}

TEST_F(KeyScopeTest, PickingARootChangesTheBrowsingRootAtOnce) {
  WriteSz(Root::LocalMachine, "Probe", "Where", "local machine");
  WriteSz(Root::CurrentUser, "Probe", "Where", "current user");
  vcl::testing::SelectItem(*Form().cbHKEY, 2);
  EXPECT_EQ(Form().Vellum2->RootKey(), vellum::RKEY_LOCAL_MACHINE);
  EXPECT_EQ(Form().Vellum1->RootKey(), vellum::RKEY_CURRENT_USER);
  Display("Probe", "0");
  EXPECT_EQ(TreeLines(), (std::vector<std::string>{"0|Probe|0", "1|Where = local machine|1"}));

  // Setting the index from code fires nothing: the browsing root stays.
  Form().cbHKEY->SetItemIndex(4);
  EXPECT_EQ(Form().Vellum2->RootKey(), vellum::RKEY_LOCAL_MACHINE);
}

TEST_F(KeyScopeTest, RootChangeRefusesASenderThatIsNoComboBox) {
  EXPECT_THROW(Form().cbHKEYChange(Form().edSubKey), vcl::Exception);
  EXPECT_THROW(Form().cbHKEYChange(nullptr), vcl::Exception);
  EXPECT_EQ(Form().Vellum2->RootKey(), vellum::RKEY_CURRENT_USER);
}

TEST_F(KeyScopeTest, UnreadableSettingStopsTheShowButTheWindowWorks) {
  Close();
  Stop();
  WriteSz(Root::CurrentUser, SettingsKey, "HKEY", "3");  // text where a number belongs
  WriteSz(Root::CurrentUser, SettingsKey, "SUBKEY", "Probe");
  WriteSz(Root::CurrentUser, "Probe", "Where", "current user");
  std::string shown;
  AnswerErrorBox(&shown);
  Start();
  // No full stop added: the message already ends in a character below it.
  EXPECT_EQ(shown, "Invalid data type for 'HKEY'");
  // The show stopped at the root: later settings keep their design values.
  EXPECT_EQ(Form().edSubKey->Text(), "software\\pelton\\tvellum");
  EXPECT_EQ(Form().Vellum2->RootKey(), vellum::RKEY_CURRENT_USER);
  EXPECT_TRUE(vcl::testing::Showing(Form()));
  // The path list exists all the same: a walk and a click work.
  Display("Probe", "0");
  ClickNode(FindText("Where = current user"));
  EXPECT_EQ(MemoLines(), (std::vector<std::string>{"current user"}));
}

}  // namespace
}  // namespace keyscope_test
