// TWinControl on Qt: the children of a control, their alignment and their Tab key order.
#include "QtImpl.h"

#include <algorithm>

#include <QEvent>
#include <QApplication>
#include <QObject>

namespace vcl {

namespace {

// Lays the aligned children out again whenever the control's widget changes size.
class TAlignWatcher : public QObject {
 public:
  explicit TAlignWatcher(TWinControl& AControl) : FControl(AControl) {}
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    // Only a resize of the control's own widget starts a new layout. The event is never consumed
    // here, so the widget still handles it itself.
    if (Watched == WidgetOf(&FControl) && Event->type() == QEvent::Resize) FControl.Realign();
    return false;
  }

 private:
  TWinControl& FControl;
};

}  // namespace

TWinControl::TWinControl(TComponent* AOwner, std::unique_ptr<TControl::TImpl> AImpl)
    : TControl(AOwner, std::move(AImpl)) {
  // The base constructor has already taken the widget over, so the filter can go on it here. Impl
  // owns the watcher and the widget only points to it.
  Impl()->AlignWatcher = std::make_unique<TAlignWatcher>(*this);
  WidgetOf(this)->installEventFilter(Impl()->AlignWatcher.get());
}

TWinControl::~TWinControl() {
  // The watcher refers to this control, so it comes off the widget before the control is gone. The
  // widget may be missing by then.
  if (QWidget* widget = WidgetOf(this)) widget->removeEventFilter(Impl()->AlignWatcher.get());
  // Children still alive outlive this parent: they must not reach back into it.
  for (TControl* child : FControls) child->FParent = nullptr;
  FControls.clear();
}

// Right and bottom are exclusive: a widget of 200 by 100 gives {0, 0, 200, 100}.
TRect TWinControl::AlignRect() const {
  const QWidget* widget = WidgetOf(this);
  return widget ? TRect{0, 0, widget->width(), widget->height()} : TRect{};
}

void TWinControl::Realign() {
  // Placing children can lead back here through resize events. A call that arrives during a pass
  // returns at once, so the loop over FControls is never nested for the same control.
  if (FAligning || !WidgetOf(this)) return;
  FAligning = true;
  const TRect area = AlignRect();
  // The space still free, which each placed strip shrinks. QRect counts its last row and column as
  // inside, so bottom() is top plus height minus 1, hence the "+ 1" in the bottom and right cases.
  QRect rest(area.left, area.top, area.right - area.left, area.bottom - area.top);
  auto place = [](TControl* child, const QRect& r) {
    if (QWidget* w = WidgetOf(child)) {
      w->setGeometry(r.x(), r.y(), std::max(r.width(), 0), std::max(r.height(), 0));
    }
    // A child that keeps its size gets no resize event, so its own children are laid out by this
    // direct call.
    if (auto* holder = dynamic_cast<TWinControl*>(child)) holder->Realign();
  };
  // The order of the class library: top strips, bottom strips, left, right, then the client.
  for (TAlign pass : {alTop, alBottom, alLeft, alRight, alClient}) {
    // Within one pass the order of FControls decides: of two alTop children the earlier one lies
    // above the later.
    for (TControl* child : FControls) {
      if (child->FAlign != pass || !child->FVisible || !WidgetOf(child)) continue;
      const QSize size = WidgetOf(child)->size();
      switch (pass) {
        case alTop: {
          // A strip keeps its own height but gets no more than is left: 50 wanted with 30 free
          // gives 30, and later strips get 0.
          const int h = std::min(size.height(), std::max(rest.height(), 0));
          place(child, QRect(rest.left(), rest.top(), rest.width(), h));
          rest.setTop(rest.top() + h);
          break;
        }
        case alBottom: {
          const int h = std::min(size.height(), std::max(rest.height(), 0));
          // With rows 20 to 99 free and h = 30, the strip starts at 99 + 1 - 30 = 70 and the free
          // space then ends at row 69.
          place(child, QRect(rest.left(), rest.bottom() + 1 - h, rest.width(), h));
          rest.setBottom(rest.bottom() - h);
          break;
        }
        case alLeft: {
          const int w = std::min(size.width(), std::max(rest.width(), 0));
          place(child, QRect(rest.left(), rest.top(), w, rest.height()));
          rest.setLeft(rest.left() + w);
          break;
        }
        case alRight: {
          const int w = std::min(size.width(), std::max(rest.width(), 0));
          place(child, QRect(rest.right() + 1 - w, rest.top(), w, rest.height()));
          rest.setRight(rest.right() - w);
          break;
        }
        // The free space is not reduced here, so several alClient children all get the same
        // rectangle.
        case alClient: place(child, rest); break;
        case alNone: break;
      }
    }
  }
  FAligning = false;
}

void TWinControl::UpdateTabOrder() {
  // The chain runs through the whole window, so it is built from the top.
  const TWinControl* top = this;
  while (top->Parent()) top = top->Parent();
  std::vector<TControl*> chain;
  top->CollectTabChain(chain);
  std::vector<QWidget*> widgets;
  for (TControl* control : chain)
    if (QWidget* widget = WidgetOf(control)) widgets.push_back(widget);
  // Qt links two widgets per call, so the pairs must go from front to back: A to B, then B to C.
  for (size_t i = 1; i < widgets.size(); ++i) QWidget::setTabOrder(widgets[i - 1], widgets[i]);
}

bool TWinControl::Focused() const {
  const QWidget* widget = WidgetOf(this);
  if (!widget) return false;
  const QWidget* focus = QApplication::focusWidget();
  // A container also counts as focused while a widget inside it has the focus.
  return focus && (focus == widget || widget->isAncestorOf(focus));
}

void TWinControl::SetFocus() {
  if (WidgetOf(this)) WidgetOf(this)->setFocus(Qt::OtherFocusReason);
}

}  // namespace vcl
