// Modal windows on Qt as a test answers them: the queue of answers that every modal window of
// the library takes from once it is up, and the window as the answer sees it.
#include "QtImpl.h"

#include <deque>

#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QFontDialog>
#include <QFontInfo>
#include <QMessageBox>
#include <QTimer>

namespace vcl {
namespace {

std::deque<testing::TModalAnswer>& ModalAnswers() {
  static std::deque<testing::TModalAnswer> answers;
  return answers;
}

int g_modalCount = 0;

struct TFallback {
  testing::TModalAnswer Answer;
  int DelayMs = 5000;
};
TFallback& Fallback() {
  static TFallback fallback;
  return fallback;
}

// Closes Modal as its Cancel button or close box does.
void RejectWidget(QWidget* Modal) {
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
  }
  void SelectFont(const TFont& Font) override {
    if (auto* dialog = qobject_cast<QFontDialog*>(FWidget.data()))
      dialog->setCurrentFont(FontToQFont(Font));
  }
  TColor SelectedColor() const override {
    auto* dialog = qobject_cast<QColorDialog*>(FWidget.data());
    return dialog ? QColorToColor(dialog->currentColor()) : clNone;
  }
  void SelectColor(TColor Color) override {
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

}  // namespace

namespace testing {

void QueueModalAnswer(TModalAnswer Answer) { ModalAnswers().push_back(std::move(Answer)); }
int QueuedModalAnswers() { return static_cast<int>(ModalAnswers().size()); }
void ClearModalAnswers() { ModalAnswers().clear(); }
int ModalCount() { return g_modalCount; }

void SetModalFallback(TModalAnswer Answer, int DelayMs) {
  Fallback() = {std::move(Answer), DelayMs};
}

}  // namespace testing

void StartModal(QWidget* Modal, testing::TModalKind Kind) {
  ++g_modalCount;
  if (!Modal) return;
  QPointer<QWidget> target(Modal);
  if (ModalAnswers().empty()) {
    if (!Fallback().Answer) return;
    QTimer::singleShot(Fallback().DelayMs, Modal, [target, Kind, answer = Fallback().Answer] {
      if (!target || !target->isVisible()) return;
      TQtModalWindow window(target.data(), Kind);
      answer(window);
    });
    return;
  }
  testing::TModalAnswer answer = std::move(ModalAnswers().front());
  ModalAnswers().pop_front();
  // Runs inside the window's own modal loop, once it is up.
  QTimer::singleShot(0, Modal, [target, Kind, answer = std::move(answer)] {
    if (!target) return;
    TQtModalWindow window(target.data(), Kind);
    answer(window);
  });
}

QWidget* WidgetOf(const testing::TModalWindow& Window) {
  const auto* window = dynamic_cast<const TQtModalWindow*>(&Window);
  return window ? window->Widget() : nullptr;
}

void QueueModalAnswer(TWidgetAnswer Answer) {
  testing::QueueModalAnswer(
      [Answer = std::move(Answer)](testing::TModalWindow& Window) { Answer(WidgetOf(Window)); });
}

void SetModalFallback(TWidgetAnswer Answer, int DelayMs) {
  if (!Answer) {
    testing::SetModalFallback(nullptr, DelayMs);
    return;
  }
  testing::SetModalFallback([Answer = std::move(Answer)](
                                testing::TModalWindow& Window) { Answer(WidgetOf(Window)); },
                            DelayMs);
}

}  // namespace vcl
