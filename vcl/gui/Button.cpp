// TButton: a push button. Qt turns the ampersand of a caption into the underlined accelerator
// and the Alt+letter shortcut, as the class library does.
#include <vcl/StdCtrls.h>

#include <QPushButton>

namespace vcl {

TButton::TButton(TComponent* AOwner) : TWinControl(AOwner, new QPushButton) {  // owned by the control
  QPushButton* button = ButtonWidget();
  button->setAutoDefault(false);
  QObject::connect(button, &QPushButton::clicked, button, [this] { FireClick(); });
  SetTabStop(true);
}

QPushButton* TButton::ButtonWidget() const { return static_cast<QPushButton*>(Widget()); }

void TButton::SetCaption(const std::string& Value) {
  FCaption = Value;
  if (ButtonWidget()) ButtonWidget()->setText(ToQString(Value));
}

void TButton::SetDefault(bool Value) {
  FDefault = Value;
  if (ButtonWidget()) ButtonWidget()->setDefault(Value);
}

}  // namespace vcl
