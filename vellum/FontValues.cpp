// TVellum's compound values: a window's placement, a font, and a control's font and colour,
// each as one binary value. The font methods go through the holder, whose state carries over
// from call to call of the same component.
#include <algorithm>

#include <vellum/Tvellum.h>

namespace vellum {

// Only a whole placement record is applied: exactly 44 bytes whose length field says 44. A
// shorter value that happens to start with its own size would leave the rest of the record
// undefined, so it is ignored like any other partial record. What the record holds is the
// form's to judge: IWindowPlacement refuses a normal rectangle that is empty or inverted, so a
// window is never left too small to be seen or closed.
void TVellum::GetFormPlace(const std::string& AName, vcl::IWindowPlacement& AForm) {
  vcl::TWindowPlacement placement;  // length field 44
  const int32_t n = GetBinary(AName, &placement, static_cast<int32_t>(sizeof placement));
  if (n != static_cast<int32_t>(sizeof placement) || placement.length != sizeof placement) return;
  AForm.SetWindowPlacement(placement);  // its result is of no interest
}

void TVellum::SetFormPlace(const std::string& AName, vcl::IWindowPlacement& AForm) {
  vcl::TWindowPlacement placement;
  if (!AForm.GetWindowPlacement(placement)) return;
  // The record's length field gives the size written; it never reaches beyond the record.
  const uint32_t size = std::min<uint32_t>(placement.length, sizeof placement);
  SetBinary(AName, &placement, static_cast<int32_t>(size));
}

bool TVellum::LoadHolder(const std::string& AName) {
  vcl::TMemoryStream stream;
  const int32_t size = GetDataSize(AName);
  if (size <= 0) return false;
  stream.SetSize(size);
  GetBinary(AName, stream.Memory(), size);
  stream.SetPosition(0);
  FHolder->LoadFrom(stream);
  return true;
}

void TVellum::SaveHolder(const std::string& AName) {
  vcl::TMemoryStream stream;
  FHolder->SaveTo(stream);
  SetBinary(AName, stream.Memory(), static_cast<int32_t>(stream.Size()));
}

vcl::TFont& TVellum::GetFont(const std::string& AName, vcl::TFont& ADef) {
  if (LoadHolder(AName)) return FHolder->Font();
  return ADef;
}

// The holder's colour stays as the last load or save left it.
void TVellum::SetFont(const std::string& AName, const vcl::TFont& AValue) {
  FHolder->SetFont(AValue);
  SaveHolder(AName);
}

void TVellum::GetFontAndColor(const std::string& AName, vcl::IFontAndColor& AComp) {
  if (!LoadHolder(AName)) return;
  AComp.Font().Assign(FHolder->Font());
  AComp.SetColor(FHolder->Color());
}

void TVellum::SetFontAndColor(const std::string& AName, vcl::IFontAndColor& AComp) {
  FHolder->SetFont(AComp.Font());
  FHolder->SetColor(AComp.Color());
  SaveHolder(AName);
}

}  // namespace vellum
