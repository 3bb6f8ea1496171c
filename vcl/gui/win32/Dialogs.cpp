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

bool TControlPeers::RunFontDialog(const TFont& Font, TFontDialogOptions Options, int32_t MinSize,
                                  int32_t MaxSize, TFontPick& Shown, TFontPick& Chosen) {
  LOGFONTA font = LogFontOf(Font);
  Shown.Face = ResolvedFace(Font);
  Shown.Color = static_cast<TColor>(ToColorRef(Font.Color()));
  lstrcpynA(font.lfFaceName, Shown.Face.c_str(), LF_FACESIZE);
  CHOOSEFONTA choose{};
  choose.lStructSize = sizeof choose;
  choose.hwndOwner = DialogOwner();
  choose.lpLogFont = &font;
  choose.Flags = CF_INITTOLOGFONTSTRUCT | CF_SCREENFONTS | CF_ENABLEHOOK;
  if (Options.Contains(fdEffects)) choose.Flags |= CF_EFFECTS;
  if (Options.Contains(fdTrueTypeOnly)) choose.Flags |= CF_TTONLY;
  if (Options.Contains(fdFixedPitchOnly)) choose.Flags |= CF_FIXEDPITCHONLY;
  if (Options.Contains(fdForceFontExist)) choose.Flags |= CF_FORCEFONTEXIST;
  if (Options.Contains(fdNoSimulations)) choose.Flags |= CF_NOSIMULATIONS;
  if (Options.Contains(fdScalableOnly)) choose.Flags |= CF_SCALABLEONLY;
  if (MinSize > 0 || MaxSize > 0 || Options.Contains(fdLimitSize)) {
    choose.Flags |= CF_LIMITSIZE;
    choose.nSizeMin = MinSize;
    choose.nSizeMax = MaxSize > 0 ? MaxSize : 1638;
  }
  choose.rgbColors = ToColorRef(Font.Color());
  choose.lpfnHook = FontHook;
  if (!ChooseFontA(&choose)) return false;
  Chosen.Face = font.lfFaceName;
  Chosen.Height = font.lfHeight;
  if (font.lfWeight >= FW_BOLD) Chosen.Style.Include(fsBold);
  if (font.lfItalic) Chosen.Style.Include(fsItalic);
  if (font.lfUnderline) Chosen.Style.Include(fsUnderline);
  if (font.lfStrikeOut) Chosen.Style.Include(fsStrikeOut);
  Chosen.Color = static_cast<TColor>(choose.rgbColors);
  return true;
}

bool TControlPeers::RunColorDialog(TColor Initial, TColorDialogOptions Options, TColor& Chosen) {
  static COLORREF custom[16] = {RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
                                RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
                                RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
                                RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
                                RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
                                RGB(255, 255, 255)};
  CHOOSECOLORA choose{};
  choose.lStructSize = sizeof choose;
  choose.hwndOwner = DialogOwner();
  choose.rgbResult = ToColorRef(Initial);
  choose.lpCustColors = custom;
  choose.Flags = CC_RGBINIT | CC_ENABLEHOOK;
  if (Options.Contains(cdFullOpen)) choose.Flags |= CC_FULLOPEN;
  if (Options.Contains(cdPreventFullOpen)) choose.Flags |= CC_PREVENTFULLOPEN;
  if (Options.Contains(cdSolidColor)) choose.Flags |= CC_SOLIDCOLOR;
  if (Options.Contains(cdAnyColor)) choose.Flags |= CC_ANYCOLOR;
  choose.lpfnHook = ColorHook;
  if (!ChooseColorA(&choose)) return false;
  Chosen = static_cast<TColor>(choose.rgbResult);
  return true;
}

}  // namespace vcl
