// The holder value reader on arbitrary bytes, through GetFont and GetFontAndColor as a program
// calls them: a binary value of any content either loads or raises EReadError; nothing else.
#include <cstdint>
#include <string>

#include <vcl/Classes.h>
#include <vcl/Graphics.h>
#include <vcl/RegApi.h>
#include <vellum/Tvellum.h>

#include "FuzzStore.h"

namespace {
class Control : public vcl::IFontAndColor {
 public:
  vcl::TFont& Font() override { return FFont; }
  vcl::TColor Color() const override { return FColor; }
  void SetColor(vcl::TColor Value) override { FColor = Value; }

 private:
  vcl::TFont FFont;
  vcl::TColor FColor = vcl::clWindow;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vellum_fuzz::UsePrivateStore();
  static vellum::TVellum* component = [] {
    auto* v = new vellum::TVellum(nullptr);  // lives for the whole run
    v->SetSubKey("Fuzz");
    return v;
  }();
  component->SetBinary("HOLDER", data, static_cast<int32_t>(size));
  vcl::TFont fallback;
  try {
    vcl::TFont& got = component->GetFont("HOLDER", fallback);
    if (size == 0 && &got != &fallback) vellum_fuzz::Unexpected("GetFont", "empty value did not give ADef");
  } catch (const vcl::EReadError&) {
  } catch (const std::exception& e) {
    vellum_fuzz::Unexpected("GetFont", e.what());
  }
  Control control;
  try {
    component->GetFontAndColor("HOLDER", control);
  } catch (const vcl::EReadError&) {
  } catch (const std::exception& e) {
    vellum_fuzz::Unexpected("GetFontAndColor", e.what());
  }
  return 0;
}
