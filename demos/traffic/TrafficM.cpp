// The Traffic main window: its design (built in code, in the components' declared order), the
// settings it restores and saves, and the handlers that step, start, stop and edit the
// sequence.
#include "TrafficM.h"

#include <memory>
#include <string>

#include <AboutPelton.h>
#include <vcl/Classes.h>
#include <vcl/Registry.h>
#include <vcl/SysUtils.h>

#include "SequenceLine.h"
#include "TrafficGlyph.h"

TfrmTrafficMain* frmTrafficMain = nullptr;

namespace {

// The captions of the two state buttons, each indexed by its state.
const char* const DisplayWords[2] = {"Show", "Hide"};  // by btnDisplay's Tag
const char* const DisplaySuffix = " Traffic &List";
const char* const StartCaptions[2] = {"&Start", "&Stop"};  // by whether Timer1 is on

template <class T>
T* MakeControl(vcl::TComponent* Owner, vcl::TWinControl* Parent, const char* Name, int32_t Left,
               int32_t Top, int32_t Width, int32_t Height) {
  T* control = new T(Owner);  // owned by the form, freed with it
  control->SetName(Name);
  control->SetParent(Parent);
  control->SetBounds(Left, Top, Width, Height);
  return control;
}

// A lamp: a circle outlined black, grey until a line colours it.
vcl::TShape* MakeLamp(vcl::TComponent* Owner, vcl::TWinControl* Parent, const char* Name,
                      int32_t Top, const char* Hint) {
  auto* lamp = MakeControl<vcl::TShape>(Owner, Parent, Name, 12, Top, 40, 40);
  lamp->SetHint(Hint);  // what a screen reader names it; the form shows no hints
  lamp->SetShape(vcl::stCircle);
  lamp->Brush().SetColor(vcl::clGray);
  lamp->Pen().SetColor(vcl::clBlack);
  lamp->Pen().SetWidth(1);
  return lamp;
}

// A signal's panel: three lamps top to bottom.
vcl::TPanel* MakeSignalPanel(vcl::TComponent* Owner, vcl::TWinControl* Parent, const char* Name,
                             int32_t Left, int32_t TabOrder, const char* Hint) {
  auto* panel = MakeControl<vcl::TPanel>(Owner, Parent, Name, Left, 48, 65, 240);
  panel->SetCaption(" ");
  panel->SetHint(Hint);
  panel->SetBevelOuter(vcl::bvRaised);
  panel->SetBevelWidth(1);
  panel->SetTabOrder(TabOrder);
  return panel;
}

vcl::TButton* MakeButton(vcl::TComponent* Owner, vcl::TWinControl* Parent, const char* Name,
                         int32_t Left, int32_t Top, int32_t Width, const char* Caption,
                         const vcl::TFont& Font) {
  auto* button = MakeControl<vcl::TButton>(Owner, Parent, Name, Left, Top, Width, 30);
  button->SetFont(Font);
  button->SetCaption(Caption);
  return button;
}

// Frees the About box when the click handler leaves, also by an exception.
struct TFormFree {
  void operator()(vcl::TForm* Form) const { vcl::FreeComponent(Form); }
};

}  // namespace

TfrmTrafficMain::TfrmTrafficMain(vcl::TComponent* AOwner) : vcl::TForm(AOwner) {
  SetName("frmTrafficMain");
  // Laid out for 96 pixels per inch and not rescaled.
  SetBorderStyle(vcl::bsSizeable);
  SetCaption("Traffic (demo using TVellum)");
  vcl::TFont formFont;  // "MS Sans Serif", 8 points, clWindowText, regular
  formFont.SetName("MS Sans Serif");
  formFont.SetHeight(-11);
  formFont.SetColor(vcl::clWindowText);
  SetFont(formFont);
  SetBounds(433, 252, 536, 327);

  vcl::TFont buttonFont;
  buttonFont.SetName("MS Sans Serif");
  buttonFont.SetHeight(-16);  // 12 points
  buttonFont.SetStyle({vcl::fsBold});
  buttonFont.SetColor(vcl::clBlue);

  Vellum1 = new vellum::TVellum(this);  // owned by the form
  Vellum1->SetName("Vellum1");
  Vellum1->SetRootKey(vellum::RKEY_CURRENT_USER);
  Vellum1->SetSubKey("SOFTWARE\\PELTON\\TVELLUM\\TRAFFIC");

  // The hints name to a screen reader what shows no caption; the form shows no hints.
  Panel2 = MakeSignalPanel(this, this, "Panel2", 384, 0, "Signal 1");
  L1 = MakeLamp(this, Panel2, "L1", 16, "Signal 1, top lamp (L1)");
  L2 = MakeLamp(this, Panel2, "L2", 96, "Signal 1, middle lamp (L2)");
  L3 = MakeLamp(this, Panel2, "L3", 176, "Signal 1, bottom lamp (L3)");
  Panel3 = MakeSignalPanel(this, this, "Panel3", 456, 1, "Signal 2");
  L4 = MakeLamp(this, Panel3, "L4", 16, "Signal 2, top lamp (L4)");
  L5 = MakeLamp(this, Panel3, "L5", 96, "Signal 2, middle lamp (L5)");
  L6 = MakeLamp(this, Panel3, "L6", 176, "Signal 2, bottom lamp (L6)");

  SpeedButton1 = MakeControl<vcl::TSpeedButton>(this, this, "SpeedButton1", 488, 8, 30, 30);
  SpeedButton1->SetGlyph(TrafficInfoGlyph());
  SpeedButton1->SetNumGlyphs(2);
  SpeedButton1->SetHint("About Traffic");
  SpeedButton1->SetOnClick([this](vcl::TObject* Sender) { SpeedButton1Click(Sender); });

  // The design-time captions stand until FormShow sets the real ones.
  btnDisplay = MakeButton(this, this, "btnDisplay", 8, 8, 361, "Show Traffic List", buttonFont);
  btnDisplay->SetTag(0);
  btnDisplay->SetTabOrder(2);
  btnDisplay->SetOnClick([this](vcl::TObject* Sender) { btnDisplayClick(Sender); });

  Timer1 = new vcl::TTimer(this);  // owned by the form
  Timer1->SetName("Timer1");
  Timer1->SetEnabled(false);
  Timer1->SetInterval(1000);
  Timer1->SetOnTimer([this](vcl::TObject* Sender) { Timer1Timer(Sender); });

  btnStart = MakeButton(this, this, "btnStart", 384, 8, 97, "Start", buttonFont);
  btnStart->SetTabOrder(3);
  btnStart->SetOnClick([this](vcl::TObject* Sender) { btnStartClick(Sender); });

  pnlTraffic = MakeControl<vcl::TPanel>(this, this, "pnlTraffic", 8, 40, 361, 257);
  pnlTraffic->SetBevelOuter(vcl::bvNone);
  pnlTraffic->SetCaption(" ");
  pnlTraffic->SetTabOrder(4);
  pnlTraffic->SetHint("Traffic list");

  lbTraffic = MakeControl<vcl::TListBox>(this, pnlTraffic, "lbTraffic", 0, 8, 361, 169);
  vcl::TFont listFont;  // fixed pitch, so that the columns of the lines stand one under another
  listFont.SetName("Courier New");
  listFont.SetHeight(-11);  // 8 points
  listFont.SetColor(vcl::clBlack);
  lbTraffic->SetFont(listFont);
  lbTraffic->SetItemHeight(14);
  for (const std::string& line : DefaultSequenceLines()) lbTraffic->Items().Add(line);
  lbTraffic->SetTabOrder(0);
  lbTraffic->SetHint("Sequence lines");
  lbTraffic->SetOnClick([this](vcl::TObject* Sender) { lbTrafficClick(Sender); });

  edTraffic = MakeControl<vcl::TEdit>(this, pnlTraffic, "edTraffic", 0, 192, 361, 21);
  edTraffic->SetTabOrder(1);
  edTraffic->SetHint("Sequence line to edit or add");

  btnEdit = MakeButton(this, pnlTraffic, "btnEdit", 0, 224, 97, "&Edit", buttonFont);
  btnEdit->SetTabOrder(2);
  btnEdit->SetOnClick([this](vcl::TObject* Sender) { btnEditClick(Sender); });
  btnAdd = MakeButton(this, pnlTraffic, "btnAdd", 128, 224, 97, "&Add", buttonFont);
  btnAdd->SetTabOrder(3);
  btnAdd->SetOnClick([this](vcl::TObject* Sender) { btnAddClick(Sender); });
  btnDel = MakeButton(this, pnlTraffic, "btnDel", 256, 224, 97, "&Delete", buttonFont);
  btnDel->SetTabOrder(4);
  btnDel->SetOnClick([this](vcl::TObject* Sender) { btnDelClick(Sender); });

  UpdateTabOrder();
  SetOnShow([this](vcl::TObject* Sender) { FormShow(Sender); });
  SetOnCloseQuery(
      [this](vcl::TObject* Sender, bool& CanClose) { FormCloseQuery(Sender, CanClose); });
}

vcl::TShape* TfrmTrafficMain::Lamp(int N) const {
  return dynamic_cast<vcl::TShape*>(FindComponent("L" + std::to_string(N)));
}

void TfrmTrafficMain::FormShow(vcl::TObject* /*Sender*/) {
  // A registry that cannot be used is told once; the settings below then keep their defaults.
  const std::string problem = vcl::RegistryProblem();
  if (!problem.empty()) vcl::Application->HandleException(this, vcl::Exception(problem));
  // An exception leaves at the failing step; the steps after it keep the design-time state.
  Vellum1->GetFormPlace("FORMPLACE", *this);
  Vellum1->GetStrings("TRAFFIC_LIST", lbTraffic->Items());  // empties the list first
  lbTraffic->SetItemIndex(Vellum1->GetInteger("LIST_INDEX", -1));
  lbTrafficClick(lbTraffic);
  btnDisplay->SetTag(Vellum1->GetInteger("BTN_DISPLAY", 0));
  btnDisplayClick(nullptr);
  // Switched on, the ticks start at the interval the restored line left (1000 ms without one).
  Timer1->SetEnabled(Vellum1->GetBoolean("TIMER", false));
  btnStartClick(nullptr);
}

void TfrmTrafficMain::FormCloseQuery(vcl::TObject* /*Sender*/, bool& /*CanClose*/) {
  // Closing is always allowed; a failing step leaves the later values unsaved.
  Vellum1->SetFormPlace("FORMPLACE", *this);
  Vellum1->SetStrings("TRAFFIC_LIST", lbTraffic->Items());
  Vellum1->SetInteger("LIST_INDEX", lbTraffic->ItemIndex());
  Vellum1->SetInteger("BTN_DISPLAY", static_cast<int32_t>(btnDisplay->Tag()));
  Vellum1->SetBoolean("TIMER", Timer1->Enabled());
}

void TfrmTrafficMain::SpeedButton1Click(vcl::TObject* /*Sender*/) {
  std::unique_ptr<TfrmAboutPelton, TFormFree> about(
      TfrmAboutPelton::CreateWithCaption("About Traffic (TVellum demo)"));
  about->ShowModal();
}

void TfrmTrafficMain::lbTrafficClick(vcl::TObject* /*Sender*/) {
  const int32_t i = lbTraffic->ItemIndex();
  if (i < 0) return;
  const std::string line = lbTraffic->Items().Strings(i);
  edTraffic->SetText(line);
  // Parsing raises for a bad interval before any lamp or the interval has changed.
  const TSequenceStep step = ParseSequenceLine(line);
  // The timer counts unsigned milliseconds: -1 is a very long step, 0 stops the ticks.
  if (step.Interval) Timer1->SetInterval(static_cast<uint32_t>(*step.Interval));
  for (int n = 1; n <= TrafficLampCount; ++n) {
    const auto& colour = step.Lamps[static_cast<size_t>(n - 1)];
    if (!colour) continue;
    if (vcl::TShape* lamp = Lamp(n)) lamp->Brush().SetColor(*colour);
  }
}

void TfrmTrafficMain::Timer1Timer(vcl::TObject* /*Sender*/) {
  const int32_t n = lbTraffic->Items().Count();
  // Without lines there is no step to move to: the lamps and the edit box stay as they are.
  if (n == 0) return;
  const int32_t i = lbTraffic->ItemIndex();
  lbTraffic->SetItemIndex((i + 1) % n);  // the first line after the last, or when none
  lbTrafficClick(lbTraffic);
}

void TfrmTrafficMain::btnDisplayClick(vcl::TObject* Sender) {
  // Only 0 and 1 have a caption: any other tag (a stored value from elsewhere) counts as 0.
  if (btnDisplay->Tag() != 1) btnDisplay->SetTag(0);
  if (Sender) btnDisplay->SetTag((btnDisplay->Tag() + 1) % 2);
  const int tag = static_cast<int>(btnDisplay->Tag());
  pnlTraffic->SetVisible(tag == 1);
  btnDisplay->SetCaption(std::string(DisplayWords[tag]) + DisplaySuffix);
}

void TfrmTrafficMain::btnStartClick(vcl::TObject* Sender) {
  if (Sender) Timer1->SetEnabled(!Timer1->Enabled());
  const bool running = Timer1->Enabled();
  btnStart->SetCaption(StartCaptions[running ? 1 : 0]);
  btnEdit->SetEnabled(!running);
  btnAdd->SetEnabled(!running);
  btnDel->SetEnabled(!running);
  edTraffic->SetVisible(!running);
}

void TfrmTrafficMain::btnAddClick(vcl::TObject* /*Sender*/) {
  const int32_t i = lbTraffic->ItemIndex();
  const int32_t n = lbTraffic->Items().Count();
  const std::string text = edTraffic->Text();  // not validated: any text, even empty
  if (i >= 0 && i < n - 1)
    lbTraffic->Items().Insert(i + 1, text);
  else
    lbTraffic->Items().Add(text);
  // The first line equal to the text, ignoring case: an earlier equal line wins.
  lbTraffic->SetItemIndex(lbTraffic->Items().IndexOf(text));
  lbTrafficClick(lbTraffic);
}

void TfrmTrafficMain::btnDelClick(vcl::TObject* /*Sender*/) {
  int32_t i = lbTraffic->ItemIndex();
  if (i >= 0) lbTraffic->Items().Delete(i);
  // The line that moved into its place, or the new last line, or none.
  if (i >= lbTraffic->Items().Count()) i = i - 1;
  lbTraffic->SetItemIndex(i);
  lbTrafficClick(lbTraffic);
}

void TfrmTrafficMain::btnEditClick(vcl::TObject* /*Sender*/) {
  const int32_t i = lbTraffic->ItemIndex();
  if (i >= 0) lbTraffic->Items().SetStrings(i, edTraffic->Text());
  lbTraffic->SetItemIndex(i);  // replacing may have dropped the selection
  lbTrafficClick(lbTraffic);
}
