// TTimer's timer on Qt: a repeating QTimer started for one piece of the interval at a time.
#include "QtImpl.h"

#include <QTimer>

namespace vcl {

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner), FImpl(std::make_unique<TImpl>()) {
  FImpl->setTimerType(Qt::PreciseTimer);
  QObject::connect(FImpl.get(), &QTimer::timeout, FImpl.get(), [this] { Timeout(); });
}

TTimer::~TTimer() {
  FImpl->stop();
  FImpl->disconnect();
}

bool TTimer::StartPiece(uint64_t Milliseconds) {
  FImpl->start(static_cast<int>(Milliseconds));
  // Qt reports a timer it could not have as id 0.
  if (FImpl->timerId() <= 0) {
    FImpl->stop();
    return false;
  }
  return true;
}

void TTimer::StopPiece() { FImpl->stop(); }

bool TTimer::PieceRunning() const { return FImpl->isActive(); }

int64_t TTimer::PieceLeft(int64_t) const { return FImpl->remainingTime(); }

}  // namespace vcl
