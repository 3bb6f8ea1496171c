// The parts of the application object that need no window system: the one dispatch of event
// handlers, the choice between OnException and the standard error box and the box's text, and
// the screen's size.
#include <vcl/gui/Forms.h>
#include <vcl/gui/WindowSystem.h>

#include <cstdio>

namespace vcl {

TApplication* Application = nullptr;

bool Dispatch(TObject* Sender, const std::function<void()>& Handler) {
  auto report = [Sender](const std::exception& error) {
    if (Application) {
      Application->HandleException(Sender, error);
    } else {
      std::fprintf(stderr, "%s\n", error.what());
    }
  };
  try {
    Handler();
    return true;
  } catch (const std::exception& error) {
    report(error);
  } catch (...) {
    report(Exception("Unknown exception"));
  }
  return false;
}

TApplication::TApplication(int& argc, char** argv) : TComponent(nullptr) {
  WindowSystem().Start(&argc, argv);
  Application = this;
  SetApplicationOwner(this);
}

TApplication::TApplication() : TComponent(nullptr) {
  WindowSystem().Start(nullptr, nullptr);
  Application = this;
  SetApplicationOwner(this);
}

TApplication::~TApplication() {
  // The forms go while the application object is still there to report their last events.
  DestroyComponents();
  Screen->SetCursor(crDefault);
  if (Application == this) Application = nullptr;
  if (ApplicationOwner() == this) SetApplicationOwner(nullptr);
}

void TApplication::Run() {
  if (!FMainForm) return;
  FTerminated = false;
  FImpl = WindowSystem().NewLoop();
  FMainForm->Show();
  if (!FTerminated) FImpl->Run([this] { return FTerminated; });
  FImpl.reset();
}

void TApplication::Terminate() {
  FTerminated = true;
  if (FImpl) FImpl->Quit();
}

void TApplication::ProcessMessages() { WindowSystem().ProcessMessages(); }

void TApplication::SetMainForm(TForm* Form) { FMainForm = Form; }

void TApplication::MainFormClosed() { Terminate(); }

void TApplication::HandleException(TObject* Sender, const std::exception& E) {
  if (FOnException) {
    ++FExceptionCount;
    FLastException = {Title(), E.what()};
    try {
      FOnException(Sender, E);
    } catch (const std::exception& inner) {
      ShowException(inner);
    }
    return;
  }
  ShowException(E);
}

std::string TApplication::Title() const {
  if (!FTitle.empty()) return FTitle;
  return WindowSystem().ProgramName();
}

void TApplication::ShowException(const std::exception& E) {
  std::string message = E.what();
  // The class library ends a sentence that has no full stop of its own.
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') message += '.';
  ++FExceptionCount;
  FLastException = {Title(), message};
  WindowSystem().ShowErrorBox(FLastException.Title, message);
}

namespace {
TScreen TheScreen;
}  // namespace

TScreen* Screen = &TheScreen;

void TScreen::SetCursor(TCursor Value) {
  if (Value == FCursor) return;
  WindowSystem().ShowCursor(FCursor, Value);
  FCursor = Value;
}

int32_t TScreen::Width() const {
  const TRect screen = WindowSystem().ScreenRect();
  return screen.right - screen.left;
}
int32_t TScreen::Height() const {
  const TRect screen = WindowSystem().ScreenRect();
  return screen.bottom - screen.top;
}

}  // namespace vcl
