// TForm: a top-level window with the class library's outer-frame geometry, its show and close
// sequence, and modal display.
#include <vcl/Forms.h>

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

namespace vcl {

// Watches the form's window: the close box asks the form, and the restored geometry is kept
// while the window is normal.
class TForm::TFormWatcher : public QObject {
 public:
  explicit TFormWatcher(TForm& AForm) : FForm(AForm) {}
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    QWidget* widget = FForm.Widget();
    if (Watched != widget) return false;
    switch (Event->type()) {
      case QEvent::Close:
        if (FForm.FClosing) return false;  // Close() has already asked and agreed
        if (!FForm.HandleCloseRequest()) {
          Event->ignore();
          return true;
        }
        return false;
      case QEvent::Move:
      case QEvent::Resize:
        if (!(widget->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))) {
          FForm.FNormalClient = widget->geometry();
        }
        return false;
      default:
        return false;
    }
  }

 private:
  TForm& FForm;
};

TForm::TForm(TComponent* AOwner)
    : TWinControl(AOwner, new QWidget(nullptr, Qt::Window)),  // owned by the control
      FWatcher(std::make_unique<TFormWatcher>(*this)) {
  QWidget* widget = Widget();
  widget->setAttribute(Qt::WA_DeleteOnClose, false);
  widget->installEventFilter(FWatcher.get());
  FVisible = false;
  SetDefaultColor(clBtnFace);
  ApplyColor();
  ApplyFont();
  ApplyWindowFlags();
  FNormalClient = widget->geometry();
}

TForm::~TForm() {
  // The controls go first, while the window they sit in still exists.
  DestroyComponents();
  if (QWidget* widget = Widget()) widget->removeEventFilter(FWatcher.get());
  if (Application && Application->FMainForm == this) Application->FMainForm = nullptr;
}

int32_t TForm::FrameBorder() const {
  switch (FBorderStyle) {
    case bsNone: return 0;
    case bsSizeable:
    case bsSizeToolWin: return 4;
    default: return 3;
  }
}

QRect TForm::OuterFromClient(const QRect& Client) const {
  const int b = FrameBorder();
  const int caption = FBorderStyle == bsNone ? 0 : CaptionHeight;
  return Client.adjusted(-b, -b - caption, b, b);
}

QRect TForm::ClientFromOuter(const QRect& Outer) const {
  const int b = FrameBorder();
  const int caption = FBorderStyle == bsNone ? 0 : CaptionHeight;
  QRect client = Outer.adjusted(b, b + caption, -b, -b);
  if (client.width() < 0) client.setWidth(0);
  if (client.height() < 0) client.setHeight(0);
  return client;
}

QRect TForm::BoundsRect() const {
  return Widget() ? OuterFromClient(Widget()->geometry()) : QRect();
}

void TForm::SetClientGeometry(const QRect& Client) {
  QWidget* widget = Widget();
  if (!widget) return;
  // A fixed size gives way to the new one, then holds again.
  widget->setMinimumSize(0, 0);
  widget->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  widget->setGeometry(Client);
  if (!(widget->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))) {
    FNormalClient = Client;
  }
  ApplySizePolicy();
  // A hidden window gets its resize event only when shown; the layout must not wait for it.
  Realign();
}

void TForm::SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight) {
  SetClientGeometry(ClientFromOuter(QRect(ALeft, ATop, AWidth, AHeight)));
}

void TForm::SetClientWidth(int32_t Value) {
  if (QWidget* widget = Widget()) SetClientGeometry(QRect(widget->pos(), QSize(std::max(Value, 0), widget->height())));
}

void TForm::SetClientHeight(int32_t Value) {
  if (QWidget* widget = Widget()) SetClientGeometry(QRect(widget->pos(), QSize(widget->width(), std::max(Value, 0))));
}

void TForm::SetCaption(const std::string& Value) {
  FCaption = Value;
  if (Widget()) Widget()->setWindowTitle(ToQString(Value));
}

void TForm::SetBorderStyle(TFormBorderStyle Value) {
  FBorderStyle = Value;
  ApplyWindowFlags();
  ApplySizePolicy();
}

void TForm::SetBorderIcons(TBorderIcons Value) {
  FBorderIcons = Value;
  ApplyWindowFlags();
}

void TForm::ApplyWindowFlags() {
  QWidget* widget = Widget();
  if (!widget) return;
  Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint;
  if (FBorderStyle == bsNone) {
    flags |= Qt::FramelessWindowHint;
  } else {
    flags |= Qt::WindowTitleHint;
    if (FBorderIcons.Contains(biSystemMenu)) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    const bool dialogLike = FBorderStyle == bsDialog || FBorderStyle == bsToolWindow || FBorderStyle == bsSizeToolWin;
    if (FBorderIcons.Contains(biSystemMenu) && !dialogLike) {
      if (FBorderIcons.Contains(biMinimize)) flags |= Qt::WindowMinimizeButtonHint;
      if (FBorderIcons.Contains(biMaximize)) flags |= Qt::WindowMaximizeButtonHint;
    }
    if (FBorderStyle == bsToolWindow || FBorderStyle == bsSizeToolWin) flags |= Qt::Tool;
  }
  const bool wasVisible = widget->isVisible();
  widget->setWindowFlags(flags);
  if (wasVisible) widget->show();  // changing the flags hides a window
}

void TForm::ApplySizePolicy() {
  QWidget* widget = Widget();
  if (!widget) return;
  const bool fixed = FBorderStyle == bsSingle || FBorderStyle == bsDialog || FBorderStyle == bsToolWindow;
  if (fixed) {
    widget->setFixedSize(widget->size());
  } else {
    widget->setMinimumSize(0, 0);
    widget->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  }
}

TWindowState TForm::WindowState() const {
  const QWidget* widget = Widget();
  if (!widget || !widget->isVisible()) return FPendingState;
  const Qt::WindowStates state = widget->windowState();
  if (state & Qt::WindowMinimized) return wsMinimized;
  if (state & Qt::WindowMaximized) return wsMaximized;
  return wsNormal;
}

void TForm::SetWindowState(TWindowState Value) {
  FPendingState = Value;
  QWidget* widget = Widget();
  if (!widget || !widget->isVisible()) return;
  switch (Value) {
    case wsMinimized: widget->showMinimized(); break;
    case wsMaximized: widget->showMaximized(); break;
    case wsNormal: widget->showNormal(); break;
  }
}

void TForm::DoShow() {
  if (FOnShow) Dispatch(this, [&] { FOnShow(this); });
}

void TForm::SetVisible(bool Value) {
  QWidget* widget = Widget();
  if (!widget) return;
  if (!Value) {
    FVisible = false;
    widget->hide();
    // A modal form that is hidden ends its modal loop.
    if (FModalLoop) {
      if (FModalResult == mrNone) FModalResult = mrCancel;
      FModalLoop->exit(0);
    }
    return;
  }
  if (widget->isVisible() || FShowing) return;
  FShowing = true;
  // The show event comes first; the window appears after it, in what it left.
  DoShow();
  FShowing = false;
  if (!Widget()) return;
  FVisible = true;
  if (FPosition == poScreenCenter || FPosition == poDesktopCenter ||
      (FPosition == poMainFormCenter && !(Application && Application->MainForm() != this))) {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
      // The whole screen, as the class library centres: (screen - window) div 2.
      const QRect area = screen->geometry();
      QRect outer = BoundsRect();
      outer.moveTopLeft(QPoint(area.x() + (area.width() - outer.width()) / 2,
                               area.y() + (area.height() - outer.height()) / 2));
      SetClientGeometry(ClientFromOuter(outer));
    }
  }
  UpdateTabOrder();
  Realign();
  switch (FPendingState) {
    case wsMinimized: widget->showMinimized(); break;
    case wsMaximized: widget->showMaximized(); break;
    case wsNormal: widget->show(); break;
  }
  // The focus starts on the first control in the Tab key order that can take it.
  if (!widget->focusWidget()) {
    std::vector<QWidget*> chain;
    CollectTabChain(chain);
    for (QWidget* candidate : chain) {
      if (candidate->isVisible() && candidate->isEnabled() && (candidate->focusPolicy() & Qt::TabFocus)) {
        candidate->setFocus(Qt::TabFocusReason);
        break;
      }
    }
  }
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
    FModalLoop->exit(0);
    return true;
  }
  if (isMain) {
    FVisible = false;
    Application->MainFormClosed();
    return true;
  }
  if (action == caMinimize) {
    if (Widget()) Widget()->showMinimized();
    return false;
  }
  if (action == caFree) {
    // Freed once the event that closed it is over; the widget lives exactly as long as the form.
    QPointer<QWidget> alive(Widget());
    QTimer::singleShot(0, QCoreApplication::instance(), [this, alive] {
      if (alive) FreeComponent(this);
    });
  }
  FVisible = false;
  return true;
}

void TForm::Close() {
  QWidget* widget = Widget();
  if (!HandleCloseRequest() || !widget) return;
  FClosing = true;
  widget->close();
  FClosing = false;
}

void TForm::SetModalResult(TModalResult Value) {
  FModalResult = Value;
  if (Modal() && Value != mrNone) Close();
}

TModalResult TForm::ShowModal() {
  QWidget* widget = Widget();
  if (!widget || Modal()) throw Exception("Cannot make a visible window modal");
  if (widget->isVisible()) throw Exception("Cannot make a visible window modal");
  FModalResult = mrNone;
  QEventLoop loop;
  FModalLoop = &loop;
  widget->setWindowModality(Qt::ApplicationModal);
  struct TEndModal {
    TForm& form;
    ~TEndModal() {
      form.FModalLoop = nullptr;
      if (QWidget* w = form.Widget()) {
        w->hide();
        w->setWindowModality(Qt::NonModal);
      }
      form.FVisible = false;
    }
  } endModal{*this};
  SetVisible(true);
  StartModal(widget);
  if (widget->isVisible() && FModalResult == mrNone) loop.exec(QEventLoop::DialogExec);
  return FModalResult;
}

}  // namespace vcl
