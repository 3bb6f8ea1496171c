// TButton: a push button over the window system's. "&Start" underlines the S, and Alt+S presses
// the button; the caption is also what a screen reader names it.
#include <vcl/gui/StdCtrls.h>
#include <vcl/gui/WindowSystem.h>

namespace vcl {

TButton::TButton(TComponent* AOwner)
    : TWinControl(AOwner, WindowSystem().NewButton([this] { FireClick(); })),
      FButtonPeer(WindowSystem().ButtonOf(*Impl())) {
  SetTabStop(true);
}

TButton::~TButton() = default;

void TButton::SetCaption(const std::string& Value) {
  FCaption = Value;
  FButtonPeer->SetCaption(Value);
  ApplyHint();
}

void TButton::SetDefault(bool Value) {
  FDefault = Value;
  FButtonPeer->SetDefault(Value);
}

}  // namespace vcl
