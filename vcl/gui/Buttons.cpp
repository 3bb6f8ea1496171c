// The parts of a speed button that need no window system: its glyph strip.
#include <vcl/gui/Buttons.h>

#include <algorithm>

namespace vcl {

void TSpeedButton::SetGlyph(const TBitmap& Value) {
  FGlyph = Value;
  ApplyGlyph();
}

void TSpeedButton::SetNumGlyphs(int32_t Value) {
  FNumGlyphs = std::clamp(Value, 1, 4);
  ApplyGlyph();
}

}  // namespace vcl
