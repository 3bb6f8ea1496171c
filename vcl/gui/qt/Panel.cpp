// TPanel on Qt: a widget filled with the panel's colour that the panel paints on.
#include "QtImpl.h"

namespace vcl {

class TPanel::TPainter : public QWidget {
 public:
  // Set by the panel once it exists.
  TPanel* FOwner = nullptr;

 protected:
  void paintEvent(QPaintEvent*) override {
    if (FOwner) PaintControl(*FOwner, this, [this](TCanvas& Canvas) { FOwner->Paint(Canvas); });
  }
};

TPanel::TPanel(TComponent* AOwner)
    : TWinControl(AOwner, MakeImpl(new TPainter)) {  // owned by the control
  static_cast<TPainter*>(WidgetOf(this))->FOwner = this;
  SetDefaultColor(clBtnFace);
  ApplyColor();
}

}  // namespace vcl
