// TTreeView and its nodes over QTreeWidget. Each TTreeNode wraps one item of the widget; the
// item carries its node's address so that a click finds the node without a search.
#include "QtImpl.h"

#include <algorithm>
#include <unordered_set>

#include <QCoreApplication>
#include <QEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QTreeWidget>

namespace vcl {
namespace {

constexpr int kNodeRole = Qt::UserRole + 1;

}  // namespace

// ---- TTreeNode ----

std::string TTreeNode::Text() const {
  return FromQString(FItem->text(0), FItem->data(0, RawTextRole));
}
void TTreeNode::SetText(const std::string& Value) {
  FItem->setText(0, ToQString(Value));
  if (QVariant raw = RawTextOf(Value); raw.isValid() || FItem->data(0, RawTextRole).isValid()) {
    FItem->setData(0, RawTextRole, raw);
  }
}
TTreeNode* TTreeNode::Parent() const { return vcl::NodeOf(*FOwner, FItem->parent()); }
TTreeNode* TTreeNode::GetNextSibling() const {
  const QTreeWidgetItem* parent = FItem->parent();
  if (parent) return vcl::NodeOf(*FOwner, parent->child(parent->indexOfChild(FItem) + 1));
  QTreeWidget* tree = FItem->treeWidget();
  return tree ? vcl::NodeOf(*FOwner, tree->topLevelItem(tree->indexOfTopLevelItem(FItem) + 1))
              : nullptr;
}
int TTreeNode::Count() const { return FItem->childCount(); }
TTreeNode* TTreeNode::Item(int Index) const {
  if (Index < 0 || Index >= FItem->childCount())
    throw Exception(Format("List index out of bounds (%d)", Index));
  return vcl::NodeOf(*FOwner, FItem->child(Index));
}

int TTreeNode::Level() const {
  int level = 0;
  for (const QTreeWidgetItem* p = FItem->parent(); p; p = p->parent()) ++level;
  return level;
}

int TTreeNode::Index() const {
  if (FItem->parent()) return FItem->parent()->indexOfChild(FItem);
  return FItem->treeWidget() ? FItem->treeWidget()->indexOfTopLevelItem(FItem) : -1;
}

bool TTreeNode::Expanded() const { return FItem->isExpanded(); }
void TTreeNode::SetExpanded(bool Value) { FItem->setExpanded(Value); }

void TTreeNode::Expand(bool Recurse) {
  FItem->setExpanded(true);
  if (Recurse) {
    for (int i = 0; i < Count(); ++i) Item(i)->Expand(true);
  }
}

void TTreeNode::Collapse(bool Recurse) {
  FItem->setExpanded(false);
  if (Recurse) {
    for (int i = 0; i < Count(); ++i) Item(i)->Collapse(true);
  }
}

bool TTreeNode::Selected() const { return FItem->isSelected(); }

// ---- TTreeNodes ----

TTreeNodes::TTreeNodes(TTreeView& AOwner) : FOwner(&AOwner) {}
TTreeNodes::~TTreeNodes() = default;

void TTreeNodes::BeginUpdate() {
  if (FUpdateCount++ == 0) {
    if (QTreeWidget* tree = TreeWidget(FOwner)) tree->setUpdatesEnabled(false);
  }
}

void TTreeNodes::EndUpdate() {
  if (FUpdateCount == 0) return;  // unbalanced: nothing to end
  if (--FUpdateCount > 0) return;
  if (QTreeWidget* tree = TreeWidget(FOwner)) {
    tree->setUpdatesEnabled(true);
    tree->viewport()->update();
  }
  ++FOwner->FRefreshCount;
}

void TTreeNodes::Clear() {
  if (QTreeWidget* tree = TreeWidget(FOwner)) {
    const QSignalBlocker block(tree);
    tree->clear();
  }
  FNodes.clear();
}

TTreeNode* TTreeNodes::AddChild(TTreeNode* Parent, const std::string& S) {
  QTreeWidget* tree = TreeWidget(FOwner);
  if (!tree) return nullptr;
  auto* item = new TTreeNode::TImpl(QStringList(ToQString(S)));  // owned by the tree once added
  if (QVariant raw = RawTextOf(S); raw.isValid()) item->setData(0, RawTextRole, raw);
  item->setFlags(item->flags() | Qt::ItemIsEditable);
  std::unique_ptr<TTreeNode> node(new TTreeNode(this, item));
  item->setData(0, kNodeRole, QVariant::fromValue(reinterpret_cast<quintptr>(node.get())));
  {
    const QSignalBlocker block(tree);
    if (Parent) {
      Parent->FItem->addChild(item);
    } else {
      tree->addTopLevelItem(item);
    }
  }
  FNodes.push_back(std::move(node));
  return FNodes.back().get();
}

TTreeNode* TTreeNodes::Add(TTreeNode* Sibling, const std::string& S) {
  return AddChild(Sibling ? Sibling->Parent() : nullptr, S);
}

void TTreeNodes::Delete(TTreeNode* Node) {
  if (!Node) return;
  std::unordered_set<const TTreeNode*> gone;
  std::vector<QTreeWidgetItem*> pending{Node->FItem};
  while (!pending.empty()) {
    QTreeWidgetItem* item = pending.back();
    pending.pop_back();
    gone.insert(vcl::NodeOf(*this, item));
    for (int i = 0; i < item->childCount(); ++i) pending.push_back(item->child(i));
  }
  {
    QTreeWidget* tree = TreeWidget(FOwner);
    const QSignalBlocker block(tree);
    std::unique_ptr<QTreeWidgetItem> item(Node->FItem);  // takes its children with it
  }
  std::erase_if(FNodes,
                [&](const std::unique_ptr<TTreeNode>& n) { return gone.count(n.get()) > 0; });
}

TTreeNode* TTreeNodes::GetFirstNode() const {
  QTreeWidget* tree = TreeWidget(FOwner);
  return tree && tree->topLevelItemCount() > 0 ? vcl::NodeOf(*this, tree->topLevelItem(0))
                                               : nullptr;
}

TTreeNode* NodeOf(const TTreeNodes& /*Nodes*/, const QTreeWidgetItem* Item) {
  if (!Item) return nullptr;
  return reinterpret_cast<TTreeNode*>(Item->data(0, kNodeRole).value<quintptr>());
}

TTreeNode* TTreeNodes::NodeOf(const TTreeNode::TImpl* Item) const {
  return vcl::NodeOf(*this, Item);
}

// ---- TTreeView ----

namespace {

// The tree widget with the classic look where asked for: dotted lines joining the nodes and
// small boxes with + and - on nodes that have children.
class TTreeWidget : public QTreeWidget {
 public:
  bool FShowLines = true;
  bool FShowButtons = true;

 protected:
  void drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const override {
    if (!FShowLines) {
      if (FShowButtons) QTreeWidget::drawBranches(painter, rect, index);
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

// Counts the view's paints and raises OnClick for a left click, after the view has handled it
// (so the click has already moved the selection).
class TTreeView::TImpl : public QObject {
 public:
  explicit TImpl(TTreeView& AOwner) : FOwner(AOwner) {}
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Event->type() == QEvent::Paint) {
      ++FOwner.FPaintCount;
      return false;
    }
    if (Event->type() == QEvent::MouseButtonRelease && !FForwarding &&
        static_cast<QMouseEvent*>(Event)->button() == Qt::LeftButton) {
      FForwarding = true;
      QCoreApplication::sendEvent(Watched, Event);
      FForwarding = false;
      FOwner.FireClick();
      return true;
    }
    return false;
  }

 private:
  TTreeView& FOwner;
  bool FForwarding = false;
};

TTreeView::TTreeView(TComponent* AOwner)
    : TWinControl(AOwner, MakeImpl(new TTreeWidget, QPalette::Base)),  // owned by the control
      FItems(std::make_unique<TTreeNodes>(*this)),
      FTreeImpl(std::make_unique<TImpl>(*this)) {
  QTreeWidget* tree = TreeWidget(this);
  tree->setColumnCount(1);
  tree->header()->hide();
  tree->setSelectionMode(QAbstractItemView::SingleSelection);
  tree->setUniformRowHeights(true);
  tree->viewport()->installEventFilter(FTreeImpl.get());
  SetDefaultColor(clWindow);
  ApplyColor();
  SetTabStop(true);
  SetReadOnly(false);
  SetIndent(19);
  ApplyDecoration();
}

TTreeView::~TTreeView() {
  if (QTreeWidget* tree = TreeWidget(this)) tree->viewport()->removeEventFilter(FTreeImpl.get());
  FItems->Clear();
}

QTreeWidget* TreeWidget(const TTreeView* Control) {
  return static_cast<QTreeWidget*>(WidgetOf(Control));
}

TTreeNode* TTreeView::Selected() const {
  QTreeWidget* tree = TreeWidget(this);
  if (!tree) return nullptr;
  const QList<QTreeWidgetItem*> selected = tree->selectedItems();
  return selected.isEmpty() ? nullptr : vcl::NodeOf(*FItems, selected.front());
}

void TTreeView::SetSelected(TTreeNode* Node) {
  QTreeWidget* tree = TreeWidget(this);
  if (!tree) return;
  const QSignalBlocker block(tree);
  if (Node) {
    tree->setCurrentItem(Node->Impl());
  } else {
    tree->clearSelection();
    tree->setCurrentItem(nullptr);
  }
}

void TTreeView::SetReadOnly(bool Value) {
  FReadOnly = Value;
  if (QTreeWidget* tree = TreeWidget(this)) {
    tree->setEditTriggers(
        Value ? QAbstractItemView::NoEditTriggers
              : (QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed));
  }
}

void TTreeView::SetShowButtons(bool Value) {
  FShowButtons = Value;
  ApplyDecoration();
}

void TTreeView::SetShowLines(bool Value) {
  FShowLines = Value;
  ApplyDecoration();
}

void TTreeView::SetShowRoot(bool Value) {
  FShowRoot = Value;
  ApplyDecoration();
}

void TTreeView::ApplyDecoration() {
  auto* tree = static_cast<TTreeWidget*>(TreeWidget(this));
  if (!tree) return;
  tree->FShowLines = FShowLines;
  tree->FShowButtons = FShowButtons;
  tree->setRootIsDecorated(FShowRoot && (FShowButtons || FShowLines));
  tree->viewport()->update();
}

void TTreeView::SetHideSelection(bool Value) {
  FHideSelection = Value;
  ApplyColor();
}

int32_t TTreeView::Indent() const { return TreeWidget(this) ? TreeWidget(this)->indentation() : 0; }

void TTreeView::SetIndent(int32_t Value) {
  if (TreeWidget(this)) TreeWidget(this)->setIndentation(std::max(Value, 0));
}

void TTreeView::ApplyColor() {
  TControl::ApplyColor();
  QTreeWidget* tree = TreeWidget(this);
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
