// The sequence line: one step of the traffic-light sequence, as one line of text.
//
//   "4000 clGray,clGray,clGreen  clRed,clGray,clGray"
//    ^^^^ interval in ms (before the first blank, if that blank is not the first character)
//         ^^^^^^^^^^^^^^^^^^^^^ lamps L1..L3        ^^^^^^^^^^^^^^^^^^^ lamps L4..L6
//
// Parsing needs no window, so the form and the fuzz target share it. It accepts any text:
// the only failure is an interval that is no integer, which raises vcl::EConvertError before
// anything is decided about the lamps.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include <vcl/Graphics.h>

// Six lamps: L1..L3 the first signal top to bottom, L4..L6 the second.
constexpr int TrafficLampCount = 6;

// What applying one line changes. An empty optional leaves that setting as it was.
struct TSequenceStep {
  std::optional<int32_t> Interval;  // milliseconds as written; the timer takes it as unsigned
  std::array<std::optional<vcl::TColor>, TrafficLampCount> Lamps;
};

// Parses one line. Raises vcl::EConvertError ("'%s' is not a valid integer value") when the
// text before the first blank is no integer.
TSequenceStep ParseSequenceLine(const std::string& S);

// The eight lines the list starts with at design time: each signal runs green, yellow, red,
// red and yellow, while the other shows red. Laid out in columns for a fixed-pitch font.
const std::array<std::string, 8>& DefaultSequenceLines();
