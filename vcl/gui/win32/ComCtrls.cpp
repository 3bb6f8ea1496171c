// The common controls of comctl32: the up-down control and the tree view with its nodes. Each
// TTreeNode stands for one item of the tree view; the item's lParam is the node.
#include "Win32Gui.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace vcl {
// ---- TUpDown ----

// The arrows are the up-down control's own; its position is the class library's (the control
// is told to move nowhere, and the step goes to TUpDown::Step). The Up and Down keys in the
// associated edit step as the arrows do.
class TUpDown::TImpl {
 public:
  TEdit* Hooked = nullptr;
  static void Step(TUpDown& UpDown, int Direction) { UpDown.Step(Direction); }
};

TUpDown::TUpDown(TComponent* AOwner)
    : TWinControl(AOwner, MakeImpl(UPDOWN_CLASSA, WS_VISIBLE)),
      FUpDownImpl(std::make_unique<TImpl>()) {
  // The control's own position never moves (every step goes to Step): it sits in the middle of
  // a wide range, so that the control never finds itself at an end and refuses an arrow.
  SendMessageA(HandleOf(this), UDM_SETRANGE32, static_cast<WPARAM>(-1000000), 1000000);
  SendMessageA(HandleOf(this), UDM_SETPOS32, 0, 0);
  Impl()->OnParentNotify = [this](UINT Code, LPARAM L, LRESULT& Result) {
    if (Code != static_cast<UINT>(UDN_DELTAPOS)) return false;
    const auto* change = reinterpret_cast<const NMUPDOWN*>(L);
    const int direction = change->iDelta > 0 ? 1 : -1;
    Dispatch(this, [&] { Step(direction); });
    Result = TRUE;  // the control's own position stays
    return true;
  };
}

TUpDown::~TUpDown() {
  if (FUpDownImpl->Hooked && HandleOf(FUpDownImpl->Hooked))
    FUpDownImpl->Hooked->Impl()->OnMessage = nullptr;
}

void TUpDown::SetAssociate(TEdit* Value) {
  if (FAssociate == Value) return;
  if (FUpDownImpl->Hooked && FUpDownImpl->Hooked->Impl())
    FUpDownImpl->Hooked->Impl()->OnMessage = nullptr;
  FUpDownImpl->Hooked = nullptr;
  FAssociate = Value;
  if (FAssociate && FAssociate->Impl()) {
    FUpDownImpl->Hooked = FAssociate;
    FAssociate->Impl()->OnMessage = [this](UINT Message, WPARAM W, LPARAM, LRESULT& Result) {
      if (Message != WM_KEYDOWN || (W != VK_UP && W != VK_DOWN)) return false;
      Dispatch(this, [&] { Step(W == VK_UP ? 1 : -1); });
      Result = 0;
      return true;
    };
  }
}

// ---- TTreeNode ----

// The node objects; the items themselves are the tree view's. While an update is open, new
// nodes wait in Pending and become items when it ends, or as soon as anything asks the tree
// view about its items.
//
// The order matters for speed: the tree view checks every item handle that it is given against
// the list of all its items, one by one from the oldest, so an item costs as much to name as
// there are items older than it. The waiting nodes that have children of their own go in
// first, so that the many leaves below them name old parents; each leaf then goes in as the
// last child, or, among siblings that mix leaves and nodes with children, after the nearest
// such sibling before it. The order of the siblings is the order of AddChild, as it was.
class TTreeNodes::TImpl {
 public:
  struct TPending {
    TTreeNode* Node;
    TTreeNode* Parent;  // null for the top level
    std::string Text;
  };
  std::vector<std::unique_ptr<TTreeNode>> Nodes;
  std::vector<TPending> Pending;

  // Makes the waiting nodes items of Tree; those that the tree view refuses are deleted, and
  // EOutOfResources raised.
  void Flush(HWND Tree);
  // Makes one node an item of Tree, after After among its siblings; null when the tree view
  // refuses it or its parent has no item.
  static HTREEITEM Insert(HWND Tree, TPending& Entry, HTREEITEM After);
};

namespace {

HWND TreeOf(const TTreeNode* Node) { return HandleOf(&Node->Owner().Owner()); }

// The node's item, every waiting node made an item first, so that what the tree view answers
// holds every node.
HTREEITEM ItemOf(const TTreeNode* Node) {
  if (TTreeNodes::TImpl* nodes = Node->Owner().Impl(); !nodes->Pending.empty())
    nodes->Flush(TreeOf(Node));
  return reinterpret_cast<HTREEITEM>(Node->Impl());
}

TTreeNode* NodeOfItem(HWND Tree, HTREEITEM Item) {
  if (!Tree || !Item) return nullptr;
  TVITEMA item{};
  item.mask = TVIF_PARAM | TVIF_HANDLE;
  item.hItem = Item;
  if (!SendMessageA(Tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item))) return nullptr;
  return reinterpret_cast<TTreeNode*>(item.lParam);
}

HTREEITEM Next(HWND Tree, HTREEITEM Item, UINT Relation) {
  return reinterpret_cast<HTREEITEM>(
      SendMessageA(Tree, TVM_GETNEXTITEM, Relation, reinterpret_cast<LPARAM>(Item)));
}

}  // namespace

std::string TTreeNode::Text() const {
  // The tree view copies as much as the buffer holds: a text that fills it may go on, so it is
  // asked for again with twice the room.
  std::vector<char> buffer(4096);
  for (;;) {
    TVITEMA item{};
    item.mask = TVIF_TEXT | TVIF_HANDLE;
    item.hItem = ItemOf(this);
    item.pszText = buffer.data();
    item.cchTextMax = static_cast<int>(buffer.size());
    buffer[0] = '\0';
    SendMessageA(TreeOf(this), TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
    const size_t length = strnlen(buffer.data(), buffer.size());
    if (length + 1 < buffer.size()) return std::string(buffer.data(), length);
    buffer.resize(buffer.size() * 2);
  }
}

void TTreeNode::SetText(const std::string& Value) {
  TVITEMA item{};
  item.mask = TVIF_TEXT | TVIF_HANDLE;
  item.hItem = ItemOf(this);
  item.pszText = const_cast<char*>(Value.c_str());
  SendMessageA(TreeOf(this), TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&item));
}

TTreeNode* TTreeNode::Parent() const {
  return NodeOfItem(TreeOf(this), Next(TreeOf(this), ItemOf(this), TVGN_PARENT));
}

TTreeNode* TTreeNode::GetNextSibling() const {
  return NodeOfItem(TreeOf(this), Next(TreeOf(this), ItemOf(this), TVGN_NEXT));
}

int TTreeNode::Count() const {
  int count = 0;
  for (HTREEITEM child = Next(TreeOf(this), ItemOf(this), TVGN_CHILD); child;
       child = Next(TreeOf(this), child, TVGN_NEXT))
    ++count;
  return count;
}

TTreeNode* TTreeNode::Item(int Index) const {
  int i = 0;
  if (Index >= 0) {
    for (HTREEITEM child = Next(TreeOf(this), ItemOf(this), TVGN_CHILD); child;
         child = Next(TreeOf(this), child, TVGN_NEXT)) {
      if (i++ == Index) return NodeOfItem(TreeOf(this), child);
    }
  }
  throw Exception(Format("List index out of bounds (%d)", Index));
}

int TTreeNode::Level() const {
  int level = 0;
  for (HTREEITEM p = Next(TreeOf(this), ItemOf(this), TVGN_PARENT); p;
       p = Next(TreeOf(this), p, TVGN_PARENT))
    ++level;
  return level;
}

int TTreeNode::Index() const {
  int index = 0;
  for (HTREEITEM p = Next(TreeOf(this), ItemOf(this), TVGN_PREVIOUS); p;
       p = Next(TreeOf(this), p, TVGN_PREVIOUS))
    ++index;
  return index;
}

bool TTreeNode::Expanded() const {
  return (SendMessageA(TreeOf(this), TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(ItemOf(this)),
                       TVIS_EXPANDED) &
          TVIS_EXPANDED) != 0;
}

void TTreeNode::SetExpanded(bool Value) {
  SendMessageA(TreeOf(this), TVM_EXPAND, Value ? TVE_EXPAND : TVE_COLLAPSE,
               reinterpret_cast<LPARAM>(ItemOf(this)));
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
  return reinterpret_cast<HTREEITEM>(SendMessageA(TreeOf(this), TVM_GETNEXTITEM, TVGN_CARET, 0)) ==
         ItemOf(this);
}

// ---- TTreeNodes ----

HTREEITEM TTreeNodes::TImpl::Insert(HWND Tree, TPending& Entry, HTREEITEM After) {
  // A parent that the tree view refused: the tree view would take no parent for the top level.
  if (Entry.Parent && !Entry.Parent->Impl()) return nullptr;
  TVINSERTSTRUCTA insert{};
  insert.hParent = Entry.Parent ? reinterpret_cast<HTREEITEM>(Entry.Parent->Impl()) : TVI_ROOT;
  insert.hInsertAfter = After;
  insert.item.mask = TVIF_TEXT | TVIF_PARAM;
  insert.item.pszText = Entry.Text.data();
  insert.item.lParam = reinterpret_cast<LPARAM>(Entry.Node);
  auto item = reinterpret_cast<HTREEITEM>(
      SendMessageA(Tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
  Entry.Node->FItem = reinterpret_cast<TTreeNode::TImpl*>(item);
  return item;
}

void TTreeNodes::TImpl::Flush(HWND Tree) {
  std::vector<TPending> pending = std::move(Pending);
  Pending.clear();
  if (pending.empty()) return;
  std::unordered_map<const TTreeNode*, size_t> entryOf;
  entryOf.reserve(pending.size());
  for (size_t i = 0; i < pending.size(); ++i) entryOf.emplace(pending[i].Node, i);
  // Which waiting nodes have waiting children, and which parents have such a child.
  std::vector<bool> hasChildren(pending.size());
  std::unordered_set<const TTreeNode*> mixed;
  for (const TPending& entry : pending) {
    const auto parent = entryOf.find(entry.Parent);
    if (parent == entryOf.end()) continue;
    hasChildren[parent->second] = true;
    mixed.insert(pending[parent->second].Parent);
  }
  // A parent of such a child that was an item before: its last child until now, after which
  // the leaves before its first new node with children go (null: they go first).
  std::unordered_map<const TTreeNode*, HTREEITEM> lastBefore;
  for (const TTreeNode* parent : mixed) {
    if (entryOf.count(parent)) continue;  // new itself: no children before
    HTREEITEM last = nullptr;
    const HTREEITEM from = parent ? reinterpret_cast<HTREEITEM>(parent->Impl()) : nullptr;
    for (HTREEITEM child = Next(Tree, from, parent ? TVGN_CHILD : TVGN_ROOT); child;
         child = Next(Tree, child, TVGN_NEXT))
      last = child;
    lastBefore.emplace(parent, last);
  }

  // The nodes with children, in order, each the last child so far; the leaves below a parent
  // without such children likewise.
  std::unordered_map<const TTreeNode*, HTREEITEM> lastNodeWithChildren;
  std::vector<HTREEITEM> after(pending.size(), TVI_LAST);
  for (size_t i = 0; i < pending.size(); ++i) {
    if (hasChildren[i]) {
      lastNodeWithChildren[pending[i].Parent] = Insert(Tree, pending[i], TVI_LAST);
      continue;
    }
    if (!mixed.count(pending[i].Parent)) continue;
    const auto node = lastNodeWithChildren.find(pending[i].Parent);
    const auto before = lastBefore.find(pending[i].Parent);
    after[i] = node != lastNodeWithChildren.end()                        ? node->second
               : before != lastBefore.end() && before->second != nullptr ? before->second
                                                                         : TVI_FIRST;
  }
  for (size_t i = 0; i < pending.size(); ++i)
    if (!hasChildren[i] && after[i] == TVI_LAST) Insert(Tree, pending[i], TVI_LAST);
  // The leaves among mixed siblings, last first, each right after its anchor.
  for (size_t i = pending.size(); i-- > 0;)
    if (!hasChildren[i] && after[i] != TVI_LAST) Insert(Tree, pending[i], after[i]);

  std::unordered_set<const TTreeNode*> refused;
  for (const TPending& entry : pending)
    if (!entry.Node->Impl()) refused.insert(entry.Node);
  if (refused.empty()) return;
  std::erase_if(Nodes,
                [&](const std::unique_ptr<TTreeNode>& n) { return refused.count(n.get()) > 0; });
  throw EOutOfResources("The tree view took no more items");
}

TTreeNodes::TTreeNodes(TTreeView& AOwner) : FOwner(&AOwner), FImpl(std::make_unique<TImpl>()) {}
TTreeNodes::~TTreeNodes() = default;

int TTreeNodes::Count() const { return static_cast<int>(FImpl->Nodes.size()); }

void TTreeNodes::BeginUpdate() {
  if (FUpdateCount++ == 0) {
    if (HWND tree = HandleOf(FOwner)) SendMessageA(tree, WM_SETREDRAW, FALSE, 0);
  }
}

void TTreeNodes::EndUpdate() {
  if (FUpdateCount == 0) return;  // unbalanced: nothing to end
  if (--FUpdateCount > 0) return;
  HWND tree = HandleOf(FOwner);
  // The tree is drawn again however the waiting nodes fare.
  struct TRedraw {
    HWND Tree;
    ~TRedraw() {
      if (!Tree) return;
      SendMessageA(Tree, WM_SETREDRAW, TRUE, 0);
      InvalidateRect(Tree, nullptr, TRUE);
    }
  } redraw{tree};
  ++FOwner->FRefreshCount;
  if (tree) FImpl->Flush(tree);
}

void TTreeNodes::Clear() {
  FImpl->Pending.clear();
  if (HWND tree = HandleOf(FOwner)) {
    FOwner->Impl()->Quiet = true;
    SendMessageA(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
    FOwner->Impl()->Quiet = false;
  }
  FImpl->Nodes.clear();
}

TTreeNode* TTreeNodes::AddChild(TTreeNode* Parent, std::string_view S) {
  HWND tree = HandleOf(FOwner);
  if (!tree) return nullptr;
  std::unique_ptr<TTreeNode> node(new TTreeNode(this, nullptr));
  // The tree view takes a terminated text.
  TImpl::TPending entry{node.get(), Parent, std::string(S)};
  if (FUpdateCount > 0) {
    FImpl->Pending.push_back(std::move(entry));
  } else {
    FImpl->Flush(tree);  // the parent's item, should it still wait
    if (!TImpl::Insert(tree, entry, TVI_LAST))
      throw EOutOfResources("The tree view took no more items");
  }
  FImpl->Nodes.push_back(std::move(node));
  return FImpl->Nodes.back().get();
}

TTreeNode* TTreeNodes::Add(TTreeNode* Sibling, std::string_view S) {
  return AddChild(Sibling ? Sibling->Parent() : nullptr, S);
}

void TTreeNodes::Delete(TTreeNode* Node) {
  if (!Node) return;
  HWND tree = HandleOf(FOwner);
  std::unordered_set<const TTreeNode*> gone;
  std::vector<HTREEITEM> pending{ItemOf(Node)};
  while (!pending.empty()) {
    HTREEITEM item = pending.back();
    pending.pop_back();
    gone.insert(NodeOfItem(tree, item));
    for (HTREEITEM child = Next(tree, item, TVGN_CHILD); child;
         child = Next(tree, child, TVGN_NEXT))
      pending.push_back(child);
  }
  FOwner->Impl()->Quiet = true;
  SendMessageA(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(ItemOf(Node)));
  FOwner->Impl()->Quiet = false;
  std::erase_if(FImpl->Nodes,
                [&](const std::unique_ptr<TTreeNode>& n) { return gone.count(n.get()) > 0; });
}

TTreeNode* TTreeNodes::GetFirstNode() const {
  HWND tree = HandleOf(FOwner);
  if (tree) FImpl->Flush(tree);
  return tree ? NodeOfItem(tree, Next(tree, nullptr, TVGN_ROOT)) : nullptr;
}

TTreeNode* TTreeNodes::NodeOf(const TTreeNode::TImpl* Item) const {
  return NodeOfItem(HandleOf(FOwner),
                    reinterpret_cast<HTREEITEM>(const_cast<TTreeNode::TImpl*>(Item)));
}

// ---- TTreeView ----

// Counts the tree's paints; the click comes as the tree view's NM_CLICK, after the button
// down has moved the selection.
class TTreeView::TImpl {
 public:
  // Expires with the tree view, for a click that is reported after its message.
  std::shared_ptr<bool> Alive = std::make_shared<bool>(true);
  static void Painted(TTreeView& Tree) { ++Tree.FPaintCount; }
  static void Clicked(TTreeView& Tree) { Tree.FireClick(); }
};

namespace {

DWORD TreeStyle(bool Buttons, bool Lines, bool Root, bool ReadOnly, bool HideSelection) {
  DWORD style = WS_VISIBLE;
  if (Buttons) style |= TVS_HASBUTTONS;
  if (Lines) style |= TVS_HASLINES;
  if (Root && (Buttons || Lines)) style |= TVS_LINESATROOT;
  if (!ReadOnly) style |= TVS_EDITLABELS;
  if (!HideSelection) style |= TVS_SHOWSELALWAYS;
  return style;
}

}  // namespace

TTreeView::TTreeView(TComponent* AOwner)
    : TWinControl(AOwner, MakeImpl(WC_TREEVIEWA, TreeStyle(true, true, true, false, true),
                                   WS_EX_CLIENTEDGE)),
      FItems(std::make_unique<TTreeNodes>(*this)),
      FTreeImpl(std::make_unique<TImpl>()) {
  Impl()->OnMessage = [this](UINT Message, WPARAM, LPARAM, LRESULT& Result) {
    if (Message != WM_PAINT) return false;
    if (FItems->UpdateCount() > 0) {
      // Not redrawn while an update is open, whatever the tree view makes of WM_SETREDRAW.
      ValidateRect(HandleOf(this), nullptr);
      Result = 0;
      return true;
    }
    TImpl::Painted(*this);
    return false;
  };
  Impl()->OnParentNotify = [this](UINT Code, LPARAM, LRESULT&) {
    if (Code == static_cast<UINT>(NM_CLICK) && !Impl()->Quiet) {
      // Some tree views notify the click before the button-down has moved the selection; the
      // class library's OnClick sees the selection that the click made, so it runs once the
      // mouse message is over.
      std::weak_ptr<bool> alive = FTreeImpl->Alive;
      RunLater(0, [this, alive] {
        if (alive.lock()) TImpl::Clicked(*this);
      });
    }
    return false;
  };
  SetDefaultColor(clWindow);
  ApplyColor();
  SetTabStop(true);
  SetIndent(19);
}

TTreeView::~TTreeView() {
  if (Impl()) {
    Impl()->OnMessage = nullptr;
    Impl()->OnParentNotify = nullptr;
  }
  FItems->Clear();
}

TTreeNode* TTreeView::Selected() const {
  HWND tree = HandleOf(this);
  return tree ? NodeOfItem(tree, Next(tree, nullptr, TVGN_CARET)) : nullptr;
}

void TTreeView::SetSelected(TTreeNode* Node) {
  HWND tree = HandleOf(this);
  if (!tree) return;
  Impl()->Quiet = true;
  SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET,
               reinterpret_cast<LPARAM>(Node ? ItemOf(Node) : nullptr));
  Impl()->Quiet = false;
}

void TTreeView::SetReadOnly(bool Value) {
  FReadOnly = Value;
  ApplyDecoration();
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
  HWND tree = HandleOf(this);
  if (!tree) return;
  const LONG_PTR keep = GetWindowLongPtrA(tree, GWL_STYLE) &
                        ~static_cast<LONG_PTR>(TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT |
                                               TVS_EDITLABELS | TVS_SHOWSELALWAYS);
  SetWindowLongPtrA(tree, GWL_STYLE,
                    keep | static_cast<LONG_PTR>(TreeStyle(FShowButtons, FShowLines, FShowRoot,
                                                           FReadOnly, FHideSelection)));
  InvalidateRect(tree, nullptr, TRUE);
}

void TTreeView::SetHideSelection(bool Value) {
  FHideSelection = Value;
  ApplyDecoration();
}

int32_t TTreeView::Indent() const {
  return HandleOf(this) ? static_cast<int32_t>(SendMessageA(HandleOf(this), TVM_GETINDENT, 0, 0))
                        : 0;
}

void TTreeView::SetIndent(int32_t Value) {
  if (HandleOf(this))
    SendMessageA(HandleOf(this), TVM_SETINDENT, static_cast<WPARAM>(std::max(Value, 0)), 0);
}

void TTreeView::ApplyColor() {
  TControl::ApplyColor();
  HWND tree = HandleOf(this);
  if (!tree) return;
  SendMessageA(tree, TVM_SETBKCOLOR, 0, static_cast<LPARAM>(Impl()->BackgroundColor));
  SendMessageA(tree, TVM_SETTEXTCOLOR, 0, static_cast<LPARAM>(Impl()->TextColor));
  Impl()->PaintedBackground = Impl()->BackgroundColor;
  Impl()->PaintedText = Impl()->TextColor;
}

}  // namespace vcl
