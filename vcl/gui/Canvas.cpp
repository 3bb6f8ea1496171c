// The window-system-neutral part of the canvas unit: bitmaps, pens and brushes, and TCanvas
// over the window system's primitives (CanvasSystem.h): the scale, the pen's position, the
// bevels, and the pen, brush and font handed to each primitive.
#include <vcl/gui/Canvas.h>
#include <vcl/gui/CanvasSystem.h>

#include <algorithm>
#include <utility>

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
  // Red is the low byte: the bytes 128, 128, 0 give 0x008080.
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

TCanvas::TCanvas(TBitmap& Target, int32_t Scale)
    : FTarget(&Target), FScale(std::max(Scale, 1)), FSystem(MakeBitmapCanvas(Target)) {}
TCanvas::TCanvas(std::unique_ptr<TCanvasSystem> System) : FSystem(std::move(System)) {}
TCanvas::~TCanvas() = default;

namespace {

TStroke StrokeOf(const TPen& Pen, int32_t Width) {
  if (Pen.Style() == psClear) return {};
  return {Pen.Color(), Width};
}

TColor FillOf(const TBrush& Brush) { return Brush.Style() == bsClear ? clNone : Brush.Color(); }

}  // namespace

const TFont& TCanvas::DeviceFont() {
  FDeviceFont.Assign(FFont);
  FDeviceFont.SetHeight(DeviceLength(FFont.Height()));
  return FDeviceFont;
}

void TCanvas::MoveTo(int32_t X, int32_t Y) { FPenPos = {X, Y}; }

void TCanvas::LineTo(int32_t X, int32_t Y) {
  TPoint from, to;
  DeviceLine(FPenPos, {X, Y}, FPen.Width(), from, to);
  FSystem->Line(from, to, StrokeOf(FPen, DeviceLength(FPen.Width())));
  FPenPos = {X, Y};
}

void TCanvas::Rectangle(const TRect& Rect) {
  FSystem->Rectangle(DeviceRect(Rect), StrokeOf(FPen, DeviceLength(FPen.Width())), FillOf(FBrush));
}

void TCanvas::RoundRect(const TRect& Rect, int32_t CornerWidth, int32_t CornerHeight) {
  FSystem->RoundRect(DeviceRect(Rect), DeviceLength(CornerWidth), DeviceLength(CornerHeight),
                     StrokeOf(FPen, DeviceLength(FPen.Width())), FillOf(FBrush));
}

void TCanvas::Ellipse(const TRect& Rect) {
  FSystem->Ellipse(DeviceRect(Rect), StrokeOf(FPen, DeviceLength(FPen.Width())), FillOf(FBrush));
}

void TCanvas::FillRect(const TRect& Rect) {
  if (FBrush.Style() != bsClear) FSystem->FillRect(DeviceRect(Rect), FBrush.Color());
}

void TCanvas::Frame3D(TRect& Rect, TColor TopColor, TColor BottomColor, int32_t Width) {
  FPen.SetWidth(1);
  FPen.SetStyle(psSolid);
  // Each ring: up the left edge and along the top, then down the right edge and back along
  // the bottom, its last pixel the bottom-left corner.
  --Rect.right;
  --Rect.bottom;
  for (; Width > 0; --Width) {
    FPen.SetColor(TopColor);
    MoveTo(Rect.left, Rect.bottom);
    LineTo(Rect.left, Rect.top);
    LineTo(Rect.right, Rect.top);
    FPen.SetColor(BottomColor);
    LineTo(Rect.right, Rect.bottom);
    LineTo(Rect.left - 1, Rect.bottom);
    Rect = {Rect.left + 1, Rect.top + 1, Rect.right - 1, Rect.bottom - 1};
  }
  ++Rect.right;
  ++Rect.bottom;
}

void TCanvas::TextOut(int32_t X, int32_t Y, const std::string& Text) {
  FSystem->TextOut(DeviceLength(X), DeviceLength(Y), Text, DeviceFont());
}

int32_t TCanvas::TextWidth(const std::string& Text) {
  return FSystem->TextExtent(Text, DeviceFont()).x / FScale;
}

int32_t TCanvas::TextHeight(const std::string& Text) {
  return FSystem->TextExtent(Text, DeviceFont()).y / FScale;
}

void TCanvas::TextRect(const TRect& Rect, const std::string& Text, TAlignment Alignment) {
  FSystem->TextRect(DeviceRect(Rect), Text, DeviceFont(), Alignment);
}

void TCanvas::Draw(int32_t X, int32_t Y, const TBitmap& Bitmap) {
  DrawBits(X, Y, Bitmap, {0, 0, Bitmap.Width(), Bitmap.Height()}, clNone, false);
}

void TCanvas::DrawPart(int32_t X, int32_t Y, const TBitmap& Bitmap, const TRect& Source,
                       TColor Transparent) {
  DrawBits(X, Y, Bitmap, Source, Transparent, false);
}

void TCanvas::DrawDisabled(int32_t X, int32_t Y, const TBitmap& Bitmap, const TRect& Source,
                           TColor Transparent) {
  DrawBits(X, Y, Bitmap, Source, Transparent, true);
}

void TCanvas::DrawBits(int32_t X, int32_t Y, const TBitmap& Bitmap, const TRect& Source,
                       TColor Transparent, bool Disabled) {
  // Only what lies in the bitmap.
  const TRect part{std::max(Source.left, 0), std::max(Source.top, 0),
                   std::min(Source.right, Bitmap.Width()),
                   std::min(Source.bottom, Bitmap.Height())};
  if (part.right <= part.left || part.bottom <= part.top) return;
  X += part.left - Source.left;
  Y += part.top - Source.top;
  if (FScale == 1) {
    FSystem->Draw(X, Y, Bitmap, part, Transparent, Disabled);
    return;
  }
  // The picture at the canvas's resolution: drawn again where it keeps its drawing.
  FSystem->Draw(DeviceLength(X), DeviceLength(Y), Bitmap.Scaled(FScale), DeviceRect(part),
                Transparent, Disabled);
}

TPoint TCanvas::ButtonFace(const TRect& Rect, bool Down) {
  const TPoint shift = FSystem->ButtonFace(DeviceRect(Rect), Down);
  return {(shift.x + FScale - 1) / FScale, (shift.y + FScale - 1) / FScale};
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

}  // namespace vcl
