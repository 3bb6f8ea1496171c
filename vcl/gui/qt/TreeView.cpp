// TTreeView and its nodes over a QTreeView with a model of the nodes themselves.
//
// The nodes live in blocks owned by their TTreeNodes, their texts packed into large chunks
// beside them; each keeps its text as the bytes it was given and converts it only when the view
// asks to show it. The view learns of new nodes in batches: while an update is open
// (BeginUpdate), added nodes stay unknown to the view and cost no signal each; when the update
// ends, or as soon as something needs the view's idea of a node (expanding, selecting, a click),
// every parent that got children announces them in one insertion, and the nodes below a new
// node come with it. Clear is one model reset.
#include "QtImpl.h"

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

// A node's part on Qt: its place in the tree, its text, and what the view knows of it. The
// TTreeNode itself is a member, so that one slot of a block holds both.
class TTreeNode::TImpl {
 public:
  TImpl(TTreeNodes* AOwner, TImpl* AParent, int ARow)
      : Node(AOwner, this), Parent(AParent), Row(ARow) {}
  std::string_view Text() const { return {FText, FTextSize}; }
  TTreeNode Node;
  TImpl* Parent;  // the invisible root for a node of the top level, null for the root
  std::vector<TImpl*> Children;
  // The text's bytes as given, in the nodes' text chunks (FTextRoom bytes reserved there); the
  // view gets them converted when it shows them.
  char* FText = nullptr;
  size_t FTextSize = 0;
  size_t FTextRoom = 0;
  int Row;               // the index among the parent's children
  int Shown = 0;         // how many of the children (the first ones) the view knows of
  bool Known = false;    // the view knows of this node
  bool Pending = false;  // known, with children the view has not been told of
};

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

// The nodes of one tree: their blocks, the invisible root above the top level, and the parents
// whose new children the view has yet to learn of.
class TTreeNodes::TImpl {
 public:
  explicit TImpl(TTreeNodes* AOwner) : Root(AOwner, nullptr, 0) { Root.Known = true; }
  ~TImpl() { DestroyAll(); }
  TImpl(const TImpl&) = delete;
  TImpl& operator=(const TImpl&) = delete;

  TTreeNode::TImpl Root;
  QPointer<TTreeModel> Model;
  std::vector<TTreeNode::TImpl*> Pending;
  int Count = 0;

  TTreeNode::TImpl* New(TTreeNodes* AOwner, TTreeNode::TImpl* Parent, int Row,
                        std::string_view Text) {
    void* place;
    if (!FFree.empty()) {
      place = FFree.back();
      FFree.pop_back();
    } else {
      if (FUsed == FBlocks.size() * BlockNodes)
        FBlocks.push_back(std::unique_ptr<TBlock>(new TBlock));  // the bytes left as they are
      place = FBlocks[FUsed / BlockNodes]->Bytes + (FUsed % BlockNodes) * sizeof(TTreeNode::TImpl);
      ++FUsed;
    }
    auto* item = new (place) TTreeNode::TImpl(AOwner, Parent, Row);
    try {
      PutText(item, Text);
    } catch (...) {
      item->~TImpl();
      FFree.push_back(item);
      throw;
    }
    return item;
  }

  // Puts the text in the node's room when it fits, else in new room; the room given up is
  // counted, and the chunks are packed anew once more of them is given up than used.
  void SetText(TTreeNode::TImpl* Item, std::string_view Text) {
    PutText(Item, Text);
    PackWhenWasteful();
  }

  // Once more room is given up than used, and more than a few chunks: the texts packed anew.
  void PackWhenWasteful() {
    if (FTextsGivenUp > 4 * ChunkBytes && FTextsGivenUp > FTextsInUse) PackTexts();
  }

  // Frees Item and every node below it; the slots are used again for new nodes.
  void DestroyTree(TTreeNode::TImpl* Item) {
    std::vector<TTreeNode::TImpl*> pending{Item};
    while (!pending.empty()) {
      TTreeNode::TImpl* item = pending.back();
      pending.pop_back();
      pending.insert(pending.end(), item->Children.begin(), item->Children.end());
      FTextsGivenUp += item->FTextRoom;
      FTextsInUse -= item->FTextRoom;
      item->~TImpl();
      FFree.push_back(item);
      --Count;
    }
  }

  // Frees every node and the blocks but the first.
  void DestroyAll() {
    std::vector<TTreeNode::TImpl*> pending(Root.Children.begin(), Root.Children.end());
    while (!pending.empty()) {
      TTreeNode::TImpl* item = pending.back();
      pending.pop_back();
      pending.insert(pending.end(), item->Children.begin(), item->Children.end());
      item->~TImpl();
    }
    Root.Children.clear();
    Root.Children.shrink_to_fit();
    Root.Shown = 0;
    Root.Pending = false;
    Pending.clear();
    Count = 0;
    FFree.clear();
    FFree.shrink_to_fit();
    FUsed = 0;
    if (FBlocks.size() > 1) FBlocks.resize(1);
    FTexts = TTextChunks();
    FTextsInUse = FTextsGivenUp = 0;
  }

  // Tells the view of every node it does not know of yet.
  void Flush() {
    for (TTreeNode::TImpl* parent : Pending) {
      parent->Pending = false;
      const int first = parent->Shown, last = static_cast<int>(parent->Children.size()) - 1;
      if (last < first) continue;
      if (Model) Model->BeginInsert(Model->IndexOf(parent), first, last);
      for (int row = first; row <= last; ++row) MarkKnown(parent->Children[row]);
      parent->Shown = last + 1;
      if (Model) Model->EndInsert();
    }
    Pending.clear();
  }

  // Node's place in the model, the view told of it first.
  QModelIndex IndexOf(TTreeNode::TImpl* Item) {
    if (!Item->Known) Flush();
    return Model ? Model->IndexOf(Item) : QModelIndex();
  }

 private:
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

  // The text in the node's room when it fits, else in new room.
  void PutText(TTreeNode::TImpl* Item, std::string_view Text) {
    if (Text.size() > Item->FTextRoom) {
      char* room = TakeRoom(Text.size());
      FTextsGivenUp += Item->FTextRoom;
      FTextsInUse -= Item->FTextRoom;
      Item->FText = room;
      Item->FTextRoom = Text.size();
      FTextsInUse += Text.size();
    }
    if (!Text.empty()) std::memcpy(Item->FText, Text.data(), Text.size());
    Item->FTextSize = Text.size();
  }

  // Chunks of text: room is taken from the end of the last chunk, a long text gets a chunk of
  // its own.
  struct TTextChunks {
    static constexpr size_t ChunkBytes = 64 * 1024;
    std::vector<std::unique_ptr<char[]>> Chunks;  // the last one is being filled
    std::vector<std::unique_ptr<char[]>> Long;
    size_t Left = 0;  // bytes left at the end of the last chunk

    char* Take(size_t Size) {
      if (Size == 0) return nullptr;
      if (Size > ChunkBytes / 8) {
        Long.emplace_back(new char[Size]);
        return Long.back().get();
      }
      if (Size > Left) {
        Chunks.emplace_back(new char[ChunkBytes]);
        Left = ChunkBytes;
      }
      char* room = Chunks.back().get() + (ChunkBytes - Left);
      Left -= Size;
      return room;
    }
  };
  static constexpr size_t ChunkBytes = TTextChunks::ChunkBytes;

  char* TakeRoom(size_t Size) { return FTexts.Take(Size); }

  // Copies every node's text into fresh chunks and frees the old ones. The nodes are changed
  // only once every copy is made, so that running out of memory leaves them as they were.
  void PackTexts() {
    std::vector<TTreeNode::TImpl*> items;
    items.reserve(static_cast<size_t>(Count));
    std::vector<TTreeNode::TImpl*> pending(Root.Children.begin(), Root.Children.end());
    while (!pending.empty()) {
      TTreeNode::TImpl* item = pending.back();
      pending.pop_back();
      pending.insert(pending.end(), item->Children.begin(), item->Children.end());
      items.push_back(item);
    }
    TTextChunks fresh;
    std::vector<char*> rooms;
    rooms.reserve(items.size());
    for (const TTreeNode::TImpl* item : items) {
      char* room = fresh.Take(item->FTextSize);
      if (room) std::memcpy(room, item->FText, item->FTextSize);
      rooms.push_back(room);
    }
    FTextsInUse = FTextsGivenUp = 0;
    for (size_t i = 0; i < items.size(); ++i) {
      items[i]->FText = rooms[i];
      items[i]->FTextRoom = items[i]->FTextSize;
      FTextsInUse += items[i]->FTextSize;
    }
    std::swap(FTexts, fresh);
  }

  TTextChunks FTexts;
  size_t FTextsInUse = 0;    // room held by the nodes' texts
  size_t FTextsGivenUp = 0;  // room no node uses any more

  static constexpr size_t BlockNodes = 1024;
  struct TBlock {
    alignas(TTreeNode::TImpl) std::byte Bytes[BlockNodes * sizeof(TTreeNode::TImpl)];
  };
  std::vector<std::unique_ptr<TBlock>> FBlocks;
  size_t FUsed = 0;          // slots of the blocks handed out so far, in order
  std::vector<void*> FFree;  // slots of deleted nodes
};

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

QTreeView* ViewOf(const TTreeNodes& Nodes) { return TreeWidget(&Nodes.Owner()); }

}  // namespace

// ---- TTreeNode ----

std::string TTreeNode::Text() const { return std::string(FItem->Text()); }
void TTreeNode::SetText(const std::string& Value) {
  FOwner->Impl()->SetText(FItem, Value);
  if (TTreeModel* model = FOwner->Impl()->Model) model->Changed(FItem);
}
TTreeNode* TTreeNode::Parent() const {
  TImpl* parent = FItem->Parent;
  return parent && parent->Parent ? &parent->Node : nullptr;
}
TTreeNode* TTreeNode::GetNextSibling() const {
  const std::vector<TImpl*>& siblings = FItem->Parent->Children;
  const auto next = static_cast<size_t>(FItem->Row) + 1;
  return next < siblings.size() ? &siblings[next]->Node : nullptr;
}
int TTreeNode::Count() const { return static_cast<int>(FItem->Children.size()); }
TTreeNode* TTreeNode::Item(int Index) const {
  if (Index < 0 || Index >= Count())
    throw Exception(Format("List index out of bounds (%d)", Index));
  return &FItem->Children[static_cast<size_t>(Index)]->Node;
}

int TTreeNode::Level() const {
  int level = 0;
  for (const TImpl* p = FItem->Parent; p && p->Parent; p = p->Parent) ++level;
  return level;
}

int TTreeNode::Index() const { return FItem->Row; }

bool TTreeNode::Expanded() const {
  QTreeView* view = ViewOf(*FOwner);
  return view && view->isExpanded(FOwner->Impl()->IndexOf(FItem));
}
void TTreeNode::SetExpanded(bool Value) {
  if (QTreeView* view = ViewOf(*FOwner)) view->setExpanded(FOwner->Impl()->IndexOf(FItem), Value);
}

void TTreeNode::Expand(bool Recurse) {
  SetExpanded(true);
  if (Recurse) {
    for (int i = 0; i < Count(); ++i) Item(i)->Expand(true);
  }
}

void TTreeNode::Collapse(bool Recurse) {
  SetExpanded(false);
  if (Recurse) {
    for (int i = 0; i < Count(); ++i) Item(i)->Collapse(true);
  }
}

bool TTreeNode::Selected() const {
  QTreeView* view = ViewOf(*FOwner);
  return view && FItem->Known && view->selectionModel() &&
         view->selectionModel()->isSelected(FOwner->Impl()->IndexOf(FItem));
}

// ---- TTreeNodes ----

TTreeNodes::TTreeNodes(TTreeView& AOwner) : FOwner(&AOwner), FImpl(std::make_unique<TImpl>(this)) {
  if (QTreeView* view = TreeWidget(FOwner)) {
    FImpl->Model = new TTreeModel(FImpl.get(), view);  // owned by the view
    view->setModel(FImpl->Model);
  }
}

TTreeNodes::~TTreeNodes() {
  if (TTreeModel* model = FImpl->Model) {
    model->BeginReset();
    model->Store = nullptr;
    model->EndReset();
  }
}

int TTreeNodes::Count() const { return FImpl->Count; }

void TTreeNodes::BeginUpdate() {
  if (FUpdateCount++ == 0) {
    if (QTreeView* tree = TreeWidget(FOwner)) tree->setUpdatesEnabled(false);
  }
}

void TTreeNodes::EndUpdate() {
  if (FUpdateCount == 0) return;  // unbalanced: nothing to end
  if (--FUpdateCount > 0) return;
  FImpl->Flush();
  if (QTreeView* tree = TreeWidget(FOwner)) {
    tree->setUpdatesEnabled(true);
    tree->viewport()->update();
  }
  ++FOwner->FRefreshCount;
}

void TTreeNodes::Clear() {
  TTreeModel* model = FImpl->Model;
  if (model) model->BeginReset();
  FImpl->DestroyAll();
  if (model) model->EndReset();
}

TTreeNode* TTreeNodes::AddChild(TTreeNode* Parent, std::string_view S) {
  if (!TreeWidget(FOwner)) return nullptr;
  TTreeNode::TImpl* parent = Parent ? Parent->FItem : &FImpl->Root;
  // The place first, so that nothing can fail once the node is made.
  parent->Children.push_back(nullptr);
  TTreeNode::TImpl* item;
  try {
    item = FImpl->New(this, parent, static_cast<int>(parent->Children.size()) - 1, S);
  } catch (...) {
    parent->Children.pop_back();
    throw;
  }
  parent->Children.back() = item;
  ++FImpl->Count;
  if (parent->Known && !parent->Pending) {
    parent->Pending = true;
    FImpl->Pending.push_back(parent);
  }
  if (FUpdateCount == 0) FImpl->Flush();
  return &item->Node;
}

TTreeNode* TTreeNodes::Add(TTreeNode* Sibling, std::string_view S) {
  return AddChild(Sibling ? Sibling->Parent() : nullptr, S);
}

void TTreeNodes::Delete(TTreeNode* Node) {
  if (!Node) return;
  FImpl->Flush();
  TTreeNode::TImpl* item = Node->FItem;
  TTreeNode::TImpl* parent = item->Parent;
  TTreeModel* model = FImpl->Model;
  const bool known = item->Known;
  if (model && known) model->BeginRemove(model->IndexOf(parent), item->Row);
  parent->Children.erase(parent->Children.begin() + item->Row);
  for (size_t row = static_cast<size_t>(item->Row); row < parent->Children.size(); ++row)
    parent->Children[row]->Row = static_cast<int>(row);
  if (known) --parent->Shown;
  FImpl->DestroyTree(item);
  if (model && known) model->EndRemove();
  FImpl->PackWhenWasteful();
}

TTreeNode* TTreeNodes::GetFirstNode() const {
  return FImpl->Root.Children.empty() ? nullptr : &FImpl->Root.Children.front()->Node;
}

TTreeNode* TTreeNodes::NodeOf(const TTreeNode::TImpl* Item) const {
  if (!Item || Item->Node.FOwner != this) return nullptr;
  return &const_cast<TTreeNode::TImpl*>(Item)->Node;
}

QModelIndex IndexOf(const TTreeNode* Node) {
  return Node ? Node->Owner().Impl()->IndexOf(Node->Impl()) : QModelIndex();
}

TTreeNode* NodeOf(const QModelIndex& Index) {
  if (!Index.isValid() || !dynamic_cast<const TTreeModel*>(Index.model())) return nullptr;
  return &TTreeModel::ItemOf(Index)->Node;
}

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
    : TWinControl(AOwner, MakeImpl(new TClassicTreeView, QPalette::Base)),  // owned by the control
      FItems(std::make_unique<TTreeNodes>(*this)),
      FTreeImpl(std::make_unique<TImpl>(*this)) {
  QTreeView* tree = TreeWidget(this);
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
  if (QTreeView* tree = TreeWidget(this)) tree->viewport()->removeEventFilter(FTreeImpl.get());
  FItems->Clear();
}

QTreeView* TreeWidget(const TTreeView* Control) {
  return static_cast<QTreeView*>(WidgetOf(Control));
}

TTreeNode* TTreeView::Selected() const {
  QTreeView* tree = TreeWidget(this);
  if (!tree || !tree->selectionModel()) return nullptr;
  const QModelIndexList selected = tree->selectionModel()->selectedIndexes();
  return selected.isEmpty() ? nullptr : vcl::NodeOf(selected.front());
}

void TTreeView::SetSelected(TTreeNode* Node) {
  QTreeView* tree = TreeWidget(this);
  if (!tree) return;
  const QSignalBlocker block(tree);
  if (Node) {
    tree->setCurrentIndex(IndexOf(Node));
  } else {
    tree->clearSelection();
    tree->setCurrentIndex(QModelIndex());
  }
}

void TTreeView::SetReadOnly(bool Value) {
  FReadOnly = Value;
  if (QTreeView* tree = TreeWidget(this)) {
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
  auto* tree = static_cast<TClassicTreeView*>(TreeWidget(this));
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
