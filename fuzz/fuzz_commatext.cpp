// Comma text on arbitrary bytes: reading never fails, and writing what was read and reading it
// again gives the same list (the stored format loses nothing it can represent).
#include <cstdint>
#include <string>

#include <vcl/Classes.h>

#include "FuzzStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    vcl::TStringList first;
    first.SetCommaText(text);
    vcl::TStringList second;
    second.SetCommaText(first.CommaText());
    // An item holding a zero byte is cut there when written; the reader already stops at one.
    if (first.Count() == 1 && first.Strings(0).empty()) {
      if (!(second.Count() == 1 && second.Strings(0).empty()))
        vellum_fuzz::Unexpected("CommaText", "one empty item did not come back");
      return 0;
    }
    if (first.Count() != second.Count()) vellum_fuzz::Unexpected("CommaText", "item count changed");
    for (int i = 0; i < first.Count(); ++i)
      if (first.Strings(i) != second.Strings(i))
        vellum_fuzz::Unexpected("CommaText", "item changed");
  } catch (const std::exception& e) {
    vellum_fuzz::Unexpected("CommaText", e.what());
  }
  return 0;
}
