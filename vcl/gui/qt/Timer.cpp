// A timer on Qt: a repeating QTimer started for one piece of the interval at a time.
#include "QtImpl.h"

#include <QTimer>

namespace vcl {

TQtTimer::TQtTimer(std::function<void()> Piece) {
  FTimer.setTimerType(Qt::PreciseTimer);
  QObject::connect(&FTimer, &QTimer::timeout, &FTimer, std::move(Piece));
}

TQtTimer::~TQtTimer() {
  FTimer.stop();
  FTimer.disconnect();
}

bool TQtTimer::Start(uint64_t Milliseconds) {
  FTimer.start(static_cast<int>(Milliseconds));
  // Qt reports a timer it could not have as id 0.
  if (FTimer.timerId() <= 0) {
    FTimer.stop();
    return false;
  }
  return true;
}

void TQtTimer::Stop() { FTimer.stop(); }

bool TQtTimer::Running() const { return FTimer.isActive(); }

int64_t TQtTimer::Left(uint64_t, int64_t) const { return FTimer.remainingTime(); }

}  // namespace vcl
