// The list box: selection set from code raises no click, the user's changes do, and the lines
// behave as the class library's.
#include <string>

#include <vcl/gui/StdCtrls.h>

#include "GuiFixture.h"

namespace {

using namespace vcl::testing;

// Checks when a list box reports a click and how its selection follows its lines. The fixture
// shows a list of four lines and waits for the window, because mouse and key input needs it on the
// screen. Its handler counts the clicks and records the index seen at that moment, so a test can
// tell that the selection had moved before the event fired.
class ListBoxTest : public gui_test::GuiFixture {
 protected:
  void SetUp() override {
    GuiFixture::SetUp();
    form = new vcl::TForm(&App());  // owned by the application
    form->SetBounds(10, 10, 400, 300);
    list = new vcl::TListBox(form);  // owned by the form
    list->SetParent(form);
    list->SetBounds(0, 0, 300, 200);
    // At 14 pixels a line, four lines fill 56 of the 200 rows. The test that clicks at row 190
    // relies on that to land below the last line.
    list->SetItemHeight(14);
    for (const char* line : {"alpha", "Bravo", "charlie", "delta"}) list->Items().Add(line);
    list->SetOnClick([this](vcl::TObject* Sender) {
      ++clicks;
      EXPECT_EQ(Sender, list);
      indexAtClick = list->ItemIndex();
    });
    form->Show();
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no input is sent to a
    // window that did not appear.
    ASSERT_TRUE(WaitUntil([&] { return Showing(*list); }));
    Wait(50);  // the window is on the screen
  }

  vcl::TForm* form = nullptr;
  vcl::TListBox* list = nullptr;
  int clicks = 0;
  // Starts at -2, since -1 is a real answer meaning that nothing is selected.
  int indexAtClick = -2;
};

TEST_F(ListBoxTest, ItemIndexFromCodeFiresNoClick) {
  struct Row {
    int set;
    int expected;
  };
  // Four lines make 0 to 3 valid. An index outside them, such as 4, 99 or -7, clears the selection
  // just as -1 does and raises no error.
  for (const Row& row : {Row{2, 2}, Row{0, 0}, Row{3, 3}, Row{-1, -1}, Row{4, -1}, Row{99, -1},
                         Row{1, 1}, Row{-7, -1}}) {
    SCOPED_TRACE(testing::Message() << "ItemIndex := " << row.set);
    list->SetItemIndex(row.set);
    // Handles waiting messages, so a click event that arrived late would still be counted by the
    // final check.
    vcl::Application->ProcessMessages();
    EXPECT_EQ(list->ItemIndex(), row.expected);
  }
  EXPECT_EQ(clicks, 0);
}

TEST_F(ListBoxTest, UserSelectionByMouseAndKeysFiresClick) {
  SelectItem(*list, 2);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(indexAtClick, 2);
  PressKey(*list, TKey::Down);
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(indexAtClick, 3);
  PressKey(*list, TKey::Home);
  EXPECT_EQ(clicks, 3);
  EXPECT_EQ(indexAtClick, 0);
  // A key that leaves the selection where it is clicks all the same.
  PressKey(*list, TKey::Up);
  EXPECT_EQ(clicks, 4);
  EXPECT_EQ(indexAtClick, 0);
  // Typing a letter selects the next line that starts with it.
  TypeText(*list, "c");
  EXPECT_EQ(clicks, 5);
  EXPECT_EQ(indexAtClick, 2);
}

TEST_F(ListBoxTest, KeysInAnEmptyListClickNothing) {
  list->Items().Clear();
  PressKey(*list, TKey::Down);
  EXPECT_EQ(clicks, 0);
}

TEST_F(ListBoxTest, EveryMouseClickOnALineClicksOnce) {
  // Selecting from code adds no click, so the count of 1 belongs to the mouse alone.
  list->SetItemIndex(1);
  SelectItem(*list, 1);
  EXPECT_EQ(clicks, 1) << "the line already selected";
  EXPECT_EQ(indexAtClick, 1);
  SelectItem(*list, 3);
  EXPECT_EQ(clicks, 2) << "once, not for the press and the release";
  EXPECT_EQ(indexAtClick, 3);
  // Below the last line, the click takes the last line, as on Windows.
  list->SetItemIndex(0);
  ClickAt(*list, 20, 190);
  EXPECT_EQ(clicks, 3);
  EXPECT_EQ(indexAtClick, 3);
  EXPECT_EQ(list->ItemIndex(), 3);
}

TEST_F(ListBoxTest, LineChangesFromCodeFireNoClick) {
  list->SetItemIndex(1);
  list->Items().Insert(0, "first");
  EXPECT_EQ(list->ItemIndex(), 2) << "the selected line moves down with an insert before it";
  list->Items().Delete(0);
  EXPECT_EQ(list->ItemIndex(), 1);
  list->Items().Add("echo");
  // Replaces the selected line in place. The count of 5 is the four lines of the fixture plus
  // echo, the inserted line having been deleted again.
  list->Items().SetStrings(1, "BRAVO!");
  EXPECT_EQ(list->Items().Strings(1), "BRAVO!");
  EXPECT_EQ(list->Items().Count(), 5);
  list->Items().Delete(1);
  EXPECT_EQ(list->ItemIndex(), -1) << "deleting the selected line leaves none selected";
  list->Items().Clear();
  EXPECT_EQ(list->Items().Count(), 0);
  EXPECT_EQ(list->ItemIndex(), -1);
  EXPECT_EQ(clicks, 0);
}

TEST_F(ListBoxTest, IndexOfIgnoresCase) {
  EXPECT_EQ(list->Items().IndexOf("BRAVO"), 1);
  EXPECT_EQ(list->Items().IndexOf("Charlie"), 2);
  EXPECT_EQ(list->Items().IndexOf("foxtrot"), -1);
  list->Items().Add("ALPHA");
  EXPECT_EQ(list->Items().IndexOf("Alpha"), 0) << "the first equal line";
}

TEST_F(ListBoxTest, OutOfRangeLineRaisesListError) {
  // Valid lines are 0 to 3. Inserting may also append at 4, but 6 lies beyond that.
  EXPECT_THROW(list->Items().Strings(4), vcl::EStringListError);
  EXPECT_THROW(list->Items().Delete(-1), vcl::EStringListError);
  EXPECT_THROW(list->Items().Insert(6, "x"), vcl::EStringListError);
}

TEST_F(ListBoxTest, KeepsEightBitText) {
  // These bytes are not valid UTF-8 and must come back unchanged. The space after each hex escape
  // ends it; without one, the e of end would be read as a further digit.
  const std::string line = "caf\xE9 \x80 \x9F end";
  list->Items().Add(line);
  EXPECT_EQ(list->Items().Strings(4), line);
}

}  // namespace
