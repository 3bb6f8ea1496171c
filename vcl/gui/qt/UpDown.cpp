// TUpDown on Qt: two tool buttons, and the Up and Down keys of the associated edit.
#include "QtImpl.h"

#include <QEvent>
#include <QKeyEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace vcl {
namespace {

// The Up and Down keys of a widget call the step in place of their own meaning.
class TArrowKeys : public QObject {
 public:
  explicit TArrowKeys(std::function<void(int32_t)> AStep) : FStep(std::move(AStep)) {}
  bool eventFilter(QObject*, QEvent* Event) override {
    if (Event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(Event)->key();
    if (key != Qt::Key_Up && key != Qt::Key_Down) return false;
    FStep(key == Qt::Key_Up ? 1 : -1);
    return true;
  }

 private:
  std::function<void(int32_t)> FStep;
};

QToolButton* Arrow(const TUpDown* UpDown, const char* Name) {
  QWidget* widget = WidgetOf(UpDown);
  return widget ? widget->findChild<QToolButton*>(QLatin1String(Name), Qt::FindDirectChildrenOnly)
                : nullptr;
}

}  // namespace

QToolButton* UpButton(const TUpDown* UpDown) { return Arrow(UpDown, "vclUp"); }
QToolButton* DownButton(const TUpDown* UpDown) { return Arrow(UpDown, "vclDown"); }

void TQtPeer::SetArrowKeys(std::function<void(int32_t)> Step) {
  ArrowKeys.reset();  // a filter that goes leaves the widget's list by itself
  if (!Step || !Widget) return;
  ArrowKeys = std::make_unique<TArrowKeys>(std::move(Step));
  Widget->installEventFilter(ArrowKeys.get());
}

std::unique_ptr<TControl::TImpl> TControlPeers::NewUpDown(std::function<void(int32_t)> Step) {
  auto* widget = new QWidget;
  auto peer = MakeImpl(widget);            // which owns the widget
  auto* layout = new QVBoxLayout(widget);  // owned by the widget
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  for (const int direction : {1, -1}) {
    auto* button = new QToolButton(widget);  // a child of the widget
    const bool up = direction > 0;
    button->setObjectName(up ? QStringLiteral("vclUp") : QStringLiteral("vclDown"));
    button->setArrowType(up ? Qt::UpArrow : Qt::DownArrow);
    button->setAccessibleName(up ? QStringLiteral("Up") : QStringLiteral("Down"));
    button->setAutoRepeat(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    button->setMinimumSize(1, 1);
    layout->addWidget(button);
    QObject::connect(button, &QToolButton::clicked, button, [Step, direction] { Step(direction); });
  }
  return peer;
}

}  // namespace vcl
