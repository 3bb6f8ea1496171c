// Fonts on Win32: a TFont as a GDI font.
#include "Win32Gui.h"

namespace vcl {

LOGFONTA LogFontOf(const TFont& Font) {
  LOGFONTA font{};
  // A negative height is the character height, a positive one the cell height: Windows takes
  // both as they are. 0 is the default size.
  font.lfHeight = Font.Height();
  const TFontStyles style = Font.Style();
  font.lfWeight = style.Contains(fsBold) ? FW_BOLD : FW_NORMAL;
  font.lfItalic = style.Contains(fsItalic);
  font.lfUnderline = style.Contains(fsUnderline);
  font.lfStrikeOut = style.Contains(fsStrikeOut);
  font.lfCharSet = DEFAULT_CHARSET;
  return font;
}

HFONT MakeFont(const TFont& Font, bool NoAntialias) {
  LOGFONTA font = LogFontOf(Font);
  font.lfOutPrecision = OUT_DEFAULT_PRECIS;
  font.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  font.lfQuality = NoAntialias ? NONANTIALIASED_QUALITY : DEFAULT_QUALITY;
  font.lfPitchAndFamily = Font.Pitch() == fpFixed      ? FIXED_PITCH
                          : Font.Pitch() == fpVariable ? VARIABLE_PITCH
                                                       : DEFAULT_PITCH;
  lstrcpynA(font.lfFaceName, Font.Name().c_str(), LF_FACESIZE);
  return CreateFontIndirectA(&font);
}

}  // namespace vcl
