// The application object: the Qt application underneath, the message loop, the one dispatch
// of event handlers and the standard error box.
#include "QtImpl.h"

#include <cstdio>
#include <deque>
#include <filesystem>

#include <QApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QMessageBox>
#include <QScreen>
#include <QStyleFactory>
#include <QTimer>

// Leak reports that a sanitizer build of a GUI program must not count: fontconfig, under Qt,
// keeps its caches for the life of the process. LeakSanitizer asks for this list itself; in
// other builds nothing calls the function.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace vcl {

namespace {

// The process's Qt application: made by the first TApplication and kept until the process
// ends, so that tests can make one TApplication after another.
QApplication* EnsureQtApplication(int* argc, char** argv) {
  if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) return existing;
  static int Argc = 1;
  static std::string ExePath;
  static char* Argv[2] = {nullptr, nullptr};
  if (!argc || *argc < 1 || !argv) {
    std::error_code error;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    ExePath = error ? std::string("vcl") : exe.string();
    Argv[0] = ExePath.data();
    argc = &Argc;
    argv = Argv;
  }
  // Reachable for the whole run through this static; never freed, as Qt's own globals may
  // still refer to it while the process ends.
  static QApplication* TheQtApplication = new QApplication(*argc, argv);
  // The message loop ends with the main form, not with the last window.
  TheQtApplication->setQuitOnLastWindowClosed(false);
  // The forms are laid out in fixed pixels; one style everywhere keeps their controls' own
  // margins the same on every desktop.
  if (QStyle* style = QStyleFactory::create(QStringLiteral("Fusion")))
    QApplication::setStyle(style);
  return TheQtApplication;
}

}  // namespace

TApplication::TApplication(int& argc, char** argv) : TComponent(nullptr) {
  EnsureQtApplication(&argc, argv);
  Application = this;
  SetApplicationOwner(this);
}

TApplication::TApplication() : TComponent(nullptr) {
  EnsureQtApplication(nullptr, nullptr);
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

// The loop of Run while it runs.
class TApplication::TImpl : public QEventLoop {};

void TApplication::Run() {
  if (!FMainForm) return;
  FTerminated = false;
  FImpl = std::make_unique<TImpl>();
  FMainForm->Show();
  if (!FTerminated) FImpl->exec();
  FImpl.reset();
}

void TApplication::Terminate() {
  FTerminated = true;
  if (FImpl) FImpl->exit(0);
}

void TApplication::ProcessMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

std::string TApplication::Title() const {
  if (!FTitle.empty()) return FTitle;
  return FromQString(QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName());
}

void TApplication::ShowException(const std::exception& E) {
  std::string message = E.what();
  // The class library ends a sentence that has no full stop of its own.
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') message += '.';
  ++FExceptionCount;
  FLastException = {Title(), message};
  QMessageBox box(QMessageBox::Critical, ToQString(FLastException.Title), ToQString(message),
                  QMessageBox::Ok);
  box.setObjectName(QStringLiteral("vclExceptionBox"));
  StartModal(&box, testing::TModalKind::MessageBox);
  box.exec();
}

// ---- TScreen ----

namespace {
TScreen TheScreen;

Qt::CursorShape ShapeOf(TCursor Cursor) {
  switch (Cursor) {
    case crHourGlass: return Qt::WaitCursor;
    case crIBeam: return Qt::IBeamCursor;
    default: return Qt::ArrowCursor;
  }
}
}  // namespace

TScreen* Screen = &TheScreen;

void TScreen::SetCursor(TCursor Value) {
  if (Value == FCursor) return;
  const bool haveGui = qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
  if (haveGui) {
    if (Value == crDefault) {
      while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    } else if (FCursor == crDefault) {
      QApplication::setOverrideCursor(QCursor(ShapeOf(Value)));
    } else {
      QApplication::changeOverrideCursor(QCursor(ShapeOf(Value)));
    }
  }
  FCursor = Value;
}

int32_t TScreen::Width() const {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->geometry().width() : 0;
}

int32_t TScreen::Height() const {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->geometry().height() : 0;
}

}  // namespace vcl
