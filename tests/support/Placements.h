// Stored window placements that a program must not apply as they are.
#pragma once

#include <climits>

#include <gtest/gtest.h>

#include <vcl/Placement.h>

namespace vellum_test {

// A window's normal rectangle, with what it is in a test's trace.
struct TitledRect {
  const char* title;
  vcl::TRect rect;
};

// Normal rectangles with no room in them: a window placed by one could be neither seen nor
// closed.
inline constexpr TitledRect RectsWithoutRoom[] = {
    {"all zero", {0, 0, 0, 0}},
    {"no width", {200, 100, 200, 400}},
    {"inverted width", {700, 100, 200, 400}},
    {"no height", {200, 300, 700, 300}},
    {"inverted height", {200, 400, 700, 100}},
    {"inverted both ways, from the far corners of int32", {INT_MAX, INT_MAX, INT_MIN, INT_MIN}},
};

// Whole normal rectangles that a window could not be seen or closed in where they are: too
// small for a caption, off the screen, or larger than it. A program opens its window from one
// fitted onto the screen.
inline constexpr TitledRect RectsOffTheScreen[] = {
    {"one pixel", {100, 100, 101, 101}},
    {"ten pixels at the end of int32", {INT_MAX - 10, INT_MAX - 10, INT_MAX, INT_MAX}},
    {"the whole int32 plane", {INT_MIN, INT_MIN, INT_MAX, INT_MAX}},
    {"from a larger screen, partly on this one", {1100, 900, 1660, 1400}},
    {"far off to the left and up", {-90000, -70000, -89500, -69600}},
};

// Whether Frame lies wholly on a screen of Width x Height at 0, 0 and is at least Least.
inline ::testing::AssertionResult SeenAndClosable(const vcl::TRect& Frame, int Width, int Height,
                                                  vcl::TPoint Least) {
  const bool on = Frame.left >= 0 && Frame.top >= 0 && Frame.right <= Width &&
                  Frame.bottom <= Height;
  const bool large = Frame.right - Frame.left >= Least.x && Frame.bottom - Frame.top >= Least.y;
  if (on && large) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "frame " << Frame.left << "," << Frame.top << " - " << Frame.right << ","
         << Frame.bottom << " on a screen of " << Width << " x " << Height << ", least " << Least.x
         << " x " << Least.y;
}

}  // namespace vellum_test
