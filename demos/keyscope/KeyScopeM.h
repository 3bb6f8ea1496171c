// The main window of KeyScope, the registry viewer: a header panel to pick a root, a start key
// and a depth, a tree of the keys and values of that section, and a memo that shows the full
// contents of the value clicked in the tree. The window keeps its own settings (placement,
// root, start key, depth, tree font, memo font and colour) through Vellum1; Vellum2 browses.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <vcl/gui/Buttons.h>
#include <vcl/gui/ComCtrls.h>
#include <vcl/gui/Dialogs.h>
#include <vcl/gui/ExtCtrls.h>
#include <vcl/gui/Forms.h>
#include <vcl/gui/StdCtrls.h>
#include <vellum/Tvellum.h>

// The values the tree shows, in the order of their nodes: for each, the path of its key (kept
// once for the values of one key) and its name, apart, since a name may hold backslashes.
class TValuePathList {
 public:
  int Count() const { return static_cast<int>(FValues.size()); }
  // The composite name: the key path, a backslash and the value name.
  std::string Strings(int Index) const;
  const std::string& Key(int Index) const { return FKeys[At(Index).Key]; }
  const std::string& Name(int Index) const { return At(Index).Name; }
  // Appends a value and returns the new count.
  int Add(const std::string& Key, const std::string& Name);
  void Clear();

 private:
  struct TValue {
    size_t Key;  // into FKeys
    std::string Name;
  };
  // Entry Index; raises EStringListError for an index outside the list.
  const TValue& At(int Index) const;
  std::vector<std::string> FKeys;
  std::vector<TValue> FValues;
};

class TfrmKeyScopeMain : public vcl::TForm {
 public:
  explicit TfrmKeyScopeMain(vcl::TComponent* AOwner);
  ~TfrmKeyScopeMain() override;

  // Components and controls, owned by the form.
  vellum::TVellum* Vellum1;
  vcl::TTreeView* Tree;
  vcl::TMemo* Memo1;
  vcl::TPanel* Panel1;
  vcl::TButton* btnDisplay;
  vcl::TEdit* edSubKey;
  vcl::TComboBox* cbHKEY;
  vcl::TUpDown* udLevels;
  vcl::TEdit* edLevels;
  vcl::TLabel* Label1;
  vcl::TLabel* Label2;
  vcl::TSpeedButton* btnMemoFont;
  vcl::TSpeedButton* btnTreeFont;
  vcl::TFontDialog* dlgFont;
  vcl::TColorDialog* dlgColor;
  vellum::TVellum* Vellum2;
  vcl::TSpeedButton* SpeedButton1;

  // Handlers, bound in the constructor.
  void FormShow(vcl::TObject* Sender);
  void FormCloseQuery(vcl::TObject* Sender, bool& CanClose);
  void Vellum2BeforeGetAll(vcl::TObject* Sender);
  void Vellum2AfterGetAll(vcl::TObject* Sender);
  void btnDisplayClick(vcl::TObject* Sender);
  void Vellum2GetAll(vcl::TObject* Sender, const std::string& Key, int32_t Level,
                     const std::string& Ident, const std::string& Value, bool& Continue);
  void Vellum2GetAllNewLevel(vcl::TObject* Sender, const std::string& Key, int32_t Level,
                             bool& Continue);
  void TreeClick(vcl::TObject* Sender);
  void cbHKEYChange(vcl::TObject* Sender);
  void btnMemoFontClick(vcl::TObject* Sender);
  void btnTreeFontClick(vcl::TObject* Sender);
  void SpeedButton1Click(vcl::TObject* Sender);

  // Read access for tests and the benchmark: the node of the key last reported at level L is
  // entry L + 1; the composite name of the k-th value node is FValuePaths entry k - 1.
  vcl::TTreeNode* LevelNode(int Index) const { return FLevelNodes.at(static_cast<size_t>(Index)); }
  const TValuePathList& ValuePaths() const { return *FValuePaths; }

  // The deepest key level the tree takes: FLevelNodes has one entry above it for each level.
  static constexpr int32_t MaxKeyLevel = 19;
  // Longer value texts show as "<String L=%d>" in the tree.
  static constexpr int32_t MaxShownValueLength = 35;

 private:
  void CreateControls();

  std::array<vcl::TTreeNode*, 21> FLevelNodes{};
  // Lives as long as the window, so that no handler, whatever happened at show or close, meets
  // a missing or released list.
  std::unique_ptr<TValuePathList> FValuePaths;
  // Where each value node's text is put together.
  std::string FNodeText;
};

// The main window, once the program has made it.
extern TfrmKeyScopeMain* frmKeyScopeMain;
