// TShape on Qt: a widget that paints the figure with the brush (fill) and the pen (outline).
#include "QtImpl.h"

#include <QPainter>

namespace vcl {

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
    const int penWidth = shape->FPen->Style() == psClear ? 0 : shape->FPen->Width();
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
    // The figure's box as the class library computes it: inside the pen, squared for the
    // square and circular figures and centred.
    int x = penWidth / 2;
    int y = x;
    int w = width() - penWidth + 1;
    int h = height() - penWidth + 1;
    if (penWidth == 0) {
      --w;
      --h;
    }
    const int s = std::min(w, h);
    const TShapeType kind = shape->FShape;
    if (kind == stSquare || kind == stRoundSquare || kind == stCircle) {
      x += (w - s) / 2;
      y += (h - s) / 2;
      w = s;
      h = s;
    }
    const QRectF box(x + 0.5, y + 0.5, std::max(w - 1, 0), std::max(h - 1, 0));
    switch (kind) {
      case stRectangle:
      case stSquare: painter.drawRect(box); break;
      case stRoundRect:
      case stRoundSquare:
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

void TShape::SetShape(TShapeType Value) {
  FShape = Value;
  Invalidate();
}

}  // namespace vcl
