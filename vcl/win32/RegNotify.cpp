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
#include "Win32.h"

#include <atomic>
#include <mutex>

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

intptr_t RegEventDescriptor(HEVENT event) { return reinterpret_cast<intptr_t>(ToHandle(event)); }

LONG RegNotifyChangeKeyValue(HKEY key, bool watchSubtree, uint32_t filter, HEVENT event,
                             bool asynchronous) {
  if ((filter & ~LegalFilter) != 0 || (asynchronous && !event)) return ERROR_INVALID_PARAMETER;
  if (!key) return ERROR_INVALID_HANDLE;
  if (!asynchronous)
    return ::RegNotifyChangeKeyValue(ToWin(key), watchSubtree ? TRUE : FALSE, filter, nullptr,
                                     FALSE);
  // Whether the system takes the thread flag, learnt from its first answer.
  static std::atomic<int> agnostic{-1};  // -1 not known yet, 0 refused, 1 taken
  if (agnostic.load() != 0) {
    const LONG rc = Register(ToWin(key), watchSubtree, filter | ThreadAgnostic, ToHandle(event));
    if (rc != ERROR_INVALID_PARAMETER) {
      if (rc == ERROR_SUCCESS) agnostic.store(1);
      return rc;
    }
    if (agnostic.load() == 1) return rc;  // a refusal of something else
    // Refused: without the flag, is it the flag that was wrong?
    const LONG plain = TheRegistrar().Run(ToWin(key), watchSubtree, filter, ToHandle(event));
    if (plain == ERROR_SUCCESS) agnostic.store(0);
    return plain;
  }
  return TheRegistrar().Run(ToWin(key), watchSubtree, filter, ToHandle(event));
}

}  // namespace vcl::regapi
