// The arithmetic of placing a form that is the same on every window system: the state a stored
// show command means, where a centred form goes, and how a frame is fitted onto a screen. The
// window systems measure the screens and move the windows.
#pragma once

#include <cstdint>
#include <vector>

#include <vcl/Placement.h>
#include <vcl/gui/Forms.h>

namespace vcl {

// The state a placement's showCmd restores: the minimising commands minimise, SW_SHOWMAXIMIZED
// maximises, every other one (SW_HIDE among them: a stored record never hides the window)
// gives the normal state.
TWindowState StateOfShowCmd(uint32_t ShowCmd);
// The showCmd that reports State.
uint32_t ShowCmdOfState(TWindowState State);

// Whether the form is centred on the screen when it is shown: poScreenCenter, poDesktopCenter,
// and poMainFormCenter on the main form itself (or when there is none).
bool CentredWhenShown(const TForm& Form);
// Frame moved to the middle of Screen as the class library centres: (screen - window) div 2.
TRect CentredOn(const TRect& Frame, const TRect& Screen);

// The work areas of the screens (each screen less its panels and task bars), the primary
// screen's first. Measured by the window system; empty when it knows of no screen.
std::vector<TRect> ScreenWorkAreas();
// The area of Areas that Frame belongs to: the one it overlaps most, else the nearest one; the
// first of equals. Areas must not be empty.
const TRect& WorkAreaOf(const TRect& Frame, const std::vector<TRect>& Areas);
// Frame made to lie wholly in Area: its width and height at least MinSize and at most the
// area's (the area wins when it is the smaller), its top-left corner kept where the frame then
// lies in the area; otherwise moved in as Windows moves a placement from a screen that is gone:
// by its right and bottom edges first, then its left and top. Any int32 frame with room in it
// is fitted without overflow.
TRect FittedInto(const TRect& Frame, const TRect& Area, TPoint MinSize);
// Frame fitted into the work area of the screen it belongs to; unchanged with no screen.
TRect FittedOnScreen(const TRect& Frame, TPoint MinSize);

}  // namespace vcl
