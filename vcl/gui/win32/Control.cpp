// TControl on Win32: a component shown as a child window, with the class library's font,
// colour, hint and place semantics on top.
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

TControl::TControl(TComponent* AOwner, std::unique_ptr<TImpl> AImpl)
    : TComponent(AOwner), FImpl(std::move(AImpl)), FFont(std::make_unique<TFont>()) {
  FImpl->Control = this;
  FFont->SetOnChange([this] { FontChanged(); });
  TControl::ApplyColor();
  TControl::ApplyFont();
}

TControl::~TControl() {
  if (FParent) FParent->RemoveControl(this);
  if (HWND window = HandleOf(this)) {
    TOOLINFOA tool = ToolFor(window);
    SendMessageA(HintWindow(), TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
  }
  FImpl.reset();  // destroys the window
}

void TControl::SetName(const std::string& Value) {
  TComponent::SetName(Value);
  // Tools of the window system find a form by its class name and its caption; a control's
  // window keeps no name of its own.
}

void TControl::SetParent(TWinControl* AParent) {
  if (FParent == AParent) return;
  HWND window = HandleOf(this);
  if (FParent) {
    if (window) {
      TOOLINFOA tool = ToolFor(window);
      SendMessageA(HintWindow(), TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
    }
    FParent->RemoveControl(this);
  }
  FParent = AParent;
  if (!window) return;
  if (dynamic_cast<TForm*>(this)) {
    // A form stays a top-level window; its parent only owns it.
    return;
  }
  const TRect bounds = BoundsRect();
  ::SetParent(window, AParent && HandleOf(AParent) ? HandleOf(AParent) : ParkingWindow());
  SetWindowPos(window, nullptr, bounds.left, bounds.top, bounds.right - bounds.left,
               bounds.bottom - bounds.top, SWP_NOZORDER | SWP_NOACTIVATE);
  if (AParent) {
    AParent->InsertControl(this);
    if (FParentFont) ParentFontChanged();
    ApplyHint();
    ShowWindow(window, FVisible ? SW_SHOWNA : SW_HIDE);
    if (FAlign != alNone) AParent->Realign();
  }
}

TRect TControl::BoundsRect() const {
  HWND window = HandleOf(this);
  if (!window) return {};
  RECT r;
  GetWindowRect(window, &r);
  if (HWND parent = GetParent(window))
    MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&r), 2);
  return {r.left, r.top, r.right, r.bottom};
}

void TControl::SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight) {
  HWND window = HandleOf(this);
  if (!window) return;
  int height = std::max(AHeight, 0);
  // A drop-down combo box's window is as high as its open list.
  if (auto* combo = dynamic_cast<TComboBox*>(this)) {
    height += ComboDropDownItems * combo->ItemHeight() + 2;
  }
  SetWindowPos(window, nullptr, ALeft, ATop, std::max(AWidth, 0), height,
               SWP_NOZORDER | SWP_NOACTIVATE);
  if (dynamic_cast<TComboBox*>(this) && AHeight > 0) {
    FImpl->AskedHeight = AHeight;
    // The closed box is as high as its selection field makes it: the field is sized so that
    // the box gets the height asked for. The height asked of the field and the box's height need
    // not differ by a fixed amount known beforehand: step the asked height by what is still
    // missing.
    LRESULT field = SendMessageA(window, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0);
    for (int attempt = 0; attempt < 4 && field != CB_ERR; ++attempt) {
      RECT shown;
      GetWindowRect(window, &shown);
      const int delta = AHeight - (shown.bottom - shown.top);
      if (delta == 0 || field + delta <= 0) break;
      field += delta;
      SendMessageA(window, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), field);
    }
  }
  if (FAlign != alNone && FParent) FParent->Realign();
  if (auto* self = dynamic_cast<TWinControl*>(this)) self->Realign();
}

int32_t TControl::ClientWidth() const {
  RECT r{};
  if (HandleOf(this)) GetClientRect(HandleOf(this), &r);
  return r.right;
}

int32_t TControl::ClientHeight() const {
  RECT r{};
  if (HandleOf(this)) GetClientRect(HandleOf(this), &r);
  return r.bottom;
}

void TControl::SetVisible(bool Value) {
  FVisible = Value;
  if (HandleOf(this)) ShowWindow(HandleOf(this), Value ? SW_SHOWNA : SW_HIDE);
  if (FAlign != alNone && FParent) FParent->Realign();
}

void TControl::SetEnabled(bool Value) {
  FEnabled = Value;
  if (HandleOf(this)) EnableWindow(HandleOf(this), Value);
  Invalidate();
}

void TControl::ApplyHint() {
  HWND window = HandleOf(this);
  if (!window || !FParent || dynamic_cast<TForm*>(this)) return;
  TOOLINFOA tool = ToolFor(window);
  SendMessageA(HintWindow(), TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
  if (!ShowHint() || FHint.empty()) return;
  tool.lpszText = FHint.data();
  SendMessageA(HintWindow(), TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
}

void TControl::SetTabStop(bool Value) {
  FTabStop = Value;
  HWND window = HandleOf(this);
  if (!window || dynamic_cast<TForm*>(this)) return;
  LONG_PTR style = GetWindowLongPtrA(window, GWL_STYLE);
  style = Value ? (style | WS_TABSTOP) : (style & ~static_cast<LONG_PTR>(WS_TABSTOP));
  SetWindowLongPtrA(window, GWL_STYLE, style);
}

void TControl::ApplyFont() {
  if (!FImpl || !FImpl->Handle) return;
  HFONT font = MakeFont(*FFont);
  SendMessageA(FImpl->Handle, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  if (FImpl->Font) DeleteObject(FImpl->Font);
  FImpl->Font = font;
  FImpl->TextColor = ToColorRef(FFont->Color());
  // The tree view takes its text colour by a message of its own.
  if (dynamic_cast<TTreeView*>(this))
    SendMessageA(FImpl->Handle, TVM_SETTEXTCOLOR, 0, static_cast<LPARAM>(FImpl->TextColor));
  Invalidate();
}

void TControl::ApplyColor() {
  if (!FImpl) return;
  if (FImpl->Background) DeleteObject(FImpl->Background);
  FImpl->BackgroundColor = ToColorRef(FColor);
  FImpl->Background = CreateSolidBrush(FImpl->BackgroundColor);
  FImpl->TextColor = ToColorRef(FFont->Color());
  Invalidate();
}

void TControl::Invalidate() {
  if (HandleOf(this)) InvalidateRect(HandleOf(this), nullptr, TRUE);
}

}  // namespace vcl
