// The Qt window system: the Qt application underneath, the message loop, the error box, the
// screen and its cursor.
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

// ---- the window system ----

namespace {

// The loop of Run while it runs.
class TQtLoop final : public TApplication::TImpl {
 public:
  void Run(const std::function<bool()>&) override { FLoop.exec(); }
  void Quit() override { FLoop.exit(0); }

 private:
  QEventLoop FLoop;
};

Qt::CursorShape ShapeOf(TCursor Cursor) {
  switch (Cursor) {
    case crHourGlass: return Qt::WaitCursor;
    case crIBeam: return Qt::IBeamCursor;
    default: return Qt::ArrowCursor;
  }
}

class TQtWindowSystem final : public TControlPeers {
 public:
  void Start(int* Argc, char** Argv) override { EnsureQtApplication(Argc, Argv); }
  std::unique_ptr<TApplication::TImpl> NewLoop() override { return std::make_unique<TQtLoop>(); }
  void ProcessMessages() override { QCoreApplication::processEvents(QEventLoop::AllEvents); }
  void ShowCursor(TCursor From, TCursor Cursor) override {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    if (Cursor == crDefault) {
      while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    } else if (From == crDefault) {
      QApplication::setOverrideCursor(QCursor(ShapeOf(Cursor)));
    } else {
      QApplication::changeOverrideCursor(QCursor(ShapeOf(Cursor)));
    }
  }
  void ShowErrorBox(const std::string& Title, const std::string& Text) override {
    QMessageBox box(QMessageBox::Critical, ToQString(Title), ToQString(Text), QMessageBox::Ok);
    box.setObjectName(QStringLiteral("vclExceptionBox"));
    StartModal(&box, testing::TModalKind::MessageBox);
    box.exec();
  }
  TRect ScreenRect() const override {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? FromQRect(screen->geometry()) : TRect{};
  }
  std::string ProgramName() const override {
    return FromQString(QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName());
  }
  std::unique_ptr<TTimer::TImpl> NewTimer(std::function<void()> Piece) override {
    return std::make_unique<TQtTimer>(std::move(Piece));
  }
};

}  // namespace

TWindowSystem& WindowSystem() {
  static TQtWindowSystem system;
  return system;
}

}  // namespace vcl
