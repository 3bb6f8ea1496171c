// Modal windows on Qt as a test answers them: the turn each modal window of the library takes
// from the queue of answers once it is up, and the window as the answer sees it.
#include "QtImpl.h"

#include <vcl/gui/ModalAnswers.h>

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QFontDialog>
#include <QFontInfo>
#include <QMessageBox>
#include <QTimer>

namespace vcl {
namespace {

// Closes Modal as its Cancel button or close box does.
void RejectWidget(QWidget* Modal) {
  // reject() ends a dialog with its rejected result. Any other widget, such as a form's, gets a
  // close event, which it may refuse.
  if (auto* dialog = qobject_cast<QDialog*>(Modal)) {
    dialog->reject();
  } else {
    Modal->close();
  }
}

class TQtModalWindow final : public testing::TModalWindow {
 public:
  TQtModalWindow(QWidget* AWidget, testing::TModalKind AKind) : FWidget(AWidget), FKind(AKind) {}
  QWidget* Widget() const { return FWidget.data(); }

  testing::TModalKind Kind() const override { return FKind; }
  std::string Caption() const override {
    return FWidget ? FromQString(FWidget->windowTitle()) : std::string();
  }
  std::string Text() const override {
    auto* box = qobject_cast<QMessageBox*>(FWidget.data());
    return box ? FromQString(box->text()) : std::string();
  }
  TForm* Form() const override {
    return FKind == testing::TModalKind::Form ? dynamic_cast<TForm*>(FindControl(FWidget.data()))
                                              : nullptr;
  }
  bool BlocksOtherWindows() const override {
    return FWidget && QApplication::activeModalWidget() == FWidget.data();
  }
  void GetSelectedFont(TFont& Font) const override {
    auto* dialog = qobject_cast<QFontDialog*>(FWidget.data());
    if (!dialog) return;
    const QFont font = dialog->currentFont();
    Font.SetName(FromQString(font.family()));
    const QFontInfo info(font);
    Font.SetHeight(-(font.pixelSize() > 0 ? font.pixelSize() : info.pixelSize()));
    TFontStyles style;
    if (font.bold()) style.Include(fsBold);
    if (font.italic()) style.Include(fsItalic);
    if (font.underline()) style.Include(fsUnderline);
    if (font.strikeOut()) style.Include(fsStrikeOut);
    Font.SetStyle(style);
    if (const QComboBox* colors = FontColorBox(dialog))
      Font.SetColor(static_cast<TColor>(colors->currentData().toInt()));
  }
  void SelectFont(const TFont& Font) override {
    if (auto* dialog = qobject_cast<QFontDialog*>(FWidget.data()))
      dialog->setCurrentFont(FontToQFont(Font));
  }
  TColor SelectedColor() const override {
    if (const QComboBox* colors = FontColorBox(FWidget.data()))
      return static_cast<TColor>(colors->currentData().toInt());
    auto* dialog = qobject_cast<QColorDialog*>(FWidget.data());
    return dialog ? QColorToColor(dialog->currentColor()) : clNone;
  }
  void SelectColor(TColor Color) override {
    if (QComboBox* colors = FontColorBox(FWidget.data())) {
      // The user picks the colour's row; a colour the box does not list cannot be picked.
      const int index = colors->findData(QVariant(static_cast<int>(ColorToRGB(Color))));
      if (index >= 0) colors->setCurrentIndex(index);
      return;
    }
    if (auto* dialog = qobject_cast<QColorDialog*>(FWidget.data()))
      dialog->setCurrentColor(ColorToQColor(Color));
  }
  void Accept() override {
    if (!FWidget) return;
    if (auto* dialog = qobject_cast<QDialog*>(FWidget.data())) {
      dialog->accept();
    } else if (TForm* form = Form()) {
      form->SetModalResult(mrOk);
    }
  }
  void Reject() override {
    if (FWidget) RejectWidget(FWidget.data());
  }
  void RejectLater(int DelayMs) override {
    QPointer<QWidget> target = FWidget;
    QTimer::singleShot(DelayMs, QCoreApplication::instance(), [target] {
      if (target) RejectWidget(target.data());
    });
  }

 private:
  QPointer<QWidget> FWidget;
  testing::TModalKind FKind;
};

// Activates Previous again when the modal window it watches is hidden.
class TComeBack final : public QObject {
 public:
  TComeBack(QWidget* APrevious, QObject* AParent) : QObject(AParent), FPrevious(APrevious) {}

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Event->type() != QEvent::Hide) return QObject::eventFilter(Watched, Event);
    QPointer<QWidget> previous = FPrevious;
    QTimer::singleShot(0, QCoreApplication::instance(), [previous] {
      if (previous && previous->isVisible() && previous->isEnabled() &&
          !QApplication::activeModalWidget())
        previous->activateWindow();
    });
    // Once: a form shown modally again gets a watcher of its own.
    Watched->removeEventFilter(this);
    deleteLater();
    return false;
  }

 private:
  QPointer<QWidget> FPrevious;
};

}  // namespace

void StartModal(QWidget* Modal, testing::TModalKind Kind) {
  if (Modal) {
    // The window that was active before is active again once the modal window goes, and so
    // the control that had the focus there has it again. A window manager may do so by
    // itself; without one nothing would.
    auto* comeBack = new TComeBack(QApplication::activeWindow(), Modal);  // owned by Modal
    Modal->installEventFilter(comeBack);
  }
  TModalTurn turn = TakeModalTurn(Modal != nullptr);
  if (!turn.Answer) return;
  QPointer<QWidget> target(Modal);
  // A queued answer runs inside the window's own modal loop, once it is up; the fallback only
  // on a window still shown by then.
  QTimer::singleShot(turn.DelayMs, Modal, [target, Kind, turn = std::move(turn)] {
    if (!target || (turn.Fallback && !target->isVisible())) return;
    TQtModalWindow window(target.data(), Kind);
    turn.Answer(window);
  });
}

QWidget* WidgetOf(const testing::TModalWindow& Window) {
  // Null for a TModalWindow of another class, and also when the widget has already been destroyed.
  const auto* window = dynamic_cast<const TQtModalWindow*>(&Window);
  return window ? window->Widget() : nullptr;
}

void QueueModalAnswer(TWidgetAnswer Answer) {
  testing::QueueModalAnswer(
      [Answer = std::move(Answer)](testing::TModalWindow& Window) { Answer(WidgetOf(Window)); });
}

void SetModalFallback(TWidgetAnswer Answer, int DelayMs) {
  // An empty function has to be passed on as nullptr. Wrapped in the lambda below it would look
  // like a real answer and throw std::bad_function_call when run.
  if (!Answer) {
    testing::SetModalFallback(nullptr, DelayMs);
    return;
  }
  testing::SetModalFallback([Answer = std::move(Answer)](
                                testing::TModalWindow& Window) { Answer(WidgetOf(Window)); },
                            DelayMs);
}

}  // namespace vcl
