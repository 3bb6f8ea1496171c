// TVellum's registry walk: depth first from a start key below the root, down to a level limit,
// reporting every key and value through the four events.
#include <vellum/Tvellum.h>

#include "KeyGuard.h"

namespace vellum {

namespace {
// Sets a flag back to the value it had when the scope ends, however it ends.
class TFlagRestorer {
 public:
  TFlagRestorer(bool& Flag, bool Value) : FFlag(Flag), FValue(Value) {}
  ~TFlagRestorer() { FFlag = FValue; }
  TFlagRestorer(const TFlagRestorer&) = delete;
  TFlagRestorer& operator=(const TFlagRestorer&) = delete;

 private:
  bool& FFlag;
  bool FValue;
};
}  // namespace

// While the walk runs, composite names resolve from the root, SubKey left out. Afterwards
// FUseSubKey is what it was before: on for a walk started normally, also when OnAfterGetAll
// raises; still off for a walk started from a handler of another walk, which then goes on
// resolving from the root.
void TVellum::GetAll(const std::string& AKey, int32_t maxlevel) {
  bool Continue = true;
  const bool useSubKeyBefore = FUseSubKey;
  FUseSubKey = false;

  auto finalStep = [&] {
    TFlagRestorer restore(FUseSubKey, useSubKeyBefore);
    if (TAfterGetAllEvent handler = FOnAfterGetAll) handler(this);
  };
  try {
    if (TBeforeGetAllEvent handler = FOnBeforeGetAll) handler(this);
    Walk(AKey, AKey, 0, maxlevel, Continue);
  } catch (...) {
    finalStep();  // an exception from OnAfterGetAll replaces the one passing through
    throw;
  }
  finalStep();
}

// Handlers are copied before each call, so that a handler may reassign its own event.
void TVellum::Walk(const std::string& Path, const std::string& ShownName, int32_t Level,
                   int32_t MaxLevel, bool& Continue) {
  if (Level > MaxLevel) return;
  const std::string name = ShownName.empty() ? RootKeyName() : ShownName;
  if (TGetAllNewLevelEvent handler = FOnGetAllNewLevel) handler(this, name, Level, Continue);
  if (!Continue) return;

  vcl::TStringList names;  // value names first, then subkey names; freed on every path
  if (FOnGetAll) {
    ReadValueNames(Path, names);
    const int count = names.Count();
    for (int i = 0; i < count; ++i) {
      const std::string ident = names.Strings(i);
      const std::string text = GetString(Path + "\\" + ident, std::string());
      if (TGetAllEvent handler = FOnGetAll) handler(this, Path, Level + 1, ident, text, Continue);
      if (!Continue) return;
    }
    names.Clear();
  }
  ReadSubKeyNames(Path, names);
  const int count = names.Count();
  for (int i = 0; i < count; ++i) {
    const std::string subkey = names.Strings(i);
    Walk(Path + "\\" + subkey, subkey, Level + 1, MaxLevel, Continue);
    if (!Continue) return;
  }
}

// The key is opened from the root as the path says, without SubKey; a key that cannot be
// opened (missing, or not writable) leaves the list empty.
void TVellum::ReadValueNames(const std::string& Path, vcl::TStrings& List) {
  List.Clear();
  if (!FRegistry->OpenKey(Path, false)) return;
  TKeyGuard guard(*FRegistry);
  FRegistry->GetValueNames(List);
}

void TVellum::ReadSubKeyNames(const std::string& Path, vcl::TStrings& List) {
  List.Clear();
  if (!FRegistry->OpenKey(Path, false)) return;
  TKeyGuard guard(*FRegistry);
  FRegistry->GetKeyNames(List);
}

}  // namespace vellum
