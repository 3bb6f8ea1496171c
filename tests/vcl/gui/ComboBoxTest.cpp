// The editable drop-down: the item index set from code fires nothing, the user's pick or
// edit fires OnChange, and changing the items leaves text and index alone.
#include <vcl/gui/StdCtrls.h>

#include "GuiFixture.h"

namespace {

using namespace vcl::testing;

// Checks how an editable drop-down keeps its text, its selected index and its change event in
// step. The fixture shows one form with a combo of five root names, whose handler counts the
// changes and records the index it saw. The tests drive the combo through its setters, which must
// leave the counter alone, or through simulated keys and picks, which must raise it.
class ComboBoxTest : public gui_test::GuiFixture {
 protected:
  void SetUp() override {
    GuiFixture::SetUp();
    form = new vcl::TForm(&App());  // owned by the application
    form->SetBounds(10, 10, 400, 200);
    combo = new vcl::TComboBox(form);  // owned by the form
    combo->SetParent(form);
    combo->SetBounds(8, 8, 217, 21);
    // The handler is attached before the items and the text are set, so a change fired by that
    // setup would show up in the tests that expect a count of 0.
    combo->SetOnChange([this](vcl::TObject* Sender) {
      EXPECT_EQ(Sender, combo);
      ++changes;
      indexAtChange = combo->ItemIndex();
    });
    for (const char* root : {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE",
                             "HKEY_USERS", "HKEY_CURRENT_CONFIG"}) {
      combo->Items().Add(root);
    }
    combo->SetText("HKEY_CURRENT_USER");
    form->Show();
  }
  vcl::TForm* form = nullptr;
  vcl::TComboBox* combo = nullptr;
  int changes = 0;
  // Starts at -2 because -1 already means no selection; a handler that did not run cannot pass for
  // one that saw none.
  int indexAtChange = -2;
};

TEST_F(ComboBoxTest, AddingItemsSelectsNothing) {
  vcl::TOwnedPtr<vcl::TComboBox> fresh(new vcl::TComboBox(form));
  fresh->SetText("typed");
  fresh->Items().Add("first");
  fresh->Items().Add("second");
  EXPECT_EQ(fresh->ItemIndex(), -1);
  EXPECT_EQ(fresh->Text(), "typed");
  EXPECT_EQ(fresh->Items().Count(), 2);
  EXPECT_EQ(fresh->Style(), vcl::csDropDown);
}

TEST_F(ComboBoxTest, ItemIndexFromCodeFiresNoChange) {
  struct Row {
    int set;
    int index;
    const char* text;
  };
  // The rows share one combo, so a row starts from what the row before it left. With five items, 0
  // to 4 select; 5 and 1234 give -1 and an empty text instead of keeping the old selection.
  for (const Row& row : {Row{3, 3, "HKEY_USERS"}, Row{0, 0, "HKEY_CLASSES_ROOT"}, Row{-1, -1, ""},
                         Row{4, 4, "HKEY_CURRENT_CONFIG"}, Row{5, -1, ""}, Row{1234, -1, ""},
                         Row{1, 1, "HKEY_CURRENT_USER"}}) {
    SCOPED_TRACE(testing::Message() << "ItemIndex := " << row.set);
    combo->SetItemIndex(row.set);
    EXPECT_EQ(combo->ItemIndex(), row.index);
    EXPECT_EQ(combo->Text(), row.text);
  }
  EXPECT_EQ(changes, 0);
}

TEST_F(ComboBoxTest, TheUsersPickFiresChange) {
  combo->SetItemIndex(1);
  // Down moves from index 1 to 2. The count of 1 is the key's alone, since the setter before it
  // fires nothing.
  PressKey(*combo, TKey::Down);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(indexAtChange, 2);
  EXPECT_EQ(combo->Text(), "HKEY_LOCAL_MACHINE");
  // Picking from the open list.
  SelectItem(*combo, 4);
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(indexAtChange, 4);
  EXPECT_EQ(combo->Text(), "HKEY_CURRENT_CONFIG");
}

TEST_F(ComboBoxTest, EditingTheTextFiresChangeAndSelectsNoItem) {
  combo->SetItemIndex(1);
  combo->SetText("");  // from code: no change
  TypeText(*combo, "HKEY_USERS");
  EXPECT_EQ(changes, 10) << "one change a character";
  EXPECT_EQ(combo->Text(), "HKEY_USERS");
  EXPECT_EQ(indexAtChange, -1) << "an edited text selects no item, even one of the same text";
  PressKey(*combo, TKey::Backspace);
  EXPECT_EQ(combo->Text(), "HKEY_USER");
  EXPECT_EQ(combo->ItemIndex(), -1);
  EXPECT_EQ(changes, 11);
}

TEST_F(ComboBoxTest, TextFromCodeSelectsNoItem) {
  EXPECT_EQ(combo->ItemIndex(), -1) << "the design text alone selects nothing";
  EXPECT_EQ(combo->Text(), "HKEY_CURRENT_USER");
  // Item 3 has the very text set next, so the -1 shows that SetText drops the selection and does
  // not look the text up among the items.
  combo->SetItemIndex(3);
  combo->SetText("HKEY_USERS");
  EXPECT_EQ(combo->ItemIndex(), -1);
  EXPECT_EQ(combo->Text(), "HKEY_USERS");
  EXPECT_EQ(changes, 0);
}

TEST_F(ComboBoxTest, ChangingTheItemsKeepsTextAndIndex) {
  combo->SetItemIndex(2);
  // The index follows the selected item: an insert before it turns 2 into 3, and the delete turns
  // 3 back into 2.
  combo->Items().Insert(0, "FIRST");
  EXPECT_EQ(combo->ItemIndex(), 3);
  EXPECT_EQ(combo->Text(), "HKEY_LOCAL_MACHINE");
  combo->Items().Delete(0);
  EXPECT_EQ(combo->ItemIndex(), 2);
  combo->Items().Delete(2);
  EXPECT_EQ(combo->ItemIndex(), -1) << "the selected item is gone";
  EXPECT_EQ(combo->Text(), "HKEY_LOCAL_MACHINE") << "the text stays";
  // Unlike deleting the selected item, clearing the list empties the text as well, still without a
  // change event.
  combo->Items().Clear();
  EXPECT_EQ(combo->Items().Count(), 0);
  EXPECT_EQ(combo->Text(), "");
  EXPECT_EQ(changes, 0);
}

}  // namespace
