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

// Offers one value that the walk read to the GetString calls that render it, until the scope
// ends, however it ends.
class TVellum::TWalkValueLender {
 public:
  TWalkValueLender(TVellum& Owner, const std::string& Path, TWalkValue& Value) : FOwner(Owner) {
    FOwner.FWalkPath = &Path;
    FOwner.FWalkValue = &Value;
  }
  ~TWalkValueLender() {
    FOwner.FWalkPath = nullptr;
    FOwner.FWalkValue = nullptr;
  }
  TWalkValueLender(const TWalkValueLender&) = delete;
  TWalkValueLender& operator=(const TWalkValueLender&) = delete;

 private:
  TVellum& FOwner;
};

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
    Walk(AKey, maxlevel, Continue);
  } catch (...) {
    finalStep();  // an exception from OnAfterGetAll replaces the one passing through
    throw;
  }
  finalStep();
}

// One key whose subkeys are being walked: the length of its path, its level and its subkey
// names, read once when the key was reached. Frames stand on a stack of their own rather than
// on the call stack, so that the depth of the tree is bounded by memory, not by the thread's
// stack; the paths share one text, each frame's path being a prefix of the next one's.
struct TVellum::TWalkFrame {
  size_t PathLength = 0;
  int32_t Level = 0;
  vcl::TStringList SubKeys;
  int Count = 0;  // taken once, when the names were read
  int Next = 0;   // the subkey to walk next
};

// Depth first, each key before its contents, exactly the order of a recursive walk: the frame
// on top of the stack is the innermost key whose subkeys are not all walked yet.
void TVellum::Walk(const std::string& AKey, int32_t MaxLevel, bool& Continue) {
  std::vector<std::unique_ptr<TWalkFrame>> stack;
  std::string path = AKey;
  if (!VisitKey(path, AKey, 0, MaxLevel, Continue, stack)) return;
  while (!stack.empty()) {
    TWalkFrame& top = *stack.back();
    if (top.Next >= top.Count) {
      stack.pop_back();  // that key is done: its list goes with it
      continue;
    }
    const std::string subkey = top.SubKeys.Strings(top.Next++);
    const int32_t level = top.Level + 1;
    path.resize(top.PathLength);
    path += '\\';
    path += subkey;
    if (!VisitKey(path, subkey, level, MaxLevel, Continue, stack)) return;
  }
}

// Handlers are copied before each call, so that a handler may reassign its own event.
bool TVellum::VisitKey(const std::string& Path, const std::string& ShownName, int32_t Level,
                       int32_t MaxLevel, bool& Continue,
                       std::vector<std::unique_ptr<TWalkFrame>>& Stack) {
  if (Level > MaxLevel) return true;  // below the limit: nothing reported, nothing read
  const std::string name = ShownName.empty() ? RootKeyName() : ShownName;
  if (TGetAllNewLevelEvent handler = FOnGetAllNewLevel) handler(this, name, Level, Continue);
  if (!Continue) return false;

  if (FOnGetAll) {
    std::vector<TWalkValue> values;
    ReadValues(Path, values);
    // The composite names share one text: the key path and a backslash, then each name.
    std::string composite = Path;
    composite += '\\';
    const size_t identAt = composite.size();
    for (TWalkValue& value : values) {
      const std::string& ident = value.Name;
      // A name with a backslash, or longer than a composite name keeps, would address another
      // value (or none) as a composite name: such a value is read by key and name apart.
      const bool addressable = ident.find('\\') == std::string::npos &&
                               ident.size() <= MaxIdentLength;
      std::string text;
      {
        // GetString stays the one that renders (a descendant's own included); the first read of
        // this value takes the bytes read with its name instead of asking the registry again.
        const TWalkValueLender lend(*this, Path, value);
        if (addressable) {
          composite.resize(identAt);
          composite += ident;
          text = GetString(composite, std::string());
        } else {
          text = GetString(Path, ident, std::string());
        }
      }
      if (TGetAllEvent handler = FOnGetAll) handler(this, Path, Level + 1, ident, text, Continue);
      if (!Continue) return false;
    }
  }
  auto frame = std::make_unique<TWalkFrame>();
  frame->PathLength = Path.size();
  frame->Level = Level;
  ReadSubKeyNames(Path, frame->SubKeys);
  frame->Count = frame->SubKeys.Count();
  Stack.push_back(std::move(frame));
  return true;
}

// One enumeration call a value gives its name, type and bytes together. Bytes are kept only for
// values of a moderate size, and only so many for one key: a large value is read when it is
// reported, as it would be without this pass, so that a key of many large values never stands
// in memory whole. Should the enumeration fail part way, the names come from the listing of
// names alone and every value is read when it is reported. The key is opened from the root as
// the path says, without SubKey; a key that cannot be opened (missing, or not writable) has no
// values here.
void TVellum::ReadValues(const std::string& Path, std::vector<TWalkValue>& Values) {
  constexpr size_t KeptValueBytes = 64 * 1024;
  constexpr size_t KeptKeyBytes = 1024 * 1024;
  Values.clear();
  if (!FRegistry->OpenKey(Path, false)) return;
  TKeyGuard guard(*FRegistry);
  const vcl::regapi::HKEY key = FRegistry->CurrentKey();
  std::vector<uint8_t> bytes;
  size_t kept = 0;
  for (uint32_t index = 0;; ++index) {
    TWalkValue value;
    const vcl::regapi::LONG rc =
        vcl::regapi::RegEnumValue(key, index, &value.Name, &value.Type, &bytes);
    if (rc == vcl::regapi::ERROR_NO_MORE_ITEMS) return;
    if (rc != vcl::regapi::ERROR_SUCCESS) break;
    if (bytes.size() <= KeptValueBytes && kept + bytes.size() <= KeptKeyBytes) {
      value.Data.assign(bytes.begin(), bytes.end());
      value.HasData = true;
      kept += bytes.size();
    }
    Values.push_back(std::move(value));
  }
  vcl::TStringList names;
  FRegistry->GetValueNames(names);
  Values.clear();
  const int count = names.Count();
  Values.resize(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) Values[static_cast<size_t>(i)].Name = names.Strings(i);
}

// As ReadValues opens the key.
void TVellum::ReadSubKeyNames(const std::string& Path, vcl::TStrings& List) {
  List.Clear();
  if (!FRegistry->OpenKey(Path, false)) return;
  TKeyGuard guard(*FRegistry);
  FRegistry->GetKeyNames(List);
}

}  // namespace vellum
