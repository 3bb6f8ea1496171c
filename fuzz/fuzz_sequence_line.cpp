// Applying a sequence line, on arbitrary text: either a step whose interval is what the text
// before the first blank says, or EConvertError for an interval that is no integer; nothing
// else, and never a lamp colour that is not in the colour table.
#include <cstdint>
#include <string>

#include <vcl/Graphics.h>
#include <vcl/SysUtils.h>

#include "FuzzStore.h"
#include "../demos/traffic/SequenceLine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string line(reinterpret_cast<const char*>(data), size);
  try {
    const TSequenceStep step = ParseSequenceLine(line);
    const size_t blank = line.find(' ');
    const bool hasInterval = blank != std::string::npos && blank > 0;
    if (step.Interval.has_value() != hasInterval)
      vellum_fuzz::Unexpected("ParseSequenceLine",
                              "interval present without a leading number, or missing");
    if (hasInterval && *step.Interval != vcl::StrToInt(line.substr(0, blank)))
      vellum_fuzz::Unexpected("ParseSequenceLine",
                              "interval differs from the text before the first blank");
    for (const auto& lamp : step.Lamps) {
      if (!lamp) continue;
      std::string name;
      if (!vcl::ColorToIdent(*lamp, name))
        vellum_fuzz::Unexpected("ParseSequenceLine", "lamp colour without a name");
    }
  } catch (const vcl::EConvertError&) {
  } catch (const std::exception& e) {
    vellum_fuzz::Unexpected("ParseSequenceLine", e.what());
  }
  return 0;
}
