// A control as the settings component sees it through GetFontAndColor/SetFontAndColor: a font
// of its own and a colour, with no window behind them.
#pragma once

#include <vcl/Graphics.h>

namespace vellum_test {

class TFontColorControl : public vcl::IFontAndColor {
 public:
  explicit TFontColorControl(vcl::TColor InitialColor = vcl::clWindow) : FColor(InitialColor) {}
  vcl::TFont& Font() override { return FFont; }
  vcl::TColor Color() const override { return FColor; }
  void SetColor(vcl::TColor Value) override { FColor = Value; }

 private:
  vcl::TFont FFont;
  vcl::TColor FColor;
};

}  // namespace vellum_test
