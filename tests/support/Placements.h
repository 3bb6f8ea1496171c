// Stored window placements that a program must not apply.
#pragma once

#include <vcl/Placement.h>

namespace vellum_test {

// Normal rectangles with no room in them: a window placed by one could be neither seen nor
// closed.
struct RectWithoutRoom {
  const char* title;
  vcl::TRect rect;
};
inline constexpr RectWithoutRoom kRectsWithoutRoom[] = {
    {"all zero", {0, 0, 0, 0}},
    {"no width", {200, 100, 200, 400}},
    {"inverted width", {700, 100, 200, 400}},
    {"no height", {200, 300, 700, 300}},
    {"inverted height", {200, 400, 700, 100}},
};

}  // namespace vellum_test
