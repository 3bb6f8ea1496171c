// The items of list boxes and combo boxes: the rules above the window system's list.
#include "ListItems.h"

#include <vcl/gui/WindowSystem.h>

namespace vcl {

TListItems::TListItems(const TControl& AOwner, std::unique_ptr<TListItemsPeer> APeer)
    : FOwner(AOwner), FPeer(std::move(APeer)) {}

TListItems::~TListItems() = default;

int TListItems::Count() const { return FPeer->Count(); }

void TListItems::Clear() { FPeer->ClearItems(); }

void TListItems::SetUpdateState(bool Updating) { FPeer->SetUpdating(Updating); }

TListItems::TKept TListItems::Keep() const { return {FPeer->Selected(), std::string()}; }

void TListItems::Check(int Index, int Limit) {
  if (Index < 0 || Index >= Limit)
    throw EStringListError(Format("List index out of bounds (%d)", Index));
}

std::string TListItems::Strings(int Index) const {
  Check(Index, Count());
  return FPeer->Item(Index);
}

void TListItems::SetStrings(int Index, const std::string& S) {
  Check(Index, Count());
  const TKept kept = Keep();
  FPeer->SetItem(Index, S);
  Restore(kept, kept.Index, Index, S);
}

void TListItems::Insert(int Index, const std::string& S) {
  // A line given to a list that cannot show it would be lost: say so.
  if (!FPeer->HasWindow())
    throw Exception(Format("Control '%s' has no parent window", FOwner.Name().c_str()));
  Check(Index, Count() + 1);
  const TKept kept = Keep();
  FPeer->InsertItem(Index, S);
  Restore(kept, kept.Index >= Index ? kept.Index + 1 : kept.Index, -1, S);
}

void TListItems::Delete(int Index) {
  Check(Index, Count());
  const TKept kept = Keep();
  FPeer->DeleteItem(Index);
  // The selected line gone, none is selected.
  const int index = kept.Index == Index ? -1 : (kept.Index > Index ? kept.Index - 1 : kept.Index);
  Restore(kept, index, -1, std::string());
}

void TListItems::Restore(const TKept&, int Index, int, const std::string&) { FPeer->Select(Index); }

}  // namespace vcl
