#include "TrafficFixture.h"

#include <cstdlib>

#include <vcl/Classes.h>
#include <vcl/gui/StdCtrls.h>
#include <vcl/gui/Testing.h>

namespace traffic_test {

void TrafficTest::SetUp() { vcl::testing::ClearModalAnswers(); }

void TrafficTest::TearDown() {
  // A test that stopped before Finish still holds its form; it is freed here without being closed,
  // and before the application that created it.
  if (Form) {
    vcl::FreeComponent(Form);
    Form = nullptr;
  }
  App.reset();
  FSettings.reset();
  vcl::testing::ClearModalAnswers();
}

TfrmTrafficMain& TrafficTest::Create() {
  App = std::make_unique<vcl::TApplication>();
  // Set before the form exists, so that exceptions reported during its creation are collected too.
  // Errors is not emptied by a restart.
  App->SetOnException(
      [this](vcl::TObject*, const std::exception& E) { Errors.emplace_back(E.what()); });
  Form = App->CreateForm<TfrmTrafficMain>();
  return *Form;
}

TfrmTrafficMain& TrafficTest::Start() {
  Create();
  Form->Show();
  return *Form;
}

bool TrafficTest::Finish() {
  Form->Close();
  // Read before the form is freed. A refused close leaves the form visible and gives false, but
  // the form goes either way.
  const bool closed = !Form->Visible();
  vcl::FreeComponent(Form);
  Form = nullptr;
  App.reset();
  return closed;
}

TfrmTrafficMain& TrafficTest::Restart() {
  Finish();
  return Start();
}

vellum::TVellum& TrafficTest::Settings() {
  if (!FSettings) {
    FSettings = std::make_unique<vellum::TVellum>(nullptr);
    FSettings->SetSubKey(SubKey);
  }
  return *FSettings;
}

void TrafficTest::StoreList(const Lines& List) {
  vcl::TStringList list;
  for (const std::string& line : List) list.Add(line);
  Settings().SetStrings("TRAFFIC_LIST", list);
}

Lines TrafficTest::ListLines() const {
  Lines lines;
  const vcl::TStrings& items = Form->lbTraffic->Items();
  for (int i = 0; i < items.Count(); ++i) lines.push_back(items.Strings(i));
  return lines;
}

LampColours TrafficTest::Lamps() const {
  return {Form->L1->Brush().Color(), Form->L2->Brush().Color(), Form->L3->Brush().Color(),
          Form->L4->Brush().Color(), Form->L5->Brush().Color(), Form->L6->Brush().Color()};
}

void TrafficTest::SetLamps(vcl::TColor Colour) {
  for (vcl::TShape* lamp : {Form->L1, Form->L2, Form->L3, Form->L4, Form->L5, Form->L6})
    lamp->Brush().SetColor(Colour);
}

void TrafficTest::ClickLine(int Index) {
  // A click on the row, as the user chooses it: the list box raises its click.
  vcl::testing::SelectItem(*Form->lbTraffic, Index);
}

std::string ColourName(vcl::TColor Colour) {
  std::string name;
  if (vcl::ColorToIdent(Colour, name)) return name;
  return std::to_string(Colour);
}

std::string Describe(const LampColours& Lamps) {
  std::string text;
  for (vcl::TColor c : Lamps) text += (text.empty() ? "" : " ") + ColourName(c);
  return text;
}

}  // namespace traffic_test
