// TWinControl: the children of a control, their alignment and their Tab key order.
#include <vcl/Controls.h>

#include <algorithm>

#include <QEvent>
#include <QApplication>
#include <QObject>

namespace vcl {

// Lays the aligned children out again whenever the control's widget changes size.
class TWinControl::TAlignWatcher : public QObject {
 public:
  // The filter sees the event before the widget does. Returning false passes it on, so the widget
  // still handles its own resize.
  explicit TAlignWatcher(TWinControl& AControl) : FControl(AControl) {}
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Watched == FControl.Widget() && Event->type() == QEvent::Resize) FControl.Realign();
    return false;
  }

 private:
  TWinControl& FControl;
};

TWinControl::TWinControl(TComponent* AOwner, QWidget* AWidget)
    : TControl(AOwner, AWidget), FWatcher(std::make_unique<TAlignWatcher>(*this)) {
  // Qt takes no ownership of an event filter: FWatcher keeps the object, and the destructor has to
  // detach it again.
  AWidget->installEventFilter(FWatcher.get());
}

TWinControl::~TWinControl() {
  // The widget may already be gone, hence the check. The filter comes off here because FWatcher is
  // destroyed only after this body has run.
  if (QWidget* widget = Widget()) widget->removeEventFilter(FWatcher.get());
  // Children still alive outlive this parent: they must not reach back into it.
  for (TControl* child : FControls) child->FParent = nullptr;
  FControls.clear();
}

void TWinControl::InsertControl(TControl* AControl) {
  FControls.push_back(AControl);
  // A negative tab order means none was given yet. The child then goes one past the highest of its
  // siblings: beside 0, 1 and 4 it gets 5, and an only child gets 0.
  if (AControl->FTabOrder < 0) {
    int32_t next = 0;
    for (TControl* child : FControls) {
      if (child != AControl) next = std::max(next, child->FTabOrder + 1);
    }
    AControl->FTabOrder = next;
  }
}

void TWinControl::RemoveControl(TControl* AControl) {
  FControls.erase(std::remove(FControls.begin(), FControls.end(), AControl), FControls.end());
  // An unaligned child took no space from the others, so its removal moves nothing.
  if (AControl->FAlign != alNone) Realign();
}

QRect TWinControl::AlignRect() const {
  return Widget() ? QRect(QPoint(0, 0), Widget()->size()) : QRect();
}

void TWinControl::Realign() {
  // FAligning stops a resize raised during the layout from starting it again on this control. The
  // flag is per control, so nested controls still lay out their own children.
  if (FAligning || !Widget()) return;
  FAligning = true;
  QRect rest = AlignRect();
  auto place = [](TControl* child, const QRect& r) {
    if (QWidget* w = child->Widget()) {
      w->setGeometry(r.x(), r.y(), std::max(r.width(), 0), std::max(r.height(), 0));
    }
    // Qt sends no resize event when the size stays the same and delays it for a hidden widget, so
    // a child with children of its own is laid out directly.
    if (auto* holder = dynamic_cast<TWinControl*>(child)) holder->Realign();
  };
  // The order of the class library: top strips, bottom strips, left, right, then the client.
  for (TAlign pass : {alTop, alBottom, alLeft, alRight, alClient}) {
    // Within one pass the children stack in list order. Two alTop children of heights 20 and 30
    // land at y 0 and 20, and the rest then starts at y 50.
    for (TControl* child : FControls) {
      if (child->FAlign != pass || !child->FVisible || !child->Widget()) continue;
      const QSize size = child->Widget()->size();
      switch (pass) {
        case alTop: {
          const int h = std::min(size.height(), std::max(rest.height(), 0));
          place(child, QRect(rest.left(), rest.top(), rest.width(), h));
          rest.setTop(rest.top() + h);
          break;
        }
        case alBottom: {
          const int h = std::min(size.height(), std::max(rest.height(), 0));
          // QRect::bottom() is top + height - 1, hence the + 1. With a rest of 0 to 99 and h = 20
          // the strip starts at 80 and the rest ends at 79.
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
        case alClient:
          // The rest is not reduced here, so several alClient children get the same rectangle and
          // overlap.
          place(child, rest);
          break;
        case alNone:
          break;
      }
    }
  }
  FAligning = false;
}

void TWinControl::PropagateFont() {
  for (TControl* child : FControls) child->ParentFontChanged();
}

void TWinControl::PropagateShowHint() {
  for (TControl* child : FControls) {
    // A child with its own setting also shields the controls inside it, as the walk does not go
    // below it.
    if (!child->FParentShowHint) continue;
    child->ApplyHint();
    if (auto* holder = dynamic_cast<TWinControl*>(child)) holder->PropagateShowHint();
  }
}

void TWinControl::CollectTabChain(std::vector<QWidget*>& Chain) const {
  std::vector<TControl*> ordered(FControls);
  // This sorts a copy, because the order of FControls decides how aligned children stack. Being
  // stable, the sort keeps children with equal tab orders in insertion order.
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const TControl* a, const TControl* b) { return a->FTabOrder < b->FTabOrder; });
  for (TControl* child : ordered) {
    if (!child->Widget()) continue;
    if (child->FTabStop) Chain.push_back(child->Widget());
    // Depth first: a container comes before its children, and they are collected even when it is
    // no tab stop itself.
    if (auto* holder = dynamic_cast<TWinControl*>(child)) holder->CollectTabChain(Chain);
  }
}

void TWinControl::UpdateTabOrder() {
  // The chain runs through the whole window, so it is built from the top.
  const TWinControl* top = this;
  while (top->Parent()) top = top->Parent();
  std::vector<QWidget*> chain;
  top->CollectTabChain(chain);
  // Each call puts the second widget right after the first, so the pairs must run from front to
  // back. A chain of fewer than two widgets makes no call.
  for (size_t i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
}

bool TWinControl::Focused() const {
  const QWidget* widget = Widget();
  if (!widget) return false;
  const QWidget* focus = QApplication::focusWidget();
  // The focus may also sit on a widget inside this one, so a container counts as focused while one
  // of its children is.
  return focus && (focus == widget || widget->isAncestorOf(focus));
}

void TWinControl::SetFocus() {
  if (Widget()) Widget()->setFocus(Qt::OtherFocusReason);
}

}  // namespace vcl
