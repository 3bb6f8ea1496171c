// The About box: the window, its panel and its memo as the form's design lays them out.
#include "AboutPelton.h"

TfrmAboutPelton::TfrmAboutPelton(vcl::TComponent* AOwner) : vcl::TForm(AOwner) {
  SetName("frmAboutPelton");
  SetBorderStyle(vcl::bsSingle);
  SetBorderIcons({vcl::biSystemMenu});
  SetCaption("AboutPelton");
  SetLeft(632);
  SetTop(296);
  SetClientWidth(342);
  SetClientHeight(153);
  SetColor(vcl::clBtnFace);
  Font().SetColor(vcl::clWindowText);
  Font().SetHeight(-13);
  Font().SetName("System");
  Font().SetStyle({});
  SetPosition(vcl::poScreenCenter);

  Panel1 = new vcl::TPanel(this);  // owned by the form
  Panel1->SetName("Panel1");
  Panel1->SetParent(this);
  Panel1->SetBounds(0, 0, 342, 153);
  Panel1->SetAlign(vcl::alClient);
  Panel1->SetBevelOuter(vcl::bvNone);
  Panel1->SetBevelWidth(2);
  Panel1->SetCaption("Panel1");
  Panel1->SetTabOrder(0);

  HelpMemo = new vcl::TMemo(this);  // owned by the form
  HelpMemo->SetName("HelpMemo");
  HelpMemo->SetParent(Panel1);
  HelpMemo->SetBounds(0, 0, 342, 153);
  HelpMemo->SetAlign(vcl::alClient);
  HelpMemo->SetBorderStyle(vcl::bsNone);
  HelpMemo->SetColor(vcl::clBlue);
  HelpMemo->Font().SetColor(vcl::clWhite);
  HelpMemo->Font().SetHeight(-16);
  HelpMemo->Font().SetName("Arial");
  HelpMemo->Font().SetStyle({vcl::fsBold});
  vcl::TStrings& lines = HelpMemo->Lines();
  lines.Clear();
  lines.Add("");
  lines.Add("    This freeware demo application is from:");
  lines.Add("");
  lines.Add("    Jane Example (Example Software Ltd.)");
  lines.Add("");
  lines.Add("  E-mail:  demo@example.com");
  lines.Add("  Phone:  +1 555 0100");
  HelpMemo->SetReadOnly(true);
  HelpMemo->SetTabStop(false);
  HelpMemo->SetWordWrap(true);
  HelpMemo->SetTabOrder(0);
  HelpMemo->SetHint("Where the program comes from");  // its name to a screen reader
}

// Each call makes another box, which stays with the application object until the caller frees it.
TfrmAboutPelton* TfrmAboutPelton::CreateWithCaption(const std::string& Caption) {
  auto* box = new TfrmAboutPelton(vcl::ApplicationOwner());  // owned by the application object
  box->SetCaption(Caption);
  return box;
}
