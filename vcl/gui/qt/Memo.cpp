// TMemo: a multi-line edit whose lines are the paragraphs of the widget's document. Lines()
// reads and writes the document directly, so lines typed by the user and lines added from code
// are the same lines. Each line ends with a line break, as a memo's text ends with CR LF after
// every added line; a last line the user typed without one still counts.
#include "QtImpl.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace vcl {

// A line is a text block of the document, found by its number, and nothing is cached here. Unlike
// the list box's strings, these edits leave signals unblocked, so textChanged fires for changes
// from code as well.
class TMemo::TMemoStrings : public TStrings {
 public:
  explicit TMemoStrings(TMemo& AOwner) : FOwner(AOwner) {}

  int Count() const override {
    const QTextDocument* doc = Document();
    if (!doc) return 0;
    const int blocks = doc->blockCount();
    // An empty last block is only what follows the final line break. "A\n" has 2 blocks and counts
    // 1, "A\nB" has 2 and counts 2, and an empty document has 1 and counts 0.
    return doc->lastBlock().text().isEmpty() ? blocks - 1 : blocks;
  }
  std::string Strings(int Index) const override {
    Check(Index, Count());
    return FromQString(Document()->findBlockByNumber(Index).text());
  }
  void SetStrings(int Index, const std::string& S) override {
    Check(Index, Count());
    QTextCursor cursor(Document()->findBlockByNumber(Index));
    // Selects the line's text without its line break, so the insertion replaces the text and
    // leaves the following line where it is.
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(ToQString(S));
  }
  void Insert(int Index, const std::string& S) override {
    if (!Document())
      throw Exception(Format("Control '%s' has no parent window", FOwner.Name().c_str()));
    const int count = Count();
    Check(Index, count + 1);
    QTextDocument* doc = Document();
    // Appending C to "A\nB" first closes B and gives "A\nB\nC\n"; appending it to "A\nB\n" goes
    // straight into the empty last block, with the same result.
    if (Index == count) {
      QTextCursor cursor(doc);
      cursor.movePosition(QTextCursor::End);
      // A last line without its line break gets one first.
      if (!doc->lastBlock().text().isEmpty()) cursor.insertText(QStringLiteral("\n"));
      cursor.insertText(ToQString(S) + QLatin1Char('\n'));
    } else {
      // Inserted at the start of the line now at Index, which the new break pushes down: X at 1 in
      // "A\nB\n" gives "A\nX\nB\n".
      QTextCursor cursor(doc->findBlockByNumber(Index));
      cursor.insertText(ToQString(S) + QLatin1Char('\n'));
    }
  }
  void Delete(int Index) override {
    Check(Index, Count());
    QTextDocument* doc = Document();
    QTextBlock block = doc->findBlockByNumber(Index);
    QTextCursor cursor(block);
    // The selection runs to the start of the next block and so takes the line break along:
    // deleting 0 from "A\nB\n" leaves "B\n".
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
    if (MemoWidget(&FOwner)) MemoWidget(&FOwner)->clear();
  }

 protected:
  void SetUpdateState(bool Updating) override {
    QPlainTextEdit* memo = MemoWidget(&FOwner);
    if (!memo) return;
    memo->setUpdatesEnabled(!Updating);
    if (!Updating) memo->viewport()->update();
  }

 private:
  // Null without a widget. Count() is 0 then, so Check throws before the other methods use the
  // result.
  QTextDocument* Document() const {
    return MemoWidget(&FOwner) ? MemoWidget(&FOwner)->document() : nullptr;
  }
  static void Check(int Index, int Limit) {
    if (Index < 0 || Index >= Limit)
      throw EStringListError(Format("List index out of bounds (%d)", Index));
  }
  TMemo& FOwner;
};

TMemo::TMemo(TComponent* AOwner)
    : TWinControl(AOwner, MakeImpl(new QPlainTextEdit, QPalette::Base)),
      FLines(std::make_unique<TMemoStrings>(*this)) {  // widget owned by the control
  QPlainTextEdit* memo = MemoWidget(this);
  // Tab moves on to the next control instead of typing a tab character.
  memo->setTabChangesFocus(true);
  memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  memo->document()->setDocumentMargin(1);
  // With the memo as context, the connection ends together with the widget.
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
  // The breaks are passed as "\n", which the document turns into its paragraphs.
  MemoWidget(this)->setPlainText(ToQString(WithLineBreaks(Value, "\n")));
}

// A bar is either always shown or always hidden, never shown on demand. The value is kept even
// when there is no widget to apply it to.
void TMemo::SetScrollBars(TScrollStyle Value) {
  FScrollBars = Value;
  if (!MemoWidget(this)) return;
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
  // The document lays its text out in its own default font, so the font is given to it as well.
  if (MemoWidget(this)) MemoWidget(this)->document()->setDefaultFont(FontToQFont(Font()));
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
