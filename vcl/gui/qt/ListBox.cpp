// TListBox: a single-selection list. Only the user's own changes of the selection raise
// OnClick: every change made from code runs with the widget's signals blocked.
#include "QtImpl.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QStyledItemDelegate>

namespace vcl {
namespace {

// Every line ItemHeight pixels high.
class TItemHeightDelegate : public QStyledItemDelegate {
 public:
  // The height comes in by reference, so each sizeHint reads the number the list box holds at that
  // moment. SetItemHeight therefore only stores the new value and asks for a new layout.
  TItemHeightDelegate(QObject* AParent, const int32_t& AHeight)
      : QStyledItemDelegate(AParent), FHeight(AHeight) {}
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(FHeight);
    return size;
  }

 private:
  // Must refer to storage that outlives the delegate; here it is the list box's FItemHeight.
  const int32_t& FHeight;
};

// Goes by the selection and not by Qt's current row, which is kept separately and can name a line
// that is not selected.
int SelectedRow(const QListWidget& list) {
  const QList<QListWidgetItem*> selected = list.selectedItems();
  return selected.isEmpty() ? -1 : list.row(selected.front());
}

// A row outside 0..count-1 means no selection. The current row is reset too, so the caret does not
// stay on a line. With the list's signals blocked, SelectionChanged is not reached and no OnClick
// follows.
void SelectRow(QListWidget& list, int row) {
  const QSignalBlocker block(&list);
  if (row < 0 || row >= list.count()) {
    list.clearSelection();
    list.setCurrentRow(-1);
  } else {
    list.setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
  }
}

}  // namespace

// The lines live in the widget's items; nothing is stored here. Without a widget Count() is 0, so
// Check throws for any index before List() is dereferenced.
class TListBox::TListStrings : public TStrings {
 public:
  explicit TListStrings(TListBox& AOwner) : FOwner(AOwner) {}
  int Count() const override { return List() ? List()->count() : 0; }
  std::string Strings(int Index) const override {
    Check(Index, Count());
    const QListWidgetItem* item = List()->item(Index);
    return FromQString(item->text(), item->data(RawTextRole));
  }
  void SetStrings(int Index, const std::string& S) override {
    Check(Index, Count());
    const QSignalBlocker block(List());
    List()->item(Index)->setText(ToQString(S));
    QListWidgetItem* item = List()->item(Index);
    // The role is written when the new text needs its raw bytes kept, or when the old text left
    // some behind. In the second case the invalid QVariant wipes them, so they cannot be paired
    // with the new text.
    if (QVariant raw = RawTextOf(S); raw.isValid() || item->data(RawTextRole).isValid())
      item->setData(RawTextRole, raw);
  }
  void Insert(int Index, const std::string& S) override {
    if (!List())
      throw Exception(Format("Control '%s' has no parent window", FOwner.Name().c_str()));
    // One more than Count(), so that Index == Count() appends: with 3 lines, 0 to 3 are accepted.
    Check(Index, Count() + 1);
    QListWidget* list = List();
    const int selected = SelectedRow(*list);
    {
      const QSignalBlocker block(list);
      list->insertItem(Index, ToQString(S));
      if (QVariant raw = RawTextOf(S); raw.isValid()) list->item(Index)->setData(RawTextRole, raw);
    }
    // Keeps the same line selected, not the same row. With row 2 selected, an insert at 1 makes it
    // 3 and an insert at 5 leaves it 2; with none selected, -1 stays -1.
    SelectRow(*list, selected >= Index ? selected + 1 : selected);
  }
  void Delete(int Index) override {
    Check(Index, Count());
    QListWidget* list = List();
    // Read before the item is taken, since Qt may move the selection to a neighbour by itself.
    // With row 3 selected, deleting 1 selects 2, and deleting 3 selects none.
    const int selected = SelectedRow(*list);
    {
      const QSignalBlocker block(list);
      // takeItem hands the item over to the caller, so it has to be freed here.
      std::unique_ptr<QListWidgetItem> gone(list->takeItem(Index));
    }
    // The selected line gone, none is selected.
    SelectRow(*list, selected == Index ? -1 : (selected > Index ? selected - 1 : selected));
  }
  void Clear() override {
    if (!List()) return;
    const QSignalBlocker block(List());
    List()->clear();
  }

 protected:
  void SetUpdateState(bool Updating) override {
    if (!List()) return;
    List()->setUpdatesEnabled(!Updating);
    if (!Updating) List()->viewport()->update();
  }

 private:
  QListWidget* List() const { return ListWidget(&FOwner); }
  static void Check(int Index, int Limit) {
    if (Index < 0 || Index >= Limit)
      throw EStringListError(Format("List index out of bounds (%d)", Index));
  }
  TListBox& FOwner;
};

// The user's clicks: one OnClick when the mouse button comes up over a line, however the
// selection moved while it was down. Selection changes by the keys click at once.
class TListBox::TImpl : public QObject {
 public:
  explicit TImpl(TListBox& AOwner) : FOwner(AOwner) {}
  // Installed on both the list and its viewport: keys arrive at the list, mouse events at the
  // viewport. Returning true keeps the event from its receiver, false lets it through.
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    const auto type = Event->type();
    if (type == QEvent::KeyPress && Watched == ListWidget(&FOwner))
      return NavigationKey(Watched, Event);
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease) return false;
    auto* mouse = static_cast<QMouseEvent*>(Event);
    // While FForwarding is set, this is the release sent again from below, which has to pass
    // through to the list.
    if (mouse->button() != Qt::LeftButton || FForwarding) return false;
    QListWidget* list = ListWidget(&FOwner);
    if (type == QEvent::MouseButtonPress) {
      FMouseDown = true;
      FChangedWhileDown = false;
      FPressedOnLine = list && list->itemAt(mouse->position().toPoint()) != nullptr;
      // The row is set with signals unblocked, but FMouseDown is already true, so SelectionChanged
      // only notes the change and the click waits for the release.
      if (list && !FPressedOnLine && list->count() > 0) {
        // Below the last line, as on Windows, the press takes the last line.
        list->setCurrentRow(list->count() - 1, QItemSelectionModel::ClearAndSelect);
        FPressedOnLine = true;
        return true;
      }
      return false;
    }
    // Let the list finish the click first, then report it.
    FForwarding = true;
    // Delivered synchronously with FMouseDown still set, so a selection change made by the release
    // itself is noted and not fired as a second click.
    QCoreApplication::sendEvent(Watched, Event);
    FForwarding = false;
    // Needs a left press seen before, which began on a line or changed the selection. A press and
    // release on an empty list gives no click.
    const bool click = FMouseDown && (FPressedOnLine || FChangedWhileDown);
    // Cleared before FireClick, so a selection change during the handler is not taken for part of
    // this press.
    FMouseDown = false;
    if (click) FOwner.FireClick();
    return true;
  }
  // Changes under the mouse are reported at the release and those of a navigation key by
  // NavigationKey; any other, such as one made by typing a letter, clicks here at once.
  void SelectionChanged() {
    if (FMouseDown) {
      FChangedWhileDown = true;
    } else if (!FInNavigationKey) {
      FOwner.FireClick();
    }
  }

 private:
  // A key that moves the caret clicks once when the list has lines, as on Windows, even where
  // the selection stays (Down on the last line).
  bool NavigationKey(QObject* Watched, QEvent* Event) {
    switch (static_cast<QKeyEvent*>(Event)->key()) {
      case Qt::Key_Up:
      case Qt::Key_Down:
      case Qt::Key_Left:
      case Qt::Key_Right:
      case Qt::Key_Home:
      case Qt::Key_End:
      case Qt::Key_PageUp:
      case Qt::Key_PageDown: break;
      default: return false;
    }
    // The key sent again below comes back through this filter and must now reach the list.
    if (FInNavigationKey) return false;
    FInNavigationKey = true;
    QCoreApplication::sendEvent(Watched, Event);
    FInNavigationKey = false;
    QListWidget* list = ListWidget(&FOwner);
    // Fired after the list has handled the key, so the handler reads the new ItemIndex.
    if (list && list->count() > 0) FOwner.FireClick();
    return true;
  }

  bool FInNavigationKey = false;
  TListBox& FOwner;
  bool FForwarding = false;
  bool FMouseDown = false;
  bool FPressedOnLine = false;
  bool FChangedWhileDown = false;
};

TListBox::TListBox(TComponent* AOwner)
    : TWinControl(AOwner,
                  MakeImpl(new QListWidget, QPalette::Base)),  // widget owned by the control
      FItems(std::make_unique<TListStrings>(*this)),
      FListImpl(std::make_unique<TImpl>(*this)) {
  QListWidget* list = ListWidget(this);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setUniformItemSizes(true);
  // Bound to the field itself, not to a copy of its present value.
  list->setItemDelegate(new TItemHeightDelegate(list, FItemHeight));  // owned by the list
  list->viewport()->installEventFilter(FListImpl.get());
  list->installEventFilter(FListImpl.get());
  // Signals reach here only from the user: code changes the list with them blocked.
  QObject::connect(list, &QListWidget::itemSelectionChanged, list,
                   [this] { FListImpl->SelectionChanged(); });
  SetDefaultColor(clWindow);
  ApplyColor();
  SetTabStop(true);
}

TListBox::~TListBox() {
  // The filter object is a member and dies before the base class lets go of the widget, so it is
  // detached first.
  if (QListWidget* list = ListWidget(this)) {
    list->viewport()->removeEventFilter(FListImpl.get());
    list->removeEventFilter(FListImpl.get());
  }
}

QListWidget* ListWidget(const TListBox* Control) {
  return static_cast<QListWidget*>(WidgetOf(Control));
}

TStrings& TListBox::Items() { return *FItems; }

int32_t TListBox::ItemIndex() const {
  return ListWidget(this) ? SelectedRow(*ListWidget(this)) : -1;
}

void TListBox::SetItemIndex(int32_t Value) {
  if (ListWidget(this)) SelectRow(*ListWidget(this), Value);
}

void TListBox::ApplyColor() {
  TControl::ApplyColor();
  QListWidget* list = ListWidget(this);
  if (!list) return;
  QPalette palette = list->palette();
  // The inactive highlight takes the active colours, so the selected line looks the same when the
  // list is not active.
  for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText}) {
    palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
  }
  list->setPalette(palette);
}

void TListBox::SetItemHeight(int32_t Value) {
  FItemHeight = Value;
  // Lays the lines out again, which makes the delegate report the height just stored.
  if (ListWidget(this)) ListWidget(this)->doItemsLayout();
}

}  // namespace vcl
