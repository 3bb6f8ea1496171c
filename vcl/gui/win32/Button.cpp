// TButton on Win32: a BUTTON window.
#include "Win32Gui.h"

namespace vcl {
namespace {

class TWin32Button final : public TButtonPeer {
 public:
  explicit TWin32Button(TWindowPeer& APeer) : FPeer(APeer) {}
  void SetCaption(const std::string& Caption) override {
    if (FPeer.Handle) SetWindowTextA(FPeer.Handle, Caption.c_str());
  }
  void SetDefault(bool Default) override {
    if (FPeer.Handle)
      SendMessageA(FPeer.Handle, BM_SETSTYLE, Default ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
  }

 private:
  TWindowPeer& FPeer;
};

}  // namespace

std::unique_ptr<TControl::TImpl> TControlPeers::NewButton(std::function<void()> Click) {
  auto peer = MakeImpl("BUTTON", BS_PUSHBUTTON | WS_VISIBLE);
  peer->OnParentNotify = [Click = std::move(Click)](UINT Code, LPARAM, LRESULT& Result) {
    if (Code != BN_CLICKED) return false;
    Click();
    Result = 0;
    return true;
  };
  return peer;
}

std::unique_ptr<TButtonPeer> TControlPeers::ButtonOf(TControl::TImpl& Button) {
  return std::make_unique<TWin32Button>(static_cast<TWindowPeer&>(Button));
}

}  // namespace vcl
