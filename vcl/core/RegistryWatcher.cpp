// TRegistryWatcher: a round is "register, then read, then compare with the last round".
//
// The registrations of a round:
//   - the watched key itself, for names and values (and its subtree when asked);
//   - its parent, for names, so that the key's own deletion is seen on every registry (Wine does
//     not signal a registration on a key when that key is deleted) and its re-creation too;
//   - while the key is missing, the nearest key above it that exists, for names in its subtree,
//     so that the key's creation at any depth is seen.
// Each round closes the handles of the one before (which ends their registrations, signalled
// or not, so that none pile up) and only then resets the event. A round whose event is signalled
// again while it reads reads again, a few times at most. A signal from a key that is not
// watched (a sibling added beside the key) costs a round that finds nothing.
#include <vcl/RegistryWatcher.h>

#include <vcl/regapi/CaseFold.h>
#include <vcl/Registry.h>

namespace vcl {

using namespace regapi;

namespace {

// How soon a round that failed (the store busy past its timeout, say) is tried again.
constexpr int RetryMs = 100;

// How many times a round reads again when a change came while it read.
constexpr int Rereads = 8;

constexpr uint32_t WatchedChanges = REG_NOTIFY_CHANGE_NAME | REG_NOTIFY_CHANGE_LAST_SET;

bool IsMissing(LONG rc) { return rc == ERROR_FILE_NOT_FOUND || rc == ERROR_KEY_DELETED; }

std::string TrimSeparators(std::string path) {
  while (!path.empty() && path.back() == '\\') path.pop_back();
  size_t start = 0;
  while (start < path.size() && path[start] == '\\') ++start;
  return path.substr(start);
}

// The path above `path` ("" for a key right below the root).
std::string ParentOf(const std::string& path) {
  const size_t cut = path.rfind('\\');
  return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

std::string Join(const std::string& path, const std::string& name) {
  return path.empty() ? name : path + "\\" + name;
}

// One state of the store for the reads of a round (on Windows nothing).
struct SnapshotScope {
  bool Held = RegBeginSnapshot() == ERROR_SUCCESS;
  ~SnapshotScope() {
    if (Held) RegEndSnapshot();
  }
};

}  // namespace

const char* RegistryChangeKindName(TRegistryChangeKind Kind) {
  switch (Kind) {
    case TRegistryChangeKind::ValueAdded: return "value added";
    case TRegistryChangeKind::ValueChanged: return "value changed";
    case TRegistryChangeKind::ValueDeleted: return "value deleted";
    case TRegistryChangeKind::KeyAdded: return "key added";
    case TRegistryChangeKind::KeyDeleted: return "key deleted";
  }
  return "?";
}

TRegistryWatcher::TRegistryWatcher(Root Root, std::string Path, bool WatchSubtree)
    : FRoot(Root), FPath(TrimSeparators(std::move(Path))), FWatchSubtree(WatchSubtree) {
  FKeyName = Join(RootName(FRoot), FPath);
  LONG rc = RegCreateEvent(&FEvent);
  if (rc == ERROR_SUCCESS) rc = Arm(&FState);
  if (rc != ERROR_SUCCESS) {
    CloseHandles();
    if (FEvent) RegCloseEvent(FEvent);
    throw ERegistryException("Cannot watch " + FKeyName + ": " + RegErrorText(rc));
  }
}

TRegistryWatcher::~TRegistryWatcher() {
  Stop();
  RegCloseEvent(FEvent);  // drops the registrations still waiting
  CloseHandles();
}

intptr_t TRegistryWatcher::Descriptor() const { return RegEventDescriptor(FEvent); }

void TRegistryWatcher::Wake() { RegSetEvent(FEvent); }

void TRegistryWatcher::CloseHandles() {
  for (HKEY key : FHandles) RegCloseKey(key);
  FHandles.clear();
}

LONG TRegistryWatcher::Arm(TState* State) {
  State->clear();
  CloseHandles();
  RegResetEvent(FEvent);
  const HKEY root = RootHandle(FRoot);
  const auto registerOn = [&](const std::string& path, bool subtree, uint32_t filter) -> LONG {
    HKEY key = nullptr;
    LONG rc = RegOpenKey(root, path, Access::Read, &key);
    if (rc != ERROR_SUCCESS) return rc;
    FHandles.push_back(key);
    return RegNotifyChangeKeyValue(key, subtree, filter, FEvent, true);
  };
  for (;;) {
    LONG rc = registerOn(FPath, FWatchSubtree, WatchedChanges);
    if (rc == ERROR_SUCCESS) {
      // Not on a root: a root's handle is the same predefined handle every round and is never
      // closed, and under Wine registrations made on it again and again stop being signalled;
      // the key's own registration sees its deletion everywhere but under Wine.
      if (!FPath.empty() && !ParentOf(FPath).empty()) {
        rc = registerOn(ParentOf(FPath), false, REG_NOTIFY_CHANGE_NAME);
        // The parent gone already: so is the key, and its own registration has been signalled.
        if (IsMissing(rc)) rc = ERROR_SUCCESS;
        if (rc != ERROR_SUCCESS) return rc;
      }
      SnapshotScope snapshot;
      rc = ReadTree(FHandles.front(), "", "", State);
      if (IsMissing(rc)) {
        State->clear();  // deleted while read; its registration is signalled
        return ERROR_SUCCESS;
      }
      return rc;
    }
    if (!IsMissing(rc)) return rc;
    // Missing: wait for its creation on the nearest key above that exists.
    CloseHandles();
    std::string above = FPath;
    do {
      above = ParentOf(above);
      rc = registerOn(above, true, REG_NOTIFY_CHANGE_NAME);
    } while (IsMissing(rc) && !above.empty());
    if (rc != ERROR_SUCCESS) return rc;
    // Created between the first look and this registration? Then start over with it.
    UniqueKey again;
    rc = RegOpenKey(root, FPath, Access::Read, again.out());
    if (IsMissing(rc)) return ERROR_SUCCESS;
    if (rc != ERROR_SUCCESS) return rc;
    again.Reset();
    CloseHandles();
  }
}

LONG TRegistryWatcher::ReadTree(HKEY Key, const std::string& Path, const std::string& Folded,
                                TState* State) {
  TKey& key = (*State)[Folded];
  key.Path = Path;
  std::string name;
  TValue value;
  for (uint32_t index = 0;; ++index) {
    const LONG rc = RegEnumValue(Key, index, &value.Name, &value.Type, &value.Data);
    if (rc == ERROR_NO_MORE_ITEMS) break;
    if (rc != ERROR_SUCCESS) return rc;
    key.Values[FoldedCase(value.Name)] = value;
  }
  if (!FWatchSubtree) return ERROR_SUCCESS;
  std::vector<std::string> names;
  LONG rc = RegEnumKeyNames(Key, &names);
  if (rc != ERROR_SUCCESS) return rc;
  for (const std::string& subName : names) {
    UniqueKey sub;
    rc = RegOpenKey(Key, subName, Access::Read, sub.out());
    if (IsMissing(rc)) continue;  // deleted since the listing (no snapshot on Windows)
    if (rc == ERROR_SUCCESS)
      rc = ReadTree(sub.get(), Join(Path, subName), Join(Folded, FoldedCase(subName)), State);
    if (IsMissing(rc)) {
      // Gone while read: drop what was read of it; its deletion signalled this round's key.
      const std::string prefix = Join(Folded, FoldedCase(subName));
      std::erase_if(*State, [&](const auto& entry) {
        return entry.first == prefix || entry.first.rfind(prefix + "\\", 0) == 0;
      });
      continue;
    }
    if (rc != ERROR_SUCCESS) return rc;
  }
  return ERROR_SUCCESS;
}

std::string TRegistryWatcher::FullPath(const std::string& Below) const {
  return Below.empty() ? FKeyName : FKeyName + "\\" + Below;
}

TRegistryChanges TRegistryWatcher::Compare(const TState& Before, const TState& After) const {
  TRegistryChanges changes;
  const auto valueChange = [&](TRegistryChangeKind kind, const std::string& path, const TValue* old,
                               const TValue* now) {
    TRegistryChange change;
    change.Kind = kind;
    change.KeyPath = FullPath(path);
    change.ValueName = now ? now->Name : old->Name;
    if (old) {
      change.OldType = old->Type;
      change.OldData = old->Data;
    }
    if (now) {
      change.NewType = now->Type;
      change.NewData = now->Data;
    }
    changes.push_back(std::move(change));
  };
  const auto keyChange = [&](TRegistryChangeKind kind, const std::string& path) {
    TRegistryChange change;
    change.Kind = kind;
    change.KeyPath = FullPath(path);
    changes.push_back(std::move(change));
  };
  // The keys gone, the deepest first: their values, then the key.
  for (auto it = Before.rbegin(); it != Before.rend(); ++it) {
    if (After.count(it->first)) continue;
    for (const auto& [folded, value] : it->second.Values)
      valueChange(TRegistryChangeKind::ValueDeleted, it->second.Path, &value, nullptr);
    keyChange(TRegistryChangeKind::KeyDeleted, it->second.Path);
  }
  // The keys there now, the shallowest first: a new key, then its values.
  for (const auto& [foldedPath, key] : After) {
    auto old = Before.find(foldedPath);
    if (old == Before.end()) {
      keyChange(TRegistryChangeKind::KeyAdded, key.Path);
      for (const auto& [folded, value] : key.Values)
        valueChange(TRegistryChangeKind::ValueAdded, key.Path, nullptr, &value);
      continue;
    }
    for (const auto& [folded, value] : old->second.Values)
      if (!key.Values.count(folded))
        valueChange(TRegistryChangeKind::ValueDeleted, key.Path, &value, nullptr);
    for (const auto& [folded, value] : key.Values) {
      auto was = old->second.Values.find(folded);
      if (was == old->second.Values.end()) {
        valueChange(TRegistryChangeKind::ValueAdded, key.Path, nullptr, &value);
      } else if (was->second.Type != value.Type || was->second.Data != value.Data) {
        valueChange(TRegistryChangeKind::ValueChanged, key.Path, &was->second, &value);
      }
    }
  }
  return changes;
}

TRegistryChanges TRegistryWatcher::WaitForChanges(int TimeoutMs) {
  if (FRetry && (TimeoutMs < 0 || TimeoutMs > RetryMs)) TimeoutMs = RetryMs;
  const LONG waited = RegWaitEvent(FEvent, TimeoutMs);
  if (waited == WAIT_TIMEOUT && !FRetry) return {};
  if (waited != ERROR_SUCCESS && waited != WAIT_TIMEOUT) {
    FLastError = waited;
    return {};
  }
  TState now;
  LONG rc = Arm(&now);
  // A change while the keys were read signals this round's registrations at once, and may have
  // torn the read (on Windows an enumeration by index skips a key when one before it is deleted
  // meanwhile): read again, a few times at most, so that a round reports one state.
  for (int again = 0;
       rc == ERROR_SUCCESS && again < Rereads && RegWaitEvent(FEvent, 0) == ERROR_SUCCESS; ++again)
    rc = Arm(&now);
  FLastError = rc;
  if (rc != ERROR_SUCCESS) {
    FRetry = true;
    return {};
  }
  FRetry = false;
  TRegistryChanges changes = Compare(FState, now);
  FState = std::move(now);
  return changes;
}

void TRegistryWatcher::Start(TChangesEvent OnChanges) {
  Stop();
  FStopping = false;
  FThread = std::thread([this, OnChanges = std::move(OnChanges)] {
    while (!FStopping.load()) {
      TRegistryChanges changes = WaitForChanges(-1);
      if (changes.empty() || FStopping.load()) continue;
      try {
        OnChanges(changes);
      } catch (...) {
        // The handler's own affair; the watching goes on.
      }
    }
  });
}

void TRegistryWatcher::Stop() {
  if (!FThread.joinable()) return;
  FStopping = true;
  Wake();
  FThread.join();
}

}  // namespace vcl
