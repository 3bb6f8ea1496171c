// The arithmetic of placing a form that is the same on every window system: the state a stored
// show command means, where a centred form goes, and how a frame off every screen is brought
// back onto one. The window systems measure the screens and move the windows.
#pragma once

#include <cstdint>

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
// Frame moved into Area (a screen's work area) as Windows does with a stored placement: its
// right and bottom edges first, then its left and top, so that a frame larger than the area
// keeps its top-left corner in it.
TRect MovedInto(const TRect& Frame, const TRect& Area);

}  // namespace vcl
