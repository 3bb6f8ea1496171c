// The queue of answers that tests give the modal windows of the library (vcl/gui/Testing.h),
// kept once for every window system: each window system's modal window takes its turn from
// here and runs it on its own window, from inside that window's modal loop.
#pragma once

#include <vcl/gui/Testing.h>

namespace vcl {

// What a modal window that has just come up is to run: the oldest queued answer, as soon as its
// modal loop runs (DelayMs 0), or else the fallback, DelayMs later and only if the window is
// still shown then (Fallback true). Answer is empty when the window is left to the user.
struct TModalTurn {
  testing::TModalAnswer Answer;
  int DelayMs = 0;
  bool Fallback = false;
};

// Counts a modal window that opens (HasWindow false: one that could not be made, which is
// counted but takes no answer) and hands it its turn.
TModalTurn TakeModalTurn(bool HasWindow);

}  // namespace vcl
