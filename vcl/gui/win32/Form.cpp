// TForm on Win32: a top-level window of our own class. Left, Top, Width and Height are its
// window rectangle, frame included, as Windows draws the frame; its show and close sequence,
// modal display, and the window placement through Get/SetWindowPlacement.
#include "Win32Gui.h"

#include <vcl/gui/FormPlacing.h>

#include <algorithm>

namespace vcl {
namespace {

static_assert(sizeof(WINDOWPLACEMENT) == sizeof(TWindowPlacement),
              "the placement record is Windows' own");

DWORD StyleFor(TFormBorderStyle Border, TBorderIcons Icons) {
  DWORD style = WS_CLIPCHILDREN;
  if (Border == bsNone) return style | WS_POPUP;
  style |= WS_CAPTION;
  if (Icons.Contains(biSystemMenu)) style |= WS_SYSMENU;
  const bool dialogLike = Border == bsDialog || Border == bsToolWindow || Border == bsSizeToolWin;
  if (Icons.Contains(biSystemMenu) && !dialogLike) {
    if (Icons.Contains(biMinimize)) style |= WS_MINIMIZEBOX;
    if (Icons.Contains(biMaximize)) style |= WS_MAXIMIZEBOX;
  }
  if (Border == bsSizeable || Border == bsSizeToolWin) style |= WS_THICKFRAME;
  if (Border == bsDialog) style |= DS_MODALFRAME;
  return style;
}

DWORD ExStyleFor(TFormBorderStyle Border);

// The window rectangle around a client rectangle, as Windows frames the form's style.
TRect FramedRect(const TRect& Client, TFormBorderStyle Border, TBorderIcons Icons);

DWORD ExStyleFor(TFormBorderStyle Border) {
  DWORD exStyle = WS_EX_CONTROLPARENT;
  if (Border == bsDialog) exStyle |= WS_EX_DLGMODALFRAME;
  if (Border == bsToolWindow || Border == bsSizeToolWin) exStyle |= WS_EX_TOOLWINDOW;
  return exStyle;
}

TRect FramedRect(const TRect& Client, TFormBorderStyle Border, TBorderIcons Icons) {
  RECT r{Client.left, Client.top, Client.right, Client.bottom};
  AdjustWindowRectEx(&r, StyleFor(Border, Icons), FALSE, ExStyleFor(Border));
  return {r.left, r.top, r.right, r.bottom};
}

}  // namespace

// What the form's window needs beyond TControl's: the modal loop's state and whether the form
// still exists when work posted for it runs.
class TForm::TImpl {
 public:
  bool InModalLoop = false;
  bool EndModal = false;
  std::shared_ptr<bool> Alive = std::make_shared<bool>(true);
  // Gives the focus to the first control in the form's Tab key order that can take it.
  static bool FocusFirstControl(const TForm& Form);
};

bool TForm::TImpl::FocusFirstControl(const TForm& Form) {
  std::vector<TControl*> chain;
  Form.CollectTabChain(chain);
  for (TControl* control : chain) {
    HWND candidate = HandleOf(control);
    if (IsWindowVisible(candidate) && IsWindowEnabled(candidate)) {
      ::SetFocus(candidate);
      return true;
    }
  }
  return false;
}

TForm::TForm(TComponent* AOwner)
    : TWinControl(AOwner, MakeOwnImpl(StyleFor(bsSizeable, {biSystemMenu, biMinimize, biMaximize}),
                                      ExStyleFor(bsSizeable))),
      FFormImpl(std::make_unique<TImpl>()) {
  FVisible = false;
  SetDefaultColor(clBtnFace);
  ApplyColor();
  ApplyFont();
  Impl()->OnMessage = [this](UINT Message, WPARAM W, LPARAM L, LRESULT& Result) {
    switch (Message) {
      case WM_CLOSE:
        Result = 0;
        if (FClosing) return true;  // Close() has already asked and agreed
        if (HandleCloseRequest() && HandleOf(this)) ShowWindow(HandleOf(this), SW_HIDE);
        return true;
      case WM_GETMINMAXINFO:
        // The frame the program sets stands, however small; the user's dragging keeps the
        // system's smallest size.
        if (Impl()->Quiet) {
          reinterpret_cast<MINMAXINFO*>(L)->ptMinTrackSize = {1, 1};
          Result = 0;
          return true;
        }
        return false;
      case WM_SIZE: Realign(); return false;
      case WM_ACTIVATE: {
        // Active again (after a modal window, or from another program): the focus goes back
        // to the control that had it, as the dialog manager does, not to the window itself,
        // which shows no focus.
        if (LOWORD(W) == WA_INACTIVE || HIWORD(W)) return false;
        HWND window = HandleOf(this);
        auto last = static_cast<HWND>(GetPropA(window, LastFocusProperty));
        if (last && IsChild(window, last) && IsWindowVisible(last) && IsWindowEnabled(last)) {
          ::SetFocus(last);
        } else if (!TImpl::FocusFirstControl(*this)) {
          return false;
        }
        Result = 0;
        return true;
      }
      case WM_COMMAND:
        // The dialog manager's Enter and Escape without a default button: nothing to do.
        return L == 0 && (LOWORD(W) == IDOK || LOWORD(W) == IDCANCEL);
      default: (void)L; return false;
    }
  };
}

TForm::~TForm() {
  *FFormImpl->Alive = false;
  // The controls go first, while the window they sit in still exists.
  DestroyComponents();
  if (Application && Application->FMainForm == this) Application->FMainForm = nullptr;
}

TRect TForm::BoundsRect() const {
  HWND window = HandleOf(this);
  if (!window) return {};
  RECT r;
  GetWindowRect(window, &r);
  return {r.left, r.top, r.right, r.bottom};
}

void TForm::SetClientGeometry(const TRect& Client) {
  const TRect outer = FramedRect(Client, FBorderStyle, FBorderIcons);
  SetBounds(outer.left, outer.top, outer.right - outer.left, outer.bottom - outer.top);
}

void TForm::SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight) {
  HWND window = HandleOf(this);
  if (!window) return;
  Impl()->Quiet = true;
  SetWindowPos(window, nullptr, ALeft, ATop, std::max(AWidth, 0), std::max(AHeight, 0),
               SWP_NOZORDER | SWP_NOACTIVATE);
  Impl()->Quiet = false;
  Realign();
}

void TForm::SetClientWidth(int32_t Value) {
  const TRect frame = FramedRect({0, 0, 0, 0}, FBorderStyle, FBorderIcons);
  SetBounds(Left(), Top(), std::max(Value, 0) + frame.right - frame.left, Height());
}

void TForm::SetClientHeight(int32_t Value) {
  const TRect frame = FramedRect({0, 0, 0, 0}, FBorderStyle, FBorderIcons);
  SetBounds(Left(), Top(), Width(), std::max(Value, 0) + frame.bottom - frame.top);
}

void TForm::SetCaption(const std::string& Value) {
  FCaption = Value;
  if (HandleOf(this)) SetWindowTextA(HandleOf(this), Value.c_str());
}

void TForm::ApplyWindowFlags() {
  HWND window = HandleOf(this);
  if (!window) return;
  // The client area stays as it is; the frame grows or shrinks around it.
  RECT client;
  GetClientRect(window, &client);
  MapWindowPoints(window, HWND_DESKTOP, reinterpret_cast<POINT*>(&client), 2);
  const LONG_PTR visible = GetWindowLongPtrA(window, GWL_STYLE) & WS_VISIBLE;
  SetWindowLongPtrA(window, GWL_STYLE,
                    static_cast<LONG_PTR>(StyleFor(FBorderStyle, FBorderIcons)) | visible);
  SetWindowLongPtrA(window, GWL_EXSTYLE, static_cast<LONG_PTR>(ExStyleFor(FBorderStyle)));
  const TRect outer = FramedRect({client.left, client.top, client.right, client.bottom},
                                 FBorderStyle, FBorderIcons);
  SetWindowPos(window, nullptr, outer.left, outer.top, outer.right - outer.left,
               outer.bottom - outer.top, SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void TForm::ApplySizePolicy() {
  // The frame itself decides: a sizeable frame can be dragged, a single one cannot.
}

TWindowState TForm::WindowState() const {
  HWND window = HandleOf(this);
  if (!window || !IsWindowVisible(window)) return FPendingState;
  if (IsIconic(window)) return wsMinimized;
  if (IsZoomed(window)) return wsMaximized;
  return wsNormal;
}

void TForm::SetWindowState(TWindowState Value) {
  FPendingState = Value;
  HWND window = HandleOf(this);
  if (!window || !IsWindowVisible(window)) return;
  switch (Value) {
    case wsMinimized: ShowWindow(window, SW_MINIMIZE); break;
    case wsMaximized: ShowWindow(window, SW_MAXIMIZE); break;
    case wsNormal: ShowWindow(window, SW_RESTORE); break;
  }
}

void TForm::SetVisible(bool Value) {
  HWND window = HandleOf(this);
  if (!window) return;
  if (!Value) {
    FVisible = false;
    ShowWindow(window, SW_HIDE);
    // A modal form that is hidden ends its modal loop.
    if (FFormImpl->InModalLoop) {
      if (FModalResult == mrNone) FModalResult = mrCancel;
      FFormImpl->EndModal = true;
    }
    return;
  }
  if (IsWindowVisible(window) || FShowing) return;
  FShowing = true;
  // The show event comes first; the window appears after it, in what it left.
  DoShow();
  FShowing = false;
  window = HandleOf(this);
  if (!window) return;
  FVisible = true;
  if (CentredWhenShown(*this)) {
    // On the whole screen.
    const TRect outer = CentredOn(BoundsRect(), {0, 0, GetSystemMetrics(SM_CXSCREEN),
                                                 GetSystemMetrics(SM_CYSCREEN)});
    SetBounds(outer.left, outer.top, outer.right - outer.left, outer.bottom - outer.top);
  }
  KeepOnScreen();
  UpdateTabOrder();
  Realign();
  switch (FPendingState) {
    case wsMinimized: ShowWindow(window, SW_SHOWMINIMIZED); break;
    case wsMaximized: ShowWindow(window, SW_SHOWMAXIMIZED); break;
    case wsNormal: ShowWindow(window, SW_SHOWNORMAL); break;
  }
  SetForegroundWindow(window);
  UpdateWindow(window);
  // The focus starts on the first control in the Tab key order that can take it.
  HWND focus = GetFocus();
  if (!focus || !IsChild(window, focus)) TImpl::FocusFirstControl(*this);
}

void TForm::EndModalLoop() { FFormImpl->EndModal = true; }

void TForm::MinimizeWindow() {
  if (HandleOf(this)) ShowWindow(HandleOf(this), SW_MINIMIZE);
}

void TForm::FreeAfterEvent() {
  std::weak_ptr<bool> alive = FFormImpl->Alive;
  RunLater(0, [this, alive] {
    if (alive.lock()) FreeComponent(this);
  });
}

void TForm::Close() {
  HWND window = HandleOf(this);
  if (!HandleCloseRequest() || !window) return;
  FClosing = true;
  ShowWindow(window, SW_HIDE);
  FClosing = false;
}

TModalResult TForm::ShowModal() {
  HWND window = HandleOf(this);
  if (!window || Modal() || IsWindowVisible(window))
    throw Exception("Cannot make a visible window modal");
  FModalResult = mrNone;
  FModal = true;
  FFormImpl->InModalLoop = true;
  FFormImpl->EndModal = false;
  // Every other window of the program is disabled while the modal form is up.
  std::vector<HWND> disabled;
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND Other, LPARAM List) -> BOOL {
        auto* windows = reinterpret_cast<std::vector<HWND>*>(List);
        if (IsWindowVisible(Other) && IsWindowEnabled(Other)) windows->push_back(Other);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&disabled));
  for (HWND other : disabled) EnableWindow(other, FALSE);
  HWND owner = Application && Application->MainForm() && Application->MainForm() != this
                   ? HandleOf(Application->MainForm())
                   : nullptr;
  if (owner) SetWindowLongPtrA(window, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
  std::weak_ptr<bool> alive = FFormImpl->Alive;
  struct TEndModal {
    TForm& form;
    std::vector<HWND>& disabled;
    std::weak_ptr<bool> alive;
    ~TEndModal() {
      for (HWND other : disabled) EnableWindow(other, TRUE);
      if (!alive.lock()) return;
      form.FFormImpl->InModalLoop = false;
      form.FModal = false;
      if (HWND w = HandleOf(&form)) ShowWindow(w, SW_HIDE);
      form.FVisible = false;
      if (!disabled.empty()) SetActiveWindow(disabled.front());
    }
  } endModal{*this, disabled, alive};
  SetVisible(true);
  StartModal(window, testing::TModalKind::Form, this);
  ModalLoop([this, alive] {
    return !alive.lock() || FFormImpl->EndModal || !IsWindowVisible(HandleOf(this));
  });
  return alive.lock() ? FModalResult : mrCancel;
}

// ---- the placement ----

std::vector<TRect> ScreenWorkAreas() {
  std::vector<TRect> areas;
  EnumDisplayMonitors(
      nullptr, nullptr,
      [](HMONITOR Monitor, HDC, LPRECT, LPARAM List) -> BOOL {
        MONITORINFO info{};
        info.cbSize = sizeof info;
        if (GetMonitorInfoA(Monitor, &info)) {
          auto& list = *reinterpret_cast<std::vector<TRect>*>(List);
          const TRect area{info.rcWork.left, info.rcWork.top, info.rcWork.right,
                           info.rcWork.bottom};
          if (info.dwFlags & MONITORINFOF_PRIMARY)
            list.insert(list.begin(), area);
          else
            list.push_back(area);
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&areas));
  return areas;
}

// What DefWindowProc gives a captioned window as its smallest tracking size.
TPoint TForm::MinTrackSize() const {
  return {GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
}

bool TForm::GetWindowPlacement(TWindowPlacement& Placement) {
  HWND window = HandleOf(this);
  if (!window) return false;
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  if (!::GetWindowPlacement(window, &placement)) return false;
  static_assert(sizeof placement == sizeof Placement);
  std::memcpy(static_cast<void*>(&Placement), &placement, sizeof Placement);
  // A form not shown yet reports the state it will be shown in.
  if (!IsWindowVisible(window)) {
    Placement.showCmd = ShowCmdOfState(FPendingState);
  }
  return true;
}

bool TForm::SetWindowPlacement(const TWindowPlacement& Placement) {
  HWND window = HandleOf(this);
  if (!window) return false;
  const TRect& normal = Placement.rcNormalPosition;
  if (normal.right <= normal.left || normal.bottom <= normal.top) return false;
  WINDOWPLACEMENT placement{};
  std::memcpy(&placement, &Placement, sizeof placement);
  placement.length = sizeof placement;
  placement.flags &= WPF_SETMINPOSITION | WPF_RESTORETOMAXIMIZED;
  const TRect fitted = FittedOnScreen(normal, MinTrackSize());
  placement.rcNormalPosition = {fitted.left, fitted.top, fitted.right, fitted.bottom};
  const TWindowState state = StateOfShowCmd(Placement.showCmd);
  const bool visible = IsWindowVisible(window);
  if (!visible) {
    // A hidden form takes the frame now and the state when it is shown.
    placement.showCmd = SW_HIDE;
    FPendingState = state;
    Impl()->Quiet = true;
    ::SetWindowPlacement(window, &placement);
    Impl()->Quiet = false;
    return true;
  }
  placement.showCmd = ShowCmdOfState(state);
  Impl()->Quiet = true;
  ::SetWindowPlacement(window, &placement);
  Impl()->Quiet = false;
  FPendingState = state;
  Realign();
  return true;
}

}  // namespace vcl
