// The list box: selection set from code raises no click, the user's changes do, and the lines
// behave as the class library's.
#include <QListWidget>

#include "QtImpl.h"

#include "GuiTest.h"

namespace {

class ListBoxTest : public gui_test::GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    form = new vcl::TForm(&App());  // owned by the application
    form->SetBounds(10, 10, 400, 300);
    list = new vcl::TListBox(form);  // owned by the form
    list->SetParent(form);
    list->SetBounds(0, 0, 300, 200);
    list->SetItemHeight(14);
    for (const char* line : {"alpha", "Bravo", "charlie", "delta"}) list->Items().Add(line);
    list->SetOnClick([this](vcl::TObject* Sender) {
      ++clicks;
      EXPECT_EQ(Sender, list);
      indexAtClick = list->ItemIndex();
    });
    form->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(vcl::WidgetOf(form)));
  }
  QPoint RowCentre(int row) {
    return vcl::ListWidget(list)->visualItemRect(vcl::ListWidget(list)->item(row)).center();
  }

  vcl::TForm* form = nullptr;
  vcl::TListBox* list = nullptr;
  int clicks = 0;
  int indexAtClick = -2;
};

TEST_F(ListBoxTest, ItemIndexFromCodeFiresNoClick) {
  struct Row {
    int set;
    int expected;
  };
  for (const Row& row : {Row{2, 2}, Row{0, 0}, Row{3, 3}, Row{-1, -1}, Row{4, -1}, Row{99, -1}, Row{1, 1}, Row{-7, -1}}) {
    SCOPED_TRACE(testing::Message() << "ItemIndex := " << row.set);
    list->SetItemIndex(row.set);
    QApplication::processEvents();
    EXPECT_EQ(list->ItemIndex(), row.expected);
  }
  EXPECT_EQ(clicks, 0);
}

TEST_F(ListBoxTest, UserSelectionByMouseAndKeysFiresClick) {
  QTest::mouseClick(vcl::ListWidget(list)->viewport(), Qt::LeftButton, {}, RowCentre(2));
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(indexAtClick, 2);
  vcl::ListWidget(list)->setFocus();
  QTest::keyClick(vcl::ListWidget(list), Qt::Key_Down);
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(indexAtClick, 3);
  QTest::keyClick(vcl::ListWidget(list), Qt::Key_Home);
  EXPECT_EQ(clicks, 3);
  EXPECT_EQ(indexAtClick, 0);
  // A key that leaves the selection where it is clicks all the same.
  QTest::keyClick(vcl::ListWidget(list), Qt::Key_Up);
  EXPECT_EQ(clicks, 4);
  EXPECT_EQ(indexAtClick, 0);
  // Typing a letter selects the next line that starts with it.
  QTest::keyClick(vcl::ListWidget(list), Qt::Key_C);
  EXPECT_EQ(clicks, 5);
  EXPECT_EQ(indexAtClick, 2);
}

TEST_F(ListBoxTest, KeysInAnEmptyListClickNothing) {
  list->Items().Clear();
  vcl::ListWidget(list)->setFocus();
  QTest::keyClick(vcl::ListWidget(list), Qt::Key_Down);
  EXPECT_EQ(clicks, 0);
}

TEST_F(ListBoxTest, EveryMouseClickOnALineClicksOnce) {
  list->SetItemIndex(1);
  QTest::mouseClick(vcl::ListWidget(list)->viewport(), Qt::LeftButton, {}, RowCentre(1));
  EXPECT_EQ(clicks, 1) << "the line already selected";
  EXPECT_EQ(indexAtClick, 1);
  QTest::mouseClick(vcl::ListWidget(list)->viewport(), Qt::LeftButton, {}, RowCentre(3));
  EXPECT_EQ(clicks, 2) << "once, not for the press and the release";
  EXPECT_EQ(indexAtClick, 3);
  // Below the last line, the click takes the last line, as on Windows.
  list->SetItemIndex(0);
  QTest::mouseClick(vcl::ListWidget(list)->viewport(), Qt::LeftButton, {}, QPoint(20, 190));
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
  EXPECT_THROW(list->Items().Strings(4), vcl::EStringListError);
  EXPECT_THROW(list->Items().Delete(-1), vcl::EStringListError);
  EXPECT_THROW(list->Items().Insert(6, "x"), vcl::EStringListError);
}

TEST_F(ListBoxTest, LinesAreItemHeightHigh) {
  EXPECT_EQ(vcl::ListWidget(list)->visualItemRect(vcl::ListWidget(list)->item(1)).height(), 14);
  list->SetItemHeight(20);
  QApplication::processEvents();
  EXPECT_EQ(vcl::ListWidget(list)->visualItemRect(vcl::ListWidget(list)->item(1)).height(), 20);
}

TEST_F(ListBoxTest, TheSelectionKeepsItsHighlightWithoutTheFocus) {
  // A desktop palette that greys the selection of unfocused views.
  const QPalette desktop = QApplication::palette("QAbstractItemView");
  QPalette greying = desktop;
  greying.setColor(QPalette::Inactive, QPalette::Highlight, QColor(200, 200, 200));
  QApplication::setPalette(greying, "QAbstractItemView");
  vcl::TOwnedPtr<vcl::TListBox> fresh(new vcl::TListBox(form));
  fresh->SetParent(form);
  const QPalette palette = vcl::ListWidget(fresh)->palette();
  QApplication::setPalette(desktop, "QAbstractItemView");
  ASSERT_NE(desktop.color(QPalette::Inactive, QPalette::Highlight), QColor(200, 200, 200));
  EXPECT_EQ(palette.color(QPalette::Inactive, QPalette::Highlight), palette.color(QPalette::Active, QPalette::Highlight));
}

TEST_F(ListBoxTest, KeepsEightBitText) {
  const std::string line = "caf\xE9 \x80 \x9F end";
  list->Items().Add(line);
  EXPECT_EQ(list->Items().Strings(4), line);
}

}  // namespace
