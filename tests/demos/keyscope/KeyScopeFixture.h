// The KeyScope main window under test: a real TApplication and the real form, driven through the
// class library and its test-support interface alone, in a store of the test's own. Starting again
// after a close is a new application object and a new form over the same store, as a second run of
// the program is.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vcl/gui/ComCtrls.h>
#include <vcl/gui/Forms.h>
#include <vcl/gui/Testing.h>

#include "KeyScopeM.h"
#include "RegSeed.h"
#include "support/TempStore.h"

namespace keyscope_test {

// Where KeyScope keeps its settings, below HKEY_CURRENT_USER.
inline const std::string SettingsKey = "SOFTWARE\\PELTON\\TVELLUM\\KEYSCOPE";

// One of KeyScope's settings as stored; none when it is missing.
inline std::optional<StoredValue> Setting(const std::string& name) {
  return ReadValue(Root::CurrentUser, SettingsKey, name);
}

class KeyScopeTest : public vellum_test::StoreTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A new run: application object, main form made and shown (FormShow runs).
  TfrmKeyScopeMain& Start();
  // Closes the main form the way the close box does (FormCloseQuery runs).
  void Close();
  // Frees the application object and with it the form.
  void Stop();
  void Restart() {
    Close();
    Stop();
    Start();
  }

  TfrmKeyScopeMain& Form() { return *FForm; }

  // Queues an answer for the next modal window that accepts a dialog or message box (after
  // Prepare has run on it) or rejects it.
  static void Answer(bool accept, std::function<void(vcl::testing::TModalWindow&)> Prepare = {});
  // Queues an answer for the next exception box, which keeps its text in *Text.
  static void AnswerErrorBox(std::string* Text);

  // "Display Registry" pressed by the user, with these texts in the header panel.
  void Display(const std::string& SubKey, const std::string& Levels);
  // A user's mouse click on the node's row (its parents are expanded first, as the user would
  // have to), and a click into the tree below the last row.
  void ClickNode(vcl::TTreeNode* Node);
  void ClickBelowRows();

  // The whole tree in pre-order, one line a node: depth, text and data ("1|HKEY = 1|2").
  std::vector<std::string> TreeLines();
  std::vector<std::string> MemoLines();
  // The n-th top-level node, null when there is none.
  vcl::TTreeNode* TopNode(int Index = 0);
  // The node reached from the top by child indexes (FindPath({0, 1}): second child of the first
  // top-level node).
  vcl::TTreeNode* FindPath(const std::vector<int>& Indexes);
  // The first node, at any depth, whose text is Text.
  vcl::TTreeNode* FindText(const std::string& Text);

 private:
  std::unique_ptr<vcl::TApplication> FApplication;
  TfrmKeyScopeMain* FForm = nullptr;
};

}  // namespace keyscope_test
