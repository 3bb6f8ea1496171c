// The application object, the screen, and forms.
//
// A program's main file:
//
//   int main(int argc, char** argv) {
//     vcl::TApplication application(argc, argv);   // sets vcl::Application
//     vcl::Application->Initialize();
//     vcl::Application->CreateForm<TfrmKeyScopeMain>(frmKeyScopeMain);
//     vcl::Application->Run();
//   }
//
// The application object comes first: forms and controls live on the window system, which it
// starts. Tests make a TApplication of their own (TApplication() with no arguments), as many
// times in sequence as they like; the window system underneath is started once per process and
// kept. Modal windows in tests are answered through vcl/gui/Testing.h.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <vcl/Classes.h>
#include <vcl/gui/Controls.h>
#include <vcl/Placement.h>

namespace vcl {

class TForm;

// ---- TApplication ----

using TExceptionEvent = std::function<void(TObject* Sender, const std::exception& E)>;

// What the last reported exception showed: the box's title and text.
struct TExceptionReport {
  std::string Title;
  std::string Message;
};

class TApplication : public TComponent {
 public:
  // Starts the window system for the process (with these arguments) unless it runs already.
  TApplication(int& argc, char** argv);
  TApplication();
  ~TApplication() override;

  // The window system's part of the application: its message loop.
  class TImpl;

  void Initialize() {}

  // Makes a form owned by the application; the first one made becomes the main form.
  template <class T>
  T* CreateForm() {
    T* form = new T(this);  // owned by the application object
    if (!FMainForm) SetMainForm(form);
    return form;
  }
  template <class T>
  T* CreateForm(T*& Reference) {
    Reference = CreateForm<T>();
    return Reference;
  }

  TForm* MainForm() const { return FMainForm; }
  // Shows the main form and runs the message loop until the main form has closed.
  void Run();
  // Ends Run's loop (as closing the main form does).
  void Terminate();
  // Handles the events that are waiting, then returns.
  void ProcessMessages();

  // The title of message boxes; by default the program's executable name without extension.
  std::string Title() const;
  void SetTitle(const std::string& Value) { FTitle = Value; }

  // Called by Dispatch with the exception in flight: OnException when assigned, else
  // ShowException.
  void HandleException(TObject* Sender, const std::exception& E);
  // The standard error box: the message (a full stop added when it ends in neither '.' nor a
  // character below it) in a modal critical message box titled Title(), with an OK button.
  void ShowException(const std::exception& E);
  const TExceptionEvent& OnException() const { return FOnException; }
  void SetOnException(TExceptionEvent Value) { FOnException = std::move(Value); }

  // For tests: how many exceptions were reported (shown or passed to OnException) and what the
  // last one said.
  int ExceptionCount() const { return FExceptionCount; }
  const TExceptionReport& LastException() const { return FLastException; }

 protected:
  const char* ClassName() const override { return "TApplication"; }

 private:
  friend class TForm;
  void SetMainForm(TForm* Form);
  void MainFormClosed();

  TForm* FMainForm = nullptr;
  std::string FTitle;
  bool FTerminated = false;
  std::unique_ptr<TImpl> FImpl;
  TExceptionEvent FOnException;
  int FExceptionCount = 0;
  TExceptionReport FLastException;
};

// The application object while one exists.
extern TApplication* Application;

// ---- TScreen ----

class TScreen {
 public:
  TCursor Cursor() const { return FCursor; }
  // Any cursor but crDefault overrides the cursor of every window; crDefault ends that.
  void SetCursor(TCursor Value);
  int32_t PixelsPerInch() const { return ScreenPixelsPerInch; }
  int32_t Width() const;
  int32_t Height() const;

 private:
  TCursor FCursor = crDefault;
};

extern TScreen* Screen;

// ---- TForm ----

enum TBorderIcon : uint8_t { biSystemMenu, biMinimize, biMaximize, biHelp };
using TBorderIcons = TSet<TBorderIcon>;
enum TPosition : uint8_t {
  poDesigned,
  poDefault,
  poDefaultPosOnly,
  poDefaultSizeOnly,
  poScreenCenter,
  poDesktopCenter,
  poMainFormCenter,
  poOwnerFormCenter
};
enum TWindowState : uint8_t { wsNormal, wsMinimized, wsMaximized };
enum TCloseAction : uint8_t { caNone, caHide, caFree, caMinimize };
using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;

using TModalResult = int32_t;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = 1;
constexpr TModalResult mrCancel = 2;

// A top-level window. Left, Top, Width and Height are the outer frame in screen coordinates,
// as the designs give them; the client area inside follows from the classic frame metrics (a
// sizeable frame has 4-pixel borders and a 19-pixel caption, a single one 3-pixel borders and
// the same caption), so a 560 x 500 sizeable form has a 552 x 473 client area. The same metrics
// turn the real window back into outer coordinates, so the numbers read back are the numbers
// set. A form starts hidden.
class TForm : public TWinControl, public IWindowPlacement {
 public:
  explicit TForm(TComponent* AOwner);
  ~TForm() override;

  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& Value);

  // Outer frame (TControl's Left/Top/Width/Height mean it for a form).
  void SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight) override;
  void SetClientWidth(int32_t Value);
  void SetClientHeight(int32_t Value);

  // Set the border style and icons before the sizes: the client area is kept when they change.
  TFormBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TFormBorderStyle Value);
  TBorderIcons BorderIcons() const { return FBorderIcons; }
  void SetBorderIcons(TBorderIcons Value);
  TPosition Position() const { return FPosition; }
  void SetPosition(TPosition Value) { FPosition = Value; }
  TWindowState WindowState() const;
  void SetWindowState(TWindowState Value);

  // Fires OnShow, then shows the window (centred first for poScreenCenter), its frame moved to
  // lie wholly in a screen's work area and made no larger than it.
  void SetVisible(bool Value) override;
  // Shows the form modally: every other window is blocked until it closes; returns ModalResult
  // (mrCancel when closed by its close box or Close()).
  TModalResult ShowModal();
  TModalResult ModalResult() const { return FModalResult; }
  void SetModalResult(TModalResult Value);
  bool Modal() const { return FModal; }
  // Asks OnCloseQuery and, when it agrees, OnClose, whose action decides: caHide (the default)
  // hides the form, caFree hides it and frees it right after, caMinimize minimises it, caNone
  // keeps it open. The main form's closing ends Application->Run. The close box, the system
  // menu and Alt+F4 come here too.
  void Close();
  // The close query alone: OnCloseQuery's answer (false when the handler raised).
  bool CloseQuery();

  const TNotifyEvent& OnShow() const { return FOnShow; }
  void SetOnShow(TNotifyEvent Value) { FOnShow = std::move(Value); }
  const TCloseQueryEvent& OnCloseQuery() const { return FOnCloseQuery; }
  void SetOnCloseQuery(TCloseQueryEvent Value) { FOnCloseQuery = std::move(Value); }
  const TCloseEvent& OnClose() const { return FOnClose; }
  void SetOnClose(TCloseEvent Value) { FOnClose = std::move(Value); }

  // IWindowPlacement, from the real window: showCmd SW_SHOWNORMAL, SW_SHOWMINIMIZED or
  // SW_SHOWMAXIMIZED; rcNormalPosition the restored outer frame in screen coordinates; the
  // min and max positions -1, -1. Setting one restores the normal frame and the state (a hidden
  // form takes the state when it is shown). The frame is fitted first, so that the window can
  // be seen and closed: at least MinTrackSize(), at most the work area of the screen it belongs
  // to, and moved to lie wholly in that area (FittedInto). SW_HIDE and the other show commands
  // restore the normal state.
  bool GetWindowPlacement(TWindowPlacement& Placement) override;
  bool SetWindowPlacement(const TWindowPlacement& Placement) override;

  // The frame metrics in use: border width and caption height.
  int32_t FrameBorder() const;
  static constexpr int32_t CaptionHeight = 19;
  // The smallest frame a restored placement gets: a captioned window that shows its caption
  // and its close box (the window system's minimum tracking size).
  TPoint MinTrackSize() const;

 protected:
  const char* ClassName() const override { return "TForm"; }
  TRect BoundsRect() const override;

 public:
  // The form's peer beyond its control's (vcl/gui/WindowSystem.h): its window's show states,
  // closing and modal loop.
  class TImpl;

 private:
  friend class TImpl;
  TRect OuterFromClient(const TRect& Client) const;
  TRect ClientFromOuter(const TRect& Outer) const;
  void SetClientGeometry(const TRect& Client);
  // Before the window appears: its frame moved onto a screen as the placement rule moves it,
  // however small the frame is.
  void KeepOnScreen();
  void ApplyWindowFlags();
  void ApplySizePolicy();
  // The close box or Close(): true when the window may close.
  bool HandleCloseRequest();
  // The window system's part of a close: ending ShowModal's loop, minimising the window, and
  // freeing the form once the event that closed it is over (if the form still exists then).
  void EndModalLoop();
  void MinimizeWindow();
  void FreeAfterEvent();
  void DoShow();

  std::string FCaption;
  TFormBorderStyle FBorderStyle = bsSizeable;
  TBorderIcons FBorderIcons{biSystemMenu, biMinimize, biMaximize};
  TPosition FPosition = poDesigned;
  TWindowState FPendingState = wsNormal;
  TModalResult FModalResult = mrNone;
  bool FModal = false;
  bool FShowing = false;
  bool FClosing = false;
  TNotifyEvent FOnShow;
  TCloseQueryEvent FOnCloseQuery;
  TCloseEvent FOnClose;
  std::unique_ptr<TImpl> FFormImpl;
  // Expires with the form: what runs after a handler may have freed it asks this first.
  std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

}  // namespace vcl
