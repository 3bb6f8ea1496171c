// A control's peer on Win32: its child window's place, visibility, font, colours, Tab order and
// focus, and the one tooltip window of the hints.
#include "Win32Gui.h"

#include <algorithm>

namespace vcl {
namespace {

// One tooltip window for the hints of every control, made with the first hint.
HWND Hints = nullptr;

HWND HintWindow() {
  HWND& hints = Hints;
  if (!hints || !IsWindow(hints)) {
    hints = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr,
                            WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT, CW_USEDEFAULT,
                            CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                            GetModuleHandleA(nullptr), nullptr);
  }
  return hints;
}

TOOLINFOA ToolFor(HWND Window) {
  TOOLINFOA tool{};
  // The size of the record without the field that newer common controls added.
  tool.cbSize = TTTOOLINFOA_V2_SIZE;
  // The control's windows relay their mouse messages themselves (RelayToHints): a tool that
  // the tooltip subclasses puts the common controls' subclass lookup in front of every message
  // the control gets, a window-property read each, which some systems make a round trip to the
  // window server (every item put into a tree view, every line into a list).
  tool.uFlags = TTF_IDISHWND;
  tool.hwnd = GetParent(Window);
  tool.uId = reinterpret_cast<UINT_PTR>(Window);
  return tool;
}

}  // namespace

void RelayToHints(HWND Window, UINT Message, WPARAM W, LPARAM L) {
  switch (Message) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP: break;
    default: return;
  }
  if (!Hints) return;  // no hint yet
  MSG message{};
  message.hwnd = Window;
  message.message = Message;
  message.wParam = W;
  message.lParam = L;
  message.time = static_cast<DWORD>(GetMessageTime());
  const DWORD position = GetMessagePos();
  message.pt = {static_cast<short>(LOWORD(position)), static_cast<short>(HIWORD(position))};
  SendMessageA(Hints, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&message));
}

void RemoveHint(HWND Window) {
  if (!Hints) return;
  TOOLINFOA tool = ToolFor(Window);
  SendMessageA(Hints, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
}

// ---- the peer ----

void TWindowPeer::Attach(TControl& AControl) {
  Control = &AControl;
  SetColors();
  SetFont(AControl.Font());
}

void TWindowPeer::Reparent(TControl::TImpl* Parent) {
  RemoveHint(Handle);
  const TRect bounds = Bounds();
  HWND parent = Parent ? static_cast<TWindowPeer*>(Parent)->Handle : nullptr;
  ::SetParent(Handle, parent ? parent : ParkingWindow());
  SetWindowPos(Handle, nullptr, bounds.left, bounds.top, bounds.right - bounds.left,
               bounds.bottom - bounds.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

void TWindowPeer::ParentGone() {
  // The window goes back to the parking window rather than down with the parent's.
  if (!Handle) return;
  ShowWindow(Handle, SW_HIDE);
  ::SetParent(Handle, ParkingWindow());
}

TRect TWindowPeer::Bounds() const {
  if (!Handle) return {};
  RECT r;
  GetWindowRect(Handle, &r);
  if (HWND parent = GetParent(Handle))
    MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&r), 2);
  return {r.left, r.top, r.right, r.bottom};
}

void TWindowPeer::Place(const TRect& Bounds, bool ByLayout) {
  if (!Handle) return;
  const int askedHeight = Bounds.bottom - Bounds.top;
  int height = askedHeight;
  auto* combo = dynamic_cast<TComboBox*>(Control);
  // A drop-down combo box's window is as high as its open list.
  if (combo) height += ComboDropDownItems * combo->ItemHeight() + 2;
  SetWindowPos(Handle, nullptr, Bounds.left, Bounds.top, Bounds.right - Bounds.left, height,
               SWP_NOZORDER | SWP_NOACTIVATE);
  if (!combo || ByLayout || askedHeight <= 0) return;
  AskedHeight = askedHeight;
  // The closed box is as high as its selection field makes it: the field is sized so that the
  // box gets the height asked for. The height asked of the field and the box's height need not
  // differ by a fixed amount known beforehand: step the asked height by what is still missing.
  LRESULT field = SendMessageA(Handle, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0);
  for (int attempt = 0; attempt < 4 && field != CB_ERR; ++attempt) {
    RECT shown;
    GetWindowRect(Handle, &shown);
    const int delta = askedHeight - (shown.bottom - shown.top);
    if (delta == 0 || field + delta <= 0) break;
    field += delta;
    SendMessageA(Handle, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), field);
  }
}

TPoint TWindowPeer::ClientSize() const {
  RECT r{};
  if (Handle) GetClientRect(Handle, &r);
  return {r.right, r.bottom};
}

void TWindowPeer::Show(bool Visible) {
  if (Handle) ShowWindow(Handle, Visible ? SW_SHOWNA : SW_HIDE);
}

void TWindowPeer::Enable(bool Enabled) {
  if (Handle) EnableWindow(Handle, Enabled);
  Invalidate();
}

void TWindowPeer::SetHint(const std::string& Hint, bool Shown) {
  if (!Handle || !Control->Parent() || dynamic_cast<TForm*>(Control)) return;
  TOOLINFOA tool = ToolFor(Handle);
  SendMessageA(HintWindow(), TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
  if (!Shown || Hint.empty()) return;
  std::string text = Hint;  // the tooltip copies it
  tool.lpszText = text.data();
  SendMessageA(HintWindow(), TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
}

void TWindowPeer::SetTabStop(bool TabStop) {
  if (!Handle || dynamic_cast<TForm*>(Control)) return;
  LONG_PTR style = GetWindowLongPtrA(Handle, GWL_STYLE);
  style = TabStop ? (style | WS_TABSTOP) : (style & ~static_cast<LONG_PTR>(WS_TABSTOP));
  SetWindowLongPtrA(Handle, GWL_STYLE, style);
}

void TWindowPeer::SetFont(const TFont& AFont) {
  if (!Handle) return;
  HFONT font = MakeFont(AFont);
  SendMessageA(Handle, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  if (Font) DeleteObject(Font);
  Font = font;
  TextColor = ToColorRef(AFont.Color());
  // The tree view takes its text colour by a message of its own.
  if (dynamic_cast<TTreeView*>(Control))
    SendMessageA(Handle, TVM_SETTEXTCOLOR, 0, static_cast<LPARAM>(TextColor));
  Invalidate();
}

void TWindowPeer::SetColors() {
  if (Background) DeleteObject(Background);
  BackgroundColor = ToColorRef(Control->Color());
  Background = CreateSolidBrush(BackgroundColor);
  TextColor = ToColorRef(Control->Font().Color());
  Invalidate();
}

void TWindowPeer::Invalidate() {
  if (Handle) InvalidateRect(Handle, nullptr, TRUE);
}

bool TWindowPeer::HasFocus() const {
  if (!Handle) return false;
  HWND focus = GetFocus();
  return focus && (focus == Handle || IsChild(Handle, focus));
}

void TWindowPeer::Focus() {
  if (Handle) ::SetFocus(Handle);
}

void TWindowPeer::StackChildren(const std::vector<TControl*>& InTabOrder) {
  // The dialog manager walks the children of each window in their Z order: put them in the
  // Tab order.
  HWND after = HWND_TOP;
  for (TControl* child : InTabOrder) {
    HWND window = HandleOf(child);
    if (!window) continue;
    SetWindowPos(window, after, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOREDRAW);
    after = window;
  }
}

}  // namespace vcl
