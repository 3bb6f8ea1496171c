// A form's window placement on Win32: the screens' work areas, the smallest tracking size, and
// Get/SetWindowPlacement of the real window.
#include "Win32Gui.h"

#include <vcl/gui/FormPlacing.h>

#include <cstring>
#include <vector>

namespace vcl {

static_assert(sizeof(WINDOWPLACEMENT) == sizeof(TWindowPlacement),
              "the placement record is Windows' own");

std::vector<TRect> ScreenWorkAreas() {
  std::vector<TRect> areas;
  EnumDisplayMonitors(
      nullptr, nullptr,
      [](HMONITOR Monitor, HDC, LPRECT, LPARAM List) -> BOOL {
        MONITORINFO info{};
        info.cbSize = sizeof info;
        if (GetMonitorInfoA(Monitor, &info)) {
          auto& list = *reinterpret_cast<std::vector<TRect>*>(List);
          const TRect area{info.rcWork.left, info.rcWork.top, info.rcWork.right,
                           info.rcWork.bottom};
          if (info.dwFlags & MONITORINFOF_PRIMARY)
            list.insert(list.begin(), area);
          else
            list.push_back(area);
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&areas));
  return areas;
}

// What DefWindowProc gives a captioned window as its smallest tracking size.
TPoint TForm::MinTrackSize() const {
  return {GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
}

bool TForm::GetWindowPlacement(TWindowPlacement& Placement) {
  HWND window = HandleOf(this);
  if (!window) return false;
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  if (!::GetWindowPlacement(window, &placement)) return false;
  static_assert(sizeof placement == sizeof Placement);
  std::memcpy(static_cast<void*>(&Placement), &placement, sizeof Placement);
  // A form not shown yet reports the state it will be shown in.
  if (!IsWindowVisible(window)) {
    Placement.showCmd = ShowCmdOfState(FPendingState);
  }
  return true;
}

bool TForm::SetWindowPlacement(const TWindowPlacement& Placement) {
  HWND window = HandleOf(this);
  if (!window) return false;
  const TRect& normal = Placement.rcNormalPosition;
  if (normal.right <= normal.left || normal.bottom <= normal.top) return false;
  WINDOWPLACEMENT placement{};
  std::memcpy(&placement, &Placement, sizeof placement);
  placement.length = sizeof placement;
  placement.flags &= WPF_SETMINPOSITION | WPF_RESTORETOMAXIMIZED;
  const TRect fitted = FittedOnScreen(normal, MinTrackSize());
  placement.rcNormalPosition = {fitted.left, fitted.top, fitted.right, fitted.bottom};
  const TWindowState state = StateOfShowCmd(Placement.showCmd);
  const bool visible = IsWindowVisible(window);
  if (!visible) {
    // A hidden form takes the frame now and the state when it is shown.
    placement.showCmd = SW_HIDE;
    FPendingState = state;
    Peer(this)->Quiet = true;
    ::SetWindowPlacement(window, &placement);
    Peer(this)->Quiet = false;
    return true;
  }
  placement.showCmd = ShowCmdOfState(state);
  Peer(this)->Quiet = true;
  ::SetWindowPlacement(window, &placement);
  Peer(this)->Quiet = false;
  FPendingState = state;
  Realign();
  return true;
}

}  // namespace vcl
