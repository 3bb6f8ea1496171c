// The parts of a speed button that need no window system: its glyph strip, its painting, and
// the glyph helpers.
#include <vcl/gui/Buttons.h>

#include <algorithm>

namespace vcl {

TColor GlyphTransparentColor(const TBitmap& Glyph) {
  if (Glyph.Empty()) return clNone;
  return Glyph.Pixel(0, Glyph.Height() - 1);
}

TBitmap GlyphCanvas(int Width, int Height) { return TBitmap(Width, Height, clOlive); }

TBitmap GlyphCanvas(int Width, int Height, TDrawing Drawing) {
  return TBitmap(Width, Height, clOlive, std::move(Drawing));
}

void TSpeedButton::SetGlyph(const TBitmap& Value) {
  FGlyph = Value;
  ApplyGlyph();
}

void TSpeedButton::SetNumGlyphs(int32_t Value) {
  FNumGlyphs = std::clamp(Value, 1, 4);
  ApplyGlyph();
}

void TSpeedButton::Paint(TCanvas& Canvas, bool Down, bool Enabled) {
  const TRect client{0, 0, ClientWidth(), ClientHeight()};
  const TPoint shift = Canvas.ButtonFace(client, Down);
  const int32_t glyphWidth = FGlyph.Empty() ? 0 : FGlyph.Width() / FNumGlyphs;
  const int32_t textWidth = FCaption.empty() ? 0 : Canvas.TextWidth(FCaption);
  const int32_t gap = glyphWidth > 0 && !FCaption.empty() ? 4 : 0;
  const int32_t x = (client.right - (glyphWidth + gap + textWidth)) / 2 + shift.x;
  if (glyphWidth > 0) {
    // The disabled image where the strip has one, else the normal image greyed.
    const int32_t index = !Enabled && FNumGlyphs >= 2 ? 1 : 0;
    const TRect image{index * glyphWidth, 0, (index + 1) * glyphWidth, FGlyph.Height()};
    const int32_t y = (client.bottom - FGlyph.Height()) / 2 + shift.y;
    if (!Enabled && FNumGlyphs < 2) {
      Canvas.DrawDisabled(x, y, FGlyph, image, GlyphTransparentColor(FGlyph));
    } else {
      Canvas.DrawPart(x, y, FGlyph, image, GlyphTransparentColor(FGlyph));
    }
  }
  if (!FCaption.empty()) {
    if (!Enabled) Canvas.Font().SetColor(clGrayText);
    const int32_t y = (client.bottom - Canvas.TextHeight(FCaption)) / 2 + shift.y;
    Canvas.TextOut(x + glyphWidth + gap, y, FCaption);
  }
}

}  // namespace vcl
