// The tree view on Qt: read-only means no editor, the display settings, the connecting lines as
// drawn, and the selection's look without the focus.
#include <QTreeView>

#include "QtImpl.h"

#include "GuiTest.h"

namespace {

class TreeViewTest : public gui_test::GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    form = new vcl::TForm(&App());  // owned by the application
    form->SetBounds(10, 10, 400, 400);
    tree = new vcl::TTreeView(form);  // owned by the form
    tree->SetParent(form);
    tree->SetAlign(vcl::alClient);
    tree->SetReadOnly(true);
    tree->SetHideSelection(false);
    form->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(vcl::WidgetOf(form)));
  }
  // Lets every pending paint happen.
  static void Settle() {
    for (int i = 0; i < 5; ++i) QTest::qWait(5);
  }

  vcl::TForm* form = nullptr;
  vcl::TTreeView* tree = nullptr;
};

TEST_F(TreeViewTest, ReadOnlyMeansNoInPlaceEditing) {
  vcl::TTreeNode* a = tree->Items().AddChild(nullptr, "A");
  EXPECT_EQ(vcl::TreeWidget(tree)->editTriggers(), QAbstractItemView::NoEditTriggers);
  tree->SetSelected(a);
  vcl::TreeWidget(tree)->setFocus();
  QTest::keyClick(vcl::TreeWidget(tree), Qt::Key_F2);
  QTest::keyClicks(QApplication::focusWidget(), "changed");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_EQ(a->Text(), "A");
  tree->SetReadOnly(false);
  EXPECT_NE(vcl::TreeWidget(tree)->editTriggers(), QAbstractItemView::NoEditTriggers);
}

TEST_F(TreeViewTest, DisplaySettings) {
  tree->SetIndent(19);
  EXPECT_EQ(tree->Indent(), 19);
  EXPECT_EQ(vcl::TreeWidget(tree)->indentation(), 19);
  EXPECT_TRUE(vcl::TreeWidget(tree)->rootIsDecorated());
  tree->SetShowRoot(false);
  EXPECT_FALSE(vcl::TreeWidget(tree)->rootIsDecorated());
}

// ShowLines draws the dotted lines between the nodes, in the branch area left of the texts.
TEST_F(TreeViewTest, ShowLinesDrawsTheConnectingLines) {
  vcl::TTreeNodes& nodes = tree->Items();
  vcl::TTreeNode* a = nodes.AddChild(nullptr, "A");
  for (int i = 0; i < 6; ++i) nodes.AddChild(a, "child");
  nodes.AddChild(nullptr, "B");
  a->Expand(false);
  auto greyInBranches = [&] {
    const QImage picture = vcl::TreeWidget(tree)->viewport()->grab().toImage();
    int grey = 0;
    for (int y = 0; y < picture.height(); ++y) {
      for (int x = 0; x < 2 * tree->Indent(); ++x)
        grey += picture.pixelColor(x, y) == QColor(128, 128, 128);
    }
    return grey;
  };
  EXPECT_GT(greyInBranches(), 20);
  tree->SetShowLines(false);
  EXPECT_LT(greyInBranches(), 5);
}

// HideSelection false: the selection keeps its colour without the focus, also where the
// desktop greys it; true: it does not show without the focus.
TEST_F(TreeViewTest, HideSelection) {
  const QPalette desktop = QApplication::palette("QAbstractItemView");
  QPalette greying = desktop;
  greying.setColor(QPalette::Inactive, QPalette::Highlight, QColor(200, 200, 200));
  QApplication::setPalette(greying, "QAbstractItemView");
  vcl::TOwnedPtr<vcl::TTreeView> fresh(new vcl::TTreeView(form));
  fresh->SetParent(form);
  QApplication::setPalette(desktop, "QAbstractItemView");
  EXPECT_TRUE(fresh->HideSelection());
  QPalette palette = vcl::TreeWidget(fresh)->palette();
  EXPECT_EQ(palette.color(QPalette::Inactive, QPalette::Highlight),
            palette.color(QPalette::Inactive, QPalette::Base));
  fresh->SetHideSelection(false);
  palette = vcl::TreeWidget(fresh)->palette();
  EXPECT_EQ(palette.color(QPalette::Inactive, QPalette::Highlight),
            palette.color(QPalette::Active, QPalette::Highlight));
}

}  // namespace
