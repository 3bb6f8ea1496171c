// TTreeView on Win32: comctl32's tree view, each node an item whose lParam is the node. The
// nodes themselves are the class library's (vcl/gui/TreeNodes.h); the tree view mirrors them.
#include "Win32Gui.h"

#include <vcl/gui/TreeNodes.h>

#include <algorithm>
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
class TWin32Tree final : public TTreeView::TImpl {
 public:
  explicit TWin32Tree(TTreeView& AOwner) : FOwner(AOwner) {}
  // Expires with the tree view, for a click that is reported after its message.
  std::shared_ptr<bool> Alive = std::make_shared<bool>(true);

  void Bind(TTreeNodes::TImpl*) override {}
  void BeginUpdate() override {
    if (HWND tree = Tree()) SendMessageA(tree, WM_SETREDRAW, FALSE, 0);
  }
  void EndUpdate() override {
    if (HWND tree = Tree()) {
      SendMessageA(tree, WM_SETREDRAW, TRUE, 0);
      InvalidateRect(tree, nullptr, TRUE);
    }
  }
  bool Added(TTreeNode::TImpl& Item, bool) override {
    TVINSERTSTRUCTA insert{};
    insert.hParent = Item.Parent->Parent ? ItemOf(*Item.Parent) : TVI_ROOT;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_PARAM;
    std::string text(Item.Text());  // the tree view takes a terminated text
    insert.item.pszText = text.data();
    insert.item.lParam = reinterpret_cast<LPARAM>(&Item.Node);
    Item.Native = reinterpret_cast<void*>(
        SendMessageA(Tree(), TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
    return Item.Native != nullptr;
  }
  void BeginClear() override {
    if (HWND tree = Tree()) {
      Quiet(true);
      SendMessageA(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
      Quiet(false);
    }
  }
  void EndClear() override {}
  void BeginDelete(TTreeNode::TImpl& Item) override {
    Quiet(true);
    SendMessageA(Tree(), TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(ItemOf(Item)));
    Quiet(false);
  }
  void EndDelete() override {}
  void TextChanged(TTreeNode::TImpl& Item) override {
    TVITEMA item{};
    item.mask = TVIF_TEXT | TVIF_HANDLE;
    item.hItem = ItemOf(Item);
    std::string text(Item.Text());
    item.pszText = text.data();
    SendMessageA(Tree(), TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&item));
  }
  bool Expanded(TTreeNode::TImpl& Item) override {
    return (SendMessageA(Tree(), TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(ItemOf(Item)),
                         TVIS_EXPANDED) &
            TVIS_EXPANDED) != 0;
  }
  void SetExpanded(TTreeNode::TImpl& Item, bool Value) override {
    SendMessageA(Tree(), TVM_EXPAND, Value ? TVE_EXPAND : TVE_COLLAPSE,
                 reinterpret_cast<LPARAM>(ItemOf(Item)));
  }
  bool IsSelected(TTreeNode::TImpl& Item) override {
    return reinterpret_cast<HTREEITEM>(SendMessageA(Tree(), TVM_GETNEXTITEM, TVGN_CARET, 0)) ==
           ItemOf(Item);
  }
  TTreeNode* Selected() const override {
    HWND tree = Tree();
    return tree ? NodeOfItem(tree, reinterpret_cast<HTREEITEM>(
                                       SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CARET, 0)))
                : nullptr;
  }
  void Select(TTreeNode::TImpl* Item) override {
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
  TTreeView& FOwner;
};

TTreeView::TTreeView(TComponent* AOwner)
    : TWinControl(AOwner, MakeImpl(WC_TREEVIEWA, TreeStyle(true, true, true, false, true),
                                   WS_EX_CLIENTEDGE)),
      FItems(std::make_unique<TTreeNodes>(*this)),
      FTreeImpl(std::make_unique<TWin32Tree>(*this)) {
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
