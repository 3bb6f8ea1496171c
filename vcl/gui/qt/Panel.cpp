// TPanel: a container that paints its colour, its bevels and its centred caption.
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
    QRect r = rect();
    auto bevel = [&](TPanelBevel kind) {
      if (kind == bvNone) return;
      const QColor light = ColorToQColor(clBtnHighlight);
      const QColor dark = ColorToQColor(clBtnShadow);
      const QColor topLeft = kind == bvLowered ? dark : light;
      const QColor bottomRight = kind == bvLowered ? light : dark;
      for (int i = 0; i < panel->FBevelWidth && r.width() > 1 && r.height() > 1; ++i) {
        if (kind != bvSpace) {
          painter.setPen(topLeft);
          painter.drawLine(r.topLeft(), r.topRight());
          painter.drawLine(r.topLeft(), r.bottomLeft());
          painter.setPen(bottomRight);
          painter.drawLine(r.bottomLeft(), r.bottomRight());
          painter.drawLine(r.topRight(), r.bottomRight());
        }
        r.adjust(1, 1, -1, -1);
      }
    };
    bevel(panel->FBevelOuter);
    if (!panel->FCaption.empty()) {
      painter.setFont(font());
      painter.setPen(palette().color(QPalette::WindowText));
      painter.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, ToQString(panel->FCaption));
    }
  }
};

TPanel::TPanel(TComponent* AOwner)
    : TWinControl(AOwner, MakeImpl(new TPainter)) {  // owned by the control
  static_cast<TPainter*>(WidgetOf(this))->FOwner = this;
  SetDefaultColor(clBtnFace);
  ApplyColor();
}

void TPanel::SetCaption(const std::string& Value) {
  FCaption = Value;
  Invalidate();
}

void TPanel::SetBevelOuter(TPanelBevel Value) {
  FBevelOuter = Value;
  Realign();
  Invalidate();
}

void TPanel::SetBevelWidth(int32_t Value) {
  FBevelWidth = std::max(Value, 1);
  Realign();
  Invalidate();
}

TRect TPanel::AlignRect() const {
  const int inset = FBevelOuter != bvNone ? FBevelWidth : 0;
  const TRect all = TWinControl::AlignRect();
  return {all.left + inset, all.top + inset, all.right - inset, all.bottom - inset};
}

}  // namespace vcl
