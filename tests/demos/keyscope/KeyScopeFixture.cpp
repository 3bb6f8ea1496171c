/*
 * Runs the program's main form inside a test and turns what it shows into plain strings and node
 * pointers. Start builds the application and then the form, which the application owns; Stop tears
 * both down, and the helpers in between need a live form. Answers to modal windows are queued
 * before the action that opens them, and TearDown fails the test if one is left over. Actions end
 * by processing messages, so a test reads the settled state.
 */
#include "KeyScopeFixture.h"

#include <algorithm>
#include <functional>

#include <vcl/gui/StdCtrls.h>

namespace keyscope_test {

using namespace vcl::testing;

void KeyScopeTest::SetUp() {
  ClearModalAnswers();
  Start();
}

void KeyScopeTest::TearDown() {
  Stop();
  // Checked and then cleared, so a leftover answer fails this test without answering a window in
  // the next one.
  EXPECT_EQ(QueuedModalAnswers(), 0) << "a modal window the test expected never opened";
  ClearModalAnswers();
}

TfrmKeyScopeMain& KeyScopeTest::Start() {
  // Stop must have run before a second Start: the assignment constructs the new application before
  // it destroys an old one.
  FApplication = std::make_unique<vcl::TApplication>();
  vcl::Application->Initialize();
  vcl::Application->CreateForm<TfrmKeyScopeMain>(frmKeyScopeMain);
  FForm = frmKeyScopeMain;
  FForm->Show();
  vcl::Application->ProcessMessages();
  return *FForm;
}

void KeyScopeTest::Close() {
  FForm->Close();
  vcl::Application->ProcessMessages();
}

void KeyScopeTest::Stop() {
  // Both pointers are cleared first because resetting the application frees the form. A second
  // call does no harm.
  FForm = nullptr;
  frmKeyScopeMain = nullptr;
  FApplication.reset();
}

void KeyScopeTest::Answer(bool accept, std::function<void(TModalWindow&)> Prepare) {
  // Prepare is captured by value since it runs after Answer has returned. A wrong kind of window
  // is reported but still closed.
  QueueModalAnswer([accept, Prepare](TModalWindow& Modal) {
    if (Prepare) Prepare(Modal);
    EXPECT_NE(Modal.Kind(), TModalKind::Form) << "the modal window is no dialog";
    if (accept)
      Modal.Accept();
    else
      Modal.Reject();
  });
}

void KeyScopeTest::AnswerErrorBox(std::string* Text) {
  QueueModalAnswer([Text](TModalWindow& Modal) {
    EXPECT_EQ(Modal.Kind(), TModalKind::MessageBox) << "the modal window is no message box";
    *Text = Modal.Text();
    Modal.Accept();
  });
}

void KeyScopeTest::Display(const std::string& SubKey, const std::string& Levels) {
  FForm->edSubKey->SetText(SubKey);
  FForm->edLevels->SetText(Levels);
  Click(*FForm->btnDisplay);
  vcl::Application->ProcessMessages();
}

void KeyScopeTest::ClickNode(vcl::TTreeNode* Node) {
  // This ends only the helper, not the calling test, so a failed FindText is reported here.
  ASSERT_NE(Node, nullptr);
  vcl::testing::ClickNode(*FForm->Tree, *Node);
  vcl::Application->ProcessMessages();
}

void KeyScopeTest::ClickBelowRows() {
  vcl::TTreeView& tree = *FForm->Tree;
  // Aims 8 pixels above the bottom edge, halfway across.
  const int x = tree.ClientWidth() / 2, y = tree.ClientHeight() - 8;
  ASSERT_EQ(NodeAt(tree, x, y), nullptr) << "the tree is too full to click below its rows";
  ClickAt(tree, x, y);
  vcl::Application->ProcessMessages();
}

std::vector<std::string> KeyScopeTest::TreeLines() {
  std::vector<std::string> lines;
  std::function<void(vcl::TTreeNode*, int)> visit = [&](vcl::TTreeNode* node, int depth) {
    lines.push_back(std::to_string(depth) + "|" + node->Text() + "|" +
                    std::to_string(node->Data()));
    for (int i = 0; i < node->Count(); ++i) visit(node->Item(i), depth + 1);
  };
  for (int i = 0; TopNode(i); ++i) visit(TopNode(i), 0);
  return lines;
}

std::vector<std::string> KeyScopeTest::MemoLines() {
  std::vector<std::string> lines;
  vcl::TStrings& memo = FForm->Memo1->Lines();
  for (int i = 0; i < memo.Count(); ++i) lines.push_back(memo.Strings(i));
  return lines;
}

// An index past the last node gives null, which is what ends the loops over top-level nodes in
// TreeLines and FindText.
vcl::TTreeNode* KeyScopeTest::TopNode(int Index) {
  if (Index < 0) return nullptr;
  vcl::TTreeNode* node = FForm->Tree->Items().GetFirstNode();
  for (int i = 0; node && i < Index; ++i) node = node->GetNextSibling();
  return node;
}

vcl::TTreeNode* KeyScopeTest::FindPath(const std::vector<int>& Indexes) {
  if (Indexes.empty()) return nullptr;
  vcl::TTreeNode* node = TopNode(Indexes.front());
  // An index beyond a node's children makes node null and stops the descent.
  for (size_t i = 1; node && i < Indexes.size(); ++i)
    node = Indexes[i] < node->Count() ? node->Item(Indexes[i]) : nullptr;
  return node;
}

vcl::TTreeNode* KeyScopeTest::FindText(const std::string& Text) {
  std::function<vcl::TTreeNode*(vcl::TTreeNode*)> find =
      [&](vcl::TTreeNode* node) -> vcl::TTreeNode* {
    // The whole text must match; nodes are tried in the same order as TreeLines lists them.
    if (node->Text() == Text) return node;
    for (int i = 0; i < node->Count(); ++i)
      if (vcl::TTreeNode* hit = find(node->Item(i))) return hit;
    return nullptr;
  };
  for (int i = 0; TopNode(i); ++i)
    if (vcl::TTreeNode* hit = find(TopNode(i))) return hit;
  return nullptr;
}

}  // namespace keyscope_test
