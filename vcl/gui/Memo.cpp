// The part of a memo that needs no window system: its text's line breaks, as the window
// system's control takes them, and the lines of a very large text (MemoLines.h).
#include <vcl/gui/MemoLines.h>
#include <vcl/gui/WindowSystem.h>

#include <algorithm>
#include <cstring>

#include <vcl/SysUtils.h>

namespace vcl {

std::string TMemo::WithLineBreaks(const std::string& Text, const char* Break) {
  std::string text;
  for (size_t i = 0; i < Text.size(); ++i) {
    if (Text[i] == '\r' && i + 1 < Text.size() && Text[i + 1] == '\n') continue;
    if (Text[i] == '\r' || Text[i] == '\n') {
      text += Break;
    } else {
      text.push_back(Text[i]);
    }
  }
  return text;
}

// ---- the line store ----

namespace {

[[noreturn]] void IndexError(int Index) {
  throw EStringListError(Format("List index out of bounds (%d)", Index));
}

void CheckIndex(int Index, int Limit) {
  if (Index < 0 || Index >= Limit) IndexError(Index);
}

// The edit controls take such texts in well under a second on both window systems; more goes
// to the view.
constexpr int ViewLineCount = 10000;
constexpr size_t ViewTextBytes = size_t{1} << 20;

}  // namespace

std::string_view TLineStore::Line(int Index) const {
  CheckIndex(Index, Count());
  const TLine& line = FLines[static_cast<size_t>(Index)];
  if (line.Length == 0) return {};
  return {FBlocks[line.Block].get() + line.Offset, line.Length};
}

TLineStore::TLine TLineStore::Put(std::string_view S) {
  if (S.empty()) return {0, 0, 0};
  if (FBlocks.empty() || FLastUsed + S.size() > FLastSize) {
    // A line longer than a block gets a block of its own.
    FLastSize = std::max(BlockBytes, S.size());
    FBlocks.push_back(std::make_unique<char[]>(FLastSize));
    FLastUsed = 0;
  }
  const TLine line{static_cast<uint32_t>(FBlocks.size() - 1), static_cast<uint32_t>(FLastUsed),
                   S.size()};
  std::memcpy(FBlocks.back().get() + FLastUsed, S.data(), S.size());
  FLastUsed += S.size();
  FLiveBytes += S.size();
  FHeldBytes += S.size();
  return line;
}

void TLineStore::Insert(int Index, std::string_view S) {
  CheckIndex(Index, Count() + 1);
  const TLine line = Put(S);
  FLines.insert(FLines.begin() + Index, line);
}

void TLineStore::Replace(int Index, std::string_view S) {
  CheckIndex(Index, Count());
  // S may lie in this store: put it before the old line is given up.
  const TLine line = Put(S);
  FLiveBytes -= FLines[static_cast<size_t>(Index)].Length;
  FLines[static_cast<size_t>(Index)] = line;
  Compact();
}

void TLineStore::Delete(int Index) {
  CheckIndex(Index, Count());
  FLiveBytes -= FLines[static_cast<size_t>(Index)].Length;
  FLines.erase(FLines.begin() + Index);
  Compact();
}

void TLineStore::Clear() {
  FBlocks.clear();
  FLines.clear();
  FLastUsed = FLastSize = FLiveBytes = FHeldBytes = 0;
}

void TLineStore::Compact() {
  if (FHeldBytes - FLiveBytes <= FLiveBytes + BlockBytes) return;
  TLineStore compact;
  compact.FLines.reserve(FLines.size());
  for (int i = 0; i < Count(); ++i) compact.FLines.push_back(compact.Put(Line(i)));
  *this = std::move(compact);
}

std::string TLineStore::Joined(std::string_view Break) const {
  std::string text;
  text.reserve(FLiveBytes + FLines.size() * Break.size());
  for (int i = 0; i < Count(); ++i) text.append(Line(i)).append(Break);
  return text;
}

bool NeedsLineView(int Count, size_t TextBytes) {
  return Count > ViewLineCount || TextBytes > ViewTextBytes;
}

int LastPageTop(int Count, int Height, const std::function<int(int Index)>& RowsHigh) {
  int top = Count, used = 0;
  while (top > 0) {
    const int high = std::max(RowsHigh(top - 1), 1);
    if (top < Count && used + high > Height) break;
    used += high;
    --top;
  }
  return std::min(top, std::max(Count - 1, 0));
}

// ---- the memo's lines ----

int TMemo::TMemoStrings::Count() const { return Kept() ? Kept()->Count() : FEdit.Count(); }

std::string TMemo::TMemoStrings::Strings(int Index) const {
  if (!Kept()) return FEdit.Strings(Index);
  return std::string(Kept()->Line(Index));
}

void TMemo::TMemoStrings::SetStrings(int Index, const std::string& S) {
  if (!Kept()) {
    FEdit.SetStrings(Index, S);
    return;
  }
  Kept()->Replace(Index, S);
  Changed();
}

void TMemo::TMemoStrings::Insert(int Index, const std::string& S) {
  if (!Kept()) {
    FEdit.Insert(Index, S);
    return;
  }
  Kept()->Insert(Index, S);
  Changed();
}

void TMemo::TMemoStrings::Delete(int Index) {
  if (!Kept()) {
    FEdit.Delete(Index);
    return;
  }
  Kept()->Delete(Index);
  Changed();
}

void TMemo::TMemoStrings::Clear() {
  if (UpdateCount() > 0 && FOwner.FMemoPeer->HasWindow()) {
    // A refill: the lines wait here for the end of the update.
    if (FStore) {
      FStore->Clear();
    } else {
      FStore = std::make_unique<TLineStore>();
    }
    Changed();
    return;
  }
  const bool viewing = FViewing;
  if (FViewing) {
    FViewing = false;
    FOwner.FMemoPeer->ShowLineView(nullptr);
  }
  FStore.reset();
  FEdit.Clear();
  if (viewing) FOwner.Change();
}

void TMemo::TMemoStrings::SetUpdateState(bool Updating) {
  if (Updating) {
    FEdit.BeginUpdate();
    return;
  }
  struct TEndEdit {
    TStrings& Edit;
    ~TEndEdit() { Edit.EndUpdate(); }
  } endEdit{FEdit};
  EndRefill();
}

void TMemo::TMemoStrings::Changed() {
  if (!FViewing || UpdateCount() > 0) return;
  FOwner.FMemoPeer->LineViewChanged();
  FOwner.Change();
}

void TMemo::TMemoStrings::EndRefill() {
  if (!FStore || !FOwner.FMemoPeer->HasWindow()) return;
  if (NeedsLineView(FStore->Count(), FStore->TextBytes())) {
    if (!FViewing) {
      FViewing = true;
      FOwner.FMemoPeer->ShowLineView(FStore.get());
    }
    FOwner.FMemoPeer->LineViewChanged();
  } else {
    if (FViewing) {
      FViewing = false;
      FOwner.FMemoPeer->ShowLineView(nullptr);
    }
    const std::unique_ptr<TLineStore> lines = std::move(FStore);
    FOwner.FMemoPeer->SetEditLines(*lines);
  }
  FOwner.Change();  // once for the whole refill
}

void TMemo::Change() {
  if (FOnChange) Dispatch(this, [&] { FOnChange(this); });
}

TMemoLineView* LineViewOf(const TMemo& Memo) { return Memo.FMemoPeer->LineView(); }

}  // namespace vcl
