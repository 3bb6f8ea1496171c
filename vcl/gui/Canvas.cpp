// The window-system-neutral part of the canvas unit: bitmaps, pens, brushes and the glyph
// helpers. The drawing itself (TCanvas) is the window system's.
#include <vcl/gui/Buttons.h>
#include <vcl/gui/Canvas.h>

#include <algorithm>

namespace vcl {

// Negative sizes become 0, so a bad size gives an empty bitmap. FWidth and FHeight are set in the
// initialiser list because the allocation below already reads both.
TBitmap::TBitmap(int32_t Width, int32_t Height, TColor Fill)
    : FWidth(std::max(Width, 0)), FHeight(std::max(Height, 0)) {
  // Rows are padded to four bytes: a width of 5 needs 15 bytes and takes 16. The padding starts as
  // zero, and Fill never writes to it.
  FBits.assign(static_cast<size_t>(BytesPerLine()) * static_cast<size_t>(FHeight), 0);
  // The parameter Fill hides the method of the same name, hence this->.
  this->Fill(Fill);
}

TColor TBitmap::Pixel(int32_t X, int32_t Y) const {
  if (X < 0 || Y < 0 || X >= FWidth || Y >= FHeight) return clNone;
  const uint8_t* p = ScanLine(Y) + static_cast<size_t>(X) * 3;
  // Red is the low byte: the bytes 128, 128, 0 give 0x008080.
  return static_cast<TColor>(p[0] | (p[1] << 8) | (p[2] << 16));
}

void TBitmap::SetPixel(int32_t X, int32_t Y, TColor Color) {
  if (X < 0 || Y < 0 || X >= FWidth || Y >= FHeight) return;
  uint8_t* p = ScanLine(Y) + static_cast<size_t>(X) * 3;
  const auto bits = static_cast<uint32_t>(Color);
  p[0] = static_cast<uint8_t>(bits);
  p[1] = static_cast<uint8_t>(bits >> 8);
  p[2] = static_cast<uint8_t>(bits >> 16);
}

void TBitmap::Fill(TColor Color) {
  for (int32_t y = 0; y < FHeight; ++y)
    for (int32_t x = 0; x < FWidth; ++x) SetPixel(x, y, Color);
}

bool TBitmap::operator==(const TBitmap& Other) const {
  if (FWidth != Other.FWidth || FHeight != Other.FHeight) return false;
  // The padding at the end of a row is no pixel.
  const size_t used = static_cast<size_t>(FWidth) * 3;
  for (int32_t y = 0; y < FHeight; ++y)
    if (!std::equal(ScanLine(y), ScanLine(y) + used, Other.ScanLine(y))) return false;
  return true;
}

void TBrush::SetColor(TColor Value) {
  // Setting the present value again returns early, so OnChange fires only for a real change; the
  // other pen and brush setters do the same.
  if (FColor == Value) return;
  FColor = Value;
  Changed();
}

void TBrush::SetStyle(TBrushStyle Value) {
  if (FStyle == Value) return;
  FStyle = Value;
  Changed();
}

void TPen::SetColor(TColor Value) {
  if (FColor == Value) return;
  FColor = Value;
  Changed();
}

void TPen::SetWidth(int32_t Value) {
  // Clamped before the comparison, so -3 on a pen of width 0 counts as no change.
  if (Value < 0) Value = 0;
  if (FWidth == Value) return;
  FWidth = Value;
  Changed();
}

void TPen::SetStyle(TPenStyle Value) {
  if (FStyle == Value) return;
  FStyle = Value;
  Changed();
}

TColor GlyphTransparentColor(const TBitmap& Glyph) {
  if (Glyph.Empty()) return clNone;
  return Glyph.Pixel(0, Glyph.Height() - 1);
}

TBitmap GlyphCanvas(int Width, int Height) { return TBitmap(Width, Height, clOlive); }

}  // namespace vcl
