// The KeyScope main window: its design (every control with its place, size, font, colour and
// tab order), the reading and writing of its settings, and the building of the tree from the
// four events of Vellum2's walk.
#include "KeyScopeM.h"

#include <AboutPelton.h>

#include <cstdio>
#include <string_view>

#include <vcl/gui/Controls.h>
#include <vcl/Registry.h>
#include <vcl/SysUtils.h>

#include "KeyScopeGlyphs.h"

TfrmKeyScopeMain* frmKeyScopeMain = nullptr;

namespace {

using namespace vcl;

void DesignFont(TFont& font, const char* name, int32_t height, TColor colour,
                TFontStyles style = {}) {
  font.SetName(name);
  font.SetHeight(-height);
  font.SetColor(colour);
  font.SetStyle(style);
}

// Names a control made in the form's component order and puts it on its parent at its design
// place; the parents are filled in the order that aligning and the tab order need.
void Place(TControl* Control, TWinControl* Parent, const char* Name, int32_t Left, int32_t Top,
           int32_t Width, int32_t Height) {
  Control->SetName(Name);
  Control->SetParent(Parent);
  Control->SetBounds(Left, Top, Width, Height);
}

// A caption in black, 16 pixels high.
void PlaceLabel(TLabel* Label, TWinControl* Parent, const char* Name, int32_t Left, int32_t Top,
                int32_t Width, const char* Caption) {
  Place(Label, Parent, Name, Left, Top, Width, 16);
  Label->SetCaption(Caption);
  DesignFont(Label->Font(), "MS Sans Serif", 13, clBlack);
}

// A 30 x 30 button showing NumGlyphs images of its glyph.
void PlaceSpeedButton(TSpeedButton* Button, TWinControl* Parent, const char* Name, int32_t Left,
                      int32_t Top, const TBitmap& Glyph, int32_t NumGlyphs) {
  Place(Button, Parent, Name, Left, Top, 30, 30);
  Button->SetGlyph(Glyph);
  Button->SetNumGlyphs(NumGlyphs);
}

// Sender as the class a handler needs; anything else is refused the way the class library
// refuses a checked cast.
template <class T>
T& CastSender(TObject* Sender) {
  auto* object = dynamic_cast<T*>(Sender);
  if (!object) throw Exception("Invalid class typecast");
  return *object;
}

// The screen cursor shows the hourglass while the object lives.
class THourGlass {
 public:
  THourGlass() { Screen->SetCursor(crHourGlass); }
  ~THourGlass() { Screen->SetCursor(crDefault); }
  THourGlass(const THourGlass&) = delete;
  THourGlass& operator=(const THourGlass&) = delete;
};

// A text as far as its first zero byte: what the tree shows of a name or a value's text.
std::string_view UpToZero(const std::string& S) {
  const std::string_view text(S);
  return text.substr(0, text.find('\0'));
}

// Frees a component when the scope ends, whichever way it ends.
class TFreeGuard {
 public:
  explicit TFreeGuard(TComponent* AComponent) : FComponent(AComponent) {}
  ~TFreeGuard() { FreeComponent(FComponent); }
  TFreeGuard(const TFreeGuard&) = delete;
  TFreeGuard& operator=(const TFreeGuard&) = delete;

 private:
  TComponent* FComponent;
};

}  // namespace

// --- The value paths ------------------------------------------------------------------------

std::string TValuePathList::Strings(int Index) const {
  const TValue& value = At(Index);
  return FKeys[value.Key] + "\\" + value.Name;
}

int TValuePathList::Add(const std::string& Key, const std::string& Name) {
  // The walk reports the values of one key one after the other.
  if (FKeys.empty() || FKeys.back() != Key) FKeys.push_back(Key);
  FValues.push_back({FKeys.size() - 1, Name});
  return Count();
}

void TValuePathList::Clear() {
  FKeys.clear();
  FValues.clear();
}

const TValuePathList::TValue& TValuePathList::At(int Index) const {
  if (Index < 0 || Index >= Count())
    throw EStringListError(Format("List index out of bounds (%d)", Index));
  return FValues[static_cast<size_t>(Index)];
}

// --- The window -----------------------------------------------------------------------------

TfrmKeyScopeMain::TfrmKeyScopeMain(TComponent* AOwner)
    : TForm(AOwner), FValuePaths(std::make_unique<TValuePathList>()) {
  SetName("frmKeyScopeMain");
  CreateControls();
}

TfrmKeyScopeMain::~TfrmKeyScopeMain() {
  // The handlers reach FValuePaths and the controls: free the components while both exist.
  DestroyComponents();
}

void TfrmKeyScopeMain::CreateControls() {
  SetBounds(388, 39, 560, 500);
  SetCaption("KeyScope (demo using TVellum)");
  DesignFont(Font(), "MS Sans Serif", 11, clWindowText);
  SetShowHint(true);
  SetOnShow([this](TObject* Sender) { FormShow(Sender); });
  SetOnCloseQuery([this](TObject* Sender, bool& CanClose) { FormCloseQuery(Sender, CanClose); });

  Vellum1 = new vellum::TVellum(this);
  Vellum1->SetName("Vellum1");
  Vellum1->SetRootKey(vellum::RKEY_CURRENT_USER);
  Vellum1->SetSubKey("SOFTWARE\\PELTON\\TVELLUM\\KEYSCOPE");

  // Controls are made in the order that aligning needs: the panel at the top and the memo at
  // the bottom before the tree takes the rest.
  Tree = new TTreeView(this);
  Memo1 = new TMemo(this);
  Panel1 = new TPanel(this);
  btnDisplay = new TButton(this);
  edSubKey = new TEdit(this);
  cbHKEY = new TComboBox(this);
  udLevels = new TUpDown(this);
  edLevels = new TEdit(this);
  Label1 = new TLabel(this);
  Label2 = new TLabel(this);
  btnMemoFont = new TSpeedButton(this);
  btnTreeFont = new TSpeedButton(this);
  dlgFont = new TFontDialog(this);
  dlgColor = new TColorDialog(this);
  Vellum2 = new vellum::TVellum(this);
  SpeedButton1 = new TSpeedButton(this);

  Place(Panel1, this, "Panel1", 0, 0, 552, 81);
  Panel1->SetAlign(alTop);
  Panel1->SetCaption(" ");
  Panel1->SetTabOrder(2);
  // Hints name to a screen reader what shows no caption and has no label.
  Panel1->SetHint("Registry section to display");

  Place(Memo1, this, "Memo1", 0, 368, 552, 105);
  Memo1->SetAlign(alBottom);
  Memo1->SetColor(clNavy);
  DesignFont(Memo1->Font(), "Courier New", 13, clWhite);
  Memo1->SetScrollBars(ssVertical);
  Memo1->SetWordWrap(true);
  Memo1->SetTabOrder(1);
  Memo1->SetHint("Contents of the clicked value");
  Memo1->SetShowHint(false);  // named, but no tip over the text

  Place(Tree, this, "Tree", 0, 81, 552, 287);
  Tree->SetAlign(alClient);
  Tree->SetReadOnly(true);
  Tree->SetHideSelection(false);
  Tree->SetIndent(19);
  DesignFont(Tree->Font(), "Times New Roman", 16, clBlack);
  Tree->SetHint("Registry keys and values");
  Tree->SetShowHint(false);
  Tree->SetTabOrder(0);
  Tree->SetOnClick([this](TObject* Sender) { TreeClick(Sender); });

  Place(btnDisplay, Panel1, "btnDisplay", 16, 16, 145, 41);
  btnDisplay->SetCaption("Display Registry");
  DesignFont(btnDisplay->Font(), "MS Sans Serif", 16, clBlue, {fsBold});
  btnDisplay->SetTabOrder(0);
  btnDisplay->SetOnClick([this](TObject* Sender) { btnDisplayClick(Sender); });

  PlaceLabel(Label1, Panel1, "Label1", 176, 18, 68, "MaxLevels:");

  Place(edLevels, Panel1, "edLevels", 247, 16, 17, 30);
  edLevels->SetText("9");
  DesignFont(edLevels->Font(), "Times New Roman", 19, clBlack, {fsBold});
  edLevels->SetTabOrder(4);

  Place(udLevels, Panel1, "udLevels", 264, 16, 15, 30);
  udLevels->SetMin(1);
  udLevels->SetMax(9);
  udLevels->SetPosition(9);
  udLevels->SetThousands(false);
  udLevels->SetWrap(false);
  udLevels->SetAssociate(edLevels);
  udLevels->SetTabOrder(3);
  udLevels->SetHint("Change MaxLevels");

  Place(cbHKEY, Panel1, "cbHKEY", 288, 16, 217, 21);
  cbHKEY->SetStyle(csDropDown);
  for (const char* root : {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE",
                           "HKEY_USERS", "HKEY_CURRENT_CONFIG"})
    cbHKEY->Items().Add(root);
  cbHKEY->SetText("HKEY_CURRENT_USER");
  cbHKEY->SetItemHeight(13);
  cbHKEY->SetTabOrder(2);
  cbHKEY->SetHint("Registry root");
  cbHKEY->SetOnChange([this](TObject* Sender) { cbHKEYChange(Sender); });

  PlaceSpeedButton(btnTreeFont, Panel1, "btnTreeFont", 168, 40, keyscope::TreeFontGlyph(), 2);
  btnTreeFont->SetHint("Change tree font");
  btnTreeFont->SetOnClick([this](TObject* Sender) { btnTreeFontClick(Sender); });

  PlaceSpeedButton(btnMemoFont, Panel1, "btnMemoFont", 199, 40, keyscope::MemoFontGlyph(), 1);
  btnMemoFont->SetHint("Change memo font");
  btnMemoFont->SetOnClick([this](TObject* Sender) { btnMemoFontClick(Sender); });

  PlaceLabel(Label2, Panel1, "Label2", 234, 50, 49, "Subkey:");

  Place(edSubKey, Panel1, "edSubKey", 288, 48, 217, 21);
  edSubKey->SetText("software\\pelton\\tvellum");
  edSubKey->SetTabOrder(1);
  Label1->SetFocusControl(edLevels);
  Label2->SetFocusControl(edSubKey);

  PlaceSpeedButton(SpeedButton1, Panel1, "SpeedButton1", 512, 24, keyscope::InfoGlyph(), 2);
  SpeedButton1->SetHint("About KeyScope");
  SpeedButton1->SetOnClick([this](TObject* Sender) { SpeedButton1Click(Sender); });

  dlgFont->SetName("dlgFont");
  dlgFont->SetMinFontSize(0);
  dlgFont->SetMaxFontSize(0);

  dlgColor->SetName("dlgColor");
  dlgColor->SetOptions({cdAnyColor});

  Vellum2->SetName("Vellum2");
  Vellum2->SetRootKey(vellum::RKEY_CURRENT_USER);
  Vellum2->SetStringsRevision(vellum::srEarlier);
  Vellum2->SetOnBeforeGetAll([this](TObject* Sender) { Vellum2BeforeGetAll(Sender); });
  Vellum2->SetOnGetAll([this](TObject* Sender, const std::string& Key, int32_t Level,
                              const std::string& Ident, const std::string& Value, bool& Continue) {
    Vellum2GetAll(Sender, Key, Level, Ident, Value, Continue);
  });
  Vellum2->SetOnGetAllNewLevel(
      [this](TObject* Sender, const std::string& Key, int32_t Level, bool& Continue) {
        Vellum2GetAllNewLevel(Sender, Key, Level, Continue);
      });
  Vellum2->SetOnAfterGetAll([this](TObject* Sender) { Vellum2AfterGetAll(Sender); });
}

// --- Settings -------------------------------------------------------------------------------

void TfrmKeyScopeMain::FormShow(TObject* /*Sender*/) {
  // A registry that cannot be used is told once; the settings below then keep their defaults.
  const std::string problem = RegistryProblem();
  if (!problem.empty()) Application->HandleException(this, Exception(problem));
  Vellum1->GetFormPlace("FORMPLACE", *this);
  cbHKEY->SetItemIndex(Vellum1->GetInteger("HKEY", 1));
  edSubKey->SetText(Vellum1->GetString("SUBKEY", edSubKey->Text()));
  edLevels->SetText(Vellum1->GetString("LEVELS", edLevels->Text()));
  Tree->Font().Assign(Vellum1->GetFont("TREE_FONT", Tree->Font()));
  Vellum1->GetFontAndColor("MEMO_FAC", *Memo1);
  // FValuePaths was made with the form and matches the tree; nothing to make here.
  cbHKEYChange(cbHKEY);
}

void TfrmKeyScopeMain::FormCloseQuery(TObject* /*Sender*/, bool& /*CanClose*/) {
  // The path list stays until the window goes: a refused write keeps the window open, and its
  // tree must still find the paths of its value nodes.
  Vellum1->SetFormPlace("FORMPLACE", *this);
  Vellum1->SetInteger("HKEY", cbHKEY->ItemIndex());
  Vellum1->SetString("SUBKEY", edSubKey->Text());
  Vellum1->SetString("LEVELS", edLevels->Text());
}

void TfrmKeyScopeMain::cbHKEYChange(TObject* Sender) {
  auto& combo = CastSender<TComboBox>(Sender);
  // -1 (no item) goes over as it is; the component keeps its registry root for it.
  Vellum2->SetRootKey(static_cast<vellum::TRootKey>(combo.ItemIndex()));
}

void TfrmKeyScopeMain::btnTreeFontClick(TObject* /*Sender*/) {
  dlgFont->Font().Assign(Tree->Font());
  if (!dlgFont->Execute()) return;
  Tree->Font().Assign(dlgFont->Font());
  Vellum1->SetFont("TREE_FONT", Tree->Font());
}

void TfrmKeyScopeMain::btnMemoFontClick(TObject* /*Sender*/) {
  dlgColor->SetColor(Memo1->Color());
  if (!dlgColor->Execute()) return;
  Memo1->SetColor(dlgColor->Color());
  dlgFont->Font().Assign(Memo1->Font());
  if (dlgFont->Execute()) Memo1->Font().Assign(dlgFont->Font());
  Vellum1->SetFontAndColor("MEMO_FAC", *Memo1);
}

void TfrmKeyScopeMain::SpeedButton1Click(TObject* /*Sender*/) {
  TfrmAboutPelton* about = TfrmAboutPelton::CreateWithCaption("About KeyScope");
  const TFreeGuard freeAbout(about);
  about->ShowModal();
}

// --- The tree -------------------------------------------------------------------------------

void TfrmKeyScopeMain::btnDisplayClick(TObject* /*Sender*/) {
  THourGlass hourGlass;
  const int32_t levels = StrToInt(edLevels->Text());
  Vellum2->GetAll(edSubKey->Text(), levels);
}

void TfrmKeyScopeMain::Vellum2BeforeGetAll(TObject* /*Sender*/) {
  Tree->Items().BeginUpdate();
  Tree->Items().Clear();
  FValuePaths->Clear();
}

void TfrmKeyScopeMain::Vellum2GetAllNewLevel(TObject* /*Sender*/, const std::string& Key,
                                             int32_t Level, bool& /*Continue*/) {
  if (Level > MaxKeyLevel) throw Exception("nesting level exceeded");
  const auto entry = static_cast<size_t>(Level);
  TTreeNode* node = Tree->Items().AddChild(FLevelNodes.at(entry), Key);
  FLevelNodes.at(entry + 1) = node;
  node->SetData(0);
}

void TfrmKeyScopeMain::Vellum2GetAll(TObject* /*Sender*/, const std::string& Key, int32_t Level,
                                     const std::string& Ident, const std::string& Value,
                                     bool& /*Continue*/) {
  // Characters as the tree shows them (UTF-8 on Linux), not bytes.
  const int32_t length = vcl::CharLength(Value);
  char lengthText[32];
  std::string_view shown;
  if (length <= MaxShownValueLength) {
    shown = UpToZero(Value);
  } else {
    const int written = std::snprintf(lengthText, sizeof lengthText, "<String L=%d>", length);
    shown = std::string_view(lengthText, static_cast<size_t>(written));
  }
  // "name = text", put together where the last one was; the node takes a copy.
  FNodeText.assign(UpToZero(Ident)).append(" = ").append(shown);
  TTreeNode* node = Tree->Items().AddChild(FLevelNodes.at(static_cast<size_t>(Level)), FNodeText);
  node->SetData(FValuePaths->Add(Key, Ident));
}

void TfrmKeyScopeMain::Vellum2AfterGetAll(TObject* /*Sender*/) { Tree->Items().EndUpdate(); }

void TfrmKeyScopeMain::TreeClick(TObject* Sender) {
  TTreeNode* node = CastSender<TTreeView>(Sender).Selected();
  if (!node) return;
  const intptr_t position = node->Data();
  if (position == 0) return;
  // The key path and the name as the walk gave them: a value name may hold backslashes.
  const auto index = static_cast<int>(position - 1);
  // A value of many megabytes takes a moment to read and render.
  THourGlass hourGlass;
  Vellum2->GetStrings(FValuePaths->Key(index), FValuePaths->Name(index), Memo1->Lines());
}
