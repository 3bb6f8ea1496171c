// A window's placement, in the 44-byte layout of the Win32 WINDOWPLACEMENT record, and the face
// that a form shows to the settings component to have it read and set.
#pragma once

#include <bit>
#include <cstdint>

namespace vcl {

static_assert(std::endian::native == std::endian::little,
              "stored placements are little-endian records copied as they are");

// A point in screen coordinates, in pixels.
struct TPoint {
  int32_t x = 0;  // from the left edge
  int32_t y = 0;  // from the top edge
};

// A rectangle in screen coordinates: right and bottom lie just outside it.
struct TRect {
  int32_t left = 0;    // the left edge
  int32_t top = 0;     // the top edge
  int32_t right = 0;   // the first column to the right of it
  int32_t bottom = 0;  // the first row below it
};

// Show states of showCmd.
constexpr uint32_t SW_HIDE = 0;
constexpr uint32_t SW_SHOWNORMAL = 1;
constexpr uint32_t SW_SHOWMINIMIZED = 2;
constexpr uint32_t SW_SHOWMAXIMIZED = 3;
constexpr uint32_t SW_RESTORE = 9;
// The bits of flags.
constexpr uint32_t WPF_SETMINPOSITION = 1;
constexpr uint32_t WPF_RESTORETOMAXIMIZED = 2;

// Field for field the WINDOWPLACEMENT record; stored as its 44 bytes.
struct TWindowPlacement {
  uint32_t length = sizeof(TWindowPlacement);  // 44 in every whole record
  uint32_t flags = 0;                          // WPF_ flags
  uint32_t showCmd = 0;                        // the show state: SW_SHOWNORMAL, ...
  TPoint ptMinPosition;                        // where the window sits when minimised
  TPoint ptMaxPosition;                        // where the window sits when maximised
  TRect rcNormalPosition;  // the normal (restored) outer frame, in screen coordinates
};
static_assert(sizeof(TWindowPlacement) == 44);

// Implemented by forms. Both return false when the window cannot report or take a placement.
// A placement whose normal rectangle is empty or inverted is refused and changes nothing: it
// would leave a window too small to be seen or closed.
class IWindowPlacement {
 public:
  // Fills Placement with the window's show state and its normal frame.
  virtual bool GetWindowPlacement(TWindowPlacement& Placement) = 0;
  // Shows the window in Placement's state, with its normal frame.
  virtual bool SetWindowPlacement(const TWindowPlacement& Placement) = 0;

 protected:
  ~IWindowPlacement() = default;
};

}  // namespace vcl
