#include "KeyScopeFixture.h"

#include <algorithm>
#include <functional>

#include <QDialog>
#include <QMessageBox>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <vcl/StdCtrls.h>

namespace keyscope_test {

void KeyScopeTest::SetUp() {
  // The platform is chosen once, when the first application object makes Qt's application.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  vcl::ClearModalAnswers();
  Start();
}

void KeyScopeTest::TearDown() {
  Stop();
  EXPECT_EQ(vcl::QueuedModalAnswers(), 0) << "a modal window the test expected never opened";
  vcl::ClearModalAnswers();
}

TfrmKeyScopeMain& KeyScopeTest::Start() {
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
  FForm = nullptr;
  frmKeyScopeMain = nullptr;
  FApplication.reset();
}

void KeyScopeTest::Answer(bool accept, std::function<void(QWidget*)> Prepare) {
  vcl::QueueModalAnswer([accept, Prepare](QWidget* Modal) {
    if (Prepare) Prepare(Modal);
    auto* dialog = qobject_cast<QDialog*>(Modal);
    ASSERT_NE(dialog, nullptr) << "the modal window is no dialog";
    if (accept)
      dialog->accept();
    else
      dialog->reject();
  });
}

void KeyScopeTest::AnswerErrorBox(std::string* Text) {
  vcl::QueueModalAnswer([Text](QWidget* Modal) {
    auto* box = qobject_cast<QMessageBox*>(Modal);
    ASSERT_NE(box, nullptr) << "the modal window is no message box";
    *Text = vcl::FromQString(box->text());
    box->accept();
  });
}

void KeyScopeTest::Display(const std::string& SubKey, const std::string& Levels) {
  FForm->edSubKey->SetText(SubKey);
  FForm->edLevels->SetText(Levels);
  QTest::mouseClick(FForm->btnDisplay->ButtonWidget(), Qt::LeftButton);
  vcl::Application->ProcessMessages();
}

void KeyScopeTest::ClickNode(vcl::TTreeNode* Node) {
  ASSERT_NE(Node, nullptr);
  for (vcl::TTreeNode* up = Node->Parent(); up; up = up->Parent()) up->SetExpanded(true);
  QTreeWidget* tree = FForm->Tree->TreeWidget();
  tree->scrollToItem(Node->Item());
  vcl::Application->ProcessMessages();
  const QRect rect = tree->visualItemRect(Node->Item());
  ASSERT_TRUE(rect.isValid()) << "the node's row is not on screen";
  // Near the start of the row, which stays inside the view however deep the node sits.
  const QPoint at(std::min(rect.left() + 6, tree->viewport()->width() - 2), rect.center().y());
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
  vcl::Application->ProcessMessages();
}

void KeyScopeTest::ClickBelowRows() {
  QTreeWidget* tree = FForm->Tree->TreeWidget();
  const QPoint below(tree->viewport()->width() / 2, tree->viewport()->height() - 3);
  ASSERT_EQ(tree->itemAt(below), nullptr) << "the tree is too full to click below its rows";
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, below);
  vcl::Application->ProcessMessages();
}

std::vector<std::string> KeyScopeTest::TreeLines() {
  std::vector<std::string> lines;
  std::function<void(vcl::TTreeNode*, int)> visit = [&](vcl::TTreeNode* node, int depth) {
    lines.push_back(std::to_string(depth) + "|" + node->Text() + "|" + std::to_string(node->Data()));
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

vcl::TTreeNode* KeyScopeTest::TopNode(int Index) {
  QTreeWidget* tree = FForm->Tree->TreeWidget();
  if (Index < 0 || Index >= tree->topLevelItemCount()) return nullptr;
  return FForm->Tree->Items().NodeOf(tree->topLevelItem(Index));
}

vcl::TTreeNode* KeyScopeTest::FindPath(const std::vector<int>& Indexes) {
  if (Indexes.empty()) return nullptr;
  vcl::TTreeNode* node = TopNode(Indexes.front());
  for (size_t i = 1; node && i < Indexes.size(); ++i)
    node = Indexes[i] < node->Count() ? node->Item(Indexes[i]) : nullptr;
  return node;
}

vcl::TTreeNode* KeyScopeTest::FindText(const std::string& Text) {
  std::function<vcl::TTreeNode*(vcl::TTreeNode*)> find = [&](vcl::TTreeNode* node) -> vcl::TTreeNode* {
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
