// TPanel on Qt: a widget that paints its colour, its bevel and its centred caption.
#include "QtImpl.h"

#include <QPainter>
#include <QPaintEvent>

namespace vcl {

class TPanel::TPainter : public QWidget {
 public:
  // Set by the panel once it exists.
  TPanel* FOwner = nullptr;

 protected:
  void paintEvent(QPaintEvent*) override {
    const TPanel* panel = FOwner;
    if (!panel) return;
    QPainter painter(this);
    auto drawRing = [&painter](const TRect& Ring, TColor TopLeft, TColor BottomRight) {
      const QRect r = ToQRect(Ring);
      painter.setPen(ColorToQColor(TopLeft));
      painter.drawLine(r.topLeft(), r.topRight());
      painter.drawLine(r.topLeft(), r.bottomLeft());
      painter.setPen(ColorToQColor(BottomRight));
      painter.drawLine(r.bottomLeft(), r.bottomRight());
      painter.drawLine(r.topRight(), r.bottomRight());
    };
    const TRect inside = panel->PaintBevel(FromQRect(rect()), drawRing);
    if (!panel->FCaption.empty()) {
      painter.setFont(font());
      painter.setPen(palette().color(QPalette::WindowText));
      painter.drawText(ToQRect(inside), Qt::AlignCenter | Qt::TextSingleLine,
                       ToQString(panel->FCaption));
    }
  }
};

TPanel::TPanel(TComponent* AOwner)
    : TWinControl(AOwner, MakeImpl(new TPainter)) {  // owned by the control
  static_cast<TPainter*>(WidgetOf(this))->FOwner = this;
  SetDefaultColor(clBtnFace);
  ApplyColor();
}

}  // namespace vcl
