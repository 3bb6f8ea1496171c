// The window-system-neutral part of the canvas unit: bitmaps, pens, brushes and the glyph
// helpers. The drawing itself (TCanvas) is the window system's.
#include <vcl/gui/Buttons.h>
#include <vcl/gui/Canvas.h>

#include <algorithm>

namespace vcl {

TBitmap::TBitmap(int32_t Width, int32_t Height, TColor Fill)
    : FWidth(std::max(Width, 0)), FHeight(std::max(Height, 0)) {
  FBits.assign(static_cast<size_t>(BytesPerLine()) * static_cast<size_t>(FHeight), 0);
  this->Fill(Fill);
}

TBitmap::TBitmap(int32_t Width, int32_t Height, TColor Fill, TDrawing Drawing)
    : TBitmap(Width, Height, Fill) {
  if (!Drawing) return;
  {
    TCanvas canvas(*this);
    Drawing(canvas);
  }
  FFill = Fill;
  FDrawing = std::move(Drawing);
}

TBitmap TBitmap::Scaled(int32_t Scale) const {
  Scale = std::max(Scale, 1);
  if (Scale == 1 || Empty()) return *this;
  if (FDrawing) {
    TBitmap scaled(FWidth * Scale, FHeight * Scale, FFill);
    {
      TCanvas canvas(scaled, Scale);
      FDrawing(canvas);
    }
    return scaled;  // without the drawing: its units are the original's pixels
  }
  TBitmap scaled(FWidth * Scale, FHeight * Scale, clBlack);
  for (int32_t y = 0; y < scaled.FHeight; ++y)
    for (int32_t x = 0; x < scaled.FWidth; ++x) scaled.SetPixel(x, y, Pixel(x / Scale, y / Scale));
  return scaled;
}

TColor TBitmap::Pixel(int32_t X, int32_t Y) const {
  if (X < 0 || Y < 0 || X >= FWidth || Y >= FHeight) return clNone;
  const uint8_t* p = ScanLine(Y) + static_cast<size_t>(X) * 3;
  return static_cast<TColor>(p[0] | (p[1] << 8) | (p[2] << 16));
}

void TBitmap::SetPixel(int32_t X, int32_t Y, TColor Color) {
  if (X < 0 || Y < 0 || X >= FWidth || Y >= FHeight) return;
  FDrawing = nullptr;
  uint8_t* p = Bits(Y) + static_cast<size_t>(X) * 3;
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

TRect TCanvas::DeviceRect(const TRect& Rect) const {
  return {Rect.left * FScale, Rect.top * FScale, Rect.right * FScale, Rect.bottom * FScale};
}

void TCanvas::DeviceLine(TPoint From, TPoint To, int32_t PenWidth, TPoint& DeviceFrom,
                         TPoint& DeviceTo) const {
  // At scale 1 an odd-width line runs through the middle of its pixels; at scale S its middle
  // lies S/2 device pixels into its units.
  const int32_t shift = PenWidth % 2 ? FScale / 2 : 0;
  const int32_t dx = From.y == To.y ? 0 : shift;  // a level line keeps its ends
  const int32_t dy = From.x == To.x ? 0 : shift;  // so does an upright one
  DeviceFrom = {From.x * FScale + dx, From.y * FScale + dy};
  DeviceTo = {To.x * FScale + dx, To.y * FScale + dy};
}

void TBrush::SetColor(TColor Value) {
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

TBitmap GlyphCanvas(int Width, int Height, TDrawing Drawing) {
  return TBitmap(Width, Height, clOlive, std::move(Drawing));
}

}  // namespace vcl
