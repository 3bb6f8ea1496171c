// TRegistryWatch: a key of the registry watched from the message loop. The changes that any
// process or thread makes below the key arrive on the program's main thread as OnChange, from
// the message loop (modal loops included), like a timer's ticks: a form's handler can show them
// at once, with no thread or lock of its own.
//
//   watch = new vcl::TRegistryWatch(this);
//   watch->SetKey("Software\\Pelton");
//   watch->SetWatchSubtree(true);
//   watch->SetOnChange([this](vcl::TObject*, const vcl::TRegistryChanges& changes) { ... });
//   watch->SetActive(true);
//
// Underneath is a TRegistryWatcher (vcl/RegistryWatcher.h): the window system waits on its
// descriptor beside its other sources and, when it is ready, the watch takes the batch and
// raises OnChange with it. A batch that turns out empty (a change undone already) raises
// nothing.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <vcl/Classes.h>
#include <vcl/RegistryWatcher.h>

namespace vcl {

class TTimer;

class TRegistryWatch : public TComponent {
 public:
  using TRegistryChangeEvent =
      std::function<void(TObject* Sender, const TRegistryChanges& Changes)>;

  // Root HKEY_CURRENT_USER, the root itself, no subtree, not active.
  explicit TRegistryWatch(TComponent* AOwner);
  ~TRegistryWatch() override;

  // One of the five root handles; any other handle raises ERegistryException.
  regapi::HKEY RootKey() const { return FRootKey; }
  void SetRootKey(regapi::HKEY Value);
  // The key below the root ("Software\\Pelton"); it may be missing, and its coming is then
  // reported. Separators at either end are dropped.
  const std::string& Key() const { return FKey; }
  void SetKey(const std::string& Value);
  bool WatchSubtree() const { return FWatchSubtree; }
  void SetWatchSubtree(bool Value);
  // While active, changes are reported. Switching it on takes the key's state as it is then
  // as the starting point (nothing of it is reported) and raises ERegistryException when the
  // registry cannot be watched. Changing the root, key or subtree of an active watch starts it
  // again there.
  bool Active() const { return FActive; }
  void SetActive(bool Value);
  // Raised through the one dispatch (an exception is shown and the watching goes on). While it
  // runs, further changes wait: they come as the next batch once it has returned.
  const TRegistryChangeEvent& OnChange() const { return FOnChange; }
  void SetOnChange(TRegistryChangeEvent Value) { FOnChange = std::move(Value); }

  // The full name of the watched key, "HKEY_CURRENT_USER\Software\Pelton".
  std::string KeyName() const;
  // The registry's failure in the watcher's last round (TRegistryWatcher::LastError).
  regapi::LONG LastError() const;
  // How many batches OnChange has been raised with.
  int ChangeCount() const { return FChangeCount; }

 protected:
  const char* ClassName() const override { return "TRegistryWatch"; }

 private:
  void Restart();
  // From the window system, on the main thread: the watcher's descriptor is ready.
  void Ready();

  // The window system's wait on the watcher's descriptor: starting it (false where it cannot),
  // stopping it. Ready is called from the message loop while it runs; Pause and Resume keep it
  // from being called while OnChange runs.
  bool StartWait(intptr_t Descriptor);
  void StopWait();
  void PauseWait();
  void ResumeWait();

 public:
  class TImpl;

 private:
  friend class TImpl;

  regapi::HKEY FRootKey;
  std::string FKey;
  bool FWatchSubtree = false;
  bool FActive = false;
  TRegistryChangeEvent FOnChange;
  std::unique_ptr<TRegistryWatcher> FWatcher;
  std::unique_ptr<TImpl> FImpl;
  std::unique_ptr<TTimer> FRetryTimer;  // made with the first failed round
  bool FInHandler = false;
  int FChangeCount = 0;
};

}  // namespace vcl
