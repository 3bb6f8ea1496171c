// TForm on Win32: a top-level window of our own class. Left, Top, Width and Height are its
// window rectangle, frame included, as Windows draws the frame; its show states, its close box
// and modal display.
#include "Win32Gui.h"

#include <algorithm>

namespace vcl {
namespace {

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

// The form's peer: its window's show states, the modal loop's state and whether the form still
// exists when work posted for it runs.
class TWin32Form final : public TForm::TImpl {
 public:
  explicit TWin32Form(TForm& AForm) : FForm(AForm) {}
  bool InModal = false;
  bool EndModal = false;
  std::shared_ptr<bool> Alive = std::make_shared<bool>(true);

  bool Showing() const override { return IsWindowVisible(Window()); }
  void ShowInState(TWindowState State) override {
    HWND window = Window();
    switch (State) {
      case wsMinimized: ShowWindow(window, SW_SHOWMINIMIZED); break;
      case wsMaximized: ShowWindow(window, SW_SHOWMAXIMIZED); break;
      case wsNormal: ShowWindow(window, SW_SHOWNORMAL); break;
    }
    SetForegroundWindow(window);
    UpdateWindow(window);
  }
  TWindowState ShownState() const override {
    if (IsIconic(Window())) return wsMinimized;
    if (IsZoomed(Window())) return wsMaximized;
    return wsNormal;
  }
  void SetShownState(TWindowState State) override {
    switch (State) {
      case wsMinimized: ShowWindow(Window(), SW_MINIMIZE); break;
      case wsMaximized: ShowWindow(Window(), SW_MAXIMIZE); break;
      case wsNormal: ShowWindow(Window(), SW_RESTORE); break;
    }
  }
  void HideWindow() override { ShowWindow(Window(), SW_HIDE); }
  void CloseWindow() override { ShowWindow(Window(), SW_HIDE); }
  void FocusFirstControl(const std::vector<TControl*>& Chain) override {
    HWND focus = GetFocus();
    if (!focus || !IsChild(Window(), focus)) FocusFirst(Chain);
  }
  bool InModalLoop() const override { return InModal; }
  void EndModalLoop() override { EndModal = true; }

  // Every other window of the program is disabled while the modal form is up; the main form
  // owns it.
  class TSession final : public TModalSession {
   public:
    explicit TSession(TWin32Form& AForm) : FForm(AForm), FAlive(AForm.Alive) {
      FForm.InModal = true;
      FForm.EndModal = false;
      EnumThreadWindows(
          GetCurrentThreadId(),
          [](HWND Other, LPARAM List) -> BOOL {
            auto* windows = reinterpret_cast<std::vector<HWND>*>(List);
            if (IsWindowVisible(Other) && IsWindowEnabled(Other)) windows->push_back(Other);
            return TRUE;
          },
          reinterpret_cast<LPARAM>(&FDisabled));
      for (HWND other : FDisabled) EnableWindow(other, FALSE);
      TForm* main = Application ? Application->MainForm() : nullptr;
      HWND owner = main && main != &FForm.FForm ? HandleOf(main) : nullptr;
      if (owner)
        SetWindowLongPtrA(FForm.Window(), GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
    }
    void Started() override { StartModal(FForm.Window(), testing::TModalKind::Form, &FForm.FForm); }
    void Loop() override {
      const std::weak_ptr<bool> alive = FAlive;
      TWin32Form& form = FForm;
      ModalLoop([&form, alive] {
        return !alive.lock() || form.EndModal || !IsWindowVisible(form.Window());
      });
    }
    void Unblock() override {
      for (HWND other : FDisabled) EnableWindow(other, TRUE);
    }
    void End() override {
      FForm.InModal = false;
      if (HWND window = FForm.Window()) ShowWindow(window, SW_HIDE);
      if (!FDisabled.empty()) SetActiveWindow(FDisabled.front());
    }

   private:
    TWin32Form& FForm;
    std::weak_ptr<bool> FAlive;
    std::vector<HWND> FDisabled;
  };
  std::unique_ptr<TModalSession> BeginModal() override { return std::make_unique<TSession>(*this); }
  // The window's close box, answered.
  void CloseBox() {
    if (CloseRequested(FForm) && Window()) ShowWindow(Window(), SW_HIDE);
  }
  // Gives the focus to the first control of Chain that can take it.
  static bool FocusFirst(const std::vector<TControl*>& Chain) {
    for (TControl* control : Chain) {
      HWND candidate = HandleOf(control);
      if (IsWindowVisible(candidate) && IsWindowEnabled(candidate)) {
        ::SetFocus(candidate);
        return true;
      }
    }
    return false;
  }

 private:
  HWND Window() const { return HandleOf(FForm); }
  TForm& FForm;
};

namespace {
TWin32Form* Win32Form(const std::unique_ptr<TForm::TImpl>& Impl) {
  return static_cast<TWin32Form*>(Impl.get());
}
}  // namespace

TForm::TForm(TComponent* AOwner)
    : TWinControl(AOwner, MakeOwnImpl(StyleFor(bsSizeable, {biSystemMenu, biMinimize, biMaximize}),
                                      ExStyleFor(bsSizeable))),
      FFormImpl(std::make_unique<TWin32Form>(*this)) {
  FVisible = false;
  SetDefaultColor(clBtnFace);
  ApplyColor();
  ApplyFont();
  Peer(this)->OnMessage = [this](UINT Message, WPARAM W, LPARAM L, LRESULT& Result) {
    switch (Message) {
      case WM_CLOSE:
        Result = 0;
        Win32Form(FFormImpl)->CloseBox();
        return true;
      case WM_GETMINMAXINFO:
        // The frame the program sets stands, however small; the user's dragging keeps the
        // system's smallest size.
        if (Peer(this)->Quiet) {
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
        } else {
          std::vector<TControl*> chain;
          CollectTabChain(chain);
          if (!TWin32Form::FocusFirst(chain)) return false;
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
  *Win32Form(FFormImpl)->Alive = false;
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
  Peer(this)->Quiet = true;
  SetWindowPos(window, nullptr, ALeft, ATop, std::max(AWidth, 0), std::max(AHeight, 0),
               SWP_NOZORDER | SWP_NOACTIVATE);
  Peer(this)->Quiet = false;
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

void TForm::FreeAfterEvent() {
  std::weak_ptr<bool> alive = Win32Form(FFormImpl)->Alive;
  RunLater(0, [this, alive] {
    if (alive.lock()) FreeComponent(this);
  });
}

}  // namespace vcl
