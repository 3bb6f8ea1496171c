// The font and colour dialogs of comdlg32 (ChooseFont, ChooseColor), shown modally; a hook
// tells the test-support interface the dialog's window once it is up.
#include "Win32Gui.h"

namespace vcl {
namespace {

// Returning 0 leaves every message, WM_INITDIALOG included, to the dialog's own handling; the hook
// only passes the window on.
UINT_PTR CALLBACK FontHook(HWND Dialog, UINT Message, WPARAM, LPARAM) {
  if (Message == WM_INITDIALOG) StartModal(Dialog, testing::TModalKind::FontDialog);
  return 0;
}

UINT_PTR CALLBACK ColorHook(HWND Dialog, UINT Message, WPARAM, LPARAM) {
  if (Message == WM_INITDIALOG) StartModal(Dialog, testing::TModalKind::ColorDialog);
  return 0;
}

// GetActiveWindow sees the calling thread's windows only, so it can be null while the program
// runs; the main form then stands in. With neither, the dialog opens without an owner and no
// window is disabled while it is up.
HWND DialogOwner() {
  HWND active = GetActiveWindow();
  return active ? active
                : (Application && Application->MainForm() ? HandleOf(Application->MainForm())
                                                          : nullptr);
}

}  // namespace

// The face Windows draws a font name with: the name itself when installed, else its stand-in.
std::string ResolvedFace(const TFont& Font) {
  // A memory DC is enough, since nothing is drawn: the font mapper settles the face once the font
  // is selected and the name is asked for.
  HDC dc = CreateCompatibleDC(nullptr);
  HFONT font = MakeFont(Font);
  HGDIOBJ old = SelectObject(dc, font);
  char face[LF_FACESIZE] = {};
  GetTextFaceA(dc, LF_FACESIZE, face);
  // The old font goes back first, because a font still selected into a DC must not be deleted.
  SelectObject(dc, old);
  DeleteObject(font);
  DeleteDC(dc);
  return face;
}

TFontDialog::TFontDialog(TComponent* AOwner)
    : TComponent(AOwner), FFont(std::make_unique<TFont>()) {}
TFontDialog::~TFontDialog() = default;

bool TFontDialog::Execute() {
  LOGFONTA font{};
  font.lfHeight = FFont->Height();
  const TFontStyles style = FFont->Style();
  font.lfWeight = style.Contains(fsBold) ? FW_BOLD : FW_NORMAL;
  font.lfItalic = style.Contains(fsItalic);
  font.lfUnderline = style.Contains(fsUnderline);
  font.lfStrikeOut = style.Contains(fsStrikeOut);
  font.lfCharSet = DEFAULT_CHARSET;
  // The dialog is given the face really drawn, so that it can find it in its list of installed
  // fonts. The same string is kept to tell afterwards whether the user picked another face.
  const std::string shown = ResolvedFace(*FFont);
  lstrcpynA(font.lfFaceName, shown.c_str(), LF_FACESIZE);
  CHOOSEFONTA choose{};
  choose.lStructSize = sizeof choose;
  choose.hwndOwner = DialogOwner();
  choose.lpLogFont = &font;
  choose.Flags = CF_INITTOLOGFONTSTRUCT | CF_SCREENFONTS | CF_ENABLEHOOK;
  if (FOptions.Contains(fdEffects)) choose.Flags |= CF_EFFECTS;
  if (FOptions.Contains(fdTrueTypeOnly)) choose.Flags |= CF_TTONLY;
  if (FOptions.Contains(fdFixedPitchOnly)) choose.Flags |= CF_FIXEDPITCHONLY;
  if (FOptions.Contains(fdForceFontExist)) choose.Flags |= CF_FORCEFONTEXIST;
  if (FOptions.Contains(fdNoSimulations)) choose.Flags |= CF_NOSIMULATIONS;
  if (FOptions.Contains(fdScalableOnly)) choose.Flags |= CF_SCALABLEONLY;
  // Either limit, or the option alone, turns limiting on. The dialog then reads both sizes, so an
  // unset maximum must not stay 0: a minimum of 8 with no maximum gives 8 to 1638.
  if (FMinFontSize > 0 || FMaxFontSize > 0 || FOptions.Contains(fdLimitSize)) {
    choose.Flags |= CF_LIMITSIZE;
    choose.nSizeMin = FMinFontSize;
    choose.nSizeMax = FMaxFontSize > 0 ? FMaxFontSize : 1638;
  }
  choose.rgbColors = ToColorRef(FFont->Color());
  choose.lpfnHook = FontHook;
  // Cancel and failure both end here, before anything is written to FFont.
  if (!ChooseFontA(&choose)) return false;
  TFont result;
  result.Assign(*FFont);
  // The face shown for the stored name, kept by the user, keeps the stored name.
  if (!SameText(font.lfFaceName, shown)) result.SetName(font.lfFaceName);
  // A negative height means character height, a positive one cell height. The stored height is
  // made negative either way: -13 stays -13 and 13 becomes -13; 0 keeps the height the font had.
  if (font.lfHeight != 0) result.SetHeight(font.lfHeight < 0 ? font.lfHeight : -font.lfHeight);
  TFontStyles chosen;
  // Weights are reduced to bold or not: 700 and above count as bold, a semibold 600 does not.
  if (font.lfWeight >= FW_BOLD) chosen.Include(fsBold);
  if (font.lfItalic) chosen.Include(fsItalic);
  if (font.lfUnderline) chosen.Include(fsUnderline);
  if (font.lfStrikeOut) chosen.Include(fsStrikeOut);
  result.SetStyle(chosen);
  // Without fdEffects the dialog has no colour choice, so the font's colour is left alone.
  if (FOptions.Contains(fdEffects)) {
    // A colour the dialog shows as the one the font had is the font's colour, system or not.
    if (choose.rgbColors != ToColorRef(FFont->Color()))
      result.SetColor(static_cast<TColor>(choose.rgbColors));
  }
  FFont->Assign(result);
  return true;
}

TColorDialog::TColorDialog(TComponent* AOwner) : TComponent(AOwner) {}

bool TColorDialog::Execute() {
  // Static, so the custom colours the user mixes are there again at the next Execute, for every
  // TColorDialog, until the process ends.
  static COLORREF custom[16] = {RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
                                RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
                                RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
                                RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
                                RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
                                RGB(255, 255, 255)};
  CHOOSECOLORA choose{};
  choose.lStructSize = sizeof choose;
  choose.hwndOwner = DialogOwner();
  choose.rgbResult = ToColorRef(FColor);
  choose.lpCustColors = custom;
  // CC_RGBINIT makes the dialog start at rgbResult, and lpfnHook is used only with CC_ENABLEHOOK.
  choose.Flags = CC_RGBINIT | CC_ENABLEHOOK;
  if (FOptions.Contains(cdFullOpen)) choose.Flags |= CC_FULLOPEN;
  if (FOptions.Contains(cdPreventFullOpen)) choose.Flags |= CC_PREVENTFULLOPEN;
  if (FOptions.Contains(cdSolidColor)) choose.Flags |= CC_SOLIDCOLOR;
  if (FOptions.Contains(cdAnyColor)) choose.Flags |= CC_ANYCOLOR;
  choose.lpfnHook = ColorHook;
  if (!ChooseColorA(&choose)) return false;
  FColor = static_cast<TColor>(choose.rgbResult);
  return true;
}

}  // namespace vcl
