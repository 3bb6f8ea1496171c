// A timer on Win32: SetTimer and KillTimer on the library's message window, one id a timer.
#include "Win32Gui.h"

#include <algorithm>
#include <map>

namespace vcl {
namespace {

std::map<UINT_PTR, TWin32Timer*>& Timers() {
  static std::map<UINT_PTR, TWin32Timer*> timers;
  return timers;
}

}  // namespace

void TimerTick(UINT_PTR Id) {
  auto found = Timers().find(Id);
  if (found != Timers().end()) found->second->Fire();
}

TWin32Timer::TWin32Timer(std::function<void()> Piece) : FPiece(std::move(Piece)) {
  static UINT_PTR next = 1;
  FId = next++;
  Timers()[FId] = this;
}

TWin32Timer::~TWin32Timer() {
  Stop();
  Timers().erase(FId);
}

bool TWin32Timer::Start(uint64_t Milliseconds) {
  FActive = SetTimer(MessageWindow(), FId, static_cast<UINT>(Milliseconds), nullptr);
  return FActive;
}

void TWin32Timer::Stop() {
  if (FActive) KillTimer(MessageWindow(), FId);
  FActive = false;
}

int64_t TWin32Timer::Left(uint64_t Piece, int64_t Elapsed) const {
  return std::max<int64_t>(0, static_cast<int64_t>(Piece) - Elapsed);
}

}  // namespace vcl
