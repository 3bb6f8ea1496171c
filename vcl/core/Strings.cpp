// TStrings, the list protocol every line container shares, and TStringList, the plain list.
#include <vcl/Classes.h>

namespace vcl {

namespace {

// Ends an update when the scope is left, also by an exception.
class UpdateScope {
 public:
  explicit UpdateScope(TStrings& strings) : FStrings(strings) { FStrings.BeginUpdate(); }
  ~UpdateScope() { FStrings.EndUpdate(); }
  UpdateScope(const UpdateScope&) = delete;
  UpdateScope& operator=(const UpdateScope&) = delete;

 private:
  TStrings& FStrings;
};

[[noreturn]] void IndexError(int Index) {
  throw EStringListError(Format("List index out of bounds (%d)", Index));
}

}  // namespace

// Replaces by removing and reinserting at the same index; the scope makes the two steps one
// update. TStringList overwrites the item in place instead.
void TStrings::SetStrings(int Index, const std::string& S) {
  UpdateScope update(*this);
  Delete(Index);
  Insert(Index, S);
}

int TStrings::Add(const std::string& S) {
  // Taken before the insertion, when the count is the index the new item will get.
  const int index = Count();
  Insert(index, S);
  return index;
}

// Gives the first match, ignoring letter case, or -1 when there is none.
int TStrings::IndexOf(const std::string& S) const {
  const int n = Count();
  for (int i = 0; i < n; ++i)
    if (AnsiCompareText(Strings(i), S) == 0) return i;
  return -1;
}

// Updates nest: two calls raise the count to 2, and SetUpdateState runs just for the outermost
// begin and end.
void TStrings::BeginUpdate() {
  if (FUpdateCount++ == 0) SetUpdateState(true);
}

void TStrings::EndUpdate() {
  if (FUpdateCount == 0) return;  // unbalanced: nothing to end
  if (--FUpdateCount == 0) SetUpdateState(false);
}

std::string TStrings::Text() const {
  std::string result;
  const int n = Count();
  for (int i = 0; i < n; ++i) {
    result += Strings(i);
    // The last line gets its break too: items a and b give "a\r\nb\r\n", and an empty list gives
    // an empty string.
    result += "\r\n";
  }
  return result;
}

void TStrings::Assign(const TPersistent& Source) {
  const auto* source = dynamic_cast<const TStrings*>(&Source);
  if (!source) {
    TPersistent::Assign(Source);
    return;
  }
  // Without this, Clear would empty the source before it is copied.
  if (source == this) return;
  UpdateScope update(*this);
  Clear();
  const int n = source->Count();
  for (int i = 0; i < n; ++i) Add(source->Strings(i));
}

std::string TStringList::Strings(int Index) const {
  if (Index < 0 || Index >= Count()) IndexError(Index);
  return FItems[static_cast<size_t>(Index)];
}

void TStringList::SetStrings(int Index, const std::string& S) {
  if (Index < 0 || Index >= Count()) IndexError(Index);
  FItems[static_cast<size_t>(Index)] = S;
}

void TStringList::Insert(int Index, const std::string& S) {
  // Unlike the other index checks, this one accepts Index == Count(), which is how Add appends.
  if (Index < 0 || Index > Count()) IndexError(Index);
  FItems.insert(FItems.begin() + Index, S);
}

void TStringList::Delete(int Index) {
  if (Index < 0 || Index >= Count()) IndexError(Index);
  FItems.erase(FItems.begin() + Index);
}

}  // namespace vcl
