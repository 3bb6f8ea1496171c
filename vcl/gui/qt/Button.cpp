// TButton: a push button. Qt turns the ampersand of a caption into the underlined accelerator
// and the Alt+letter shortcut, as the class library does.
#include "QtImpl.h"

#include <QPushButton>

namespace vcl {

TButton::TButton(TComponent* AOwner)
    : TWinControl(AOwner, MakeImpl(new QPushButton, QPalette::Button)) {  // owned by the control
  QPushButton* button = ButtonWidget(this);
  button->setAutoDefault(false);
  QObject::connect(button, &QPushButton::clicked, button, [this] { FireClick(); });
  SetTabStop(true);
}

QPushButton* ButtonWidget(const TButton* Control) {
  return static_cast<QPushButton*>(WidgetOf(Control));
}

void TButton::SetCaption(const std::string& Value) {
  FCaption = Value;
  if (ButtonWidget(this)) ButtonWidget(this)->setText(ToQString(Value));
  ApplyHint();
}

void TButton::SetDefault(bool Value) {
  FDefault = Value;
  if (ButtonWidget(this)) ButtonWidget(this)->setDefault(Value);
}

}  // namespace vcl
