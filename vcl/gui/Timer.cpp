// TTimer's state, the same on every window system: when it runs, how a long interval is counted
// down in pieces, and the tick. The window system's timer underneath (vcl/gui/WindowSystem.h) is
// only started for a piece and stopped.
#include <vcl/gui/ExtCtrls.h>
#include <vcl/gui/WindowSystem.h>

#include <algorithm>
#include <chrono>

namespace vcl {
namespace {

// The longest piece the window system's timer is given: its timers take an int of milliseconds
// (Windows' up to 0x7FFFFFFF), the interval is an unsigned 32-bit count.
constexpr uint64_t LongestPiece = 1u << 30;  // about 12.4 days

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

TTimer::TTimer(TComponent* AOwner)
    : TComponent(AOwner), FImpl(WindowSystem().NewTimer([this] { Timeout(); })) {}

TTimer::~TTimer() { FImpl->Stop(); }

void TTimer::SetEnabled(bool Value) {
  if (Value == FEnabled) return;
  FEnabled = Value;
  UpdateTimer();
}

void TTimer::SetInterval(uint32_t Value) {
  // The same interval again leaves a running count alone.
  if (Value == FInterval) return;
  FInterval = Value;
  UpdateTimer();
}

void TTimer::SetOnTimer(TNotifyEvent Value) {
  FOnTimer = std::move(Value);
  UpdateTimer();
}

void TTimer::UpdateTimer() {
  FImpl->Stop();
  if (FEnabled && FInterval != 0 && FOnTimer) Arm(FInterval);
}

void TTimer::Arm(uint64_t Milliseconds) {
  FRemaining = Milliseconds;
  FStartedAt = NowMs();
  FPiece = std::min(Milliseconds, LongestPiece);
  if (!FImpl->Start(FPiece)) throw EOutOfResources("Not enough timers available");
}

void TTimer::Timeout() {
  if (!FImpl->Running()) return;
  if (FRemaining > FPiece) {
    Arm(FRemaining - FPiece);  // more of a long interval to go
    return;
  }
  if (FInterval > LongestPiece) {
    Arm(FInterval);
  } else {
    FRemaining = FInterval;  // the window system's timer repeats by itself
    FStartedAt = NowMs();
  }
  Tick();
}

bool TTimer::Ticking() const { return FImpl->Running(); }

int64_t TTimer::RemainingTime() const {
  if (!FImpl->Running()) return -1;
  return FImpl->Left(FPiece, NowMs() - FStartedAt) +
         static_cast<int64_t>(FRemaining > FPiece ? FRemaining - FPiece : 0);
}

void TTimer::Tick() {
  ++FTickCount;
  if (FOnTimer) Dispatch(this, [&] { FOnTimer(this); });
}

}  // namespace vcl
