// TListBox on Qt: a QListWidget. Only the user's own changes of the selection click: every
// change made from code runs with the widget's signals blocked.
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
  explicit TItemHeightDelegate(QObject* AParent) : QStyledItemDelegate(AParent) {}
  int32_t Height = 13;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(Height);
    return size;
  }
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

// The items on the list widget, with the bytes that the widget cannot show kept beside them.
class TQtListItems final : public TListItemsPeer {
 public:
  explicit TQtListItems(TQtPeer& APeer) : FPeer(APeer) {}
  bool HasWindow() const override { return List() != nullptr; }
  int Count() const override { return List() ? List()->count() : 0; }
  std::string Item(int Index) const override {
    const QListWidgetItem* item = List()->item(Index);
    return FromQString(item->text(), item->data(RawTextRole));
  }
  void SetItem(int Index, const std::string& S) override {
    const QSignalBlocker block(List());
    QListWidgetItem* item = List()->item(Index);
    item->setText(ToQString(S));
    if (QVariant raw = RawTextOf(S); raw.isValid() || item->data(RawTextRole).isValid())
      item->setData(RawTextRole, raw);
  }
  void InsertItem(int Index, const std::string& S) override {
    const QSignalBlocker block(List());
    List()->insertItem(Index, ToQString(S));
    if (QVariant raw = RawTextOf(S); raw.isValid()) List()->item(Index)->setData(RawTextRole, raw);
  }
  void DeleteItem(int Index) override {
    const QSignalBlocker block(List());
    std::unique_ptr<QListWidgetItem> gone(List()->takeItem(Index));
  }
  void ClearItems() override {
    if (!List()) return;
    const QSignalBlocker block(List());
    List()->clear();
  }
  void SetUpdating(bool Updating) override {
    if (!List()) return;
    List()->setUpdatesEnabled(!Updating);
    if (!Updating) List()->viewport()->update();
  }
  int Selected() const override { return List() ? SelectedRow(*List()) : -1; }
  void Select(int Index) override {
    // Selecting scrolls the line into view: a line selected already stays as it is.
    if (!List() || (Index >= 0 && Selected() == Index && List()->currentRow() == Index)) return;
    SelectRow(*List(), Index);
  }
  void SetItemHeight(int32_t Height) override {
    if (!List()) return;
    if (auto* delegate = dynamic_cast<TItemHeightDelegate*>(List()->itemDelegate()))
      delegate->Height = Height;
    List()->doItemsLayout();
  }
  // The selected line keeps its highlight when the list loses the focus, as on Windows.
  void ColorsSet() override {
    if (!List()) return;
    QPalette palette = List()->palette();
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText}) {
      palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
    }
    List()->setPalette(palette);
  }

 private:
  QListWidget* List() const { return static_cast<QListWidget*>(FPeer.Widget.data()); }
  TQtPeer& FPeer;
};

// The user's clicks: one click when the mouse button comes up over a line, however the
// selection moved while it was down. Selection changes by the keys click at once. A child of
// the list widget, which it watches with its viewport.
class TClicks : public QObject {
 public:
  TClicks(QListWidget* AList, std::function<void()> AClick)
      : QObject(AList), FList(AList), FClick(std::move(AClick)) {}
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    const auto type = Event->type();
    if (type == QEvent::KeyPress && Watched == FList) return NavigationKey(Watched, Event);
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease) return false;
    auto* mouse = static_cast<QMouseEvent*>(Event);
    if (mouse->button() != Qt::LeftButton || FForwarding) return false;
    if (type == QEvent::MouseButtonPress) {
      FMouseDown = true;
      FChangedWhileDown = false;
      FPressedOnLine = FList->itemAt(mouse->position().toPoint()) != nullptr;
      if (!FPressedOnLine && FList->count() > 0) {
        // Below the last line, as on Windows, the press takes the last line.
        FList->setCurrentRow(FList->count() - 1, QItemSelectionModel::ClearAndSelect);
        FPressedOnLine = true;
        return true;
      }
      return false;
    }
    // Let the list finish the click first, then report it.
    FForwarding = true;
    QCoreApplication::sendEvent(Watched, Event);
    FForwarding = false;
    const bool click = FMouseDown && (FPressedOnLine || FChangedWhileDown);
    FMouseDown = false;
    if (click) FClick();
    return true;
  }
  void SelectionChanged() {
    if (FMouseDown) {
      FChangedWhileDown = true;
    } else if (!FInNavigationKey) {
      FClick();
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
    if (FInNavigationKey) return false;
    FInNavigationKey = true;
    QCoreApplication::sendEvent(Watched, Event);
    FInNavigationKey = false;
    if (FList->count() > 0) FClick();
    return true;
  }

  QListWidget* FList;  // the parent
  std::function<void()> FClick;
  bool FInNavigationKey = false;
  bool FForwarding = false;
  bool FMouseDown = false;
  bool FPressedOnLine = false;
  bool FChangedWhileDown = false;
};

}  // namespace

std::unique_ptr<TControl::TImpl> TControlPeers::NewListBox(std::function<void()> Click) {
  auto* list = new QListWidget;
  auto peer = MakeImpl(list, QPalette::Base);  // which owns the widget
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setUniformItemSizes(true);
  list->setItemDelegate(new TItemHeightDelegate(list));  // owned by the list
  auto* clicks = new TClicks(list, std::move(Click));    // owned by the list
  list->viewport()->installEventFilter(clicks);
  list->installEventFilter(clicks);
  // Signals reach here only from the user: code changes the list with them blocked.
  QObject::connect(list, &QListWidget::itemSelectionChanged, clicks,
                   [clicks] { clicks->SelectionChanged(); });
  return peer;
}

std::unique_ptr<TListItemsPeer> TControlPeers::ListItemsOf(TControl::TImpl& ListBox) {
  return std::make_unique<TQtListItems>(static_cast<TQtPeer&>(ListBox));
}

QListWidget* ListWidget(const TListBox* Control) {
  return static_cast<QListWidget*>(WidgetOf(Control));
}

}  // namespace vcl
