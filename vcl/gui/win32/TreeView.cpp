// TTreeView on Win32: comctl32's tree view, each node an item whose lParam is the node. The
// nodes themselves are the class library's (vcl/gui/TreeNodes.h); the tree view mirrors them.
#include "Win32Gui.h"

#include <vcl/gui/TreeNodes.h>

#include <algorithm>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace vcl {

TTreeNode* NodeOfItem(HWND Tree, HTREEITEM Item) {
  if (!Tree || !Item) return nullptr;
  TVITEMA item{};
  item.mask = TVIF_PARAM | TVIF_HANDLE;
  item.hItem = Item;
  if (!SendMessageA(Tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item))) return nullptr;
  return reinterpret_cast<TTreeNode*>(item.lParam);
}

namespace {

HTREEITEM ItemOf(const TTreeNode::TImpl& Item) { return static_cast<HTREEITEM>(Item.Native); }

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

// The tree view's peer: each node an item of the tree view, whose lParam is the node. Counts
// the tree's paints; the click comes as the tree view's NM_CLICK, after the button down has
// moved the selection.
//
// While an update is open, added nodes wait in FQueue (their records hold all that an item
// needs) and become items when the update ends, or as soon as a call needs the tree view's items
// to be complete. The order in which they go in matters for speed: the tree view checks every
// item handle that it is given against the list of all its items, one by one from the oldest, so
// an item costs as much to name as there are items older than it. The waiting nodes that have
// children go in first, so that the many leaves below them name old parents; each leaf then goes
// in as the last child, or, among siblings that mix leaves and nodes with children, right after
// the nearest such sibling before it (or after the children that were there before). Each
// parent's children keep the order in which they were added.
class TWin32Tree final : public TTreeView::TImpl {
 public:
  explicit TWin32Tree(TTreeView& AOwner) : FOwner(AOwner) {}
  // Expires with the tree view, for a click that is reported after its message.
  std::shared_ptr<bool> Alive = std::make_shared<bool>(true);

  void Bind(TTreeNodes::TImpl* Store) override {
    FStore = Store;
    if (!Store) FQueue.clear();
  }
  void BeginUpdate() override {
    if (HWND tree = Tree()) SendMessageA(tree, WM_SETREDRAW, FALSE, 0);
  }
  void EndUpdate() override {
    // The tree is drawn again however the waiting nodes fare.
    struct TRedraw {
      HWND Tree;
      ~TRedraw() {
        if (!Tree) return;
        SendMessageA(Tree, WM_SETREDRAW, TRUE, 0);
        InvalidateRect(Tree, nullptr, TRUE);
      }
    } redraw{Tree()};
    Flush();
  }
  bool Added(TTreeNode::TImpl& Item, bool InUpdate) override {
    if (InUpdate || !FQueue.empty()) {
      // Behind the waiting nodes even outside an update, should any still wait: its parent may
      // be one of them.
      FQueue.push_back(&Item);
      if (!InUpdate) Flush();
      return true;
    }
    return Insert(Tree(), Item, TVI_LAST) != nullptr;
  }
  void BeginClear() override {
    FQueue.clear();
    if (HWND tree = Tree()) {
      Quiet(true);
      SendMessageA(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
      Quiet(false);
    }
  }
  void EndClear() override {}
  void BeginDelete(TTreeNode::TImpl& Item) override {
    Flush();  // the nodes below Item may wait
    Quiet(true);
    SendMessageA(Tree(), TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(ItemOf(Item)));
    Quiet(false);
  }
  void EndDelete() override {}
  void TextChanged(TTreeNode::TImpl& Item) override {
    if (!Item.Native) return;  // waiting: it goes in with the text it has then
    TVITEMA item{};
    item.mask = TVIF_TEXT | TVIF_HANDLE;
    item.hItem = ItemOf(Item);
    std::string text(Item.Text());
    item.pszText = text.data();
    SendMessageA(Tree(), TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&item));
  }
  // A waiting node is neither expanded nor selected: it goes in collapsed, and expanding or
  // selecting it makes it an item first.
  bool Expanded(TTreeNode::TImpl& Item) override {
    return Item.Native && (SendMessageA(Tree(), TVM_GETITEMSTATE,
                                        reinterpret_cast<WPARAM>(ItemOf(Item)), TVIS_EXPANDED) &
                           TVIS_EXPANDED) != 0;
  }
  void SetExpanded(TTreeNode::TImpl& Item, bool Value) override {
    Flush();  // its children too, which the tree view expands to show
    SendMessageA(Tree(), TVM_EXPAND, Value ? TVE_EXPAND : TVE_COLLAPSE,
                 reinterpret_cast<LPARAM>(ItemOf(Item)));
  }
  bool IsSelected(TTreeNode::TImpl& Item) override {
    return Item.Native && reinterpret_cast<HTREEITEM>(
                              SendMessageA(Tree(), TVM_GETNEXTITEM, TVGN_CARET, 0)) == ItemOf(Item);
  }
  TTreeNode* Selected() const override {
    HWND tree = Tree();
    return tree ? NodeOfItem(tree, reinterpret_cast<HTREEITEM>(
                                       SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CARET, 0)))
                : nullptr;
  }
  void Select(TTreeNode::TImpl* Item) override {
    if (Item) Flush();
    Quiet(true);
    SendMessageA(Tree(), TVM_SELECTITEM, TVGN_CARET,
                 reinterpret_cast<LPARAM>(Item ? ItemOf(*Item) : nullptr));
    Quiet(false);
  }
  void SetDecoration(bool Buttons, bool Lines, bool Root, bool ReadOnly,
                     bool HideSelection) override {
    HWND tree = Tree();
    const LONG_PTR keep = GetWindowLongPtrA(tree, GWL_STYLE) &
                          ~static_cast<LONG_PTR>(TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT |
                                                 TVS_EDITLABELS | TVS_SHOWSELALWAYS);
    SetWindowLongPtrA(tree, GWL_STYLE,
                      keep | static_cast<LONG_PTR>(
                                 TreeStyle(Buttons, Lines, Root, ReadOnly, HideSelection)));
    InvalidateRect(tree, nullptr, TRUE);
  }
  int32_t Indent() const override {
    return static_cast<int32_t>(SendMessageA(Tree(), TVM_GETINDENT, 0, 0));
  }
  void SetIndent(int32_t Value) override {
    SendMessageA(Tree(), TVM_SETINDENT, static_cast<WPARAM>(Value), 0);
  }

  using TTreeView::TImpl::Clicked;
  using TTreeView::TImpl::Painted;

 private:
  HWND Tree() const { return HandleOf(FOwner); }
  void Quiet(bool Value) { Peer(FOwner)->Quiet = Value; }

  // Makes Item an item of Tree, after After among its siblings; null (and the node without an
  // item) when the tree view refuses it or its parent has no item.
  static HTREEITEM Insert(HWND Tree, TTreeNode::TImpl& Item, HTREEITEM After) {
    TVINSERTSTRUCTA insert{};
    insert.hParent = Item.Parent->Parent ? ItemOf(*Item.Parent) : TVI_ROOT;
    // A parent that the tree view refused: the tree view would take none for the top level.
    if (!insert.hParent) return nullptr;
    insert.hInsertAfter = After;
    insert.item.mask = TVIF_TEXT | TVIF_PARAM;
    std::string text(Item.Text());  // the tree view takes a terminated text
    insert.item.pszText = text.data();
    insert.item.lParam = reinterpret_cast<LPARAM>(&Item.Node);
    Item.Native = reinterpret_cast<void*>(
        SendMessageA(Tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
    return ItemOf(Item);
  }

  // Makes every waiting node an item, in the order above. The nodes that the tree view refuses
  // go from the store with the waiting nodes below them, and EOutOfResources is raised.
  void Flush() {
    HWND tree = Tree();
    if (FQueue.empty() || !tree) return;
    const std::vector<TTreeNode::TImpl*> queue = std::move(FQueue);
    FQueue.clear();

    // The waiting nodes with children, in order, each the last child so far (their children all
    // wait too: a node's children come after it). Their parents' children mix the two kinds.
    std::unordered_set<const TTreeNode::TImpl*> mixed;
    for (TTreeNode::TImpl* item : queue) {
      if (item->Children.empty()) continue;
      Insert(tree, *item, TVI_LAST);
      mixed.insert(item->Parent);
    }
    // The leaves below the other parents, each the last child.
    for (TTreeNode::TImpl* item : queue)
      if (item->Children.empty() && !mixed.count(item->Parent)) Insert(tree, *item, TVI_LAST);
    // The leaves among mixed siblings: each one's anchor is the nearest node with children
    // before it, else the last child that was there before, else none (it goes first). The
    // waiting children of a parent are its last ones, in the order of the queue.
    std::unordered_map<const TTreeNode::TImpl*, HTREEITEM> anchorOf;
    std::vector<std::pair<TTreeNode::TImpl*, HTREEITEM>> leaves;
    for (TTreeNode::TImpl* item : queue) {
      if (!mixed.count(item->Parent)) continue;
      const auto [anchor, first] = anchorOf.try_emplace(item->Parent, TVI_FIRST);
      if (first && item->Row > 0)
        anchor->second = ItemOf(*item->Parent->Children[static_cast<size_t>(item->Row) - 1]);
      if (item->Children.empty())
        leaves.emplace_back(item, anchor->second);
      else if (item->Native)  // one the tree view refused leaves the anchor as it was
        anchor->second = ItemOf(*item);
    }
    // Last first, each right after its anchor, so that those sharing one keep their order.
    for (auto leaf = leaves.rbegin(); leaf != leaves.rend(); ++leaf)
      Insert(tree, *leaf->first, leaf->second);

    // The refused nodes whose parents the tree view has; the waiting nodes below them go along.
    std::vector<TTreeNode::TImpl*> refused;
    for (TTreeNode::TImpl* item : queue)
      if (!item->Native && (!item->Parent->Parent || item->Parent->Native)) refused.push_back(item);
    if (refused.empty()) return;
    if (FStore) {
      for (TTreeNode::TImpl* item : refused) FStore->Remove(item);
      FStore->PackWhenWasteful();
    }
    throw EOutOfResources("The tree view took no more items");
  }

  TTreeView& FOwner;
  TTreeNodes::TImpl* FStore = nullptr;
  // The nodes added but not yet items, in the order they were added.
  std::vector<TTreeNode::TImpl*> FQueue;
};

TTreeView::TTreeView(TComponent* AOwner)
    : TWinControl(AOwner, MakeImpl(WC_TREEVIEWA, TreeStyle(true, true, true, false, true),
                                   WS_EX_CLIENTEDGE)),
      FItems(std::make_unique<TTreeNodes>(*this)),
      FTreeImpl(std::make_unique<TWin32Tree>(*this)) {
  FTreeImpl->Bind(FItems->Impl());
  Peer(this)->OnMessage = [this](UINT Message, WPARAM, LPARAM, LRESULT& Result) {
    if (Message != WM_PAINT) return false;
    if (FItems->UpdateCount() > 0) {
      // Not redrawn while an update is open, whatever the tree view makes of WM_SETREDRAW.
      ValidateRect(HandleOf(this), nullptr);
      Result = 0;
      return true;
    }
    TWin32Tree::Painted(*this);
    return false;
  };
  Peer(this)->OnParentNotify = [this](UINT Code, LPARAM, LRESULT&) {
    if (Code == static_cast<UINT>(NM_CLICK) && !Peer(this)->Quiet) {
      // Some tree views notify the click before the button-down has moved the selection; the
      // class library's OnClick sees the selection that the click made, so it runs once the
      // mouse message is over.
      std::weak_ptr<bool> alive = static_cast<TWin32Tree&>(*FTreeImpl).Alive;
      RunLater(0, [this, alive] {
        if (alive.lock()) TWin32Tree::Clicked(*this);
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
  Peer(this)->OnMessage = nullptr;
  Peer(this)->OnParentNotify = nullptr;
  FItems->Clear();
  FTreeImpl->Bind(nullptr);
}

void TTreeView::ApplyColor() {
  TControl::ApplyColor();
  HWND tree = HandleOf(this);
  if (!tree) return;
  SendMessageA(tree, TVM_SETBKCOLOR, 0, static_cast<LPARAM>(Peer(this)->BackgroundColor));
  SendMessageA(tree, TVM_SETTEXTCOLOR, 0, static_cast<LPARAM>(Peer(this)->TextColor));
  Peer(this)->PaintedBackground = Peer(this)->BackgroundColor;
  Peer(this)->PaintedText = Peer(this)->TextColor;
}

}  // namespace vcl
