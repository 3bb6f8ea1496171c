// TListBox on Win32: a LISTBOX window, which notifies a selection only when the user makes it.
#include "Win32Gui.h"

#include <algorithm>
#include <vector>

namespace vcl {

// ---- TListBox ----

class TListBox::TListStrings : public TStrings {
 public:
  explicit TListStrings(TListBox& AOwner) : FOwner(AOwner) {}
  int Count() const override {
    return List() ? static_cast<int>(SendMessageA(List(), LB_GETCOUNT, 0, 0)) : 0;
  }
  std::string Strings(int Index) const override {
    CheckIndex(Index, Count());
    const auto length = SendMessageA(List(), LB_GETTEXTLEN, static_cast<WPARAM>(Index), 0);
    std::string text(static_cast<size_t>(std::max<LRESULT>(length, 0)) + 1, '\0');
    SendMessageA(List(), LB_GETTEXT, static_cast<WPARAM>(Index),
                 reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(std::max<LRESULT>(length, 0)));
    return text;
  }
  void SetStrings(int Index, const std::string& S) override {
    CheckIndex(Index, Count());
    const int selected = FOwner.ItemIndex();
    SendMessageA(List(), LB_DELETESTRING, static_cast<WPARAM>(Index), 0);
    SendMessageA(List(), LB_INSERTSTRING, static_cast<WPARAM>(Index),
                 reinterpret_cast<LPARAM>(S.c_str()));
    if (selected == Index) SendMessageA(List(), LB_SETCURSEL, static_cast<WPARAM>(Index), 0);
  }
  void Insert(int Index, const std::string& S) override {
    CheckIndex(Index, Count() + 1);
    // The list box moves the selection along by itself.
    SendMessageA(List(), LB_INSERTSTRING, static_cast<WPARAM>(Index),
                 reinterpret_cast<LPARAM>(S.c_str()));
  }
  void Delete(int Index) override {
    CheckIndex(Index, Count());
    const int selected = FOwner.ItemIndex();
    SendMessageA(List(), LB_DELETESTRING, static_cast<WPARAM>(Index), 0);
    // The selected line gone, none is selected.
    if (selected == Index) SendMessageA(List(), LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  }
  void Clear() override {
    if (List()) SendMessageA(List(), LB_RESETCONTENT, 0, 0);
  }

 protected:
  void SetUpdateState(bool Updating) override {
    if (!List()) return;
    SendMessageA(List(), WM_SETREDRAW, !Updating, 0);
    if (!Updating) InvalidateRect(List(), nullptr, TRUE);
  }

 private:
  HWND List() const { return HandleOf(&FOwner); }
  TListBox& FOwner;
};

// Nothing to add to what the list box notifies: every click on a line and every navigation
// key sends LBN_SELCHANGE, and a selection set from code sends nothing.
class TListBox::TImpl {};

TListBox::TListBox(TComponent* AOwner)
    : TWinControl(AOwner,
                  MakeImpl("LISTBOX", LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_VISIBLE,
                           WS_EX_CLIENTEDGE)),
      FItems(std::make_unique<TListStrings>(*this)),
      FListImpl(std::make_unique<TImpl>()) {
  Peer(this)->OnParentNotify = [this](UINT Code, LPARAM, LRESULT&) {
    if (Code == LBN_SELCHANGE) FireClick();
    return false;
  };
  // A press below the last line takes the last line, as the Windows list box does.
  Peer(this)->OnMessage = [this](UINT Message, WPARAM W, LPARAM L, LRESULT& Result) {
    if (Message != WM_LBUTTONDOWN && Message != WM_LBUTTONUP && Message != WM_MOUSEMOVE)
      return false;
    HWND list = HandleOf(this);
    const auto count = SendMessageA(list, LB_GETCOUNT, 0, 0);
    if (count <= 0) return false;
    RECT last;
    if (SendMessageA(list, LB_GETITEMRECT, static_cast<WPARAM>(count - 1),
                     reinterpret_cast<LPARAM>(&last)) == LB_ERR)
      return false;
    const int y = static_cast<short>(HIWORD(L));
    if (y < last.bottom) return false;
    Result = CallWindowProcA(Peer(this)->ClassProc, list, Message, W,
                             MAKELPARAM(LOWORD(L), (last.top + last.bottom) / 2));
    return true;
  };
  SendMessageA(HandleOf(this), LB_SETITEMHEIGHT, 0, FItemHeight);
  SetDefaultColor(clWindow);
  ApplyColor();
  SetTabStop(true);
}

TListBox::~TListBox() = default;

TStrings& TListBox::Items() { return *FItems; }

int32_t TListBox::ItemIndex() const {
  return HandleOf(this) ? static_cast<int32_t>(SendMessageA(HandleOf(this), LB_GETCURSEL, 0, 0))
                        : -1;
}

void TListBox::SetItemIndex(int32_t Value) {
  if (!HandleOf(this)) return;
  if (Value < 0 || Value >= Items().Count()) Value = -1;
  SendMessageA(HandleOf(this), LB_SETCURSEL, static_cast<WPARAM>(Value), 0);
}

void TListBox::SetItemHeight(int32_t Value) {
  FItemHeight = Value;
  if (HandleOf(this)) SendMessageA(HandleOf(this), LB_SETITEMHEIGHT, 0, Value);
}

void TListBox::ApplyColor() { TControl::ApplyColor(); }

}  // namespace vcl
