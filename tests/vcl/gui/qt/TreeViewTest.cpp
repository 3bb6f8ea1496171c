// The tree view on Qt: read-only means no editor, the display settings, the connecting lines as
// drawn, the selection's look without the focus, and how the view learns of the nodes.
#include <QAbstractItemModelTester>
#include <QSignalSpy>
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

// Nodes added while an update is open reach the view in one insertion when it ends, or as soon
// as the view must know of one (expanding, selecting); the model stays consistent throughout
// (QAbstractItemModelTester checks every signal and ends the test at the first fault).
TEST_F(TreeViewTest, TheViewLearnsOfNodesAddedDuringAnUpdate) {
  QAbstractItemModel* model = vcl::TreeWidget(tree)->model();
  QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  vcl::TTreeNodes& nodes = tree->Items();
  vcl::TTreeNode* a = nodes.AddChild(nullptr, "A");
  nodes.AddChild(a, "a1");
  a->Expand(false);
  tree->SetSelected(a);
  auto rows = [&](vcl::TTreeNode* node) { return model->rowCount(vcl::IndexOf(node)); };
  auto text = [&](vcl::TTreeNode* node) { return vcl::IndexOf(node).data().toString(); };

  QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
  nodes.BeginUpdate();
  for (int i = 2; i <= 500; ++i) nodes.AddChild(a, "a" + std::to_string(i));
  vcl::TTreeNode* b = nodes.AddChild(nullptr, "B");
  vcl::TTreeNode* b1 = nodes.AddChild(b, "b1");
  for (int i = 0; i < 100; ++i) nodes.AddChild(b1, "deep");
  EXPECT_EQ(inserted.count(), 0) << "no signal for each node while the update is open";
  EXPECT_EQ(nodes.Count(), 603);
  nodes.EndUpdate();
  EXPECT_EQ(inserted.count(), 2) << "one insertion under A, one at the top level";
  EXPECT_EQ(model->rowCount(QModelIndex()), 2);
  EXPECT_EQ(rows(a), 500);
  EXPECT_EQ(rows(b), 1);
  EXPECT_EQ(rows(b1), 100);
  EXPECT_EQ(text(a->Item(499)), "a500");
  EXPECT_EQ(text(b1), "b1");
  EXPECT_TRUE(a->Expanded()) << "what the view knew stays";
  EXPECT_EQ(tree->Selected(), a);

  // Asked for inside an update, a new node is there at once.
  nodes.BeginUpdate();
  vcl::TTreeNode* c = nodes.AddChild(nullptr, "C");
  vcl::TTreeNode* c1 = nodes.AddChild(c, "c1");
  tree->SetSelected(c1);
  EXPECT_EQ(tree->Selected(), c1);
  EXPECT_TRUE(c1->Selected());
  c->Expand(false);
  EXPECT_TRUE(c->Expanded());
  nodes.AddChild(c, "c2");
  nodes.Delete(b);
  nodes.EndUpdate();
  EXPECT_EQ(model->rowCount(QModelIndex()), 2);
  EXPECT_EQ(text(c), "C");
  EXPECT_EQ(c->Index(), 1);
  EXPECT_EQ(rows(c), 2);
  EXPECT_EQ(nodes.Count(), 504);
  EXPECT_EQ(tree->Selected(), c1);

  // Cleared within an update and filled again: the view sees only the new nodes.
  nodes.BeginUpdate();
  nodes.Clear();
  vcl::TTreeNode* d = nodes.AddChild(nullptr, "D");
  nodes.AddChild(d, "d1");
  nodes.EndUpdate();
  EXPECT_EQ(model->rowCount(QModelIndex()), 1);
  EXPECT_EQ(rows(d), 1);
  EXPECT_EQ(tree->Selected(), nullptr);
  EXPECT_EQ(vcl::NodeOf(model->index(0, 0, model->index(0, 0)))->Text(), "d1");
}

}  // namespace
