// What a memo's two window systems share for a very large text: the lines kept apart from the
// window system's edit control, and the geometry of the view that draws only the lines on the
// screen. An edit control holds, lays out and measures its whole text, which for millions of
// lines takes minutes and gigabytes; the view draws the few lines that show. Nothing outside
// vcl/gui/ includes this header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <vcl/gui/StdCtrls.h>

namespace vcl {

// Lines in blocks of text: each line lies whole in one block, and a block never moves once
// filled, so that adding a line never copies the ones before it. A line replaced or deleted
// leaves its bytes behind until that waste outweighs the lines still held.
class TLineStore {
 public:
  int Count() const { return static_cast<int>(FLines.size()); }
  std::string_view Line(int Index) const;
  // The bytes of every line, without line breaks.
  size_t TextBytes() const { return FLiveBytes; }
  void Insert(int Index, std::string_view S);
  void Append(std::string_view S) { Insert(Count(), S); }
  void Replace(int Index, std::string_view S);
  void Delete(int Index);
  void Clear();
  // Every line followed by Break.
  std::string Joined(std::string_view Break) const;

 private:
  struct TLine {
    uint32_t Block;
    uint32_t Offset;
    size_t Length;
  };
  TLine Put(std::string_view S);
  void Compact();
  static constexpr size_t BlockBytes = size_t{1} << 20;
  std::vector<std::unique_ptr<char[]>> FBlocks;
  size_t FLastUsed = 0;  // bytes used of the last block
  size_t FLastSize = 0;  // its size
  std::vector<TLine> FLines;
  size_t FLiveBytes = 0;
  size_t FHeldBytes = 0;  // live bytes and the waste
};

// Whether lines this many and this long are shown by the view rather than the edit control.
bool NeedsLineView(int Count, size_t TextBytes);

// The view scrolls by whole lines, the top line first on the screen. The last page's top line:
// the lowest top line from which every line to the end fits into Height pixels (a line taller
// than the page alone fills it). RowsHigh gives the pixels line Index takes, wrapped.
int LastPageTop(int Count, int Height, const std::function<int(int Index)>& RowsHigh);

// A memo's lines as callers see them: the edit control's own (Edit) or, from a Clear inside an
// update on, lines kept here; at the end of that update they go into the edit control in one
// call, or, when very many or long, stay here for the view to show.
class TMemo::TMemoStrings : public TStrings {
 public:
  TMemoStrings(TMemo& AOwner, TStrings& AEdit) : FOwner(AOwner), FEdit(AEdit) {}

  int Count() const override;
  std::string Strings(int Index) const override;
  void SetStrings(int Index, const std::string& S) override;
  void Insert(int Index, const std::string& S) override;
  void Delete(int Index) override;
  void Clear() override;
  // The lines the view shows; null while the edit control holds them.
  const TLineStore* ViewLines() const { return FViewing ? FStore.get() : nullptr; }

 protected:
  void SetUpdateState(bool Updating) override;

 private:
  // Where the lines are now: here (non-null) or in the edit control.
  TLineStore* Kept() const { return FStore.get(); }
  void Changed();
  void EndRefill();
  TMemo& FOwner;
  TStrings& FEdit;
  std::unique_ptr<TLineStore> FStore;
  bool FViewing = false;
};

}  // namespace vcl
