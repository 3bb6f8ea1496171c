// TButton on Win32: a BUTTON window.
#include "Win32Gui.h"

#include <algorithm>
#include <vector>

namespace vcl {

// ---- TButton ----

TButton::TButton(TComponent* AOwner)
    : TWinControl(AOwner, MakeImpl("BUTTON", BS_PUSHBUTTON | WS_VISIBLE)) {
  Peer(this)->OnParentNotify = [this](UINT Code, LPARAM, LRESULT& Result) {
    if (Code != BN_CLICKED) return false;
    FireClick();
    Result = 0;
    return true;
  };
  SetTabStop(true);
}

void TButton::SetCaption(const std::string& Value) {
  FCaption = Value;
  if (HandleOf(this)) SetWindowTextA(HandleOf(this), Value.c_str());
}

void TButton::SetDefault(bool Value) {
  FDefault = Value;
  if (HandleOf(this))
    SendMessageA(HandleOf(this), BM_SETSTYLE, Value ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
}

}  // namespace vcl
