// TPersistent, TComponent ownership and the application object as the fallback owner.
#include <vcl/Classes.h>

#include <algorithm>

namespace vcl {

void TPersistent::Assign(const TPersistent& Source) {
  throw EConvertError(Format("Cannot assign a %s to a %s", Source.ClassName(), ClassName()));
}

TComponent::TComponent(TComponent* AOwner) : FOwner(AOwner) {
  if (FOwner) FOwner->FComponents.push_back(this);
}

TComponent::~TComponent() {
  DestroyComponents();
  if (FOwner) FOwner->Forget(this);
  // Each is taken off the list before it hears, so that what it does meanwhile (freeing or
  // asking again) finds the lists as they stand.
  while (!FFreeNotifies.empty()) {
    TComponent* other = FFreeNotifies.back();
    FFreeNotifies.pop_back();
    auto& back = other->FFreeNotifies;
    back.erase(std::remove(back.begin(), back.end(), this), back.end());
    other->Notification(this, opRemove);
  }
}

void TComponent::FreeNotification(TComponent* AComponent) {
  if (!AComponent || AComponent == this) return;
  if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent) != FFreeNotifies.end())
    return;
  FFreeNotifies.push_back(AComponent);
  AComponent->FFreeNotifies.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* AComponent) {
  if (!AComponent) return;
  FFreeNotifies.erase(std::remove(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent),
                      FFreeNotifies.end());
  auto& back = AComponent->FFreeNotifies;
  back.erase(std::remove(back.begin(), back.end(), this), back.end());
}

void TComponent::Notification(TComponent*, TOperation) {}

void TComponent::DestroyComponents() {
  // Last made, first freed. A component freed here may free others of the list in its own
  // destructor; they leave the list as they go, so the loop looks at the list afresh each time.
  while (!FComponents.empty()) {
    TComponent* last = FComponents.back();
    FComponents.pop_back();
    last->FOwner = nullptr;
    std::unique_ptr<TComponent> doomed(last);
  }
}

void TComponent::Forget(TComponent* AComponent) {
  auto it = std::find(FComponents.begin(), FComponents.end(), AComponent);
  if (it != FComponents.end()) FComponents.erase(it);
}

TComponent* TComponent::FindComponent(const std::string& AName) const {
  if (AName.empty()) return nullptr;
  for (TComponent* c : FComponents)
    if (SameText(c->FName, AName)) return c;
  return nullptr;
}

std::unique_ptr<TComponent> TComponent::RemoveComponent(TComponent* AComponent) {
  if (!AComponent || AComponent->FOwner != this) return nullptr;
  Forget(AComponent);
  AComponent->FOwner = nullptr;
  return std::unique_ptr<TComponent>(AComponent);
}

void FreeComponent(TComponent* AComponent) {
  if (!AComponent) return;
  if (TComponent* owner = AComponent->Owner()) {
    owner->RemoveComponent(AComponent);  // the returned pointer frees it
    return;
  }
  std::unique_ptr<TComponent> doomed(AComponent);
}

namespace {

// Owns what is made for the application when no GUI application object is installed; freed
// with the process's other statics at exit, which frees everything it owns.
TComponent& FallbackOwner() {
  static TComponent owner(nullptr);
  return owner;
}

TComponent* InstalledOwner = nullptr;

}  // namespace

TComponent* ApplicationOwner() { return InstalledOwner ? InstalledOwner : &FallbackOwner(); }

void SetApplicationOwner(TComponent* AOwner) { InstalledOwner = AOwner; }

}  // namespace vcl
