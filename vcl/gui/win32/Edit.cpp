// TEdit on Win32: a one-line EDIT window, which notifies every change of its text.
#include "Win32Gui.h"

namespace vcl {
namespace {

class TWin32Edit final : public TEditPeer {
 public:
  explicit TWin32Edit(TWindowPeer& APeer) : FPeer(APeer) {}
  std::string Text() const override { return WindowText(FPeer.Handle); }
  void SetText(const std::string& Value) override {
    if (FPeer.Handle && WindowText(FPeer.Handle) != Value)
      SetWindowTextA(FPeer.Handle, Value.c_str());
  }
  bool ReadOnly() const override {
    return FPeer.Handle && (GetWindowLongPtrA(FPeer.Handle, GWL_STYLE) & ES_READONLY) != 0;
  }
  void SetReadOnly(bool Value) override {
    if (FPeer.Handle) SendMessageA(FPeer.Handle, EM_SETREADONLY, Value, 0);
  }

 private:
  TWindowPeer& FPeer;
};

}  // namespace

std::unique_ptr<TControl::TImpl> TControlPeers::NewEdit(std::function<void()> Changed) {
  auto peer = MakeImpl("EDIT", ES_AUTOHSCROLL | WS_VISIBLE, WS_EX_CLIENTEDGE);
  // No length limit of its own (the edit control's default would be 32767 characters).
  SendMessageA(peer->Handle, EM_LIMITTEXT, 0, 0);
  peer->OnParentNotify = [Changed = std::move(Changed)](UINT Code, LPARAM, LRESULT&) {
    if (Code == EN_CHANGE) Changed();
    return false;
  };
  return peer;
}

std::unique_ptr<TEditPeer> TControlPeers::EditOf(TControl::TImpl& Edit) {
  return std::make_unique<TWin32Edit>(static_cast<TWindowPeer&>(Edit));
}

}  // namespace vcl
