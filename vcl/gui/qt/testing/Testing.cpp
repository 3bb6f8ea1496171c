// The test-support interface on Qt: the user's input through QTest's events on the widgets,
// and what the widgets show.
#include "QtImpl.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFontInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>

#include <vcl/gui/MemoLines.h>
#include <QToolButton>
#include <QTreeView>
#include <QWindow>

namespace vcl::testing {
namespace {

QWidget* Required(const TControl& Control) {
  QWidget* widget = WidgetOf(Control);
  if (!widget) throw Exception(Format("Control '%s' has no window", Control.Name().c_str()));
  return widget;
}

// Where the client area of a control lies: the viewport of a scrolling view, else the widget.
QWidget* ClientOf(const TControl& Control) {
  QWidget* widget = Required(Control);
  if (auto* area = qobject_cast<QAbstractScrollArea*>(widget)) return area->viewport();
  return widget;
}

// Where typed keys go: the edit line of a combo box, else the widget.
QWidget* KeyTarget(const TControl& Control) {
  QWidget* widget = Required(Control);
  if (auto* combo = qobject_cast<QComboBox*>(widget); combo && combo->lineEdit())
    return combo->lineEdit();
  return widget;
}

// A left click at Pos of Target as the window system delivers the user's: through its window,
// so that a modal window blocks it. A window that is not on the screen gets the click directly.
void MouseClick(QWidget* Target, QPoint Pos) {
  QWidget* window = Target->window();
  QWindow* handle = window->windowHandle();
  if (handle && window->isVisible() && handle->isExposed()) {
    QTest::mouseClick(handle, Qt::LeftButton, {}, Target->mapTo(window, Pos));
  } else {
    QTest::mouseClick(Target, Qt::LeftButton, {}, Pos);
  }
}

Qt::Key QtKey(TKey Key) {
  switch (Key) {
    case TKey::Enter: return Qt::Key_Return;
    case TKey::Escape: return Qt::Key_Escape;
    case TKey::Tab: return Qt::Key_Tab;
    case TKey::Up: return Qt::Key_Up;
    case TKey::Down: return Qt::Key_Down;
    case TKey::Home: return Qt::Key_Home;
    case TKey::End: return Qt::Key_End;
    case TKey::PageUp: return Qt::Key_PageUp;
    case TKey::PageDown: return Qt::Key_PageDown;
    case TKey::Backspace: return Qt::Key_Backspace;
  }
  return Qt::Key_unknown;
}

}  // namespace

void Click(TControl& Control) {
  QWidget* widget = Required(Control);
  MouseClick(widget, widget->rect().center());
}

void Click(TUpDown& UpDown, int Direction) {
  QToolButton* arrow = Direction >= 0 ? UpButton(&UpDown) : DownButton(&UpDown);
  if (!arrow) throw Exception(Format("Control '%s' has no window", UpDown.Name().c_str()));
  MouseClick(arrow, arrow->rect().center());
}

void ClickAt(TControl& Control, int32_t X, int32_t Y) {
  MouseClick(ClientOf(Control), QPoint(X, Y));
}

void TypeText(TWinControl& Control, const std::string& Text) {
  QWidget* target = KeyTarget(Control);
  target->setFocus(Qt::OtherFocusReason);
  // QTest types ASCII by its keys; any other character comes as the text of a key without a
  // key code, as an input method delivers it.
  for (char32_t c : ToQString(Text).toUcs4()) {
    if (c > 0 && c < 0x80) {
      QTest::keyClick(target, static_cast<char>(c));
      continue;
    }
    const QString text = QString::fromUcs4(&c, 1);
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &release);
  }
}

void PressKey(TWinControl& Control, TKey Key) {
  QWidget* target = KeyTarget(Control);
  target->setFocus(Qt::OtherFocusReason);
  QTest::keyClick(target, QtKey(Key));
}

void SelectItem(TListBox& List, int32_t Index) {
  QListWidget* list = ListWidget(&List);
  if (!list || Index < 0 || Index >= list->count())
    throw EStringListError(Format("List index out of bounds (%d)", Index));
  list->scrollToItem(list->item(Index));
  const QRect rect = list->visualItemRect(list->item(Index));
  MouseClick(list->viewport(), QPoint(rect.left() + 4, rect.center().y()));
}

void SelectItem(TComboBox& Combo, int32_t Index) {
  QComboBox* combo = ComboWidget(&Combo);
  if (!combo || Index < 0 || Index >= combo->count())
    throw EStringListError(Format("List index out of bounds (%d)", Index));
  // What the drop-down list does when the user picks a row.
  combo->setCurrentIndex(Index);
  Q_EMIT combo->activated(Index);
}

void ClickNode(TTreeView& Tree, TTreeNode& Node) {
  for (TTreeNode* up = Node.Parent(); up; up = up->Parent()) up->SetExpanded(true);
  QTreeView* tree = TreeWidget(&Tree);
  if (!tree) throw Exception(Format("Control '%s' has no window", Tree.Name().c_str()));
  tree->scrollTo(IndexOf(&Node));
  QCoreApplication::processEvents();
  const QRect rect = tree->visualRect(IndexOf(&Node));
  if (!rect.isValid()) throw Exception("The node's row is not on the screen");
  // Near the start of the row, which stays inside the view however deep the node sits.
  const QPoint at(std::min(rect.left() + 6, tree->viewport()->width() - 2), rect.center().y());
  MouseClick(tree->viewport(), at);
}

TTreeNode* NodeAt(TTreeView& Tree, int32_t X, int32_t Y) {
  QTreeView* tree = TreeWidget(&Tree);
  return tree ? NodeOf(tree->indexAt(QPoint(X, Y))) : nullptr;
}

void ClickCloseBox(TForm& Form) { Required(Form)->close(); }

void Wait(int Ms) { QTest::qWait(Ms); }

bool WaitUntil(const std::function<bool()>& Done, int TimeoutMs) {
  QElapsedTimer clock;
  clock.start();
  while (!Done() && clock.elapsed() < TimeoutMs) QTest::qWait(5);
  return Done();
}

bool Showing(const TControl& Control) {
  const QWidget* widget = WidgetOf(Control);
  return widget && widget->isVisible();
}

bool HasFocus(const TControl& Control) {
  const QWidget* widget = WidgetOf(Control);
  return widget && widget->hasFocus();
}

TRect ScreenRect(const TControl& Control) {
  if (dynamic_cast<const TForm*>(&Control)) {
    return {Control.Left(), Control.Top(), Control.Left() + Control.Width(),
            Control.Top() + Control.Height()};
  }
  const QWidget* widget = Required(Control);
  return FromQRect(QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()));
}

std::string ShownText(const TControl& Control) {
  const QWidget* widget = Required(Control);
  if (widget->isWindow()) return FromQString(widget->windowTitle());
  if (auto* label = qobject_cast<const QLabel*>(widget)) return FromQString(label->text());
  if (auto* button = qobject_cast<const QAbstractButton*>(widget))
    return FromQString(button->text());
  if (auto* edit = qobject_cast<const QLineEdit*>(widget)) return FromQString(edit->text());
  if (auto* combo = qobject_cast<const QComboBox*>(widget))
    return FromQString(combo->currentText());
  if (auto* memo = qobject_cast<const QPlainTextEdit*>(widget)) {
    if (const TMemoLineView* view = LineViewOf(static_cast<const TMemo&>(Control)))
      return view->Lines().Joined("\n");
    return FromQString(memo->toPlainText());
  }
  return {};
}

TColor ShownColor(const TControl& Control) {
  const QWidget* widget = Required(Control);
  return QColorToColor(widget->palette().color(QPalette::Active, Peer(Control).ColorRole));
}

TColor ShownFontColor(const TControl& Control) {
  const QWidget* widget = Required(Control);
  const QPalette::ColorRole role = Peer(Control).ColorRole == QPalette::Base ? QPalette::Text
                                                                             : QPalette::WindowText;
  return QColorToColor(widget->palette().color(QPalette::Active, role));
}

std::string ShownFontFamily(const TControl& Control) {
  return FromQString(QFontInfo(Required(Control)->font()).family());
}

int32_t ShownFontPixels(const TControl& Control) {
  return QFontInfo(Required(Control)->font()).pixelSize();
}

void ScrollToEnd(TMemo& Memo) {
  auto* area = qobject_cast<QAbstractScrollArea*>(Required(Memo));
  if (const TMemoLineView* view = LineViewOf(Memo)) area = view->Area();
  area->verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
  QApplication::processEvents();
}

std::vector<std::string> ShownLines(TMemo& Memo) {
  QPlainTextEdit* memo = MemoWidget(&Memo);
  if (!memo) throw Exception(Format("Control '%s' has no window", Memo.Name().c_str()));
  std::vector<std::string> lines;
  if (const TMemoLineView* view = LineViewOf(Memo)) {
    // What the view drew last, drawn now.
    view->Area()->viewport()->repaint();
    int first = -1, last = -1;
    view->ShownRange(first, last);
    for (int i = first; i >= 0 && i <= last; ++i) lines.emplace_back(view->Lines().Line(i));
    return lines;
  }
  const QRect client = memo->viewport()->rect();
  const QTextBlock first = memo->cursorForPosition(client.topLeft()).block();
  const QTextBlock last = memo->cursorForPosition(client.bottomLeft()).block();
  for (QTextBlock block = first; block.isValid(); block = block.next()) {
    // The empty block after the last line break holds no line.
    if (block.next().isValid() || !block.text().isEmpty())
      lines.push_back(FromQString(block.text()));
    if (block == last) break;
  }
  return lines;
}

TBitmap Capture(TControl& Control) { return FromQImage(Required(Control)->grab().toImage()); }

}  // namespace vcl::testing
