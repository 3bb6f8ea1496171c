// TPanel on Win32: a window of our own class, erased in the panel's colour, that the panel
// paints on.
#include "Win32Gui.h"

namespace vcl {

TPanel::TPanel(TComponent* AOwner)
    : TWinControl(AOwner, MakeOwnImpl(WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_VISIBLE,
                                      WS_EX_CONTROLPARENT)) {
  Peer(this)->OnMessage = [this](UINT Message, WPARAM, LPARAM, LRESULT& Result) {
    if (Message != WM_PAINT) return false;
    PaintControl(*this, [this](TCanvas& Canvas) { Paint(Canvas); });
    Peer(this)->PaintedText = Peer(this)->TextColor;
    Result = 0;
    return true;
  };
  SetDefaultColor(clBtnFace);
  ApplyColor();
}

}  // namespace vcl
