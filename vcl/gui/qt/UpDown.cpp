// TUpDown: two arrow buttons that step a position and write it into the associated edit. Like
// the Windows control with a buddy, a step starts from the number the edit shows, so a number
// the user typed is stepped from.
#include "QtImpl.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace vcl {
namespace {

std::string WithThousands(int32_t Value) {
  std::string digits = IntToStr(Value < 0 ? -static_cast<int64_t>(Value) : Value);
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
    out.push_back(digits[i]);
  }
  return Value < 0 ? "-" + out : out;
}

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
  QToolButton* Up = nullptr;    // child widgets of the control's widget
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
    button->setAutoRepeat(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    button->setMinimumSize(1, 1);
    layout->addWidget(button);
    const int direction = button == up ? 1 : -1;
    QObject::connect(button, &QToolButton::clicked, button, [this, direction] {
      Dispatch(this, [&] { Step(direction); });
    });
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

void TUpDown::SetMin(int32_t Value) {
  FMin = Value;
  if (FMin <= FMax) FPosition = std::clamp(FPosition, FMin, FMax);
}

void TUpDown::SetMax(int32_t Value) {
  FMax = Value;
  if (FMin <= FMax) FPosition = std::clamp(FPosition, FMin, FMax);
}

int32_t TUpDown::Position() const { return FPosition; }

void TUpDown::SetPosition(int32_t Value) {
  FPosition = FMin <= FMax ? std::clamp(Value, FMin, FMax) : Value;
  WriteAssociate();
}

void TUpDown::Step(int32_t Direction) {
  // Start from the number the edit shows, when it is one within the range.
  if (FAssociate) {
    std::string text;
    for (char c : FAssociate->Text()) {
      if (c != ',') text.push_back(c);
    }
    try {
      const int32_t shown = StrToInt(text);
      if (shown >= FMin && shown <= FMax) FPosition = shown;
    } catch (const EConvertError&) {
      // Not a number: step from the last position.
    }
  }
  const int64_t next = static_cast<int64_t>(FPosition) + static_cast<int64_t>(Direction) * FIncrement;
  if (next > FMax) {
    FPosition = FWrap ? FMin : FMax;
  } else if (next < FMin) {
    FPosition = FWrap ? FMax : FMin;
  } else {
    FPosition = static_cast<int32_t>(next);
  }
  WriteAssociate();
}

void TUpDown::WriteAssociate() {
  if (!FAssociate) return;
  FAssociate->SetText(FThousands ? WithThousands(FPosition) : IntToStr(FPosition));
}

}  // namespace vcl
