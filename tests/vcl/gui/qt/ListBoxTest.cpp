// The list box on Qt: the lines' height and the highlight of the selection without the focus.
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
    form->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(vcl::WidgetOf(form)));
  }
  vcl::TForm* form = nullptr;
  vcl::TListBox* list = nullptr;
};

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
  EXPECT_EQ(palette.color(QPalette::Inactive, QPalette::Highlight),
            palette.color(QPalette::Active, QPalette::Highlight));
}

}  // namespace
