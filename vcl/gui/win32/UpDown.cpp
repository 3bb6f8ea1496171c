// TUpDown on Win32: comctl32's up-down control, and the Up and Down keys of the associated edit.
#include "Win32Gui.h"

namespace vcl {

void TWindowPeer::SetArrowKeys(std::function<void(int32_t)> Step) {
  if (!Step) {
    OnMessage = nullptr;
    return;
  }
  OnMessage = [Step = std::move(Step)](UINT Message, WPARAM W, LPARAM, LRESULT& Result) {
    if (Message != WM_KEYDOWN || (W != VK_UP && W != VK_DOWN)) return false;
    Step(W == VK_UP ? 1 : -1);
    Result = 0;
    return true;
  };
}

// The arrows are the up-down control's own; its position is the class library's: every step
// goes to Step, and the control's own position never moves. It sits in the middle of a wide
// range, so that the control never finds itself at an end and refuses an arrow.
std::unique_ptr<TControl::TImpl> TControlPeers::NewUpDown(std::function<void(int32_t)> Step) {
  auto peer = MakeImpl(UPDOWN_CLASSA, WS_VISIBLE);
  SendMessageA(peer->Handle, UDM_SETRANGE32, static_cast<WPARAM>(-1000000), 1000000);
  SendMessageA(peer->Handle, UDM_SETPOS32, 0, 0);
  peer->OnParentNotify = [Step = std::move(Step)](UINT Code, LPARAM L, LRESULT& Result) {
    if (Code != static_cast<UINT>(UDN_DELTAPOS)) return false;
    const auto* change = reinterpret_cast<const NMUPDOWN*>(L);
    Step(change->iDelta > 0 ? 1 : -1);
    Result = TRUE;  // the control's own position stays
    return true;
  };
  return peer;
}

}  // namespace vcl
