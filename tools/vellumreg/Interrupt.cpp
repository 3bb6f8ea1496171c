// The interrupts that end a verb that runs until then: the handlers and what they do.
#include "Interrupt.h"

#include <atomic>
#include <csignal>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace vellumreg {

namespace {

volatile std::sig_atomic_t Stop = 0;
std::atomic<intptr_t> Wake{-1};

void Interrupted() {
  Stop = 1;
  const intptr_t wake = Wake.load();
  if (wake == -1) return;
#ifdef _WIN32
  ::SetEvent(reinterpret_cast<HANDLE>(wake));
#else
  const uint64_t one = 1;
  [[maybe_unused]] const ssize_t n = ::write(static_cast<int>(wake), &one, sizeof one);
#endif
}

#ifdef _WIN32
BOOL WINAPI OnConsoleEvent(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) return FALSE;
  Interrupted();
  return TRUE;
}
#else
void OnSignal(int) { Interrupted(); }
#endif

}  // namespace

struct InterruptScope::Saved {
#ifndef _WIN32
  struct sigaction interrupt {};
  struct sigaction terminate {};
#endif
};

InterruptScope::InterruptScope(intptr_t wake) : FSaved(std::make_unique<Saved>()) {
  Stop = 0;
  Wake = wake;
#ifdef _WIN32
  ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
#else
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGINT, &action, &FSaved->interrupt);
  ::sigaction(SIGTERM, &action, &FSaved->terminate);
#endif
}

InterruptScope::~InterruptScope() {
#ifdef _WIN32
  ::SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
#else
  ::sigaction(SIGINT, &FSaved->interrupt, nullptr);
  ::sigaction(SIGTERM, &FSaved->terminate, nullptr);
#endif
  Wake = -1;
}

bool InterruptScope::Interrupted() const { return Stop != 0; }

}  // namespace vellumreg
