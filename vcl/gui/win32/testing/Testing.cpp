// The test-support interface on Win32: the user's input as the messages that user32 puts in the
// queue for a mouse click or a key press (posted to the control's window, then handled by the
// message loop), and what the windows show.
#include "../Win32Gui.h"

#include <algorithm>
#include <chrono>

#include <vcl/gui/MemoLines.h>
#include <vcl/gui/TreeNodes.h>

namespace vcl::testing {
namespace {

// Plays the user's part on live windows and reads back what they show. An input helper finds the
// control's window, throws if there is none, posts mouse or key messages to it and pumps the
// queue, so the handlers have run when the helper returns. Where posted input would not do, a
// message is sent and answered at once. The readers ask the window, its parent or a device context
// rather than the control's properties. Calls belong on the thread that owns the windows, because
// focus and message queue are per thread.
HWND Required(const TControl& Control) {
  HWND window = HandleOf(Control);
  if (!window) throw Exception(Format("Control '%s' has no window", Control.Name().c_str()));
  return window;
}

// Where typed keys go: the edit line of a combo box, else the window.
HWND KeyTarget(const TControl& Control) {
  HWND window = Required(Control);
  if (dynamic_cast<const TComboBox*>(&Control)) {
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    if (GetComboBoxInfo(window, &info) && info.hwndItem) return info.hwndItem;
  }
  return window;
}

// Handlers may post further messages, so after the eight passes the pumping goes on until PumpOne
// returns false.
void Drain() {
  for (int i = 0; i < 8; ++i) Application ? Application->ProcessMessages() : (void)PumpOne(false);
  while (PumpOne(false)) {
  }
}

void PostClick(HWND Window, int X, int Y) {
  // The mouse reaches only a window that takes input: neither it nor a window it sits in is
  // disabled (a modal window disables the others).
  bool takesInput = true;
  for (HWND w = Window; w && takesInput; w = GetParent(w)) takesInput = IsWindowEnabled(w) != FALSE;
  // A posted message would reach a disabled window all the same, so the click is dropped here; the
  // queue is still emptied, as after a real click.
  if (!takesInput) {
    Drain();
    return;
  }
  // Client coordinates, x in the low word and y in the high word: (10, 20) becomes 0x0014000A.
  const LPARAM at = MAKELPARAM(X, Y);
  PostMessageA(Window, WM_MOUSEMOVE, 0, at);
  PostMessageA(Window, WM_LBUTTONDOWN, MK_LBUTTON, at);
  // The first parameter names the buttons still held, so it is MK_LBUTTON on the press and 0 on
  // the release.
  PostMessageA(Window, WM_LBUTTONUP, 0, at);
  Drain();
}

UINT VirtualKey(TKey Key) {
  switch (Key) {
    case TKey::Enter: return VK_RETURN;
    case TKey::Escape: return VK_ESCAPE;
    case TKey::Tab: return VK_TAB;
    case TKey::Up: return VK_UP;
    case TKey::Down: return VK_DOWN;
    case TKey::Home: return VK_HOME;
    case TKey::End: return VK_END;
    case TKey::PageUp: return VK_PRIOR;
    case TKey::PageDown: return VK_NEXT;
    case TKey::Backspace: return VK_BACK;
  }
  // Reached only by a value outside the enumeration; 0 is no key's code.
  return 0;
}

// A steady clock, so that setting the system time cannot stretch or cut short a wait. Only
// differences between two readings mean anything.
int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

void Click(TControl& Control) {
  HWND window = Required(Control);
  RECT r;
  // A client rectangle starts at 0,0, so right and bottom are its width and height: 80 by 24 is
  // clicked at (40, 12).
  GetClientRect(window, &r);
  PostClick(window, r.right / 2, r.bottom / 2);
}

void Click(TUpDown& UpDown, int Direction) {
  HWND window = Required(UpDown);
  RECT r;
  GetClientRect(window, &r);
  // The middle of the upper or the lower half: with a height of 40, y is 10 for a Direction of 0
  // or more and 30 for a negative one.
  PostClick(window, r.right / 2, Direction >= 0 ? r.bottom / 4 : r.bottom * 3 / 4);
}

// Sent, not posted, so the form has answered before this returns. Nothing is pumped afterwards:
// messages posted while closing wait for the next pump.
void ClickCloseBox(TForm& Form) {
  // What the close box sends when the user clicks it; the window asks the form at once.
  SendMessageA(Required(Form), WM_SYSCOMMAND, SC_CLOSE, 0);
}

void ClickAt(TControl& Control, int32_t X, int32_t Y) { PostClick(Required(Control), X, Y); }

void TypeText(TWinControl& Control, const std::string& Text) {
  HWND target = KeyTarget(Control);
  SetFocus(target);
  // The text goes after what the edit holds.
  const int length = GetWindowTextLengthA(target);
  // Equal start and end make an empty selection: for "abc" both are 3, the caret stands after the
  // c, and nothing is overwritten.
  SendMessageA(target, EM_SETSEL, static_cast<WPARAM>(length), length);
  // Without the cast a byte above 127 would be sign-extended where char is signed, and 0xE9 would
  // arrive as a huge value. Only WM_CHAR is posted, so key-down handlers do not see this text.
  for (char c : Text) PostMessageA(target, WM_CHAR, static_cast<unsigned char>(c), 1);
  Drain();
}

void PressKey(TWinControl& Control, TKey Key) {
  HWND target = KeyTarget(Control);
  SetFocus(target);
  const UINT vk = VirtualKey(Key);
  const UINT scan = MapVirtualKeyA(vk, MAPVK_VK_TO_VSC);
  // These keys share scan codes with the numeric pad; the extended bit tells them apart.
  const bool extended = Key == TKey::Up || Key == TKey::Down || Key == TKey::Home ||
                        Key == TKey::End || Key == TKey::PageUp || Key == TKey::PageDown;
  // Repeat count 1, scan code from bit 16, extended flag in bit 24: Up, with scan code 0x48, gives
  // 0x01480001.
  const LPARAM down = 1 | (static_cast<LPARAM>(scan) << 16) | (extended ? (1 << 24) : 0);
  PostMessageA(target, WM_KEYDOWN, vk, down);
  // Bit 30 says the key was down before, bit 31 that it is being released: for Up, 0xC1480001.
  PostMessageA(target, WM_KEYUP, vk, down | (1u << 30) | (1u << 31));
  Drain();
}

void SelectItem(TListBox& List, int32_t Index) {
  HWND list = Required(List);
  // Checked before any message goes out, since the list box leaves the rectangle unfilled for a
  // bad index.
  if (Index < 0 || Index >= List.Items().Count())
    throw EStringListError(Format("List index out of bounds (%d)", Index));
  RECT client, row;
  GetClientRect(list, &client);
  SendMessageA(list, LB_GETITEMRECT, static_cast<WPARAM>(Index), reinterpret_cast<LPARAM>(&row));
  // A row above the view or cut off at its bottom is scrolled in first; its rectangle must then be
  // read again, because the row has moved.
  if (row.top < 0 || row.bottom > client.bottom) {
    SendMessageA(list, LB_SETTOPINDEX, static_cast<WPARAM>(Index), 0);
    SendMessageA(list, LB_GETITEMRECT, static_cast<WPARAM>(Index), reinterpret_cast<LPARAM>(&row));
  }
  PostClick(list, row.left + 4, (row.top + row.bottom) / 2);
}

void SelectItem(TComboBox& Combo, int32_t Index) {
  HWND combo = Required(Combo);
  if (Index < 0 || Index >= Combo.Items().Count())
    throw EStringListError(Format("List index out of bounds (%d)", Index));
  // What the drop-down list does when the user picks a row: it selects it and notifies.
  SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(Index), 0);
  // Windows sends no CBN_SELCHANGE for a selection made by message, so without this the parent
  // would not learn of the change.
  SendMessageA(GetParent(combo), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(combo), CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(combo));
  Drain();
}

void ClickNode(TTreeView& Tree, TTreeNode& Node) {
  for (TTreeNode* up = Node.Parent(); up; up = up->Parent()) up->SetExpanded(true);
  HWND tree = Required(Tree);
  auto item = static_cast<HTREEITEM>(Node.Impl()->Native);
  SendMessageA(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item));
  Drain();
  RECT r;
  std::memcpy(&r, &item, sizeof item);  // TVM_GETITEMRECT takes the item in the rectangle
  if (!SendMessageA(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r)))
    throw Exception("The node's row is not on the screen");
  RECT client;
  GetClientRect(tree, &client);
  // Near the start of the row's text, which stays inside the view however deep the node sits.
  PostClick(tree, std::min<LONG>(r.left + 6, client.right - 2), (r.top + r.bottom) / 2);
}

TTreeNode* NodeAt(TTreeView& Tree, int32_t X, int32_t Y) {
  HWND tree = HandleOf(Tree);
  if (!tree) return nullptr;
  TVHITTESTINFO hit{};
  hit.pt = {X, Y};
  auto item = reinterpret_cast<HTREEITEM>(
      SendMessageA(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
  if (!item || !(hit.flags & TVHT_ONITEM)) return nullptr;
  return NodeOfItem(tree, item);
}

void Wait(int Ms) {
  const int64_t end = NowMs() + Ms;
  Drain();
  for (;;) {
    // Worked out anew each round, since any message ends the sleep early: woken after 30 of 100
    // ms, it sleeps 70 more.
    const int64_t left = end - NowMs();
    if (left <= 0) break;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(left), QS_ALLINPUT);
    Drain();
  }
}

bool WaitUntil(const std::function<bool()>& Done, int TimeoutMs) {
  const int64_t end = NowMs() + TimeoutMs;
  Drain();
  while (!Done() && NowMs() < end) {
    // Short sleeps, so that a condition that changes without any message is noticed too.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    Drain();
  }
  // Asked once more, so a condition met during the last pump still counts. Done must therefore
  // bear repeated calls.
  return Done();
}

bool Showing(const TControl& Control) {
  HWND window = HandleOf(Control);
  // False as well when a parent is hidden; being covered by another window makes no difference.
  return window && IsWindowVisible(window);
}

bool HasFocus(const TControl& Control) {
  HWND window = HandleOf(Control);
  // In a combo box with an edit line the focus sits in that child, not in the combo's own window.
  return window && (GetFocus() == window ||
                    (dynamic_cast<const TComboBox*>(&Control) && GetFocus() == KeyTarget(Control)));
}

TRect ScreenRect(const TControl& Control) {
  RECT r;
  GetWindowRect(Required(Control), &r);
  return {r.left, r.top, r.right, r.bottom};
}

std::string ShownText(const TControl& Control) {
  HWND window = Required(Control);
  if (const auto* memo = dynamic_cast<const TMemo*>(&Control))
    if (const TMemoLineView* view = LineViewOf(*memo)) return view->Lines().Joined("\r\n");
  const int length = GetWindowTextLengthA(window);
  std::string text(static_cast<size_t>(length) + 1, '\0');
  text.resize(static_cast<size_t>(GetWindowTextA(window, text.data(), length + 1)));
  return text;
}

namespace {

// The colours the window is painted with: asked of its parent the way the control asks when it
// paints, or, for a window that paints itself, the colours it painted with.
void ShownColors(const TControl& Control, COLORREF& Back, COLORREF& Text) {
  HWND window = Required(Control);
  TWindowPeer* impl = Peer(Control);
  char cls[32] = {};
  GetClassNameA(window, cls, sizeof cls);
  if (lstrcmpiA(cls, WC_TREEVIEWA) == 0) {
    const auto back = static_cast<COLORREF>(SendMessageA(window, TVM_GETBKCOLOR, 0, 0));
    const auto text = static_cast<COLORREF>(SendMessageA(window, TVM_GETTEXTCOLOR, 0, 0));
    Back = back == CLR_INVALID ? GetSysColor(COLOR_WINDOW) : back;
    Text = text == CLR_INVALID ? GetSysColor(COLOR_WINDOWTEXT) : text;
    return;
  }
  if (lstrcmpiA(cls, OwnWindowClass) != 0) {
    const UINT message = lstrcmpiA(cls, "Static") == 0    ? WM_CTLCOLORSTATIC
                         : lstrcmpiA(cls, "Button") == 0  ? WM_CTLCOLORBTN
                         : lstrcmpiA(cls, "ListBox") == 0 ? WM_CTLCOLORLISTBOX
                                                          : WM_CTLCOLOREDIT;
    HDC dc = CreateCompatibleDC(nullptr);
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    const auto brush = reinterpret_cast<HBRUSH>(SendMessageA(GetParent(window), message,
                                                             reinterpret_cast<WPARAM>(dc),
                                                             reinterpret_cast<LPARAM>(window)));
    LOGBRUSH logBrush{};
    Back = brush && GetObjectA(brush, sizeof logBrush, &logBrush) ? logBrush.lbColor
                                                                  : GetBkColor(dc);
    Text = GetTextColor(dc);
    DeleteDC(dc);
    return;
  }
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  Back = impl->PaintedBackground != CLR_INVALID ? impl->PaintedBackground : impl->BackgroundColor;
  Text = impl->PaintedText != CLR_INVALID ? impl->PaintedText : impl->TextColor;
}

}  // namespace

TColor ShownColor(const TControl& Control) {
  COLORREF back = 0, text = 0;
  ShownColors(Control, back, text);
  return static_cast<TColor>(back);
}

TColor ShownFontColor(const TControl& Control) {
  COLORREF back = 0, text = 0;
  ShownColors(Control, back, text);
  return static_cast<TColor>(text);
}

namespace {

template <class F>
auto WithFont(const TControl& Control, F Use) {
  HWND window = Required(Control);
  auto font = reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0));
  if (!font) font = Peer(Control)->Font;
  HDC dc = GetDC(window);
  HGDIOBJ old = SelectObject(dc, font ? font : GetStockObject(DEFAULT_GUI_FONT));
  auto result = Use(dc);
  SelectObject(dc, old);
  ReleaseDC(window, dc);
  return result;
}

}  // namespace

std::string ShownFontFamily(const TControl& Control) {
  return WithFont(Control, [](HDC dc) {
    char face[LF_FACESIZE] = {};
    // The face GDI really chose, which differs from the requested name when that font is not
    // installed.
    GetTextFaceA(dc, LF_FACESIZE, face);
    return std::string(face);
  });
}

int32_t ShownFontPixels(const TControl& Control) {
  return WithFont(Control, [](HDC dc) {
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    // Cell height less internal leading is the character height: 16 - 3 = 13.
    return static_cast<int32_t>(metrics.tmHeight - metrics.tmInternalLeading);
  });
}

TBitmap Capture(TControl& Control) {
  HWND window = Required(Control);
  // What is due is painted first; what the window keeps stays as it is, stale or not.
  Drain();
  RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  return CaptureWindow(window);
}

void ScrollToEnd(TMemo& Memo) {
  SendMessageA(Required(Memo), WM_VSCROLL, SB_BOTTOM, 0);
  Drain();
}

std::vector<std::string> ShownLines(TMemo& Memo) {
  HWND window = Required(Memo);
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  Drain();
  std::vector<std::string> lines;
  if (const TMemoLineView* view = LineViewOf(Memo)) {
    int first = -1, last = -1;
    view->ShownRange(first, last);
    for (int i = first; i >= 0 && i <= last; ++i) lines.emplace_back(view->Lines().Line(i));
    return lines;
  }
  // The edit control counts the rows of its wrapped lines: its first and last rows on the
  // screen, as offsets into its text, name the lines they belong to.
  const std::string text = ShownText(Memo);
  const auto rows = static_cast<int>(SendMessageA(window, EM_GETLINECOUNT, 0, 0));
  const auto firstRow = static_cast<int>(SendMessageA(window, EM_GETFIRSTVISIBLELINE, 0, 0));
  RECT area{};
  SendMessageA(window, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&area));
  HDC dc = GetDC(window);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0)));
  TEXTMETRICA metrics{};
  GetTextMetricsA(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(window, dc);
  const int shownRows =
      (area.bottom - area.top + metrics.tmHeight - 1) / std::max<int>(metrics.tmHeight, 1);
  const int lastRow = std::min(firstRow + std::max(shownRows, 1) - 1, rows - 1);
  const auto offsetOf = [&](int Row) {
    return static_cast<size_t>(SendMessageA(window, EM_LINEINDEX, static_cast<WPARAM>(Row), 0));
  };
  const size_t from = offsetOf(firstRow), to = offsetOf(lastRow);
  size_t start = text.rfind('\n', from == 0 ? 0 : from - 1);
  start = start == std::string::npos || from == 0 ? 0 : start + 1;
  while (start < text.size() && start <= to) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const size_t stop = end > start && text[end - 1] == '\r' ? end - 1 : end;
    lines.push_back(text.substr(start, stop - start));
    start = end + 1;
  }
  return lines;
}

}  // namespace vcl::testing

namespace vcl {

TBitmap CaptureWindow(HWND Window) {
  RECT r;
  GetClientRect(Window, &r);
  TBitmap bitmap(r.right, r.bottom, clBlack);
  // A client area without pixels ends here, before any GDI object exists that would need
  // releasing.
  if (bitmap.Empty()) return bitmap;
  HDC screen = GetDC(Window);
  HDC memory = CreateCompatibleDC(screen);
  void* bits = nullptr;
  HBITMAP dib = MakeDib(bitmap, memory, &bits);
  HGDIOBJ old = SelectObject(memory, dib);
  BitBlt(memory, 0, 0, r.right, r.bottom, screen, 0, 0, SRCCOPY);
  // GDI may batch its calls; the blit must be finished before the bits are read directly.
  GdiFlush();
  CopyDibToBitmap(bits, bitmap);
  // The bitmap has to leave the device context first, as a selected one cannot be deleted.
  SelectObject(memory, old);
  DeleteObject(dib);
  DeleteDC(memory);
  ReleaseDC(Window, screen);
  return bitmap;
}

}  // namespace vcl
