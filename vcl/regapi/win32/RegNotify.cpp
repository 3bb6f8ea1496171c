// The registry API over the Win32 registry: events and change notification.
//
// An HEVENT is a Win32 event object (manual reset) and carries its HANDLE unchanged, so that a
// program's loop waits on it with the platform's own calls (RegEventDescriptor).
// RegNotifyChangeKeyValue is the platform's call. Two things are made to answer as the store
// does: the arguments are checked here first (Wine takes any filter, and answers a missing event
// with ERROR_INVALID_HANDLE), and an asynchronous registration outlives the thread that made it.
//
// Windows ends an asynchronous registration when the thread that made it exits, unless it was
// made with REG_NOTIFY_THREAD_AGNOSTIC (Windows 8 and later). A program that registers from a
// short-lived thread, or a pool's, would otherwise lose the signal without a word. The flag is
// asked for first; a system that refuses it gets its registrations made by one thread of ours
// that lives as long as the process. (Wine takes the flag, and keeps a registration after its
// thread exits either way.)
//
// Wine resets the event when a registration is made on it, as the platform does with the event
// of an overlapped call. With one event for several registrations (a watcher's key and its
// parent), a change that signalled an earlier registration before the next one was made would
// be taken back by it, and that registration, spent, would signal nothing more: the watcher
// would miss every later change. The store never resets an event but in RegResetEvent. So a
// registration goes on the caller's event itself only while no other registration of ours on
// that event is pending (one made through a handle that is still open: whether it was signalled
// meanwhile nobody can tell); otherwise it is made on an event of its own, and a wait of the
// system's thread pool passes its signal on to the caller's event, once, when a change ends the
// registration. Closing the handle passes it on at once (EndRegistrations). A forward costs a
// few calls of the platform more, so the first registration of a round goes without one.
#include "Win32.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <new>
#include <vector>

namespace vcl::regapi {

using win32::ToWin;

namespace {

HANDLE ToHandle(HEVENT event) { return reinterpret_cast<HANDLE>(event); }
HEVENT FromHandle(HANDLE handle) { return reinterpret_cast<HEVENT>(handle); }

// <windows.h> has these as macros, REG_LEGAL_CHANGE_FILTER with the thread flag among its bits.
constexpr DWORD LegalFilter = 0xF;
constexpr DWORD ThreadAgnostic = 0x10000000;

LONG Register(::HKEY key, bool watchSubtree, DWORD filter, HANDLE event) {
  return ::RegNotifyChangeKeyValue(key, watchSubtree ? TRUE : FALSE, filter, event, TRUE);
}

// The thread that makes asynchronous registrations on a system without the thread flag: it
// waits alertably for ever, and each registration comes to it as an APC, the caller waiting
// for its answer.
class Registrar {
 public:
  LONG Run(::HKEY key, bool watchSubtree, DWORD filter, HANDLE event) {
    std::lock_guard<std::mutex> lock(FMutex);
    if (!FThread) {
      FThread = ::CreateThread(nullptr, 0, &Registrar::Loop, nullptr, 0, nullptr);
      FDone = ::CreateEventA(nullptr, FALSE, FALSE, nullptr);
      if (!FThread || !FDone) return static_cast<LONG>(::GetLastError());
    }
    FRequest = {key, watchSubtree, filter, event, ERROR_SUCCESS};
    if (!::QueueUserAPC(&Registrar::Call, FThread, reinterpret_cast<ULONG_PTR>(this)))
      return static_cast<LONG>(::GetLastError());
    ::WaitForSingleObject(FDone, INFINITE);
    return FRequest.result;
  }

 private:
  static DWORD WINAPI Loop(void*) {
    for (;;) ::SleepEx(INFINITE, TRUE);
  }
  static void CALLBACK Call(ULONG_PTR self) {
    auto* registrar = reinterpret_cast<Registrar*>(self);
    Request& request = registrar->FRequest;
    request.result = Register(request.key, request.subtree, request.filter, request.event);
    ::SetEvent(registrar->FDone);
  }

  struct Request {
    ::HKEY key;
    bool subtree;
    DWORD filter;
    HANDLE event;
    LONG result;
  };
  std::mutex FMutex;
  HANDLE FThread = nullptr;
  HANDLE FDone = nullptr;
  Request FRequest{};
};

Registrar& TheRegistrar() {
  static Registrar* registrar = new Registrar;  // its thread runs until the process ends
  return *registrar;
}

// An asynchronous registration that outlives the thread that made it.
LONG RegisterAnyThread(::HKEY key, bool watchSubtree, DWORD filter, HANDLE event) {
  // Whether the system takes the thread flag, learnt from its first answer.
  static std::atomic<int> agnostic{-1};  // -1 not known yet, 0 refused, 1 taken
  if (agnostic.load() != 0) {
    const LONG rc = Register(key, watchSubtree, filter | ThreadAgnostic, event);
    if (rc != ERROR_INVALID_PARAMETER) {
      if (rc == ERROR_SUCCESS) agnostic.store(1);
      return rc;
    }
    if (agnostic.load() == 1) return rc;  // a refusal of something else
    // Refused: without the flag, is it the flag that was wrong?
    const LONG plain = TheRegistrar().Run(key, watchSubtree, filter, event);
    if (plain == ERROR_SUCCESS) agnostic.store(0);
    return plain;
  }
  return TheRegistrar().Run(key, watchSubtree, filter, event);
}

// A registration's own event and the caller's, while the first is waited for.
struct Forward {
  HANDLE own = nullptr;     // the event the registration is made on
  HANDLE target = nullptr;  // the caller's event, through a handle of the forward's own
  HANDLE wait = nullptr;    // the thread pool's wait for `own`
  ~Forward() {
    if (own) ::CloseHandle(own);
    if (target) ::CloseHandle(target);
  }
};

// The registrations whose handle is still open: through which handle, on which event of the
// caller's, and the forward when there is one. Each forward is freed by its wait's one run.
// Closing a handle ends its registrations, and a forward's signal is passed on there and then,
// before the close returns: one passed on later by the pool would come after whatever the
// caller did next (a watcher resets its event once it has closed the handles of the round
// before, and would take a signal that came after for a change).
struct Pending {
  ::HKEY key;
  HANDLE event;
  Forward* forward;  // null: made on the caller's event itself
};
std::mutex PendingMutex;
std::vector<Pending> Registrations;

// Takes `forward` out of the table; false when it was taken out already.
bool TakeOut(Forward* forward) {
  std::lock_guard<std::mutex> lock(PendingMutex);
  const auto at = std::find_if(Registrations.begin(), Registrations.end(),
                               [&](const Pending& pending) { return pending.forward == forward; });
  if (at == Registrations.end()) return false;
  Registrations.erase(at);
  return true;
}

// The wait's one run: passes the signal on unless the forward was ended already (its handle
// closed, or its registration refused), and frees it either way.
void CALLBACK PassOn(void* context, BOOLEAN) {
  auto* forward = static_cast<Forward*>(context);
  if (TakeOut(forward)) ::SetEvent(forward->target);
  ::UnregisterWait(forward->wait);  // a wait of one signal, done: not blocking
  delete forward;
}

// Ends a forward taken out of the table before its wait ran: sets its own event, so that the
// wait runs now and frees it.
void Finish(Forward* forward) { ::SetEvent(forward->own); }

// The registration, on `event` itself when no other registration on it is pending, else on an
// event of its own that is passed on to `event`.
LONG RegisterOn(::HKEY key, bool watchSubtree, DWORD filter, HANDLE event,
                LONG (*registerOn)(::HKEY, bool, DWORD, HANDLE)) {
  {
    std::unique_lock<std::mutex> lock(PendingMutex);
    const bool shared = std::any_of(Registrations.begin(), Registrations.end(),
                                    [&](const Pending& pending) { return pending.event == event; });
    if (!shared) {
      try {
        Registrations.push_back({key, event, nullptr});
      } catch (...) {
        return ERROR_NOT_ENOUGH_MEMORY;
      }
      // Made under the lock, so that no other registration on the event comes between.
      const LONG rc = registerOn(key, watchSubtree, filter, event);
      if (rc != ERROR_SUCCESS) {
        const auto at =
            std::find_if(Registrations.begin(), Registrations.end(), [&](const Pending& pending) {
              return pending.key == key && pending.event == event && !pending.forward;
            });
        if (at != Registrations.end()) Registrations.erase(at);
      }
      return rc;
    }
  }
  auto* forward = new (std::nothrow) Forward;
  if (!forward) return ERROR_NOT_ENOUGH_MEMORY;
  const HANDLE self = ::GetCurrentProcess();
  forward->own = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  if (!forward->own ||
      !::DuplicateHandle(self, event, self, &forward->target, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
    const LONG rc = static_cast<LONG>(::GetLastError());
    delete forward;
    return rc;
  }
  try {
    std::lock_guard<std::mutex> lock(PendingMutex);
    Registrations.push_back({key, event, forward});
  } catch (...) {
    delete forward;
    return ERROR_NOT_ENOUGH_MEMORY;
  }
  if (!::RegisterWaitForSingleObject(&forward->wait, forward->own, &PassOn, forward, INFINITE,
                                     WT_EXECUTEONLYONCE)) {
    const LONG rc = static_cast<LONG>(::GetLastError());
    TakeOut(forward);
    delete forward;
    return rc;
  }
  // Once the registration is made, the forward belongs to its wait and to the close of `key`.
  const HANDLE own = forward->own;
  const LONG rc = registerOn(key, watchSubtree, filter, own);
  if (rc != ERROR_SUCCESS && TakeOut(forward)) Finish(forward);  // nothing to pass on
  return rc;
}

}  // namespace

LONG RegCreateEvent(HEVENT* event) {
  if (!event) return ERROR_INVALID_PARAMETER;
  HANDLE handle = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  if (!handle) return static_cast<LONG>(::GetLastError());
  *event = FromHandle(handle);
  return ERROR_SUCCESS;
}

// A registration still pending holds the event object itself, not this handle: it may set the
// object later, which nobody can see any more.
void RegCloseEvent(HEVENT event) {
  if (event) ::CloseHandle(ToHandle(event));
}

void RegSetEvent(HEVENT event) {
  if (event) ::SetEvent(ToHandle(event));
}

void RegResetEvent(HEVENT event) {
  if (event) ::ResetEvent(ToHandle(event));
}

LONG RegWaitEvent(HEVENT event, int milliseconds) {
  if (!event) return ERROR_INVALID_HANDLE;
  const DWORD wait = milliseconds < 0 ? INFINITE : static_cast<DWORD>(milliseconds);
  switch (::WaitForSingleObject(ToHandle(event), wait)) {
    case WAIT_OBJECT_0: return ERROR_SUCCESS;
    case WAIT_TIMEOUT: return WAIT_TIMEOUT;
    default: return static_cast<LONG>(::GetLastError());
  }
}

namespace win32 {

void EndRegistrations(::HKEY key) {
  std::vector<Forward*> ending;
  {
    std::lock_guard<std::mutex> lock(PendingMutex);
    for (auto at = Registrations.begin(); at != Registrations.end();) {
      if (at->key != key) {
        ++at;
        continue;
      }
      if (at->forward) ending.push_back(at->forward);  // the platform signals the others
      at = Registrations.erase(at);
    }
  }
  for (Forward* forward : ending) {
    ::SetEvent(forward->target);
    Finish(forward);
  }
}

}  // namespace win32

intptr_t RegEventDescriptor(HEVENT event) { return reinterpret_cast<intptr_t>(ToHandle(event)); }

LONG RegNotifyChangeKeyValue(HKEY key, bool watchSubtree, uint32_t filter, HEVENT event,
                             bool asynchronous) {
  if ((filter & ~LegalFilter) != 0 || (asynchronous && !event)) return ERROR_INVALID_PARAMETER;
  if (!key) return ERROR_INVALID_HANDLE;
  if (!asynchronous)
    return ::RegNotifyChangeKeyValue(ToWin(key), watchSubtree ? TRUE : FALSE, filter, nullptr,
                                     FALSE);
  return RegisterOn(ToWin(key), watchSubtree, filter, ToHandle(event), &RegisterAnyThread);
}

}  // namespace vcl::regapi
