// Prepares a Traffic store for a demonstration: the eight default lines, a selected line and
// the list panel's state, written through the component exactly as Traffic writes them at
// close. The store is the one VELLUM_REGISTRY names (used by scripts/screenshot-traffic).
//
//   traffic_seed LIST_INDEX BTN_DISPLAY
#include <cstdio>
#include <exception>
#include <string>

#include <vcl/Classes.h>
#include <vcl/SysUtils.h>
#include <vellum/Tvellum.h>

#include "../SequenceLine.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: traffic_seed LIST_INDEX BTN_DISPLAY\n");
    return 2;
  }
  try {
    const int32_t listIndex = vcl::StrToInt(argv[1]);
    const int32_t display = vcl::StrToInt(argv[2]);
    vellum::TVellum settings(nullptr);
    settings.SetSubKey("SOFTWARE\\PELTON\\TVELLUM\\TRAFFIC");
    vcl::TStringList lines;
    for (const std::string& line : DefaultSequenceLines()) lines.Add(line);
    settings.SetStrings("TRAFFIC_LIST", lines);
    settings.SetInteger("LIST_INDEX", listIndex);
    settings.SetInteger("BTN_DISPLAY", display);
    settings.SetBoolean("TIMER", false);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "traffic_seed: %s\n", e.what());
    return 1;
  }
  return 0;
}
