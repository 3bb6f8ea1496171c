// The tree view: nested updates redraw once, nodes are added last and collapsed with their
// data, and a click raises OnClick after it has moved the selection.
#include <QTreeWidget>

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

TEST_F(TreeViewTest, NestedUpdatesRedrawOnceAtTheEnd) {
  vcl::TTreeNodes& nodes = tree->Items();
  Settle();
  const int refreshes = tree->RefreshCount();
  nodes.BeginUpdate();
  nodes.BeginUpdate();
  EXPECT_EQ(nodes.UpdateCount(), 2);
  const int paintsBefore = tree->PaintCount();
  vcl::TTreeNode* top = nodes.AddChild(nullptr, "software\\pelton\\tvellum");
  for (int i = 0; i < 50; ++i) nodes.AddChild(top, "value " + std::to_string(i));
  top->SetExpanded(true);
  vcl::WidgetOf(tree)->update();
  Settle();
  nodes.EndUpdate();
  Settle();
  EXPECT_EQ(tree->PaintCount(), paintsBefore) << "no redraw while an update is open";
  EXPECT_EQ(tree->RefreshCount(), refreshes);
  nodes.EndUpdate();
  EXPECT_EQ(tree->RefreshCount(), refreshes + 1);
  Settle();
  EXPECT_GT(tree->PaintCount(), paintsBefore) << "one redraw when the count returns to 0";
  // An unbalanced end is ignored.
  nodes.EndUpdate();
  EXPECT_EQ(nodes.UpdateCount(), 0);
  EXPECT_EQ(tree->RefreshCount(), refreshes + 1);
}

TEST_F(TreeViewTest, NodesAreAddedLastAndCollapsedWithTheirData) {
  vcl::TTreeNodes& nodes = tree->Items();
  vcl::TTreeNode* a = nodes.AddChild(nullptr, "A");
  vcl::TTreeNode* b = nodes.AddChild(a, "B");
  vcl::TTreeNode* v1 = nodes.AddChild(b, "FORMPLACE = <binary L=44>");
  vcl::TTreeNode* v2 = nodes.AddChild(b, "HKEY = 1");
  vcl::TTreeNode* second = nodes.AddChild(nullptr, "second top");
  v1->SetData(1);
  v2->SetData(2);
  EXPECT_EQ(nodes.Count(), 5);
  EXPECT_EQ(nodes.GetFirstNode(), a);
  EXPECT_EQ(a->Parent(), nullptr);
  EXPECT_EQ(b->Parent(), a);
  ASSERT_EQ(b->Count(), 2);
  EXPECT_EQ(b->Item(0), v1);
  EXPECT_EQ(b->Item(1), v2);
  EXPECT_EQ(v2->Text(), "HKEY = 1");
  EXPECT_EQ(v2->Data(), 2);
  EXPECT_EQ(b->Data(), 0);
  EXPECT_EQ(v2->Level(), 2);
  EXPECT_EQ(second->Index(), 1);
  for (vcl::TTreeNode* n : {a, b, v1, v2, second}) EXPECT_FALSE(n->Expanded());
  EXPECT_EQ(vcl::TreeWidget(tree)->topLevelItemCount(), 2);
  nodes.Delete(b);
  EXPECT_EQ(nodes.Count(), 2);
  EXPECT_EQ(a->Count(), 0);
  nodes.Clear();
  EXPECT_EQ(nodes.Count(), 0);
  EXPECT_EQ(nodes.GetFirstNode(), nullptr);
  EXPECT_EQ(vcl::TreeWidget(tree)->topLevelItemCount(), 0);
}

TEST_F(TreeViewTest, SelectionFromCodeAndByTheUsersClick) {
  vcl::TTreeNodes& nodes = tree->Items();
  vcl::TTreeNode* a = nodes.AddChild(nullptr, "A");
  vcl::TTreeNode* b = nodes.AddChild(nullptr, "B");
  b->SetData(7);
  int clicks = 0;
  intptr_t dataAtClick = -1;
  tree->SetOnClick([&](vcl::TObject* Sender) {
    ++clicks;
    auto* view = dynamic_cast<vcl::TTreeView*>(Sender);
    ASSERT_NE(view, nullptr);
    dataAtClick = view->Selected() ? view->Selected()->Data() : -2;
  });
  EXPECT_EQ(tree->Selected(), nullptr);
  tree->SetSelected(a);
  EXPECT_EQ(tree->Selected(), a);
  EXPECT_EQ(clicks, 0) << "selection from code raises no click";
  const QRect rect = vcl::TreeWidget(tree)->visualItemRect(vcl::ItemOf(b));
  QTest::mouseClick(vcl::TreeWidget(tree)->viewport(), Qt::LeftButton, {}, rect.center());
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(dataAtClick, 7) << "the click has already moved the selection";
  EXPECT_EQ(tree->Selected(), b);
  // A click on the empty area below the nodes is a click too; the selection stays.
  QTest::mouseClick(vcl::TreeWidget(tree)->viewport(), Qt::LeftButton, {}, QPoint(50, 300));
  EXPECT_EQ(clicks, 2);
  nodes.Clear();
  EXPECT_EQ(tree->Selected(), nullptr);
}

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
      for (int x = 0; x < 2 * tree->Indent(); ++x) grey += picture.pixelColor(x, y) == QColor(128, 128, 128);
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
  EXPECT_EQ(palette.color(QPalette::Inactive, QPalette::Highlight), palette.color(QPalette::Inactive, QPalette::Base));
  fresh->SetHideSelection(false);
  palette = vcl::TreeWidget(fresh)->palette();
  EXPECT_EQ(palette.color(QPalette::Inactive, QPalette::Highlight), palette.color(QPalette::Active, QPalette::Highlight));
}

}  // namespace
