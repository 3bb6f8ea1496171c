// TComboBox on Win32: a COMBOBOX window. Windows itself tells the user's choice from the
// program's; the changes made here run Quiet, so that none is taken for the user's.
#include "Win32Gui.h"

#include <vector>

namespace vcl {
namespace {

DWORD ComboStyle(TComboBoxStyle Style) {
  const DWORD kind = Style == csDropDownList ? CBS_DROPDOWNLIST
                     : Style == csSimple     ? CBS_SIMPLE
                                             : CBS_DROPDOWN;
  return kind | CBS_AUTOHSCROLL | WS_VSCROLL | WS_VISIBLE;
}

class TWin32ComboItems final : public TWin32ItemsOf<TComboItemsPeer> {
 public:
  explicit TWin32ComboItems(TWindowPeer& APeer) : TWin32ItemsOf(APeer, ComboBoxMessages) {}
  void SetUpdating(bool) override {}
  // The closed box is sized anew, at the height the program asked for.
  void SetItemHeight(int32_t) override { KeepAskedHeight(); }
  void ColorsSet() override {}
  std::string Text() const override { return WindowText(Window().Handle); }
  void SetState(int Index, const std::string& Text) override {
    HWND combo = Window().Handle;
    if (!combo) return;
    Window().Quiet = true;
    SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(Index), 0);
    if (Index < 0 || WindowText(combo) != Text) SetWindowTextA(combo, Text.c_str());
    Window().Quiet = false;
  }
  void DropSelection() override {
    HWND combo = Window().Handle;
    DWORD start = 0, end = 0;
    SendMessageA(combo, CB_GETEDITSEL, reinterpret_cast<WPARAM>(&start),
                 reinterpret_cast<LPARAM>(&end));
    SetState(-1, Text());
    SendMessageA(combo, CB_SETEDITSEL, 0, MAKELPARAM(start, end));
  }
  // Windows takes the style only at creation: the window is made anew with the items.
  void Restyle(TComboBoxStyle Style) override {
    std::vector<std::string> items;
    for (int i = 0; i < Count(); ++i) items.push_back(Item(i));
    TControl& control = *Window().Control;
    const int left = control.Left(), top = control.Top();
    const int width = control.Width(), height = control.Height();
    Recreate(Window(), "COMBOBOX", ComboStyle(Style));
    for (const std::string& item : items)
      SendMessageA(Window().Handle, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
    control.SetBounds(left, top, width, height);
  }
  // A new font sizes the closed box anew; the height asked for stays.
  void FontSet() override {
    if (Window().AskedHeight > 0) KeepAskedHeight();
  }

 private:
  void KeepAskedHeight() {
    TControl& control = *Window().Control;
    control.SetBounds(control.Left(), control.Top(), control.Width(),
                      Window().AskedHeight > 0 ? Window().AskedHeight : control.Height());
  }
};

}  // namespace

std::unique_ptr<TControl::TImpl> TControlPeers::NewComboBox(std::function<void()> Picked,
                                                            std::function<void()> Edited) {
  auto peer = MakeImpl("COMBOBOX", ComboStyle(csDropDown));
  TWindowPeer* self = peer.get();
  peer->OnParentNotify = [self, Picked = std::move(Picked),
                          Edited = std::move(Edited)](UINT Code, LPARAM, LRESULT&) {
    if (self->Quiet) return false;
    if (Code == CBN_SELCHANGE) Picked();
    if (Code == CBN_EDITCHANGE) Edited();
    return false;
  };
  return peer;
}

std::unique_ptr<TComboItemsPeer> TControlPeers::ComboItemsOf(TControl::TImpl& ComboBox) {
  return std::make_unique<TWin32ComboItems>(static_cast<TWindowPeer&>(ComboBox));
}

}  // namespace vcl
