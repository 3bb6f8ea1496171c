// GetStrings on a value of any type and size, in both renderings. The first four input bytes
// give the type number, the rest is the data. The only exception allowed is the accessor's
// ERegistryException "Failed to get data for 'V'" for an integer value longer than four bytes,
// which the registry refuses to read into four; every other value gives lines (none for an
// empty value in the current rendering).
#include <cstdint>
#include <cstring>
#include <string>

#include <vcl/Classes.h>
#include <vcl/regapi/RegApi.h>
#include <vcl/Registry.h>
#include <vellum/Tvellum.h>

#include "FuzzStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  vellum_fuzz::UsePrivateStore();
  uint32_t type = 0;
  std::memcpy(&type, data, 4);
  type %= 16;  // every known type and a few unknown ones; larger numbers behave like these

  using namespace vcl::regapi;
  HKEY key = nullptr;
  if (RegCreateKey(RootHandle(Root::CurrentUser), "Fuzz", Access::All, &key) != ERROR_SUCCESS)
    return 0;
  RegSetValue(key, "V", type, data + 4, static_cast<uint32_t>(size - 4));
  RegCloseKey(key);

  static vellum::TVellum* component = [] {
    auto* v = new vellum::TVellum(nullptr);  // lives for the whole run
    v->SetSubKey("Fuzz");
    return v;
  }();
  for (auto revision : {vellum::srCurrent, vellum::srEarlier}) {
    component->SetStringsRevision(revision);
    vcl::TStringList lines;
    const bool unreadable = type == REG_DWORD && size - 4 > 4;
    try {
      component->GetStrings("V", lines);
      if (unreadable)
        vellum_fuzz::Unexpected("GetStrings", "an integer of more than 4 bytes was read");
      if (revision == vellum::srCurrent && size == 4 && lines.Count() != 0)
        vellum_fuzz::Unexpected("GetStrings", "an empty value gave lines");
    } catch (const vcl::ERegistryException& e) {
      if (!unreadable || e.Message() != "Failed to get data for 'V'")
        vellum_fuzz::Unexpected("GetStrings", e.what());
    } catch (const std::exception& e) {
      vellum_fuzz::Unexpected("GetStrings", e.what());
    }
  }
  return 0;
}
