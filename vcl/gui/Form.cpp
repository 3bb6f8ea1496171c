// The parts of a form that need no window system: the frame metrics between the outer frame and
// the client area, the border, the show sequence, the window state, the close query and what a
// close does, over the form's peer (vcl/gui/WindowSystem.h).
#include <vcl/gui/Forms.h>
#include <vcl/gui/FormPlacing.h>
#include <vcl/gui/WindowSystem.h>

namespace vcl {

int32_t TForm::FrameBorder() const {
  switch (FBorderStyle) {
    case bsNone: return 0;
    case bsSizeable:
    case bsSizeToolWin: return 4;
    default: return 3;
  }
}

TRect TForm::OuterFromClient(const TRect& Client) const {
  const int b = FrameBorder();
  const int caption = FBorderStyle == bsNone ? 0 : CaptionHeight;
  return {Client.left - b, Client.top - b - caption, Client.right + b, Client.bottom + b};
}

TRect TForm::ClientFromOuter(const TRect& Outer) const {
  const int b = FrameBorder();
  const int caption = FBorderStyle == bsNone ? 0 : CaptionHeight;
  TRect client{Outer.left + b, Outer.top + b + caption, Outer.right - b, Outer.bottom - b};
  if (client.right < client.left) client.right = client.left;
  if (client.bottom < client.top) client.bottom = client.top;
  return client;
}

void TForm::KeepOnScreen() {
  const TRect frame = BoundsRect();
  const TRect fitted = FittedOnScreen(frame, {0, 0});
  if (fitted.left == frame.left && fitted.top == frame.top && fitted.right == frame.right &&
      fitted.bottom == frame.bottom)
    return;
  SetBounds(fitted.left, fitted.top, fitted.right - fitted.left, fitted.bottom - fitted.top);
}

void TForm::SetBorderStyle(TFormBorderStyle Value) {
  FBorderStyle = Value;
  ApplyWindowFlags();
  ApplySizePolicy();  // a single or dialog frame keeps its size
}

void TForm::SetBorderIcons(TBorderIcons Value) {
  FBorderIcons = Value;
  ApplyWindowFlags();
}

void TForm::DoShow() {
  if (FOnShow) Dispatch(this, [&] { FOnShow(this); });
}

bool TForm::CloseQuery() {
  bool canClose = true;
  if (FOnCloseQuery) {
    // A handler that raises refuses the close: the window stays open.
    if (!Dispatch(this, [&] { FOnCloseQuery(this, canClose); })) return false;
  }
  return canClose;
}

bool TForm::HandleCloseRequest() {
  if (!CloseQuery()) {
    if (Modal()) FModalResult = mrNone;
    return false;
  }
  const bool isMain = Application && Application->MainForm() == this;
  TCloseAction action = caHide;
  if (FOnClose) {
    if (!Dispatch(this, [&] { FOnClose(this, action); })) action = caNone;
  }
  if (action == caNone) {
    if (Modal()) FModalResult = mrNone;
    return false;
  }
  if (Modal()) {
    if (FModalResult == mrNone) FModalResult = mrCancel;
    FVisible = false;
    EndModalLoop();
    return true;
  }
  if (isMain) {
    FVisible = false;
    Application->MainFormClosed();
    return true;
  }
  if (action == caMinimize) {
    MinimizeWindow();
    return false;
  }
  // Freed once the event that closed it is over.
  if (action == caFree) FreeAfterEvent();
  FVisible = false;
  return true;
}

bool TForm::TImpl::CloseRequested(TForm& Form) {
  if (Form.FClosing) return true;  // Close() has already asked and agreed
  return Form.HandleCloseRequest();
}

void TForm::SetVisible(bool Value) {
  if (!Impl()->HasWindow()) return;
  if (!Value) {
    FVisible = false;
    FFormImpl->HideWindow();
    // A modal form that is hidden ends its modal loop.
    if (FFormImpl->InModalLoop()) {
      if (FModalResult == mrNone) FModalResult = mrCancel;
      FFormImpl->EndModalLoop();
    }
    return;
  }
  if (FFormImpl->Showing() || FShowing) return;
  FShowing = true;
  // The show event comes first; the window appears after it, in what it left.
  DoShow();
  FShowing = false;
  if (!Impl()->HasWindow()) return;
  FVisible = true;
  if (CentredWhenShown(*this)) {
    // On the whole screen.
    const TRect screen = WindowSystem().ScreenRect();
    if (screen.right > screen.left) {
      const TRect outer = CentredOn(BoundsRect(), screen);
      SetBounds(outer.left, outer.top, outer.right - outer.left, outer.bottom - outer.top);
    }
  }
  KeepOnScreen();
  UpdateTabOrder();
  Realign();
  FFormImpl->ShowInState(FPendingState);
  // The focus starts on the first control in the Tab key order that can take it.
  std::vector<TControl*> chain;
  CollectTabChain(chain);
  FFormImpl->FocusFirstControl(chain);
}

TWindowState TForm::WindowState() const {
  if (!Impl()->HasWindow() || !FFormImpl->Showing()) return FPendingState;
  return FFormImpl->ShownState();
}

void TForm::SetWindowState(TWindowState Value) {
  FPendingState = Value;
  if (!Impl()->HasWindow() || !FFormImpl->Showing()) return;
  FFormImpl->SetShownState(Value);
}

void TForm::EndModalLoop() { FFormImpl->EndModalLoop(); }

void TForm::MinimizeWindow() {
  if (Impl()->HasWindow()) FFormImpl->SetShownState(wsMinimized);
}

void TForm::Close() {
  if (!HandleCloseRequest() || !Impl()->HasWindow()) return;
  FClosing = true;
  FFormImpl->CloseWindow();
  FClosing = false;
}

TModalResult TForm::ShowModal() {
  if (!Impl()->HasWindow() || Modal() || FFormImpl->Showing())
    throw Exception("Cannot make a visible window modal");
  FModalResult = mrNone;
  FModal = true;
  const std::weak_ptr<bool> alive = FAlive;
  std::unique_ptr<TImpl::TModalSession> session = FFormImpl->BeginModal();
  struct TEndModal {
    TForm& form;
    const std::weak_ptr<bool>& alive;
    TImpl::TModalSession& session;
    ~TEndModal() {
      session.Unblock();
      if (!alive.lock()) return;
      form.FModal = false;
      session.End();
      form.FVisible = false;
    }
  } endModal{*this, alive, *session};
  SetVisible(true);
  session->Started();
  if (alive.lock() && FFormImpl->Showing() && FModalResult == mrNone) session->Loop();
  return alive.lock() ? FModalResult : mrCancel;
}

void TForm::SetModalResult(TModalResult Value) {
  FModalResult = Value;
  if (Modal() && Value != mrNone) Close();
}

}  // namespace vcl
