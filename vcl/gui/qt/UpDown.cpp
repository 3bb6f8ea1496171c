// TUpDown on Qt: two tool buttons, and the Up and Down keys of the associated edit.
#include "QtImpl.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace vcl {
namespace {

// The Up and Down keys in the associated edit step as the arrows do.
class TArrowKeys : public QObject {
 public:
  explicit TArrowKeys(TUpDown& AOwner) : QObject(nullptr), FOwner(AOwner) {}
  bool eventFilter(QObject*, QEvent* Event) override {
    if (Event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(Event)->key();
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
      Dispatch(&FOwner, [&] { FOwner.Step(key == Qt::Key_Up ? 1 : -1); });
      return true;
    }
    return false;
  }

 private:
  TUpDown& FOwner;
};

}  // namespace

class TUpDown::TImpl {
 public:
  QToolButton* Up = nullptr;  // child widgets of the control's widget
  QToolButton* Down = nullptr;
  QPointer<QObject> ArrowKeys;  // the key filter on the associate, owned by its widget
  static const TImpl& Of(const TUpDown& UpDown) { return *UpDown.FUpDownImpl; }
};

QToolButton* UpButton(const TUpDown* UpDown) { return TUpDown::TImpl::Of(*UpDown).Up; }
QToolButton* DownButton(const TUpDown* UpDown) { return TUpDown::TImpl::Of(*UpDown).Down; }

TUpDown::TUpDown(TComponent* AOwner)
    : TWinControl(AOwner, MakeImpl(new QWidget)),  // owned by the control
      FUpDownImpl(std::make_unique<TImpl>()) {
  FUpDownImpl->Up = new QToolButton(WidgetOf(this));  // children of the widget
  FUpDownImpl->Down = new QToolButton(WidgetOf(this));
  QToolButton* up = FUpDownImpl->Up;
  QToolButton* down = FUpDownImpl->Down;
  auto* layout = new QVBoxLayout(WidgetOf(this));  // owned by the widget
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  for (QToolButton* button : {up, down}) {
    button->setArrowType(button == up ? Qt::UpArrow : Qt::DownArrow);
    button->setAccessibleName(button == up ? QStringLiteral("Up") : QStringLiteral("Down"));
    button->setAutoRepeat(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    button->setMinimumSize(1, 1);
    layout->addWidget(button);
    const int direction = button == up ? 1 : -1;
    QObject::connect(button, &QToolButton::clicked, button,
                     [this, direction] { Dispatch(this, [&] { Step(direction); }); });
  }
}

TUpDown::~TUpDown() {
  // The key filter refers to this control; the edit may outlive it.
  std::unique_ptr<QObject> keys(FUpDownImpl->ArrowKeys.data());
}

void TUpDown::SetAssociate(TEdit* Value) {
  if (FAssociate == Value) return;
  std::unique_ptr<QObject> previous(FUpDownImpl->ArrowKeys.data());
  FUpDownImpl->ArrowKeys = nullptr;
  FAssociate = Value;
  if (FAssociate && EditWidget(FAssociate)) {
    auto* keys = new TArrowKeys(*this);
    keys->setParent(EditWidget(FAssociate));  // owned by the edit's widget
    EditWidget(FAssociate)->installEventFilter(keys);
    FUpDownImpl->ArrowKeys = keys;
  }
}

}  // namespace vcl
