// Colours on Win32: a TColor as GDI paints it, the system colours from the desktop's scheme.
#include "Win32Gui.h"

namespace vcl {

COLORREF ToColorRef(TColor Color) {
  if (Color == clNone) return RGB(0, 0, 0);
  const auto bits = static_cast<uint32_t>(Color);
  if ((bits & 0xFF000000u) == 0x80000000u) return GetSysColor(static_cast<int>(bits & 0xFFu));
  return bits & 0x00FFFFFFu;
}

TColor ColorToRGB(TColor Color) { return static_cast<TColor>(ToColorRef(Color)); }

}  // namespace vcl
