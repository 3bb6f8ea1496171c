// The tree view: nested updates redraw once, nodes are added last and collapsed with their
// data, also while an update is open, and a click raises OnClick after it has moved the
// selection.
#include <string>
#include <vector>

#include <vcl/gui/ComCtrls.h>

#include "GuiFixture.h"

namespace {

using namespace vcl::testing;

class TreeViewTest : public gui_test::GuiFixture {
 protected:
  void SetUp() override {
    GuiFixture::SetUp();
    form = new vcl::TForm(&App());  // owned by the application
    form->SetBounds(10, 10, 400, 400);
    tree = new vcl::TTreeView(form);  // owned by the form
    tree->SetParent(form);
    tree->SetAlign(vcl::alClient);
    tree->SetReadOnly(true);
    tree->SetHideSelection(false);
    form->Show();
    ASSERT_TRUE(WaitUntil([&] { return Showing(*tree); }));
  }
  // Lets every pending paint happen.
  static void Settle() {
    for (int i = 0; i < 5; ++i) Wait(5);
  }
  int TopLevelCount() const {
    int count = 0;
    for (vcl::TTreeNode* node = tree->Items().GetFirstNode(); node; node = node->GetNextSibling())
      ++count;
    return count;
  }

  // Every node in the order the tree shows them: "level|text".
  std::vector<std::string> Dump() const {
    std::vector<std::string> lines;
    const auto visit = [&](auto& self, vcl::TTreeNode* node) -> void {
      lines.push_back(std::to_string(node->Level()) + "|" + node->Text());
      for (int i = 0; i < node->Count(); ++i) self(self, node->Item(i));
    };
    for (vcl::TTreeNode* node = tree->Items().GetFirstNode(); node; node = node->GetNextSibling())
      visit(visit, node);
    return lines;
  }

  // Every node in the order of the rows that the control shows, each node expanded first:
  // "level|text". What the user sees, where Dump gives the nodes as the tree keeps them.
  std::vector<std::string> Shown() const {
    for (vcl::TTreeNode* node = tree->Items().GetFirstNode(); node; node = node->GetNextSibling())
      node->Expand(true);
    Settle();
    std::vector<std::string> lines;
    const vcl::TTreeNode* last = nullptr;
    for (int y = 0; y < tree->ClientHeight(); ++y) {
      for (int x = 0; x < tree->ClientWidth(); x += 4) {
        vcl::TTreeNode* node = NodeAt(*tree, x, y);
        if (!node) continue;
        if (node != last) lines.push_back(std::to_string(node->Level()) + "|" + node->Text());
        last = node;
        break;
      }
    }
    return lines;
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
  tree->Invalidate();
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
  EXPECT_EQ(TopLevelCount(), 2);
  nodes.Delete(b);
  EXPECT_EQ(nodes.Count(), 2);
  EXPECT_EQ(a->Count(), 0);
  nodes.Clear();
  EXPECT_EQ(nodes.Count(), 0);
  EXPECT_EQ(nodes.GetFirstNode(), nullptr);
  EXPECT_EQ(TopLevelCount(), 0);
}

// Nodes added while an update is open: leaves and nodes with children mixed among siblings,
// below nodes that were there before and below new ones, the tree looked at half way and added
// to again. Each parent shows its children in the order they were added.
TEST_F(TreeViewTest, NodesAddedDuringAnUpdateKeepTheirOrder) {
  vcl::TTreeNodes& nodes = tree->Items();
  vcl::TTreeNode* old = nodes.AddChild(nullptr, "old top");
  nodes.AddChild(old, "old child");
  nodes.BeginUpdate();
  vcl::TTreeNode* leaf1 = nodes.AddChild(old, "leaf 1");
  vcl::TTreeNode* key1 = nodes.AddChild(old, "key 1");
  nodes.AddChild(old, "leaf 2");
  nodes.AddChild(key1, "value 1")->SetData(1);
  nodes.AddChild(key1, "value 2");
  vcl::TTreeNode* key2 = nodes.AddChild(key1, "key 2");
  nodes.AddChild(key2, "value 3");
  nodes.AddChild(key1, "value 4");
  vcl::TTreeNode* top2 = nodes.AddChild(nullptr, "new top");
  nodes.AddChild(top2, "x");
  EXPECT_EQ(nodes.Count(), 12);
  ASSERT_EQ(key1->Count(), 4);
  EXPECT_EQ(key1->Item(2), key2);
  EXPECT_EQ(key1->Item(0)->Data(), 1);
  EXPECT_EQ(key2->Parent(), key1);
  key1->SetExpanded(true);  // a call that needs the control's items
  EXPECT_TRUE(key1->Expanded());
  nodes.AddChild(key1, "value 5");
  vcl::TTreeNode* key3 = nodes.AddChild(key1, "key 3");
  nodes.AddChild(key3, "value 6");
  nodes.Add(leaf1, "leaf 3");
  nodes.EndUpdate();
  const std::vector<std::string> all{"0|old top", "1|old child", "1|leaf 1",  "1|key 1",
                                     "2|value 1", "2|value 2",   "2|key 2",   "3|value 3",
                                     "2|value 4", "2|value 5",   "2|key 3",   "3|value 6",
                                     "1|leaf 2",  "1|leaf 3",    "0|new top", "1|x"};
  EXPECT_EQ(Dump(), all);
  EXPECT_EQ(Shown(), all) << "the control shows the nodes in the same order";
  EXPECT_EQ(nodes.Count(), 16);

  // Nodes still waiting when the tree is cleared go with it.
  nodes.BeginUpdate();
  nodes.AddChild(nodes.AddChild(nullptr, "gone"), "gone too");
  nodes.Clear();
  nodes.AddChild(nodes.AddChild(nullptr, "after clear"), "below");
  nodes.EndUpdate();
  EXPECT_EQ(Dump(), (std::vector<std::string>{"0|after clear", "1|below"}));
  EXPECT_EQ(Shown(), Dump());
  EXPECT_EQ(nodes.Count(), 2);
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
  ClickNode(*tree, *b);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(dataAtClick, 7) << "the click has already moved the selection";
  EXPECT_EQ(tree->Selected(), b);
  // A click on the empty area below the nodes is a click too; the selection stays.
  ASSERT_EQ(NodeAt(*tree, 50, 300), nullptr);
  ClickAt(*tree, 50, 300);
  EXPECT_EQ(clicks, 2);
  nodes.Clear();
  EXPECT_EQ(tree->Selected(), nullptr);
}

// Texts that grow, shrink, empty and long ones, changed many times over and mixed with deleted
// nodes: each node keeps exactly its own text.
TEST_F(TreeViewTest, EveryNodeKeepsItsOwnTextThroughChanges) {
  vcl::TTreeNodes& nodes = tree->Items();
  std::vector<vcl::TTreeNode*> shown;
  std::vector<std::string> texts;
  vcl::TTreeNode* top = nodes.AddChild(nullptr, "");
  for (int i = 0; i < 50; ++i) {
    shown.push_back(nodes.AddChild(top, "node " + std::to_string(i)));
    texts.push_back("node " + std::to_string(i));
  }
  const std::string longText(20000, 'L');
  // Nodes that keep the text they were made with, among those that change.
  std::vector<vcl::TTreeNode*> kept;
  for (int i = 0; i < 50; ++i) kept.push_back(nodes.AddChild(top, "kept " + std::to_string(i)));
  auto expectTexts = [&] {
    for (size_t i = 0; i < shown.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(shown[i]->Text(), texts[i]);
      EXPECT_EQ(kept[i]->Text(), "kept " + std::to_string(i));
    }
  };
  for (int round = 1; round <= 200; ++round) {
    for (size_t i = 0; i < shown.size(); ++i) {
      // Longer each round, so that the room given up adds up to many times what is in use.
      std::string text = std::to_string(i) + ":" + std::string(10 * round, 'a' + i % 26);
      if (round % 50 == 0 && i % 10 == 0) text = longText + std::to_string(i);
      if (round % 30 == 0 && i % 7 == 0) text.clear();
      shown[i]->SetText(text);
      texts[i] = text;
    }
    if (round % 40 == 0) {
      // Nodes with children of their own come and go between the changes.
      vcl::TTreeNode* extra = nodes.AddChild(top, std::string(300, 'x'));
      for (int k = 0; k < 20; ++k) nodes.AddChild(extra, std::string(100 + k, 'y'));
      nodes.Delete(extra);
    }
    if (round % 25 == 0) expectTexts();
  }
  ASSERT_EQ(nodes.Count(), 101);
  EXPECT_EQ(top->Text(), "");
  expectTexts();
}

}  // namespace
