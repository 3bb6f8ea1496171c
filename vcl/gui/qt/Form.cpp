// TForm on Qt: a top-level window with the class library's outer-frame geometry, its show and close
// sequence, and modal display.
#include "QtImpl.h"

#include <vcl/gui/FormPlacing.h>

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#if defined(__linux__) && __has_include(<xcb/xcb.h>) && __has_include(<dlfcn.h>)
#define VCL_OPENBOX_BUTTONS 1
#include <dlfcn.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#endif

namespace vcl {

#ifdef VCL_OPENBOX_BUTTONS
namespace {

// Openbox takes no notice of the Motif hints that say which caption buttons a window wants, and
// it gives every normal, dialog and utility window a minimise and a maximise button, fixed size
// or not (a fixed window's maximise button then does nothing). The only windows it draws with a
// close box alone are the toolbar and menu kinds, so a captioned form that offers neither box is
// marked as a toolbar window when Openbox manages the desktop. Other window managers follow the
// Motif hints Qt already writes and are left alone. The X calls go through the connection of
// Qt's own X platform, so nothing here links against the X libraries.
class TOpenboxButtons {
 public:
  static void MarkCloseBoxOnly(QWidget* Widget) {
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection) return;
    static const TOpenboxButtons api;
    if (!api.FLoaded) return;
    const xcb_window_t window = static_cast<xcb_window_t>(Widget->winId());
    if (!window || !api.RunsUnderOpenbox(connection, window)) return;
    const xcb_atom_t type = api.Atom(connection, "_NET_WM_WINDOW_TYPE");
    const xcb_atom_t toolbar = api.Atom(connection, "_NET_WM_WINDOW_TYPE_TOOLBAR");
    if (!type || !toolbar) return;
    api.FChangeProperty(connection, XCB_PROP_MODE_REPLACE, window, type, XCB_ATOM_ATOM, 32, 1,
                        &toolbar);
    api.FFlush(connection);
  }

 private:
  TOpenboxButtons() {
    // Qt's X platform has loaded the library; this only looks it up.
    FLibrary = dlopen("libxcb.so.1", RTLD_LAZY | RTLD_NOLOAD);
    if (!FLibrary) return;
    FLoaded = Load(FInternAtom, "xcb_intern_atom") &&
              Load(FInternAtomReply, "xcb_intern_atom_reply") &&
              Load(FGetProperty, "xcb_get_property") &&
              Load(FGetPropertyReply, "xcb_get_property_reply") &&
              Load(FValue, "xcb_get_property_value") &&
              Load(FValueLength, "xcb_get_property_value_length") &&
              Load(FQueryTree, "xcb_query_tree") && Load(FQueryTreeReply, "xcb_query_tree_reply") &&
              Load(FChangeProperty, "xcb_change_property") && Load(FFlush, "xcb_flush");
  }

  template <typename F>
  bool Load(F& Function, const char* Name) {
    Function = reinterpret_cast<F>(dlsym(FLibrary, Name));
    return Function != nullptr;
  }

  template <typename T>
  struct TFree {
    void operator()(T* Reply) const { std::free(Reply); }
  };
  template <typename T>
  using TReply = std::unique_ptr<T, TFree<T>>;

  xcb_atom_t Atom(xcb_connection_t* Connection, const char* Name) const {
    const TReply<xcb_intern_atom_reply_t> reply(
        FInternAtomReply(Connection,
                         FInternAtom(Connection, 0, static_cast<uint16_t>(std::strlen(Name)), Name),
                         nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
  }

  // The property's value, empty when the window lacks it.
  std::string Property(xcb_connection_t* Connection, xcb_window_t Window, xcb_atom_t Name,
                       xcb_atom_t Type) const {
    const TReply<xcb_get_property_reply_t> reply(
        FGetPropertyReply(Connection, FGetProperty(Connection, 0, Window, Name, Type, 0, 64),
                          nullptr));
    if (!reply || reply->type != Type) return {};
    const int length = FValueLength(reply.get());
    return length > 0 ? std::string(static_cast<const char*>(FValue(reply.get())),
                                    static_cast<size_t>(length))
                      : std::string();
  }

  // The window manager names itself on the window that the root's _NET_SUPPORTING_WM_CHECK points
  // to.
  bool RunsUnderOpenbox(xcb_connection_t* Connection, xcb_window_t Window) const {
    const TReply<xcb_query_tree_reply_t> tree(
        FQueryTreeReply(Connection, FQueryTree(Connection, Window), nullptr));
    if (!tree) return false;
    const xcb_atom_t check = Atom(Connection, "_NET_SUPPORTING_WM_CHECK");
    const xcb_atom_t name = Atom(Connection, "_NET_WM_NAME");
    const xcb_atom_t utf8 = Atom(Connection, "UTF8_STRING");
    if (!check || !name || !utf8) return false;
    const std::string supporting = Property(Connection, tree->root, check, XCB_ATOM_WINDOW);
    if (supporting.size() != sizeof(xcb_window_t)) return false;
    xcb_window_t wm = 0;
    std::memcpy(&wm, supporting.data(), sizeof wm);
    return Property(Connection, wm, name, utf8) == "Openbox";
  }

  void* FLibrary = nullptr;
  bool FLoaded = false;
  decltype(&xcb_intern_atom) FInternAtom = nullptr;
  decltype(&xcb_intern_atom_reply) FInternAtomReply = nullptr;
  decltype(&xcb_get_property) FGetProperty = nullptr;
  decltype(&xcb_get_property_reply) FGetPropertyReply = nullptr;
  decltype(&xcb_get_property_value) FValue = nullptr;
  decltype(&xcb_get_property_value_length) FValueLength = nullptr;
  decltype(&xcb_query_tree) FQueryTree = nullptr;
  decltype(&xcb_query_tree_reply) FQueryTreeReply = nullptr;
  decltype(&xcb_change_property) FChangeProperty = nullptr;
  decltype(&xcb_flush) FFlush = nullptr;
};

}  // namespace
#endif

// A captioned window without minimise and maximise boxes, told so in the ways the running
// window manager heeds. Needs the native window, so it runs just before the window is shown.
static void MarkCaptionButtons(QWidget* Widget) {
#ifdef VCL_OPENBOX_BUTTONS
  const Qt::WindowFlags flags = Widget->windowFlags();
  if ((flags & Qt::FramelessWindowHint) || !(flags & Qt::WindowTitleHint)) return;
  if (flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)) return;
  TOpenboxButtons::MarkCloseBoxOnly(Widget);
#else
  (void)Widget;
#endif
}

// The form's peer: watches its window, so that the close box asks the form and the restored
// geometry is kept while the window is normal, and runs its modal loop.
class TQtForm final : public QObject, public TForm::TImpl {
 public:
  explicit TQtForm(TForm& AForm) : FForm(AForm) {}
  // A form freed by a handler while it is shown modally ends its modal loop.
  ~TQtForm() override {
    if (ModalLoop) ModalLoop->exit(0);
  }
  // The loop of ShowModal while it runs.
  QEventLoop* ModalLoop = nullptr;
  // The restored client geometry, kept while minimised or maximised.
  TRect NormalClient;

  bool eventFilter(QObject* Watched, QEvent* Event) override {
    QWidget* widget = WidgetOf(&FForm);
    if (Watched != widget) return false;
    switch (Event->type()) {
      case QEvent::Close:
        if (!CloseRequested(FForm)) {
          Event->ignore();
          return true;
        }
        return false;
      case QEvent::Move:
      case QEvent::Resize:
        if (!(widget->windowState() &
              (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))) {
          NormalClient = FromQRect(widget->geometry());
        }
        return false;
      default: return false;
    }
  }

  bool Showing() const override { return Widget()->isVisible(); }
  void ShowInState(TWindowState State) override {
    MarkCaptionButtons(Widget());
    SetShownState(State);
  }
  TWindowState ShownState() const override {
    const Qt::WindowStates state = Widget()->windowState();
    if (state & Qt::WindowMinimized) return wsMinimized;
    if (state & Qt::WindowMaximized) return wsMaximized;
    return wsNormal;
  }
  void SetShownState(TWindowState State) override {
    switch (State) {
      case wsMinimized: Widget()->showMinimized(); break;
      case wsMaximized: Widget()->showMaximized(); break;
      case wsNormal: Widget()->showNormal(); break;
    }
  }
  void HideWindow() override { Widget()->hide(); }
  void CloseWindow() override { Widget()->close(); }
  void FocusFirstControl(const std::vector<TControl*>& Chain) override {
    if (Widget()->focusWidget()) return;
    for (TControl* control : Chain) {
      QWidget* candidate = WidgetOf(control);
      if (!candidate) continue;
      if (candidate->isVisible() && candidate->isEnabled() &&
          (candidate->focusPolicy() & Qt::TabFocus)) {
        candidate->setFocus(Qt::TabFocusReason);
        break;
      }
    }
  }
  bool InModalLoop() const override { return ModalLoop != nullptr; }
  void EndModalLoop() override { ModalLoop->exit(0); }

  // The loop of the modal session; the window is application-modal meanwhile.
  class TSession final : public TModalSession {
   public:
    explicit TSession(TQtForm& AForm) : FForm(AForm) {
      FForm.ModalLoop = &FLoop;
      FForm.Widget()->setWindowModality(Qt::ApplicationModal);
    }
    void Started() override { StartModal(FForm.Widget(), testing::TModalKind::Form); }
    void Loop() override { FLoop.exec(QEventLoop::DialogExec); }
    void Unblock() override {}
    void End() override {
      FForm.ModalLoop = nullptr;
      if (QWidget* widget = FForm.Widget()) {
        widget->hide();
        widget->setWindowModality(Qt::NonModal);
      }
    }

   private:
    TQtForm& FForm;
    QEventLoop FLoop;
  };
  std::unique_ptr<TModalSession> BeginModal() override { return std::make_unique<TSession>(*this); }

 private:
  QWidget* Widget() const { return WidgetOf(&FForm); }
  TForm& FForm;
};

namespace {
TQtForm* QtForm(const std::unique_ptr<TForm::TImpl>& Impl) {
  return static_cast<TQtForm*>(Impl.get());
}
}  // namespace

TForm::TForm(TComponent* AOwner)
    : TWinControl(AOwner, MakeImpl(new QWidget(nullptr, Qt::Window))),  // owned by the control
      FFormImpl(std::make_unique<TQtForm>(*this)) {
  QWidget* widget = WidgetOf(this);
  widget->setAttribute(Qt::WA_DeleteOnClose, false);
  widget->installEventFilter(QtForm(FFormImpl));
  FVisible = false;
  SetDefaultColor(clBtnFace);
  ApplyColor();
  ApplyFont();
  ApplyWindowFlags();
  QtForm(FFormImpl)->NormalClient = FromQRect(widget->geometry());
}

TForm::~TForm() {
  // The controls go first, while the window they sit in still exists.
  DestroyComponents();
  if (QWidget* widget = WidgetOf(this)) widget->removeEventFilter(QtForm(FFormImpl));
  if (Application && Application->FMainForm == this) Application->FMainForm = nullptr;
}

TRect TForm::BoundsRect() const {
  return WidgetOf(this) ? OuterFromClient(FromQRect(WidgetOf(this)->geometry())) : TRect{};
}

void TForm::SetClientGeometry(const TRect& Client) {
  QWidget* widget = WidgetOf(this);
  if (!widget) return;
  // A fixed size gives way to the new one, then holds again.
  widget->setMinimumSize(0, 0);
  widget->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  widget->setGeometry(ToQRect(Client));
  if (!(widget->windowState() &
        (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))) {
    QtForm(FFormImpl)->NormalClient = Client;
  }
  ApplySizePolicy();
  // A hidden window gets its resize event only when shown; the layout must not wait for it.
  Realign();
}

void TForm::SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight) {
  SetClientGeometry(ClientFromOuter({ALeft, ATop, ALeft + AWidth, ATop + AHeight}));
}

void TForm::SetClientWidth(int32_t Value) {
  if (QWidget* widget = WidgetOf(this))
    SetClientGeometry(FromQRect(QRect(widget->pos(), QSize(std::max(Value, 0), widget->height()))));
}

void TForm::SetClientHeight(int32_t Value) {
  if (QWidget* widget = WidgetOf(this))
    SetClientGeometry(FromQRect(QRect(widget->pos(), QSize(widget->width(), std::max(Value, 0)))));
}

void TForm::SetCaption(const std::string& Value) {
  FCaption = Value;
  if (WidgetOf(this)) WidgetOf(this)->setWindowTitle(ToQString(Value));
  ApplyHint();
}

void TForm::ApplyWindowFlags() {
  QWidget* widget = WidgetOf(this);
  if (!widget) return;
  Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint;
  if (FBorderStyle == bsNone) {
    flags |= Qt::FramelessWindowHint;
  } else {
    flags |= Qt::WindowTitleHint;
    if (FBorderIcons.Contains(biSystemMenu))
      flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    const bool dialogLike = FBorderStyle == bsDialog || FBorderStyle == bsToolWindow ||
                            FBorderStyle == bsSizeToolWin;
    if (FBorderIcons.Contains(biSystemMenu) && !dialogLike) {
      if (FBorderIcons.Contains(biMinimize)) flags |= Qt::WindowMinimizeButtonHint;
      if (FBorderIcons.Contains(biMaximize)) flags |= Qt::WindowMaximizeButtonHint;
    }
    if (FBorderStyle == bsToolWindow || FBorderStyle == bsSizeToolWin) flags |= Qt::Tool;
  }
  const bool wasVisible = widget->isVisible();
  widget->setWindowFlags(flags);
  if (wasVisible) {
    MarkCaptionButtons(widget);
    widget->show();  // changing the flags hides a window
  }
}

void TForm::ApplySizePolicy() {
  QWidget* widget = WidgetOf(this);
  if (!widget) return;
  const bool fixed = FBorderStyle == bsSingle || FBorderStyle == bsDialog ||
                     FBorderStyle == bsToolWindow;
  if (fixed) {
    widget->setFixedSize(widget->size());
  } else {
    widget->setMinimumSize(0, 0);
    widget->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  }
}

void TForm::FreeAfterEvent() {
  // The widget lives exactly as long as the form.
  QPointer<QWidget> alive(WidgetOf(this));
  QTimer::singleShot(0, QCoreApplication::instance(), [this, alive] {
    if (alive) FreeComponent(this);
  });
}

TRect NormalClientOf(const TForm::TImpl& Impl) {
  return static_cast<const TQtForm&>(Impl).NormalClient;
}

}  // namespace vcl
