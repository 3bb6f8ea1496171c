// The timers over SetTimer/KillTimer on the library's message window.
#include "Win32Gui.h"

#include <algorithm>
#include <map>

namespace vcl {

namespace {

std::map<UINT_PTR, TTimer*>& Timers() {
  static std::map<UINT_PTR, TTimer*> timers;
  return timers;
}

}  // namespace

// The window system's timer: its id on the message window, and whether it is set.
class TTimer::TImpl {
 public:
  UINT_PTR Id = 0;
  bool Active = false;
  void Stop() {
    if (Active) KillTimer(MessageWindow(), Id);
    Active = false;
  }
  // TTimer's private members, for the message window's tick.
  static void Fire(TTimer& Timer) { Timer.Timeout(); }
};

void TimerTick(UINT_PTR Id) {
  auto found = Timers().find(Id);
  if (found != Timers().end()) TTimer::TImpl::Fire(*found->second);
}

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner), FImpl(std::make_unique<TImpl>()) {
  static UINT_PTR next = 1;
  FImpl->Id = next++;
  Timers()[FImpl->Id] = this;
}

TTimer::~TTimer() {
  FImpl->Stop();
  Timers().erase(FImpl->Id);
}

bool TTimer::StartPiece(uint64_t Milliseconds) {
  FImpl->Active = SetTimer(MessageWindow(), FImpl->Id, static_cast<UINT>(Milliseconds), nullptr);
  return FImpl->Active;
}

void TTimer::StopPiece() { FImpl->Stop(); }

bool TTimer::PieceRunning() const { return FImpl->Active; }

int64_t TTimer::PieceLeft(int64_t Elapsed) const {
  return std::max<int64_t>(0, static_cast<int64_t>(FPiece) - Elapsed);
}

}  // namespace vcl
