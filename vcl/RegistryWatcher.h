// TRegistryWatcher: what changes below a key of the registry, by this process or any other, as
// a list of changes that name each key and value with its old and new contents.
//
// The registry's own notification (RegNotifyChangeKeyValue) says only that something changed:
// the watcher keeps what it saw last and compares. Each round it registers first and reads
// afterwards, so that a change made while it reads signals the next round: nothing is missed,
// and once the writers stop, the last change reported for a value is what the registry holds.
// A burst of writes may come as one batch, with the values as they were when the watcher read
// them (a value written twice in between is reported once, with its last data).
//
// The changes are handed out in three ways, one per kind of program:
//   - WaitForChanges(timeout): waits on the calling thread and returns the batch;
//   - Start(handler): a thread of the watcher's calls the handler with each batch;
//   - Descriptor() and TakeChanges(): a program's own loop waits on the descriptor (readable,
//     or on Windows the event signalled, while a change may be waiting) beside its others, then
//     takes the batch. vcl/gui's TRegistryWatch does this in the class library's message loop.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <vcl/regapi/RegApi.h>

namespace vcl {

enum class TRegistryChangeKind : uint8_t {
  ValueAdded,
  ValueChanged,
  ValueDeleted,
  KeyAdded,
  KeyDeleted
};

// "value added", "key deleted", ...
const char* RegistryChangeKindName(TRegistryChangeKind Kind);

struct TRegistryChange {
  TRegistryChangeKind Kind = TRegistryChangeKind::ValueChanged;
  // The key's full name, spelled as the registry keeps it: "HKEY_CURRENT_USER\Software\Demo".
  std::string KeyPath;
  // The value's name ("" is the key's default value); empty for KeyAdded and KeyDeleted.
  std::string ValueName;
  // What the value was (ValueChanged, ValueDeleted) and what it is (ValueAdded, ValueChanged).
  uint32_t OldType = 0;
  std::vector<uint8_t> OldData;
  uint32_t NewType = 0;
  std::vector<uint8_t> NewData;
};
using TRegistryChanges = std::vector<TRegistryChange>;

class TRegistryWatcher {
 public:
  using TChangesEvent = std::function<void(const TRegistryChanges& Changes)>;

  // Watches the key `Path` below `Root`, and with `WatchSubtree` every key below it too. The
  // key may be missing: its creation is then reported (KeyAdded, and a ValueAdded for each of
  // its values), as its deletion is (a ValueDeleted for each value, the keys below first, then
  // KeyDeleted). What is there now is the starting state and is not reported. Throws
  // ERegistryException when the registry cannot be watched at all (no event, a damaged store).
  TRegistryWatcher(regapi::Root Root, std::string Path, bool WatchSubtree);
  // Stops the thread of Start, if it runs.
  ~TRegistryWatcher();
  TRegistryWatcher(const TRegistryWatcher&) = delete;
  TRegistryWatcher& operator=(const TRegistryWatcher&) = delete;

  // The watched key's full name, as given: "HKEY_CURRENT_USER\Software\Demo".
  const std::string& KeyName() const { return FKeyName; }
  bool WatchSubtree() const { return FWatchSubtree; }

  // Waits until something changed, at most `TimeoutMs` milliseconds (negative: no limit), and
  // returns the changes: empty after the time-out, after Wake, or when the registry signalled
  // a change that a comparison shows undone already. Not for the thread of Start.
  TRegistryChanges WaitForChanges(int TimeoutMs);
  // WaitForChanges(0): what a loop calls when Descriptor() is ready.
  TRegistryChanges TakeChanges() { return WaitForChanges(0); }
  // What a loop waits on: a descriptor readable while a change may be waiting (elsewhere), the
  // event's HANDLE (Windows). The same for the watcher's life.
  intptr_t Descriptor() const;
  // Makes a WaitForChanges of another thread return now. Any thread may call it.
  void Wake();

  // Calls `OnChanges` on a thread of the watcher's with every batch, until Stop. A handler
  // that throws ends nothing; its exception is dropped.
  void Start(TChangesEvent OnChanges);
  // Ends the thread of Start and waits for it (not from the handler itself).
  void Stop();

  // The registry's failure in the last round, ERROR_SUCCESS when it read the keys. A round that
  // fails reports nothing and keeps the state seen before; the next try comes soon after.
  regapi::LONG LastError() const { return FLastError.load(); }

 private:
  struct TValue {
    std::string Name;  // as the registry spells it
    uint32_t Type = 0;
    std::vector<uint8_t> Data;
  };
  struct TKey {
    std::string Path;                      // below the watched key, as spelled; "" for itself
    std::map<std::string, TValue> Values;  // by folded name
  };
  using TState = std::map<std::string, TKey>;  // by folded path below the watched key

  // Registers for the next change and reads the keys; ERROR_SUCCESS or the failure.
  regapi::LONG Arm(TState* State);
  regapi::LONG ReadTree(regapi::HKEY Key, const std::string& Path, const std::string& Folded,
                        TState* State);
  void CloseHandles();
  TRegistryChanges Compare(const TState& Before, const TState& After) const;
  std::string FullPath(const std::string& Below) const;

  regapi::Root FRoot;
  std::string FPath;  // below the root, no separators at either end
  std::string FKeyName;
  bool FWatchSubtree;
  regapi::HEVENT FEvent = nullptr;
  std::vector<regapi::HKEY> FHandles;  // the keys registered on, closed before each round
  TState FState;
  bool FRetry = false;  // the last round failed: read again soon
  std::atomic<regapi::LONG> FLastError{regapi::ERROR_SUCCESS};
  std::atomic<bool> FStopping{false};
  std::thread FThread;
};

}  // namespace vcl
