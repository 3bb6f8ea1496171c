// TLabel on Win32: a STATIC window, its background its parent's.
#include "Win32Gui.h"

#include <algorithm>
#include <vector>

namespace vcl {

// ---- TLabel ----

TLabel::TLabel(TComponent* AOwner) : TControl(AOwner, MakeImpl("STATIC", SS_LEFT | WS_VISIBLE)) {
  Peer(this)->Transparent = true;
}

void TLabel::SetCaption(const std::string& Value) {
  FCaption = Value;
  if (HandleOf(this)) SetWindowTextA(HandleOf(this), Value.c_str());
}

// The dialog manager moves the focus from a label's accelerator to the next control in the
// Tab order, which is where the forms place a label's control; the label keeps its control.
void TLabel::SetFocusControl(TWinControl* Value) { FFocusControl = Value; }

void TLabel::ApplyColor() {
  // A label paints no background of its own: its parent's shows through.
  TControl::ApplyColor();
  Peer(this)->Transparent = true;
}

}  // namespace vcl
