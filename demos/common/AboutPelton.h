// The About box that both demo programs show: a fixed-size window filled with a blue memo that
// says where the demo comes from.
#pragma once

#include <string>

#include <vcl/gui/ExtCtrls.h>
#include <vcl/gui/Forms.h>
#include <vcl/gui/StdCtrls.h>

class TfrmAboutPelton : public vcl::TForm {
 public:
  explicit TfrmAboutPelton(vcl::TComponent* AOwner);

  // A new box owned by the application object, with Caption as its caption, not yet shown.
  // The caller shows it modally and frees it afterwards.
  static TfrmAboutPelton* CreateWithCaption(const std::string& Caption);

  vcl::TPanel* Panel1;
  vcl::TMemo* HelpMemo;
};
