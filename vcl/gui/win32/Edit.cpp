// TEdit on Win32: a one-line EDIT window.
#include "Win32Gui.h"

#include <algorithm>
#include <vector>

namespace vcl {

// ---- TEdit ----

TEdit::TEdit(TComponent* AOwner)
    : TWinControl(AOwner, MakeImpl("EDIT", ES_AUTOHSCROLL | WS_VISIBLE, WS_EX_CLIENTEDGE)) {
  // No length limit of its own (the edit control's default would be 32767 characters).
  SendMessageA(HandleOf(this), EM_LIMITTEXT, 0, 0);
  // Every change of the text, by the user or from code, as the edit control notifies.
  Peer(this)->OnParentNotify = [this](UINT Code, LPARAM, LRESULT&) {
    if (Code == EN_CHANGE && FOnChange) Dispatch(this, [&] { FOnChange(this); });
    return false;
  };
  SetDefaultColor(clWindow);
  ApplyColor();
  SetTabStop(true);
}

std::string TEdit::Text() const { return WindowText(HandleOf(this)); }

void TEdit::SetText(const std::string& Value) {
  if (HandleOf(this) && WindowText(HandleOf(this)) != Value)
    SetWindowTextA(HandleOf(this), Value.c_str());
}

bool TEdit::ReadOnly() const {
  return HandleOf(this) && (GetWindowLongPtrA(HandleOf(this), GWL_STYLE) & ES_READONLY) != 0;
}

void TEdit::SetReadOnly(bool Value) {
  if (HandleOf(this)) SendMessageA(HandleOf(this), EM_SETREADONLY, Value, 0);
}

}  // namespace vcl
