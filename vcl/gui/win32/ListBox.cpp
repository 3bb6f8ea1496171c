// TListBox on Win32: a LISTBOX window, which notifies a selection only when the user makes it;
// and the items of list boxes and combo boxes, whose messages differ only in their names.
#include "Win32Gui.h"

#include <algorithm>

namespace vcl {

// The messages of a list's items: a list box's or a combo box's.
struct TItemMessages {
  UINT Count, TextLength, Text, Insert, Delete, Reset, GetSelection, SetSelection;
};
constexpr TItemMessages ListBoxMessageTable{LB_GETCOUNT,     LB_GETTEXTLEN,   LB_GETTEXT,
                                            LB_INSERTSTRING, LB_DELETESTRING, LB_RESETCONTENT,
                                            LB_GETCURSEL,    LB_SETCURSEL};
constexpr TItemMessages ComboBoxMessageTable{CB_GETCOUNT,     CB_GETLBTEXTLEN, CB_GETLBTEXT,
                                             CB_INSERTSTRING, CB_DELETESTRING, CB_RESETCONTENT,
                                             CB_GETCURSEL,    CB_SETCURSEL};
const TItemMessages& ListBoxMessages = ListBoxMessageTable;
const TItemMessages& ComboBoxMessages = ComboBoxMessageTable;

template <class Base>
TWin32ItemsOf<Base>::TWin32ItemsOf(TWindowPeer& APeer, const TItemMessages& AMessages)
    : FPeer(APeer), FMessages(AMessages) {}

template <class Base>
LRESULT TWin32ItemsOf<Base>::Send(UINT Message, WPARAM W, LPARAM L) const {
  return SendMessageA(FPeer.Handle, Message, W, L);
}

template <class Base>
int TWin32ItemsOf<Base>::Count() const {
  return FPeer.Handle ? static_cast<int>(Send(FMessages.Count, 0, 0)) : 0;
}

template <class Base>
std::string TWin32ItemsOf<Base>::Item(int Index) const {
  const auto length = std::max<LRESULT>(Send(FMessages.TextLength, Index, 0), 0);
  std::string text(static_cast<size_t>(length) + 1, '\0');
  Send(FMessages.Text, static_cast<WPARAM>(Index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(length));
  return text;
}

template <class Base>
void TWin32ItemsOf<Base>::SetItem(int Index, const std::string& S) {
  DeleteItem(Index);
  InsertItem(Index, S);
}

template <class Base>
void TWin32ItemsOf<Base>::InsertItem(int Index, const std::string& S) {
  Send(FMessages.Insert, static_cast<WPARAM>(Index), reinterpret_cast<LPARAM>(S.c_str()));
}

template <class Base>
void TWin32ItemsOf<Base>::DeleteItem(int Index) {
  Send(FMessages.Delete, static_cast<WPARAM>(Index), 0);
}

template <class Base>
void TWin32ItemsOf<Base>::ClearItems() {
  // A combo box's edit line is emptied with its list, as Windows does.
  if (FPeer.Handle) Send(FMessages.Reset, 0, 0);
}

template <class Base>
int TWin32ItemsOf<Base>::Selected() const {
  return FPeer.Handle ? static_cast<int>(Send(FMessages.GetSelection, 0, 0)) : -1;
}

template <class Base>
void TWin32ItemsOf<Base>::Select(int Index) {
  // Selecting scrolls the line into view: only a selection that changes is sent.
  if (FPeer.Handle && Selected() != Index)
    Send(FMessages.SetSelection, static_cast<WPARAM>(Index), 0);
}

template class TWin32ItemsOf<TListItemsPeer>;
template class TWin32ItemsOf<TComboItemsPeer>;

namespace {

class TListBoxItems final : public TWin32ItemsOf<TListItemsPeer> {
 public:
  explicit TListBoxItems(TWindowPeer& APeer) : TWin32ItemsOf(APeer, ListBoxMessageTable) {}
  void SetUpdating(bool Updating) override {
    HWND list = Window().Handle;
    if (!list) return;
    SendMessageA(list, WM_SETREDRAW, !Updating, 0);
    if (!Updating) InvalidateRect(list, nullptr, TRUE);
  }
  void SetItemHeight(int32_t Height) override {
    if (Window().Handle) SendMessageA(Window().Handle, LB_SETITEMHEIGHT, 0, Height);
  }
  void ColorsSet() override {}
};

}  // namespace

// Every click on a line and every navigation key sends LBN_SELCHANGE, and a selection set
// from code sends nothing.
std::unique_ptr<TControl::TImpl> TControlPeers::NewListBox(std::function<void()> Click) {
  auto peer = MakeImpl("LISTBOX", LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_VISIBLE,
                       WS_EX_CLIENTEDGE);
  peer->OnParentNotify = [Click = std::move(Click)](UINT Code, LPARAM, LRESULT&) {
    if (Code == LBN_SELCHANGE) Click();
    return false;
  };
  // A press below the last line takes the last line, as the Windows list box does.
  TWindowPeer* self = peer.get();
  peer->OnMessage = [self](UINT Message, WPARAM W, LPARAM L, LRESULT& Result) {
    if (Message != WM_LBUTTONDOWN && Message != WM_LBUTTONUP && Message != WM_MOUSEMOVE)
      return false;
    HWND list = self->Handle;
    const auto count = SendMessageA(list, LB_GETCOUNT, 0, 0);
    if (count <= 0) return false;
    RECT last;
    if (SendMessageA(list, LB_GETITEMRECT, static_cast<WPARAM>(count - 1),
                     reinterpret_cast<LPARAM>(&last)) == LB_ERR)
      return false;
    const int y = static_cast<short>(HIWORD(L));
    if (y < last.bottom) return false;
    Result = CallWindowProcA(self->ClassProc, list, Message, W,
                             MAKELPARAM(LOWORD(L), (last.top + last.bottom) / 2));
    return true;
  };
  return peer;
}

std::unique_ptr<TListItemsPeer> TControlPeers::ListItemsOf(TControl::TImpl& ListBox) {
  return std::make_unique<TListBoxItems>(static_cast<TWindowPeer&>(ListBox));
}

}  // namespace vcl
