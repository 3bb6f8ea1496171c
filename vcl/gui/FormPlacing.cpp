/*
 * Maps show commands to window states and back, and computes frame rectangles from plain numbers;
 * no window is moved here. The two mappings are not inverses: four minimising commands give
 * wsMinimized, which goes back as SW_SHOWMINIMIZED alone. Both rectangle functions keep the
 * frame's width and height.
 */
#include <vcl/gui/FormPlacing.h>

namespace vcl {
namespace {

// The other minimising show commands, beyond SW_SHOWMINIMIZED.
constexpr uint32_t kMinimize = 6;         // SW_MINIMIZE
constexpr uint32_t kShowMinNoActive = 7;  // SW_SHOWMINNOACTIVE
constexpr uint32_t kForceMinimize = 11;   // SW_FORCEMINIMIZE

}  // namespace

TWindowState StateOfShowCmd(uint32_t ShowCmd) {
  switch (ShowCmd) {
    case SW_SHOWMINIMIZED:
    case kMinimize:
    case kShowMinNoActive:
    case kForceMinimize: return wsMinimized;
    case SW_SHOWMAXIMIZED: return wsMaximized;
    default: return wsNormal;
  }
}

uint32_t ShowCmdOfState(TWindowState State) {
  switch (State) {
    case wsMinimized: return SW_SHOWMINIMIZED;
    case wsMaximized: return SW_SHOWMAXIMIZED;
    case wsNormal: break;
  }
  return SW_SHOWNORMAL;
}

bool CentredWhenShown(const TForm& Form) {
  switch (Form.Position()) {
    case poScreenCenter:
    case poDesktopCenter: return true;
    case poMainFormCenter: return !(Application && Application->MainForm() != &Form);
    default: return false;
  }
}

TRect CentredOn(const TRect& Frame, const TRect& Screen) {
  const int32_t width = Frame.right - Frame.left, height = Frame.bottom - Frame.top;
  // A 560-wide frame on a screen from 0 to 1920 gets left 680; one wider than the screen overhangs
  // on both sides.
  const int32_t left = Screen.left + (Screen.right - Screen.left - width) / 2;
  const int32_t top = Screen.top + (Screen.bottom - Screen.top - height) / 2;
  return {left, top, left + width, top + height};
}

TRect MovedInto(const TRect& Frame, const TRect& Area) {
  const int32_t width = Frame.right - Frame.left, height = Frame.bottom - Frame.top;
  TRect r = Frame;
  if (r.right > Area.right) {
    r.right = Area.right;
    r.left = r.right - width;
  }
  if (r.bottom > Area.bottom) {
    r.bottom = Area.bottom;
    r.top = r.bottom - height;
  }
  // Must come after the right and bottom checks: a frame from 100 to 1000 in an area from 0 to 800
  // first moves to -100..800, then to 0..900.
  if (r.left < Area.left) {
    r.left = Area.left;
    r.right = r.left + width;
  }
  if (r.top < Area.top) {
    r.top = Area.top;
    r.bottom = r.top + height;
  }
  return r;
}

}  // namespace vcl
