// TTreeView on Qt: a QTreeView with a model over the class library's nodes themselves
// (vcl/gui/TreeNodes.h).
//
// Each node keeps its text as the bytes it was given; the model converts it only when the view
// asks to show it. The view learns of new nodes in batches: while an update is open
// (BeginUpdate), added nodes stay unknown to the view and cost no signal each; when the update
// ends, or as soon as something needs the view's idea of a node (expanding, selecting, a click),
// every parent that got children announces them in one insertion, and the nodes below a new
// node come with it. Clear is one model reset.
#include "QtImpl.h"

#include <vcl/gui/TreeNodes.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QTreeView>

namespace vcl {

namespace {

// The model the view shows: one column, a row for each known node.
class TTreeModel final : public QAbstractItemModel {
 public:
  TTreeModel(TTreeNodes::TImpl* AStore, QObject* Parent)
      : QAbstractItemModel(Parent), Store(AStore) {}

  // Null once the nodes are gone; the model is empty then.
  TTreeNodes::TImpl* Store;

  static TTreeNode::TImpl* ItemOf(const QModelIndex& Index) {
    return static_cast<TTreeNode::TImpl*>(Index.internalPointer());
  }
  QModelIndex IndexOf(TTreeNode::TImpl* Item) const {
    return Item && Item->Parent && Item->Known ? createIndex(Item->Row, 0, Item) : QModelIndex();
  }

  QModelIndex index(int Row, int Column, const QModelIndex& Parent) const override;
  QModelIndex parent(const QModelIndex& Child) const override {
    if (!Child.isValid()) return {};
    return IndexOf(ItemOf(Child)->Parent);
  }
  int rowCount(const QModelIndex& Parent) const override {
    if (Parent.column() > 0) return 0;
    const TTreeNode::TImpl* item = Parent.isValid() ? ItemOf(Parent) : RootItem();
    return item ? item->Shown : 0;
  }
  int columnCount(const QModelIndex& /*Parent*/) const override { return 1; }
  bool hasChildren(const QModelIndex& Parent) const override { return rowCount(Parent) > 0; }
  QVariant data(const QModelIndex& Index, int Role) const override {
    if (!Index.isValid() || (Role != Qt::DisplayRole && Role != Qt::EditRole)) return {};
    return ToQString(std::string(ItemOf(Index)->Text()));
  }
  // The in-place editor's result: the shown text as the system's 8-bit text.
  bool setData(const QModelIndex& Index, const QVariant& Value, int Role) override;
  Qt::ItemFlags flags(const QModelIndex& Index) const override {
    if (!Index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable;
  }

  // The protected announcements, for the nodes.
  void BeginInsert(const QModelIndex& Parent, int First, int Last) {
    beginInsertRows(Parent, First, Last);
  }
  void EndInsert() { endInsertRows(); }
  void BeginRemove(const QModelIndex& Parent, int Row) { beginRemoveRows(Parent, Row, Row); }
  void EndRemove() { endRemoveRows(); }
  void BeginReset() { beginResetModel(); }
  void EndReset() { endResetModel(); }
  void Changed(TTreeNode::TImpl* Item) {
    const QModelIndex index = IndexOf(Item);
    if (index.isValid()) Q_EMIT dataChanged(index, index);
  }

 private:
  const TTreeNode::TImpl* RootItem() const;
};

}  // namespace

namespace {

QModelIndex TTreeModel::index(int Row, int Column, const QModelIndex& Parent) const {
  const TTreeNode::TImpl* parent = Parent.isValid() ? ItemOf(Parent) : RootItem();
  if (!parent || Column != 0 || Row < 0 || Row >= parent->Shown) return {};
  return createIndex(Row, 0, parent->Children[static_cast<size_t>(Row)]);
}

const TTreeNode::TImpl* TTreeModel::RootItem() const { return Store ? &Store->Root : nullptr; }

bool TTreeModel::setData(const QModelIndex& Index, const QVariant& Value, int Role) {
  if (!Store || !Index.isValid() || Role != Qt::EditRole) return false;
  Store->SetText(ItemOf(Index), FromQString(Value.toString()));
  Q_EMIT dataChanged(Index, Index);
  return true;
}

}  // namespace

// ---- TTreeView ----

namespace {

// The tree widget with the classic look where asked for: dotted lines joining the nodes and
// small boxes with + and - on nodes that have children.
class TClassicTreeView : public QTreeView {
 public:
  bool FShowLines = true;
  bool FShowButtons = true;

 protected:
  void drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const override {
    if (!FShowLines) {
      if (FShowButtons) QTreeView::drawBranches(painter, rect, index);
      return;
    }
    const int indent = indentation();
    if (indent <= 0) return;
    painter->save();
    const QColor line = ColorToQColor(clGray);
    auto dottedV = [&](int x, int y1, int y2) {
      for (int y = y1 + ((y1 & 1) ? 1 : 0); y <= y2; y += 2) painter->fillRect(x, y, 1, 1, line);
    };
    auto dottedH = [&](int x1, int x2, int y) {
      for (int x = x1 + ((x1 & 1) ? 1 : 0); x <= x2; x += 2) painter->fillRect(x, y, 1, 1, line);
    };
    // The columns of the branch area, right to left: the node's own, then its ancestors'.
    int column = rect.width() / indent - 1;
    const int mid = rect.top() + rect.height() / 2;
    auto columnLeft = [&](int c) {
      return rect.right() + 1 - (rect.width() / indent - c) * indent;
    };
    QModelIndex node = index;
    bool own = true;
    while (node.isValid() && column >= 0) {
      const int cx = columnLeft(column) + indent / 2;
      const bool hasNext = node.sibling(node.row() + 1, 0).isValid();
      if (own) {
        const bool first = !node.parent().isValid() && node.row() == 0;
        dottedV(cx, first ? mid : rect.top(), hasNext ? rect.bottom() : mid);
        dottedH(cx, columnLeft(column) + indent - 1, mid);
        if (FShowButtons && model()->hasChildren(node)) {
          const QRect box(cx - 4, mid - 4, 9, 9);
          painter->fillRect(box, ColorToQColor(clWindow));
          painter->setPen(line);
          painter->drawRect(box.adjusted(0, 0, -1, -1));
          painter->setPen(ColorToQColor(clWindowText));
          painter->drawLine(cx - 2, mid, cx + 2, mid);
          if (!isExpanded(node)) painter->drawLine(cx, mid - 2, cx, mid + 2);
        }
        own = false;
      } else if (hasNext) {
        dottedV(cx, rect.top(), rect.bottom());
      }
      node = node.parent();
      --column;
    }
    painter->restore();
  }
};

}  // namespace

// The tree view's peer: the model over the nodes, what the view knows of them, and a watcher of
// the view that counts its paints and raises OnClick for a left click, after the view has
// handled it (so the click has already moved the selection).
class TQtTree final : public QObject, public TTreeView::TImpl {
 public:
  explicit TQtTree(TTreeView& AOwner) : FOwner(AOwner) {}

  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Event->type() == QEvent::Paint) {
      Painted(FOwner);
      return false;
    }
    if (Event->type() == QEvent::MouseButtonRelease && !FForwarding &&
        static_cast<QMouseEvent*>(Event)->button() == Qt::LeftButton) {
      FForwarding = true;
      QCoreApplication::sendEvent(Watched, Event);
      FForwarding = false;
      Clicked(FOwner);
      return true;
    }
    return false;
  }

  void Bind(TTreeNodes::TImpl* Store) override {
    if (Store) {
      if (QTreeView* view = View()) {
        FModel = new TTreeModel(Store, view);  // owned by the view
        view->setModel(FModel);
      }
    } else if (FModel) {
      FModel->BeginReset();
      FModel->Store = nullptr;
      FModel->EndReset();
    }
  }
  void BeginUpdate() override {
    if (QTreeView* view = View()) view->setUpdatesEnabled(false);
  }
  void EndUpdate() override {
    Flush();
    if (QTreeView* view = View()) {
      view->setUpdatesEnabled(true);
      view->viewport()->update();
    }
  }
  bool Added(TTreeNode::TImpl& Item, bool InUpdate) override {
    TTreeNode::TImpl* parent = Item.Parent;
    if (parent->Known && !parent->Pending) {
      parent->Pending = true;
      FPending.push_back(parent);
    }
    if (!InUpdate) Flush();
    return true;
  }
  void BeginClear() override {
    FPending.clear();
    if (FModel) FModel->BeginReset();
  }
  void EndClear() override {
    if (FModel) FModel->EndReset();
  }
  void BeginDelete(TTreeNode::TImpl& Item) override {
    Flush();
    FDeletedParent = Item.Parent;
    FDeletedKnown = Item.Known;
    if (FModel && FDeletedKnown) FModel->BeginRemove(FModel->IndexOf(Item.Parent), Item.Row);
  }
  void EndDelete() override {
    if (!FDeletedKnown) return;
    --FDeletedParent->Shown;
    if (FModel) FModel->EndRemove();
  }
  void TextChanged(TTreeNode::TImpl& Item) override {
    if (FModel) FModel->Changed(&Item);
  }
  bool Expanded(TTreeNode::TImpl& Item) override {
    QTreeView* view = View();
    return view && view->isExpanded(IndexOf(Item));
  }
  void SetExpanded(TTreeNode::TImpl& Item, bool Value) override {
    if (QTreeView* view = View()) view->setExpanded(IndexOf(Item), Value);
  }
  bool IsSelected(TTreeNode::TImpl& Item) override {
    QTreeView* view = View();
    return view && Item.Known && view->selectionModel() &&
           view->selectionModel()->isSelected(IndexOf(Item));
  }
  TTreeNode* Selected() const override {
    QTreeView* view = View();
    if (!view || !view->selectionModel()) return nullptr;
    const QModelIndexList selected = view->selectionModel()->selectedIndexes();
    return selected.isEmpty() ? nullptr : vcl::NodeOf(selected.front());
  }
  void Select(TTreeNode::TImpl* Item) override {
    QTreeView* view = View();
    if (!view) return;
    const QSignalBlocker block(view);
    if (Item) {
      view->setCurrentIndex(IndexOf(*Item));
    } else {
      view->clearSelection();
      view->setCurrentIndex(QModelIndex());
    }
  }
  void SetDecoration(bool Buttons, bool Lines, bool Root, bool ReadOnly, bool) override {
    auto* view = static_cast<TClassicTreeView*>(View());
    if (!view) return;
    view->setEditTriggers(
        ReadOnly ? QAbstractItemView::NoEditTriggers
                 : (QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed));
    view->FShowLines = Lines;
    view->FShowButtons = Buttons;
    view->setRootIsDecorated(Root && (Buttons || Lines));
    view->viewport()->update();
  }
  int32_t Indent() const override { return View() ? View()->indentation() : 0; }
  void SetIndent(int32_t Value) override {
    if (QTreeView* view = View()) view->setIndentation(Value);
  }

  // A node's place in the model, the view told of it first.
  QModelIndex IndexOf(TTreeNode::TImpl& Item) {
    if (!Item.Known) Flush();
    return FModel ? FModel->IndexOf(&Item) : QModelIndex();
  }

 private:
  QTreeView* View() const { return TreeWidget(&FOwner); }

  // Tells the view of every node it does not know of yet.
  void Flush() {
    for (TTreeNode::TImpl* parent : FPending) {
      parent->Pending = false;
      const int first = parent->Shown, last = static_cast<int>(parent->Children.size()) - 1;
      if (last < first) continue;
      if (FModel) FModel->BeginInsert(FModel->IndexOf(parent), first, last);
      for (int row = first; row <= last; ++row) MarkKnown(parent->Children[row]);
      parent->Shown = last + 1;
      if (FModel) FModel->EndInsert();
    }
    FPending.clear();
  }

  // A node and everything below it become known together.
  static void MarkKnown(TTreeNode::TImpl* Item) {
    std::vector<TTreeNode::TImpl*> pending{Item};
    while (!pending.empty()) {
      TTreeNode::TImpl* item = pending.back();
      pending.pop_back();
      item->Known = true;
      item->Pending = false;
      item->Shown = static_cast<int>(item->Children.size());
      pending.insert(pending.end(), item->Children.begin(), item->Children.end());
    }
  }

  TTreeView& FOwner;
  QPointer<TTreeModel> FModel;
  // The parents whose new children the view has yet to learn of.
  std::vector<TTreeNode::TImpl*> FPending;
  TTreeNode::TImpl* FDeletedParent = nullptr;
  bool FDeletedKnown = false;
  bool FForwarding = false;
};

namespace {
TQtTree& QtTree(const TTreeView& Tree) { return *static_cast<TQtTree*>(Tree.TreeImpl()); }
}  // namespace

QModelIndex IndexOf(const TTreeNode* Node) {
  return Node ? QtTree(Node->Owner().Owner()).IndexOf(*Node->Impl()) : QModelIndex();
}

TTreeNode* NodeOf(const QModelIndex& Index) {
  if (!Index.isValid() || !dynamic_cast<const TTreeModel*>(Index.model())) return nullptr;
  return &TTreeModel::ItemOf(Index)->Node;
}


TTreeView::TTreeView(TComponent* AOwner)
    : TWinControl(AOwner, MakeImpl(new TClassicTreeView, QPalette::Base)),  // owned by the control
      FItems(std::make_unique<TTreeNodes>(*this)),
      FTreeImpl(std::make_unique<TQtTree>(*this)) {
  FTreeImpl->Bind(FItems->Impl());
  QTreeView* tree = TreeWidget(this);
  tree->header()->hide();
  tree->setSelectionMode(QAbstractItemView::SingleSelection);
  tree->setUniformRowHeights(true);
  tree->viewport()->installEventFilter(&QtTree(*this));
  SetDefaultColor(clWindow);
  ApplyColor();
  SetTabStop(true);
  SetIndent(19);
  ApplyDecoration();
}

TTreeView::~TTreeView() {
  if (QTreeView* tree = TreeWidget(this)) tree->viewport()->removeEventFilter(&QtTree(*this));
  FItems->Clear();
  FTreeImpl->Bind(nullptr);
}

QTreeView* TreeWidget(const TTreeView* Control) {
  return static_cast<QTreeView*>(WidgetOf(Control));
}

void TTreeView::ApplyColor() {
  TControl::ApplyColor();
  QTreeView* tree = TreeWidget(this);
  if (!tree) return;
  QPalette palette = tree->palette();
  if (FHideSelection) {
    // Unfocused, the selection does not show.
    palette.setColor(QPalette::Inactive, QPalette::Highlight,
                     palette.color(QPalette::Inactive, QPalette::Base));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     palette.color(QPalette::Inactive, QPalette::Text));
  } else {
    palette.setColor(QPalette::Inactive, QPalette::Highlight,
                     palette.color(QPalette::Active, QPalette::Highlight));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     palette.color(QPalette::Active, QPalette::HighlightedText));
  }
  tree->setPalette(palette);
}

}  // namespace vcl
