// A window's placement, in the 44-byte layout of the Win32 WINDOWPLACEMENT record, and the face
// that a form shows to the settings component to have it read and set.
#pragma once

#include <bit>
#include <cstdint>

namespace vcl {

static_assert(std::endian::native == std::endian::little,
              "stored placements are little-endian records copied as they are");

struct TPoint {
  int32_t x = 0;
  int32_t y = 0;
};

struct TRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
};

// Show states of showCmd.
constexpr uint32_t SW_HIDE = 0;
constexpr uint32_t SW_SHOWNORMAL = 1;
constexpr uint32_t SW_SHOWMINIMIZED = 2;
constexpr uint32_t SW_SHOWMAXIMIZED = 3;
constexpr uint32_t SW_RESTORE = 9;
// flags
constexpr uint32_t WPF_SETMINPOSITION = 1;
constexpr uint32_t WPF_RESTORETOMAXIMIZED = 2;

// Field for field the WINDOWPLACEMENT record; stored as its 44 bytes.
struct TWindowPlacement {
  uint32_t length = sizeof(TWindowPlacement);
  uint32_t flags = 0;
  uint32_t showCmd = 0;
  TPoint ptMinPosition;
  TPoint ptMaxPosition;
  TRect rcNormalPosition;  // the normal (restored) outer frame, in screen coordinates
};
static_assert(sizeof(TWindowPlacement) == 44);

// Implemented by forms. Both return false when the window cannot report or take a placement.
// A placement whose normal rectangle is empty or inverted is refused and changes nothing: it
// would leave a window too small to be seen or closed.
class IWindowPlacement {
 public:
  virtual bool GetWindowPlacement(TWindowPlacement& Placement) = 0;
  virtual bool SetWindowPlacement(const TWindowPlacement& Placement) = 0;

 protected:
  ~IWindowPlacement() = default;
};

}  // namespace vcl
