// TFont: a font's attributes with the class library's defaults, points and pixels kept in step.
#include <vcl/Graphics.h>

namespace vcl {

namespace {

constexpr size_t MaxFontNameLength = 31;

// Value * Numerator / Denominator in 64 bits, rounded half away from zero, then negated: the
// conversions between points and a character height. The result wraps to 32 bits only for
// values no font has.
int32_t NegMulDiv(int32_t Value, int32_t Numerator, int32_t Denominator) {
  const int64_t product = static_cast<int64_t>(Value) * Numerator;
  const int64_t half = Denominator / 2;
  const int64_t rounded = product >= 0 ? (product + half) / Denominator
                                       : (product - half) / Denominator;
  return static_cast<int32_t>(-rounded);
}

}  // namespace

TFont::TFont()
    : FColor(clWindowText),
      FHeight(NegMulDiv(8, ScreenPixelsPerInch, 72)),
      FName("MS Sans Serif") {}

void TFont::Changed() {
  if (FOnChange) FOnChange();
}

void TFont::SetColor(TColor Value) {
  if (FColor == Value) return;
  FColor = Value;
  Changed();
}

void TFont::SetHeight(int32_t Value) {
  if (FHeight == Value) return;
  FHeight = Value;
  Changed();
}

void TFont::SetName(const std::string& Value) {
  std::string name = Value.substr(0, MaxFontNameLength);
  if (FName == name) return;
  FName = std::move(name);
  Changed();
}

void TFont::SetPitch(TFontPitch Value) {
  if (FPitch == Value) return;
  FPitch = Value;
  Changed();
}

int32_t TFont::Size() const { return NegMulDiv(FHeight, 72, ScreenPixelsPerInch); }

void TFont::SetSize(int32_t Value) { SetHeight(NegMulDiv(Value, ScreenPixelsPerInch, 72)); }

void TFont::SetStyle(TFontStyles Value) {
  if (FStyle == Value) return;
  FStyle = Value;
  Changed();
}

void TFont::Assign(const TPersistent& Source) {
  const auto* source = dynamic_cast<const TFont*>(&Source);
  if (!source) {
    TPersistent::Assign(Source);
    return;
  }
  if (source == this || SameAttributes(*source)) return;
  FColor = source->FColor;
  FHeight = source->FHeight;
  FName = source->FName;
  FPitch = source->FPitch;
  FStyle = source->FStyle;
  Changed();  // once for the whole copy
}

bool TFont::SameAttributes(const TFont& Other) const {
  return FColor == Other.FColor && FHeight == Other.FHeight && FName == Other.FName &&
         FPitch == Other.FPitch && FStyle == Other.FStyle;
}

}  // namespace vcl
