// The nodes of a tree view as the class library keeps them, whatever the window system: blocks
// of node records, each with its parent, its children in order and its text as the bytes it was
// given (packed into large chunks), and an invisible root above the top level. The window
// system's control only mirrors them (TTreeView::TImpl, vcl/gui/WindowSystem.h).
//
// Private to the GUI half.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include <vcl/gui/ComCtrls.h>

namespace vcl {

// A node's record: its place in the tree, its text, and what the window system's control knows
// of it. The TTreeNode itself is a member, so that one slot of a block holds both.
class TTreeNode::TImpl {
 public:
  TImpl(TTreeNodes* AOwner, TImpl* AParent, int ARow)
      : Node(AOwner, this), Parent(AParent), Row(ARow) {}
  std::string_view Text() const { return {FText, FTextSize}; }
  TTreeNode Node;
  TImpl* Parent;  // the invisible root for a node of the top level, null for the root
  std::vector<TImpl*> Children;
  // The text's bytes as given, in the nodes' text chunks (FTextRoom bytes reserved there); the
  // control gets them converted when it shows them.
  char* FText = nullptr;
  size_t FTextSize = 0;
  size_t FTextRoom = 0;
  int Row;  // the index among the parent's children
  // The window system's mirror of the node: its native item where the control keeps one, and
  // where the control learns of nodes in batches, what it knows of this one.
  void* Native = nullptr;
  int Shown = 0;         // how many of the children (the first ones) the control knows of
  bool Known = false;    // the control knows of this node
  bool Pending = false;  // known, with children the control has not been told of
};

// The nodes of one tree: their blocks, their texts and the invisible root above the top level.
class TTreeNodes::TImpl {
 public:
  explicit TImpl(TTreeNodes* AOwner) : Root(AOwner, nullptr, 0) { Root.Known = true; }
  ~TImpl() { DestroyAll(); }
  TImpl(const TImpl&) = delete;
  TImpl& operator=(const TImpl&) = delete;

  TTreeNode::TImpl Root;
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

  // Takes Item out of its parent's children, the later siblings moving up a row, and frees it
  // with every node below it.
  void Remove(TTreeNode::TImpl* Item) {
    std::vector<TTreeNode::TImpl*>& siblings = Item->Parent->Children;
    siblings.erase(siblings.begin() + Item->Row);
    for (size_t row = static_cast<size_t>(Item->Row); row < siblings.size(); ++row)
      siblings[row]->Row = static_cast<int>(row);
    DestroyTree(Item);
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
    Count = 0;
    FFree.clear();
    FFree.shrink_to_fit();
    FUsed = 0;
    if (FBlocks.size() > 1) FBlocks.resize(1);
    FTexts = TTextChunks();
    FTextsInUse = FTextsGivenUp = 0;
  }

 private:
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

}  // namespace vcl
