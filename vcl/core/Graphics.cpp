// The colour identifier table and the lookups by name and by value.
#include <vcl/Graphics.h>

namespace vcl {

const std::array<TIdentMapEntry, 42>& ColorIdents() {
  // The order is fixed: lookups take the first match, and writers name colours from it.
  static const std::array<TIdentMapEntry, 42> table = {{
      {clBlack, "clBlack"},
      {clMaroon, "clMaroon"},
      {clGreen, "clGreen"},
      {clOlive, "clOlive"},
      {clNavy, "clNavy"},
      {clPurple, "clPurple"},
      {clTeal, "clTeal"},
      {clGray, "clGray"},
      {clSilver, "clSilver"},
      {clRed, "clRed"},
      {clLime, "clLime"},
      {clYellow, "clYellow"},
      {clBlue, "clBlue"},
      {clFuchsia, "clFuchsia"},
      {clAqua, "clAqua"},
      {clWhite, "clWhite"},
      {clScrollBar, "clScrollBar"},
      {clBackground, "clBackground"},
      {clActiveCaption, "clActiveCaption"},
      {clInactiveCaption, "clInactiveCaption"},
      {clMenu, "clMenu"},
      {clWindow, "clWindow"},
      {clWindowFrame, "clWindowFrame"},
      {clMenuText, "clMenuText"},
      {clWindowText, "clWindowText"},
      {clCaptionText, "clCaptionText"},
      {clActiveBorder, "clActiveBorder"},
      {clInactiveBorder, "clInactiveBorder"},
      {clAppWorkSpace, "clAppWorkSpace"},
      {clHighlight, "clHighlight"},
      {clHighlightText, "clHighlightText"},
      {clBtnFace, "clBtnFace"},
      {clBtnShadow, "clBtnShadow"},
      {clGrayText, "clGrayText"},
      {clBtnText, "clBtnText"},
      {clInactiveCaptionText, "clInactiveCaptionText"},
      {clBtnHighlight, "clBtnHighlight"},
      {cl3DDkShadow, "cl3DDkShadow"},
      {cl3DLight, "cl3DLight"},
      {clInfoText, "clInfoText"},
      {clInfoBk, "clInfoBk"},
      {clNone, "clNone"},
  }};
  return table;
}

bool IdentToColor(const std::string& Ident, TColor& Color) {
  // Whole names; only a-z and A-Z count as equal, every other byte compares exactly.
  for (const TIdentMapEntry& entry : ColorIdents()) {
    if (SameText(Ident, entry.Name)) {
      Color = entry.Value;
      return true;
    }
  }
  return false;
}

bool ColorToIdent(TColor Color, std::string& Ident) {
  for (const TIdentMapEntry& entry : ColorIdents()) {
    if (entry.Value == Color) {
      Ident = entry.Name;
      return true;
    }
  }
  return false;
}

}  // namespace vcl
