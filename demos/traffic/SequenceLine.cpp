// Parsing a sequence line. Positions are counted from 0 here; the comments speak of the
// characters themselves.
#include "SequenceLine.h"

#include <vcl/SysUtils.h>

namespace {

// Each piece of the line that is searched for an identifier is cut to this many characters:
// whatever lies further than 255 characters beyond an identifier's "cl" is never examined.
constexpr size_t WindowLength = 255;

// The text from Pos on, at most WindowLength characters; empty when Pos lies past the end.
std::string Window(const std::string& S, size_t Pos) {
  if (Pos >= S.size()) return std::string();
  return S.substr(Pos, WindowLength);
}

}  // namespace

TSequenceStep ParseSequenceLine(const std::string& Line) {
  TSequenceStep step;

  // The interval: the text before the first blank, provided there is at least one character
  // in front of it. No blank, or a blank first, leaves the interval in force.
  const size_t blank = Line.find(' ');
  if (blank != std::string::npos && blank > 0) {
    step.Interval = vcl::StrToInt(Line.substr(0, blank));
  }

  // The identifiers: each starts at an exact lower-case "cl" and runs to the next blank or
  // comma. The n-th one found is meant for lamp n, whether or not the colour table knows it.
  std::string S = Line;
  for (int n = 0; n < TrafficLampCount; ++n) {
    const size_t q = S.find("cl");
    if (q == std::string::npos) break;
    S = Window(S, q);
    const size_t e = S.find_first_of(" ,");
    const std::string id = S.substr(0, e);  // the whole rest when neither follows
    vcl::TColor colour;
    if (vcl::IdentToColor(id, colour)) step.Lamps[static_cast<size_t>(n)] = colour;
    S = e == std::string::npos ? std::string() : Window(S, e + 1);
  }
  return step;
}

const std::array<std::string, 8>& DefaultSequenceLines() {
  // Interval in columns 1 to 5, the first signal from column 6, the second from column 29.
  static const std::array<std::string, 8> lines = {
      "4000 clGray,clGray,clGreen  clRed,clGray,clGray",
      "800  clGray,clYellow,clGray clRed,clGray,clGray",
      "800  clGray,clYellow,clGray clRed,clYellow,clGray",
      "800  clRed,clGray,clGray    clRed,clYellow,clGray",
      "3000 clRed,clGray,clGray    clGray,clGray,clGreen",
      "800  clRed,clGray,clGray    clGray,clYellow,clGray",
      "800  clRed,clYellow,clGray  clGray,clYellow,clGray",
      "800  clRed,clYellow,clGray  clRed,clGray,clGray",
  };
  return lines;
}
