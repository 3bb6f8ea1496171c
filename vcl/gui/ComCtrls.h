// The common controls: up-down arrows and the tree view with its nodes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <vcl/gui/Controls.h>

namespace vcl {

class TEdit;

// Two arrows that step Position between Min and Max and write it into the associated edit.
// A step starts from the number in the edit when it holds one within the range.
class TUpDown : public TWinControl {
 public:
  explicit TUpDown(TComponent* AOwner);
  ~TUpDown() override;
  TEdit* Associate() const { return FAssociate; }
  void SetAssociate(TEdit* Value);
  int32_t Min() const { return FMin; }
  void SetMin(int32_t Value);
  int32_t Max() const { return FMax; }
  void SetMax(int32_t Value);
  int32_t Position() const;
  // Sets the position (kept within Min and Max) and writes it into the associate.
  void SetPosition(int32_t Value);
  // Thousands separators in the associate's text (1,000).
  bool Thousands() const { return FThousands; }
  void SetThousands(bool Value) { FThousands = Value; }
  // Whether stepping past Max goes on from Min (and back).
  bool Wrap() const { return FWrap; }
  void SetWrap(bool Value) { FWrap = Value; }
  // The arrows: +1 for up, -1 for down, as the user's click does.
  void Step(int32_t Direction);

 protected:
  const char* ClassName() const override { return "TUpDown"; }
  // The associate is freed: the up-down forgets it.
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  void WriteAssociate();
  TEdit* FAssociate = nullptr;
  // The associate as a component, which the free notification names once the edit is gone.
  TComponent* FAssociateComponent = nullptr;
  int32_t FMin = 0;
  int32_t FMax = 100;
  int32_t FPosition = 0;
  bool FThousands = true;
  bool FWrap = false;
};

class TTreeNodes;
class TTreeView;

// One node of a tree view. Nodes belong to their TTreeNodes and live until deleted or cleared.
class TTreeNode : public TObject {
 public:
  std::string Text() const;
  void SetText(const std::string& Value);
  intptr_t Data() const { return FData; }
  void SetData(intptr_t Value) { FData = Value; }
  // Null for a node of the top level.
  TTreeNode* Parent() const;
  // The next node with the same parent, null for the last.
  TTreeNode* GetNextSibling() const;
  int Count() const;
  TTreeNode* Item(int Index) const;
  int Level() const;
  int Index() const;
  bool Expanded() const;
  void SetExpanded(bool Value);
  void Expand(bool Recurse);
  void Collapse(bool Recurse);
  bool Selected() const;
  TTreeNodes& Owner() const { return *FOwner; }

  // The node's record among its tree's nodes (vcl/gui/TreeNodes.h).
  class TImpl;
  TImpl* Impl() const { return FItem; }

 private:
  friend class TTreeNodes;
  TTreeNode(TTreeNodes* AOwner, TImpl* AItem) : FOwner(AOwner), FItem(AItem) {}
  TTreeNodes* FOwner;
  TImpl* FItem;  // the node's record, which holds the node
  intptr_t FData = 0;
};

// The nodes of a tree view. BeginUpdate/EndUpdate nest: while the count is above 0 the tree
// is not redrawn; when it returns to 0 the tree is redrawn once.
class TTreeNodes {
 public:
  explicit TTreeNodes(TTreeView& AOwner);
  ~TTreeNodes();
  TTreeNodes(const TTreeNodes&) = delete;
  TTreeNodes& operator=(const TTreeNodes&) = delete;

  void BeginUpdate();
  void EndUpdate();
  int UpdateCount() const { return FUpdateCount; }
  // Deletes every node.
  void Clear();
  // A new node with text S, collapsed, as the last child of Parent, or as the last node of the
  // top level when Parent is null.
  TTreeNode* AddChild(TTreeNode* Parent, std::string_view S);
  // A new node as the last sibling of Sibling (top level when null).
  TTreeNode* Add(TTreeNode* Sibling, std::string_view S);
  void Delete(TTreeNode* Node);
  // Every node, at every level.
  int Count() const;
  // The first node of the top level, null when empty.
  TTreeNode* GetFirstNode() const;
  // The node of an item of this tree, null for none.
  TTreeNode* NodeOf(const TTreeNode::TImpl* Item) const;
  TTreeView& Owner() const { return *FOwner; }

  // Where the nodes live (vcl/gui/TreeNodes.h).
  class TImpl;
  TImpl* Impl() const { return FImpl.get(); }

 private:
  friend class TTreeNode;
  TTreeView* FOwner;
  int FUpdateCount = 0;
  std::unique_ptr<TImpl> FImpl;
};

class TTreeView : public TWinControl {
 public:
  explicit TTreeView(TComponent* AOwner);
  ~TTreeView() override;

  TTreeNodes& Items() { return *FItems; }
  // The selected node, null for none. Setting it fires no event.
  TTreeNode* Selected() const;
  void SetSelected(TTreeNode* Node);
  // No in-place editing of node texts.
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value);
  bool ShowButtons() const { return FShowButtons; }
  void SetShowButtons(bool Value);
  bool ShowLines() const { return FShowLines; }
  void SetShowLines(bool Value);
  bool ShowRoot() const { return FShowRoot; }
  void SetShowRoot(bool Value);
  // Whether the selection is drawn only while the tree has the focus.
  bool HideSelection() const { return FHideSelection; }
  void SetHideSelection(bool Value);
  int32_t Indent() const;
  void SetIndent(int32_t Value);
  // OnClick (TControl) fires when the user clicks into the tree, after the click has moved the
  // selection.

  // For tests: how many times the tree was redrawn as a whole at the end of an update
  // (EndUpdate back to 0), and how many paint events its view has had.
  int RefreshCount() const { return FRefreshCount; }
  int PaintCount() const { return FPaintCount; }

 protected:
  const char* ClassName() const override { return "TTreeView"; }
  void ApplyColor() override;

 public:
  // The tree control's peer beyond TControl's (vcl/gui/WindowSystem.h): it mirrors the nodes.
  class TImpl;
  TImpl* TreeImpl() const { return FTreeImpl.get(); }

 private:
  friend class TTreeNodes;
  friend class TImpl;
  void ApplyDecoration();
  std::unique_ptr<TTreeNodes> FItems;
  std::unique_ptr<TImpl> FTreeImpl;
  bool FReadOnly = false;
  bool FShowButtons = true;
  bool FShowLines = true;
  bool FShowRoot = true;
  bool FHideSelection = true;
  int FRefreshCount = 0;
  int FPaintCount = 0;
};

}  // namespace vcl
