// TMemo: a multi-line edit whose lines are the paragraphs of the widget's document. Lines()
// reads and writes the document directly, so lines typed by the user and lines added from code
// are the same lines. Each line ends with a line break, as a memo's text ends with CR LF after
// every added line; a last line the user typed without one still counts. A very large text is
// shown by a view of its own over the edit control (TMemoLineView).
#include "QtImpl.h"

#include <algorithm>

#include <QAbstractScrollArea>
#include <QKeyEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <vcl/gui/MemoLines.h>

namespace vcl {

namespace {

class TEditLines final : public TStrings {
 public:
  explicit TEditLines(TQtPeer& APeer) : FPeer(APeer) {}

  int Count() const override {
    const QTextDocument* doc = Document();
    if (!doc) return 0;
    const int blocks = doc->blockCount();
    return doc->lastBlock().text().isEmpty() ? blocks - 1 : blocks;
  }
  std::string Strings(int Index) const override {
    Check(Index, Count());
    return FromQString(Document()->findBlockByNumber(Index).text());
  }
  void SetStrings(int Index, const std::string& S) override {
    Check(Index, Count());
    QTextCursor cursor(Document()->findBlockByNumber(Index));
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(ToQString(S));
  }
  void Insert(int Index, const std::string& S) override {
    if (!Document())
      throw Exception(Format("Control '%s' has no parent window", FPeer.Control->Name().c_str()));
    const int count = Count();
    Check(Index, count + 1);
    QTextDocument* doc = Document();
    if (Index == count) {
      QTextCursor cursor(doc);
      cursor.movePosition(QTextCursor::End);
      // A last line without its line break gets one first.
      if (!doc->lastBlock().text().isEmpty()) cursor.insertText(QStringLiteral("\n"));
      cursor.insertText(ToQString(S) + QLatin1Char('\n'));
    } else {
      QTextCursor cursor(doc->findBlockByNumber(Index));
      cursor.insertText(ToQString(S) + QLatin1Char('\n'));
    }
  }
  void Delete(int Index) override {
    Check(Index, Count());
    QTextDocument* doc = Document();
    QTextBlock block = doc->findBlockByNumber(Index);
    QTextCursor cursor(block);
    if (block.next().isValid()) {
      cursor.setPosition(block.next().position(), QTextCursor::KeepAnchor);
    } else {
      // The last line, typed without a line break: take the break before it with it.
      if (block.previous().isValid()) cursor.setPosition(block.position() - 1);
      cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    }
    cursor.removeSelectedText();
  }
  void Clear() override {
    if (Memo()) Memo()->clear();
  }

 protected:
  void SetUpdateState(bool Updating) override {
    QPlainTextEdit* memo = Memo();
    if (!memo) return;
    memo->setUpdatesEnabled(!Updating);
    if (!Updating) memo->viewport()->update();
  }

 private:
  QPlainTextEdit* Memo() const { return static_cast<QPlainTextEdit*>(FPeer.Widget.data()); }
  QTextDocument* Document() const { return Memo() ? Memo()->document() : nullptr; }
  static void Check(int Index, int Limit) {
    if (Index < 0 || Index >= Limit)
      throw EStringListError(Format("List index out of bounds (%d)", Index));
  }
  TQtPeer& FPeer;
};

}  // namespace

// ---- the view of a very large text ----

// The area of TMemoLineView: the scroll bar's value is the top line.
class TLineViewArea final : public QAbstractScrollArea {
 public:
  TLineViewArea(QPlainTextEdit* Edit, const TLineStore& Lines)
      : QAbstractScrollArea(Edit), FEdit(Edit), FLines(Lines) {
    setFrameStyle(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    Edit->installEventFilter(this);
  }

  // The lines or the edit control's settings changed: place, scroll range and picture anew.
  void Changed() {
    setVerticalScrollBarPolicy(FEdit->verticalScrollBarPolicy());
    setGeometry(FEdit->contentsRect());
    FitScrollBar();
    viewport()->update();
  }

  int FirstShown = -1, LastShown = -1;

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Watched == FEdit && Event->type() == QEvent::Resize) Changed();
    return QAbstractScrollArea::eventFilter(Watched, Event);
  }
  void resizeEvent(QResizeEvent* Event) override {
    QAbstractScrollArea::resizeEvent(Event);
    FitScrollBar();
  }
  void scrollContentsBy(int, int) override { viewport()->update(); }
  void keyPressEvent(QKeyEvent* Event) override {
    QScrollBar* bar = verticalScrollBar();
    switch (Event->key()) {
      case Qt::Key_Up: bar->triggerAction(QAbstractSlider::SliderSingleStepSub); break;
      case Qt::Key_Down: bar->triggerAction(QAbstractSlider::SliderSingleStepAdd); break;
      case Qt::Key_PageUp: bar->triggerAction(QAbstractSlider::SliderPageStepSub); break;
      case Qt::Key_PageDown: bar->triggerAction(QAbstractSlider::SliderPageStepAdd); break;
      case Qt::Key_Home: bar->triggerAction(QAbstractSlider::SliderToMinimum); break;
      case Qt::Key_End: bar->triggerAction(QAbstractSlider::SliderToMaximum); break;
      default: QAbstractScrollArea::keyPressEvent(Event); return;
    }
    Event->accept();
  }
  void paintEvent(QPaintEvent*) override {
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::Text));
    const int height = viewport()->height();
    FirstShown = LastShown = -1;
    qreal y = Margin;
    for (int i = verticalScrollBar()->value(); i < FLines.Count() && y < height; ++i) {
      QTextLayout layout;
      Lay(i, layout);
      layout.draw(&painter, QPointF(Margin, y));
      y += layout.boundingRect().height();
      if (FirstShown < 0) FirstShown = i;
      LastShown = i;
    }
  }

 private:
  static constexpr int Margin = 1;  // as the edit control's document margin

  // Line Index laid out in rows as wide as the text may be, wrapped as the edit control wraps.
  void Lay(int Index, QTextLayout& Layout) const {
    const std::string_view line = FLines.Line(Index);
    Layout.setText(ToQString(std::string(line)));
    Layout.setFont(font());
    QTextOption option;
    const bool wrap = FEdit->lineWrapMode() != QPlainTextEdit::NoWrap;
    option.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    Layout.setTextOption(option);
    const qreal width = std::max(viewport()->width() - 2 * Margin, 1);
    qreal y = 0;
    Layout.beginLayout();
    for (QTextLine row = Layout.createLine(); row.isValid(); row = Layout.createLine()) {
      if (wrap) row.setLineWidth(width);
      row.setPosition(QPointF(0, y));
      y += row.height();
    }
    Layout.endLayout();
  }
  int PixelsHigh(int Index) const {
    QTextLayout layout;
    Lay(Index, layout);
    return static_cast<int>(layout.boundingRect().height() + 0.5);
  }
  void FitScrollBar() {
    const int page = viewport()->height() - 2 * Margin;
    const int last =
        LastPageTop(FLines.Count(), page, [this](int Index) { return PixelsHigh(Index); });
    const int rowHeight = std::max(QFontMetrics(font()).lineSpacing(), 1);
    QScrollBar* bar = verticalScrollBar();
    bar->setRange(0, last);
    bar->setSingleStep(1);
    bar->setPageStep(std::max(page / rowHeight, 1));
  }

  QPlainTextEdit* FEdit;
  const TLineStore& FLines;
};

TMemoLineView::TMemoLineView(QPlainTextEdit* Edit, const TLineStore& Lines)
    : FLines(Lines), FArea(new TLineViewArea(Edit, Lines)) {}  // the area belongs to Edit

TMemoLineView::~TMemoLineView() { delete FArea.data(); }

QAbstractScrollArea* TMemoLineView::Area() const { return FArea.data(); }

void TMemoLineView::ShownRange(int& First, int& Last) const {
  First = FArea ? FArea->FirstShown : -1;
  Last = FArea ? FArea->LastShown : -1;
}

void TMemoLineView::Changed() {
  if (FArea) FArea->Changed();
}

// ---- the memo's lines ----

namespace {

class TQtMemo final : public TMemoPeer {
 public:
  explicit TQtMemo(TQtPeer& APeer) : FPeer(APeer), FEdit(APeer) {}
  bool HasWindow() const override { return Memo() != nullptr; }
  TStrings& EditLines() override { return FEdit; }
  void SetEditLines(const TLineStore& Lines) override {
    if (!Memo()) return;
    const QSignalBlocker quiet(Memo());
    Memo()->setPlainText(ToQString(Lines.Joined("\n")));
  }
  void ShowLineView(const TLineStore* Lines) override {
    QPlainTextEdit* memo = Memo();
    if (!Lines) {
      const bool focused = FView && FView->Area() && FView->Area()->hasFocus();
      if (memo) memo->setFocusProxy(nullptr);
      FView.reset();
      if (memo && focused) memo->setFocus();
      return;
    }
    if (!memo) return;
    {
      const QSignalBlocker quiet(memo);
      memo->clear();
    }
    FView = std::make_unique<TMemoLineView>(memo, *Lines);
    QAbstractScrollArea* area = FView->Area();
    const bool focused = memo->hasFocus();
    memo->setFocusProxy(area);
    area->show();
    area->raise();
    if (focused) area->setFocus();
  }
  void LineViewChanged() override {
    if (FView) FView->Changed();
  }
  TMemoLineView* LineView() const override { return FView.get(); }

 private:
  QPlainTextEdit* Memo() const { return static_cast<QPlainTextEdit*>(FPeer.Widget.data()); }
  TQtPeer& FPeer;
  TEditLines FEdit;
  std::unique_ptr<TMemoLineView> FView;
};

}  // namespace

std::unique_ptr<TMemoPeer> TControlPeers::MemoOf(TControl::TImpl& Memo) {
  return std::make_unique<TQtMemo>(static_cast<TQtPeer&>(Memo));
}

// ---- the memo ----

TMemo::TMemo(TComponent* AOwner)
    : TWinControl(AOwner, MakeImpl(new QPlainTextEdit, QPalette::Base)),
      FMemoPeer(WindowSystem().MemoOf(*Impl())),
      FLines(
          std::make_unique<TMemoStrings>(*this,
                                         FMemoPeer->EditLines())) {  // widget owned by the control
  QPlainTextEdit* memo = MemoWidget(this);
  memo->setTabChangesFocus(true);
  memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  memo->document()->setDocumentMargin(1);
  QObject::connect(memo, &QPlainTextEdit::textChanged, memo, [this] {
    if (FOnChange) Dispatch(this, [&] { FOnChange(this); });
  });
  SetDefaultColor(clWindow);
  ApplyColor();
  SetTabStop(true);
}

// Defined here because the unique_ptr needs the complete TMemoStrings to delete it.
TMemo::~TMemo() = default;

QPlainTextEdit* MemoWidget(const TMemo* Control) {
  return static_cast<QPlainTextEdit*>(WidgetOf(Control));
}

TStrings& TMemo::Lines() { return *FLines; }

std::string TMemo::Text() const { return FLines->Text(); }

void TMemo::SetText(const std::string& Value) {
  if (!MemoWidget(this)) return;
  if (FLines->ViewLines()) FLines->Clear();  // the edit control shows the text again
  MemoWidget(this)->setPlainText(ToQString(WithLineBreaks(Value, "\n")));
}

void TMemo::SetScrollBars(TScrollStyle Value) {
  FScrollBars = Value;
  if (!MemoWidget(this)) return;
  struct TFollow {
    TMemo& Memo;
    ~TFollow() { Memo.FMemoPeer->LineViewChanged(); }
  } follow{*this};
  const bool vertical = Value == ssVertical || Value == ssBoth;
  const bool horizontal = Value == ssHorizontal || Value == ssBoth;
  MemoWidget(this)->setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn
                                                        : Qt::ScrollBarAlwaysOff);
  MemoWidget(this)->setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn
                                                            : Qt::ScrollBarAlwaysOff);
}

void TMemo::SetWordWrap(bool Value) {
  FWordWrap = Value;
  if (MemoWidget(this))
    MemoWidget(this)->setLineWrapMode(Value ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
  FMemoPeer->LineViewChanged();
}

// The widget alone holds this state: without one it reads false, and SetReadOnly has no effect.
bool TMemo::ReadOnly() const { return MemoWidget(this) && MemoWidget(this)->isReadOnly(); }

void TMemo::SetReadOnly(bool Value) {
  if (MemoWidget(this)) MemoWidget(this)->setReadOnly(Value);
}

void TMemo::SetBorderStyle(TBorderStyle Value) {
  FBorderStyle = Value;
  if (MemoWidget(this))
    MemoWidget(this)->setFrameStyle(Value == bsNone ? QFrame::NoFrame
                                                    : (QFrame::StyledPanel | QFrame::Sunken));
}

void TMemo::ApplyFont() {
  TControl::ApplyFont();
  if (MemoWidget(this)) MemoWidget(this)->document()->setDefaultFont(FontToQFont(Font()));
  FMemoPeer->LineViewChanged();  // the rows' heights follow the font
}

void TMemo::ApplyColor() {
  TControl::ApplyColor();
  if (!MemoWidget(this)) return;
  QPalette palette = MemoWidget(this)->palette();
  const QColor background = ColorToQColor(Color());
  // Both roles get the colour, so the background is the same whichever of them the viewport is
  // filled with.
  palette.setColor(QPalette::Base, background);
  palette.setColor(QPalette::Window, background);
  MemoWidget(this)->setPalette(palette);
  MemoWidget(this)->viewport()->setAutoFillBackground(true);
}

}  // namespace vcl
