// TShape on Qt: a widget that the shape paints its figure on.
#include "QtImpl.h"

namespace vcl {

class TShape::TPainter : public QWidget {
 public:
  TShape* FOwner = nullptr;  // set by the shape once it exists

 protected:
  void paintEvent(QPaintEvent*) override {
    if (FOwner) PaintControl(*FOwner, this, [this](TCanvas& Canvas) { FOwner->Paint(Canvas); });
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
