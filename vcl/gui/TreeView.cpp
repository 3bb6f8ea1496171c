// The tree view's nodes and the rules of the tree, the same on every window system: the nodes
// are kept here (vcl/gui/TreeNodes.h) and the native tree control mirrors them through the tree
// view's peer (vcl/gui/WindowSystem.h).
#include <vcl/gui/ComCtrls.h>
#include <vcl/gui/TreeNodes.h>
#include <vcl/gui/WindowSystem.h>
#include <vcl/SysUtils.h>

namespace vcl {

void TTreeView::TImpl::Painted(TTreeView& Tree) { ++Tree.FPaintCount; }
void TTreeView::TImpl::Clicked(TTreeView& Tree) { Tree.FireClick(); }

namespace {
TTreeView::TImpl& PeerOf(const TTreeNodes& Nodes) { return *Nodes.Owner().TreeImpl(); }
}  // namespace

// ---- TTreeNode ----

std::string TTreeNode::Text() const { return std::string(FItem->Text()); }

void TTreeNode::SetText(const std::string& Value) {
  FOwner->Impl()->SetText(FItem, Value);
  PeerOf(*FOwner).TextChanged(*FItem);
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

bool TTreeNode::Expanded() const { return PeerOf(*FOwner).Expanded(*FItem); }

void TTreeNode::SetExpanded(bool Value) { PeerOf(*FOwner).SetExpanded(*FItem, Value); }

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

bool TTreeNode::Selected() const { return PeerOf(*FOwner).IsSelected(*FItem); }

// ---- TTreeNodes ----

TTreeNodes::TTreeNodes(TTreeView& AOwner) : FOwner(&AOwner), FImpl(std::make_unique<TImpl>(this)) {}

TTreeNodes::~TTreeNodes() = default;

int TTreeNodes::Count() const { return FImpl->Count; }

void TTreeNodes::BeginUpdate() {
  if (FUpdateCount++ == 0) PeerOf(*this).BeginUpdate();
}

void TTreeNodes::EndUpdate() {
  if (FUpdateCount == 0) return;  // unbalanced: nothing to end
  if (--FUpdateCount > 0) return;
  ++FOwner->FRefreshCount;  // the tree is drawn again even where the control refuses nodes now
  PeerOf(*this).EndUpdate();
}

void TTreeNodes::Clear() {
  TTreeView::TImpl& peer = PeerOf(*this);
  peer.BeginClear();
  FImpl->DestroyAll();
  peer.EndClear();
}

TTreeNode* TTreeNodes::AddChild(TTreeNode* Parent, std::string_view S) {
  if (!FOwner->Impl()->HasWindow()) return nullptr;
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
  if (!PeerOf(*this).Added(*item, FUpdateCount > 0)) {
    FImpl->Remove(item);
    throw EOutOfResources("The tree view took no more items");
  }
  return &item->Node;
}

TTreeNode* TTreeNodes::Add(TTreeNode* Sibling, std::string_view S) {
  return AddChild(Sibling ? Sibling->Parent() : nullptr, S);
}

void TTreeNodes::Delete(TTreeNode* Node) {
  if (!Node) return;
  TTreeView::TImpl& peer = PeerOf(*this);
  TTreeNode::TImpl* item = Node->FItem;
  peer.BeginDelete(*item);
  FImpl->Remove(item);
  peer.EndDelete();
  FImpl->PackWhenWasteful();
}

TTreeNode* TTreeNodes::GetFirstNode() const {
  return FImpl->Root.Children.empty() ? nullptr : &FImpl->Root.Children.front()->Node;
}

TTreeNode* TTreeNodes::NodeOf(const TTreeNode::TImpl* Item) const {
  if (!Item || Item->Node.FOwner != this) return nullptr;
  return &const_cast<TTreeNode::TImpl*>(Item)->Node;
}

// ---- TTreeView ----

TTreeNode* TTreeView::Selected() const { return FTreeImpl->Selected(); }

void TTreeView::SetSelected(TTreeNode* Node) {
  if (Impl()->HasWindow()) FTreeImpl->Select(Node ? Node->Impl() : nullptr);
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

void TTreeView::SetHideSelection(bool Value) {
  FHideSelection = Value;
  ApplyDecoration();
  ApplyColor();
}

void TTreeView::ApplyDecoration() {
  if (Impl()->HasWindow())
    FTreeImpl->SetDecoration(FShowButtons, FShowLines, FShowRoot, FReadOnly, FHideSelection);
}

int32_t TTreeView::Indent() const { return Impl()->HasWindow() ? FTreeImpl->Indent() : 0; }

void TTreeView::SetIndent(int32_t Value) {
  if (Impl()->HasWindow()) FTreeImpl->SetIndent(std::max(Value, 0));
}

}  // namespace vcl
