// TShape on Qt: a widget that paints the figure with the brush (fill) and the pen (outline).
#include "QtImpl.h"

#include <QPainter>

namespace vcl {

// Paints a figure straight from the shape's current brush, pen and kind, keeping no copy of them.
// A change to the brush or pen only calls Invalidate, and the paint event reads the new values.
// The widget reaches the shape through FOwner, which the constructor sets and the destructor
// clears, so a paint outside that span draws nothing.
class TShape::TPainter : public QWidget {
 public:
  TShape* FOwner = nullptr;  // set by the shape once it exists

 protected:
  void paintEvent(QPaintEvent*) override {
    TShape* shape = FOwner;
    if (!shape) return;
    ++shape->FPaintCount;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int penWidth = shape->OutlineWidth();
    if (penWidth > 0 && shape->FPen->Color() != clNone) {
      QPen pen(ColorToQColor(shape->FPen->Color()));
      pen.setWidth(penWidth);
      painter.setPen(pen);
    } else {
      painter.setPen(Qt::NoPen);
    }
    if (shape->FBrush->Style() == bsClear) {
      painter.setBrush(Qt::NoBrush);
    } else {
      painter.setBrush(ColorToQColor(shape->FBrush->Color()));
    }
    const TRect figure = shape->FigureRect(width(), height());
    const int x = figure.left, y = figure.top;
    const int w = figure.right - figure.left, h = figure.bottom - figure.top;
    // Half a pixel in and one pixel smaller, so that a 1-pixel outline stays inside the figure:
    // for 0 to 10 the box runs from 0.5 to 9.5 and the line covers pixels 0 to 9.
    const QRectF box(x + 0.5, y + 0.5, std::max(w - 1, 0), std::max(h - 1, 0));
    switch (shape->FShape) {
      case stRectangle:
      case stSquare: painter.drawRect(box); break;
      case stRoundRect:
      case stRoundSquare:
        // The corner radius is a quarter of the shorter side: 5 for a 40 by 20 figure.
        painter.drawRoundedRect(box, std::min(w, h) / 4.0, std::min(w, h) / 4.0);
        break;
      case stEllipse:
      case stCircle: painter.drawEllipse(box); break;
    }
  }
};

TShape::TShape(TComponent* AOwner)
    : TControl(AOwner, MakeImpl(new TPainter)),  // owned by the control
      FBrush(std::make_unique<TBrush>()),
      FPen(std::make_unique<TPen>()) {
  static_cast<TPainter*>(WidgetOf(this))->FOwner = this;
  FBrush->SetOnChange([this] { Invalidate(); });
  FPen->SetOnChange([this] { Invalidate(); });
  WidgetOf(this)->setAttribute(Qt::WA_TranslucentBackground, false);
  SetDefaultColor(clBtnFace);
}

TShape::~TShape() {
  if (WidgetOf(this)) static_cast<TPainter*>(WidgetOf(this))->FOwner = nullptr;
}

}  // namespace vcl
