// TRegistryWatch's wait on Win32: a wait of the thread pool on the watcher's event
// (RegisterWaitForSingleObject, once per signal) posts a message to the message-only window,
// and the message loop that takes it (modal loops included) reads the batch on the main thread.
// The wait is registered again only after the message is handled, so that one signal is one
// message however long the handler takes.
#include <vcl/gui/RegistryWatch.h>

#include "Win32Gui.h"

#include <map>

namespace vcl {

namespace {

std::map<UINT_PTR, TRegistryWatch*>& Watches() {
  static std::map<UINT_PTR, TRegistryWatch*> watches;
  return watches;
}

// What the pool's thread needs: the window is taken on the main thread, where it was made.
struct TWaitTarget {
  HWND Window = nullptr;
  UINT_PTR Id = 0;
};

VOID CALLBACK Signalled(PVOID Context, BOOLEAN /*TimedOut*/) {
  const auto* target = static_cast<const TWaitTarget*>(Context);
  PostMessageA(target->Window, RegistryWatchMessage, target->Id, 0);
}

}  // namespace

class TRegistryWatch::TImpl {
 public:
  TWaitTarget Target;
  HANDLE Event = nullptr;  // the watcher's event, while a wait runs
  HANDLE Wait = nullptr;   // the pool's registered wait, until it has fired and is taken back
  bool Paused = false;

  bool Arm() {
    if (Wait || !Event) return true;
    if (RegisterWaitForSingleObject(&Wait, Event, Signalled, &Target, INFINITE, WT_EXECUTEONLYONCE))
      return true;
    Wait = nullptr;
    return false;
  }
  // Takes the wait back, waiting for a callback that runs (it only posts a message).
  void Disarm() {
    if (!Wait) return;
    UnregisterWaitEx(Wait, INVALID_HANDLE_VALUE);
    Wait = nullptr;
  }
  // TRegistryWatch's private members, for the message window's handler.
  static TImpl* Of(TRegistryWatch& Watch) { return Watch.FImpl.get(); }
  static void Fire(TRegistryWatch& Watch) { Watch.Ready(); }
};

void RegistryWatchReady(UINT_PTR Id) {
  auto found = Watches().find(Id);
  if (found == Watches().end()) return;
  TRegistryWatch::TImpl* impl = TRegistryWatch::TImpl::Of(*found->second);
  impl->Disarm();  // it fired: a once-only wait is over, but still has to be given back
  TRegistryWatch::TImpl::Fire(*found->second);
  // The handler may have destroyed the watch.
  found = Watches().find(Id);
  if (found == Watches().end()) return;
  impl = TRegistryWatch::TImpl::Of(*found->second);
  if (!impl->Paused) impl->Arm();
}

TRegistryWatch::TRegistryWatch(TComponent* AOwner)
    : TComponent(AOwner),
      FRootKey(regapi::RootHandle(regapi::Root::CurrentUser)),
      FImpl(std::make_unique<TImpl>()) {
  static UINT_PTR next = 1;
  FImpl->Target.Id = next++;
  Watches()[FImpl->Target.Id] = this;
}

TRegistryWatch::~TRegistryWatch() {
  StopWait();
  Watches().erase(FImpl->Target.Id);
}

bool TRegistryWatch::StartWait(intptr_t Descriptor) {
  StopWait();
  FImpl->Target.Window = MessageWindow();
  FImpl->Event = reinterpret_cast<HANDLE>(Descriptor);
  FImpl->Paused = false;
  if (FImpl->Target.Window && FImpl->Arm()) return true;
  FImpl->Event = nullptr;
  return false;
}

void TRegistryWatch::StopWait() {
  FImpl->Disarm();
  FImpl->Event = nullptr;
}

void TRegistryWatch::PauseWait() {
  FImpl->Paused = true;
  FImpl->Disarm();
}

void TRegistryWatch::ResumeWait() {
  FImpl->Paused = false;
  FImpl->Arm();
}

}  // namespace vcl
