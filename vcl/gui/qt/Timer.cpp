// TTimer: the class library's timer over QTimer. The interval is an unsigned 32-bit count of
// milliseconds, but Qt's timers take an int; an interval above kLongestPiece is counted down
// in pieces, and only the end of the last piece is a tick.
#include "QtImpl.h"

#include <chrono>

#include <QTimer>

namespace vcl {
namespace {

constexpr uint64_t kLongestPiece = 1u << 30;  // about 12.4 days

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner), FImpl(std::make_unique<TImpl>()) {
  FImpl->setTimerType(Qt::PreciseTimer);
  QObject::connect(FImpl.get(), &QTimer::timeout, FImpl.get(), [this] { Timeout(); });
}

TTimer::~TTimer() {
  FImpl->stop();
  FImpl->disconnect();
}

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
  FImpl->stop();
  if (FEnabled && FInterval != 0 && FOnTimer) Arm(FInterval);
}

void TTimer::Arm(uint64_t Milliseconds) {
  FRemaining = Milliseconds;
  FStartedAt = NowMs();
  FImpl->start(static_cast<int>(std::min(Milliseconds, kLongestPiece)));
  // Qt reports a timer it could not have as id 0.
  if (FImpl->timerId() <= 0) {
    FImpl->stop();
    throw EOutOfResources("Not enough timers available");
  }
}

void TTimer::Timeout() {
  const auto piece = static_cast<uint64_t>(FImpl->interval());
  if (FRemaining > piece) {
    Arm(FRemaining - piece);  // more of a long interval to go
    return;
  }
  if (FInterval > kLongestPiece) {
    Arm(FInterval);
  } else {
    FRemaining = FInterval;  // the repeating QTimer goes on by itself
    FStartedAt = NowMs();
  }
  Tick();
}

bool TTimer::Ticking() const { return FImpl->isActive(); }

int64_t TTimer::RemainingTime() const {
  if (!FImpl->isActive()) return -1;
  const auto piece = static_cast<uint64_t>(FImpl->interval());
  const int64_t inPiece = FImpl->remainingTime();
  return inPiece + static_cast<int64_t>(FRemaining > piece ? FRemaining - piece : 0);
}

void TTimer::Tick() {
  ++FTickCount;
  if (FOnTimer) Dispatch(this, [&] { FOnTimer(this); });
}

}  // namespace vcl
