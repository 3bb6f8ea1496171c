// The parts of the application object that need no window system: the one dispatch of event
// handlers and the choice between OnException and the standard error box.
#include <vcl/gui/Forms.h>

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

}  // namespace vcl
