// The forms name fonts of the Windows desktop; drawing uses the installed font with the same
// metrics (fonts-liberation), while the TFont keeps the name it was given.
#include "QtImpl.h"

#include <array>
#include <cstdlib>

namespace vcl {
namespace {

struct TFamilyMap {
  const char* Name;
  const char* Family;
};

constexpr std::array<TFamilyMap, 12> Families = {{
    {"MS Sans Serif", "Liberation Sans"},
    {"Microsoft Sans Serif", "Liberation Sans"},
    {"MS Shell Dlg", "Liberation Sans"},
    {"MS Shell Dlg 2", "Liberation Sans"},
    {"Arial", "Liberation Sans"},
    {"Helvetica", "Liberation Sans"},
    {"System", "Liberation Sans"},
    {"Tahoma", "Liberation Sans"},
    {"Times New Roman", "Liberation Serif"},
    {"MS Serif", "Liberation Serif"},
    {"Courier New", "Liberation Mono"},
    {"Courier", "Liberation Mono"},
}};

}  // namespace

QString FontFamilyFor(const std::string& Name) {
  for (const TFamilyMap& entry : Families) {
    if (SameText(Name, entry.Name)) return QString::fromLatin1(entry.Family);
  }
  return ToQString(Name);
}

QFont FontToQFont(const TFont& Font) {
  QFont font(FontFamilyFor(Font.Name()));
  // A negative height is the character height; a positive one the cell height, which is close
  // enough to the character height for the fonts in use here; 0 is the default size.
  int pixels = std::abs(Font.Height());
  if (pixels == 0) pixels = 11;
  font.setPixelSize(pixels);
  const TFontStyles style = Font.Style();
  font.setBold(style.Contains(fsBold));
  font.setItalic(style.Contains(fsItalic));
  font.setUnderline(style.Contains(fsUnderline));
  font.setStrikeOut(style.Contains(fsStrikeOut));
  if (Font.Pitch() == fpFixed) {
    font.setFixedPitch(true);
    font.setStyleHint(QFont::TypeWriter);
  }
  return font;
}

}  // namespace vcl
