// TUpDown on Win32: comctl32's up-down control.
#include "Win32Gui.h"

namespace vcl {

// The arrows are the up-down control's own; its position is the class library's (the control
// is told to move nowhere, and the step goes to TUpDown::Step). The Up and Down keys in the
// associated edit step as the arrows do.
class TUpDown::TImpl {
 public:
  TEdit* Hooked = nullptr;
  static void Step(TUpDown& UpDown, int Direction) { UpDown.Step(Direction); }
};

TUpDown::TUpDown(TComponent* AOwner)
    : TWinControl(AOwner, MakeImpl(UPDOWN_CLASSA, WS_VISIBLE)),
      FUpDownImpl(std::make_unique<TImpl>()) {
  // The control's own position never moves (every step goes to Step): it sits in the middle of
  // a wide range, so that the control never finds itself at an end and refuses an arrow.
  SendMessageA(HandleOf(this), UDM_SETRANGE32, static_cast<WPARAM>(-1000000), 1000000);
  SendMessageA(HandleOf(this), UDM_SETPOS32, 0, 0);
  Peer(this)->OnParentNotify = [this](UINT Code, LPARAM L, LRESULT& Result) {
    if (Code != static_cast<UINT>(UDN_DELTAPOS)) return false;
    const auto* change = reinterpret_cast<const NMUPDOWN*>(L);
    const int direction = change->iDelta > 0 ? 1 : -1;
    Dispatch(this, [&] { Step(direction); });
    Result = TRUE;  // the control's own position stays
    return true;
  };
}

TUpDown::~TUpDown() {
  if (FUpDownImpl->Hooked && HandleOf(FUpDownImpl->Hooked))
    Peer(FUpDownImpl->Hooked)->OnMessage = nullptr;
}

void TUpDown::SetAssociate(TEdit* Value) {
  if (FAssociate == Value) return;
  if (FUpDownImpl->Hooked && FUpDownImpl->Hooked->Impl())
    Peer(FUpDownImpl->Hooked)->OnMessage = nullptr;
  FUpDownImpl->Hooked = nullptr;
  FAssociate = Value;
  if (FAssociate) {
    FUpDownImpl->Hooked = FAssociate;
    Peer(FAssociate)->OnMessage = [this](UINT Message, WPARAM W, LPARAM, LRESULT& Result) {
      if (Message != WM_KEYDOWN || (W != VK_UP && W != VK_DOWN)) return false;
      Dispatch(this, [&] { Step(W == VK_UP ? 1 : -1); });
      Result = 0;
      return true;
    };
  }
}

}  // namespace vcl
