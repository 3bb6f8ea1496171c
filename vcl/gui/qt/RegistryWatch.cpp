// TRegistryWatch's wait on Qt: a QSocketNotifier on the watcher's descriptor (an eventfd that
// is readable while a change may be waiting), served by every event loop of the main thread.
#include <vcl/gui/ExtCtrls.h>
#include <vcl/gui/RegistryWatch.h>

#include <QSocketNotifier>

namespace vcl {

class TRegistryWatch::TImpl {
 public:
  std::unique_ptr<QSocketNotifier> Notifier;
};

TRegistryWatch::TRegistryWatch(TComponent* AOwner)
    : TComponent(AOwner),
      FRootKey(regapi::RootHandle(regapi::Root::CurrentUser)),
      FImpl(std::make_unique<TImpl>()) {}

TRegistryWatch::~TRegistryWatch() { StopWait(); }

bool TRegistryWatch::StartWait(intptr_t Descriptor) {
  StopWait();
  auto notifier =
      std::make_unique<QSocketNotifier>(static_cast<qintptr>(Descriptor), QSocketNotifier::Read);
  if (!notifier->isValid()) return false;
  QObject::connect(notifier.get(), &QSocketNotifier::activated, notifier.get(),
                   [this] { Ready(); });
  FImpl->Notifier = std::move(notifier);
  return true;
}

void TRegistryWatch::StopWait() {
  if (!FImpl->Notifier) return;
  FImpl->Notifier->setEnabled(false);
  FImpl->Notifier->disconnect();
  // From inside OnChange the notifier is still delivering its signal: it goes once that is done.
  if (FInHandler)
    FImpl->Notifier.release()->deleteLater();
  else
    FImpl->Notifier.reset();
}

void TRegistryWatch::PauseWait() {
  if (FImpl->Notifier) FImpl->Notifier->setEnabled(false);
}

void TRegistryWatch::ResumeWait() {
  if (FImpl->Notifier) FImpl->Notifier->setEnabled(true);
}

}  // namespace vcl
