// The holder value reader on arbitrary bytes, through GetFont and GetFontAndColor as a program
// calls them: a binary value of any content either loads or raises EReadError; nothing else.
// What loaded survives being saved and loaded again.
#include <cstdint>
#include <string>

#include <vcl/Classes.h>
#include <vcl/Graphics.h>
#include <vcl/regapi/RegApi.h>
#include <vellum/Tvellum.h>

#include "FuzzStore.h"
#include "../tests/support/FontColorControl.h"

namespace {
using Control = vellum_test::TFontColorControl;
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
    if (size == 0 && &got != &fallback)
      vellum_fuzz::Unexpected("GetFont", "empty value did not give ADef");
  } catch (const vcl::EReadError&) {
  } catch (const std::exception& e) {
    vellum_fuzz::Unexpected("GetFont", e.what());
  }
  Control control;
  bool loaded = false;
  try {
    component->GetFontAndColor("HOLDER", control);
    loaded = size > 0;
  } catch (const vcl::EReadError&) {
  } catch (const std::exception& e) {
    vellum_fuzz::Unexpected("GetFontAndColor", e.what());
  }
  if (!loaded) return 0;
  // Whatever a value loaded into, the stored form keeps: saved and loaded again, the same font
  // and colour come back.
  try {
    component->SetFontAndColor("AGAIN", control);
    Control again;
    component->GetFontAndColor("AGAIN", again);
    if (!again.Font().SameAttributes(control.Font()) || again.Color() != control.Color())
      vellum_fuzz::Unexpected("SetFontAndColor",
                              "a loaded font or colour did not survive saving and loading");
  } catch (const std::exception& e) {
    vellum_fuzz::Unexpected("SetFontAndColor then GetFontAndColor", e.what());
  }
  return 0;
}
