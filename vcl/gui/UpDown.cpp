// TUpDown: two arrows that step a position and write it into the associated edit, whose Up and
// Down keys step as the arrows do. Like the Windows control with a buddy, a step starts from the
// number the edit shows, so a number the user typed is stepped from. The window system shows
// the arrows and lends the edit's keys; the rest is here.
#include <vcl/gui/ComCtrls.h>
#include <vcl/gui/StdCtrls.h>
#include <vcl/gui/WindowSystem.h>

#include <algorithm>

#include <vcl/SysUtils.h>

namespace vcl {
namespace {

std::string WithThousands(int32_t Value) {
  std::string digits = IntToStr(Value < 0 ? -static_cast<int64_t>(Value) : Value);
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
    out.push_back(digits[i]);
  }
  return Value < 0 ? "-" + out : out;
}

}  // namespace

TUpDown::TUpDown(TComponent* AOwner)
    : TWinControl(AOwner, WindowSystem().NewUpDown([this](int32_t Direction) {
        Dispatch(this, [&] { Step(Direction); });
      })) {}

TUpDown::~TUpDown() { SetAssociate(nullptr); }

void TUpDown::SetAssociate(TEdit* Value) {
  if (FAssociate == Value) return;
  if (FAssociate) {
    if (FAssociate->Impl()) FAssociate->Impl()->SetArrowKeys(nullptr);
    FAssociateComponent->RemoveFreeNotification(this);
  }
  FAssociate = Value;
  FAssociateComponent = Value;
  if (!FAssociate) return;
  FAssociateComponent->FreeNotification(this);
  if (FAssociate->Impl()) {
    FAssociate->Impl()->SetArrowKeys(
        [this](int32_t Direction) { Dispatch(this, [&] { Step(Direction); }); });
  }
}

void TUpDown::Notification(TComponent* AComponent, TOperation Operation) {
  TWinControl::Notification(AComponent, Operation);
  // The edit's peer, and the keys it lent, went with it.
  if (Operation == opRemove && AComponent && AComponent == FAssociateComponent) {
    FAssociate = nullptr;
    FAssociateComponent = nullptr;
  }
}

void TUpDown::SetMin(int32_t Value) {
  FMin = Value;
  if (FMin <= FMax) FPosition = std::clamp(FPosition, FMin, FMax);
}

void TUpDown::SetMax(int32_t Value) {
  FMax = Value;
  if (FMin <= FMax) FPosition = std::clamp(FPosition, FMin, FMax);
}

int32_t TUpDown::Position() const { return FPosition; }

void TUpDown::SetPosition(int32_t Value) {
  FPosition = FMin <= FMax ? std::clamp(Value, FMin, FMax) : Value;
  WriteAssociate();
}

void TUpDown::Step(int32_t Direction) {
  // Start from the number the edit shows, when it is one within the range.
  if (FAssociate) {
    std::string text;
    for (char c : FAssociate->Text()) {
      if (c != ',') text.push_back(c);
    }
    try {
      const int32_t shown = StrToInt(text);
      if (shown >= FMin && shown <= FMax) FPosition = shown;
    } catch (const EConvertError&) {
      // Not a number: step from the last position.
    }
  }
  const int64_t next = static_cast<int64_t>(FPosition) + static_cast<int64_t>(Direction);
  if (next > FMax) {
    FPosition = FWrap ? FMin : FMax;
  } else if (next < FMin) {
    FPosition = FWrap ? FMax : FMin;
  } else {
    FPosition = static_cast<int32_t>(next);
  }
  WriteAssociate();
}

void TUpDown::WriteAssociate() {
  if (!FAssociate) return;
  FAssociate->SetText(FThousands ? WithThousands(FPosition) : IntToStr(FPosition));
}

}  // namespace vcl
