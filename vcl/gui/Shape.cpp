// The parts of a shape that need no window system: its figure, the box the figure is drawn in
// and its painting with the pen and the brush.
#include <vcl/gui/ExtCtrls.h>

#include <algorithm>

namespace vcl {

void TShape::SetShape(TShapeType Value) {
  FShape = Value;
  Invalidate();
}

int32_t TShape::OutlineWidth() const { return FPen->Style() == psClear ? 0 : FPen->Width(); }

TRect TShape::FigureRect(int32_t Width, int32_t Height) const {
  const int32_t penWidth = OutlineWidth();
  int32_t x = penWidth / 2;
  int32_t y = x;
  int32_t w = Width - penWidth + 1;
  int32_t h = Height - penWidth + 1;
  if (penWidth == 0) {
    --w;
    --h;
  }
  if (FShape == stSquare || FShape == stRoundSquare || FShape == stCircle) {
    const int32_t s = std::min(w, h);
    x += (w - s) / 2;
    y += (h - s) / 2;
    w = s;
    h = s;
  }
  return {x, y, x + w, y + h};
}

void TShape::Paint(TCanvas& Canvas) {
  ++FPaintCount;
  Canvas.Pen().SetColor(FPen->Color());
  Canvas.Pen().SetWidth(OutlineWidth());
  Canvas.Pen().SetStyle(FPen->Style());
  Canvas.Brush().SetColor(FBrush->Color());
  Canvas.Brush().SetStyle(FBrush->Style());
  const TRect figure = FigureRect(ClientWidth(), ClientHeight());
  const int32_t corner = std::min(figure.right - figure.left, figure.bottom - figure.top) / 4;
  switch (FShape) {
    case stRectangle:
    case stSquare: Canvas.Rectangle(figure); break;
    case stRoundRect:
    case stRoundSquare: Canvas.RoundRect(figure, corner, corner); break;
    case stEllipse:
    case stCircle: Canvas.Ellipse(figure); break;
  }
}

}  // namespace vcl
