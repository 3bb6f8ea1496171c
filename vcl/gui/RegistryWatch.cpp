// TRegistryWatch's rules, the same on every window system: when a watcher runs, what a ready
// descriptor leads to, and the retry after a failed round. The window system's part only waits
// on the descriptor (StartWait and the rest, with the constructor and destructor, in the window
// system's folder).
#include <vcl/gui/RegistryWatch.h>

#include <vcl/Registry.h>
#include <vcl/gui/Controls.h>
#include <vcl/gui/ExtCtrls.h>

namespace vcl {

using namespace regapi;

namespace {

// How soon a round that failed (the store busy, say) is read again: a failed round may have
// left no registration that would make the descriptor ready.
constexpr uint32_t RetryMs = 100;

std::string TrimSeparators(const std::string& path) {
  const size_t first = path.find_first_not_of('\\');
  if (first == std::string::npos) return {};
  return path.substr(first, path.find_last_not_of('\\') - first + 1);
}

}  // namespace

void TRegistryWatch::SetRootKey(HKEY Value) {
  if (Value == FRootKey) return;
  if (!IsRootHandle(Value)) throw ERegistryException("Invalid root key");
  FRootKey = Value;
  Restart();
}

void TRegistryWatch::SetKey(const std::string& Value) {
  const std::string key = TrimSeparators(Value);
  if (key == FKey) return;
  FKey = key;
  Restart();
}

void TRegistryWatch::SetWatchSubtree(bool Value) {
  if (Value == FWatchSubtree) return;
  FWatchSubtree = Value;
  Restart();
}

void TRegistryWatch::SetActive(bool Value) {
  if (Value == FActive) return;
  FActive = Value;
  try {
    Restart();
  } catch (...) {
    FActive = false;
    throw;
  }
}

std::string TRegistryWatch::KeyName() const {
  Root root = Root::CurrentUser;
  IsRootHandle(FRootKey, &root);
  return FKey.empty() ? std::string(RootName(root)) : std::string(RootName(root)) + "\\" + FKey;
}

LONG TRegistryWatch::LastError() const { return FWatcher ? FWatcher->LastError() : ERROR_SUCCESS; }

void TRegistryWatch::Restart() {
  if (FRetryTimer) FRetryTimer->SetEnabled(false);
  if (FWatcher) StopWait();
  FWatcher.reset();
  if (!FActive) return;
  Root root = Root::CurrentUser;
  IsRootHandle(FRootKey, &root);
  auto watcher = std::make_unique<TRegistryWatcher>(root, FKey, FWatchSubtree);
  if (!StartWait(watcher->Descriptor()))
    throw ERegistryException("Cannot watch " + watcher->KeyName() +
                             ": the message loop cannot wait for it");
  FWatcher = std::move(watcher);
}

void TRegistryWatch::Ready() {
  if (!FWatcher || FInHandler) return;
  TRegistryWatcher* watcher = FWatcher.get();
  const TRegistryChanges changes = watcher->TakeChanges();
  if (watcher->LastError() != ERROR_SUCCESS) {
    if (!FRetryTimer) {
      FRetryTimer = std::make_unique<TTimer>(nullptr);
      FRetryTimer->SetInterval(RetryMs);
      FRetryTimer->SetOnTimer([this](TObject*) {
        FRetryTimer->SetEnabled(false);
        Ready();
      });
    }
    FRetryTimer->SetEnabled(true);
  }
  if (changes.empty() || !FOnChange) return;
  ++FChangeCount;
  // Changes that come while the handler runs (a modal box of its own runs the loop) wait for
  // the next batch, so that batches never nest and arrive in order.
  PauseWait();
  FInHandler = true;
  Dispatch(this, [&] { FOnChange(this, changes); });
  FInHandler = false;
  // The handler may have stopped the watch or started another one.
  if (FWatcher.get() == watcher) ResumeWait();
}

}  // namespace vcl
