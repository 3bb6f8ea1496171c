// A form's window placement: the WINDOWPLACEMENT record read from and applied to the real
// window. Coordinates are the outer frame in screen coordinates, derived from the client area
// by the form's frame metrics, so a record read back is the record that was set.
#include "QtImpl.h"

#include <vcl/gui/FormPlacing.h>

#include <algorithm>
#include <vector>

#include <QGuiApplication>
#include <QScreen>

namespace vcl {

std::vector<TRect> ScreenWorkAreas() {
  std::vector<TRect> areas;
  const QScreen* primary = QGuiApplication::primaryScreen();
  if (primary) areas.push_back(FromQRect(primary->availableGeometry()));
  for (const QScreen* screen : QGuiApplication::screens()) {
    if (screen != primary) areas.push_back(FromQRect(screen->availableGeometry()));
  }
  return areas;
}

// The forms count in the classic frame metrics, and so does the smallest frame: their minimum
// tracking size (a sizeable frame's borders around the caption, wide enough for its icon, a few
// letters and its three buttons), and below the caption a client area of the caption's height.
// The window manager draws the real caption outside the client area, and Qt maps no window
// whose client area is empty.
TPoint TForm::MinTrackSize() const { return {112, 2 * CaptionHeight + 2 * 4}; }

bool TForm::GetWindowPlacement(TWindowPlacement& Placement) {
  const QWidget* widget = WidgetOf(this);
  if (!widget) return false;
  Placement.length = sizeof(TWindowPlacement);
  Placement.flags = 0;
  const TWindowState state = WindowState();
  Placement.showCmd = ShowCmdOfState(state);
  if (state == wsMinimized && (widget->windowState() & Qt::WindowMaximized))
    Placement.flags = WPF_RESTORETOMAXIMIZED;
  Placement.ptMinPosition = {-1, -1};
  Placement.ptMaxPosition = {-1, -1};
  QRect client = widget->geometry();
  if (state != wsNormal || (widget->windowState() & Qt::WindowMaximized)) {
    client = widget->normalGeometry().isValid() ? widget->normalGeometry()
                                                : ToQRect(NormalClientOf(*FFormImpl));
  }
  const QRect outer = ToQRect(OuterFromClient(FromQRect(client)));
  Placement.rcNormalPosition = {outer.left(), outer.top(), outer.left() + outer.width(),
                                outer.top() + outer.height()};
  return true;
}

bool TForm::SetWindowPlacement(const TWindowPlacement& Placement) {
  QWidget* widget = WidgetOf(this);
  if (!widget) return false;
  const TRect& r = Placement.rcNormalPosition;
  if (r.right <= r.left || r.bottom <= r.top) return false;
  const TRect fitted = FittedOnScreen(r, MinTrackSize());
  // With no screen to fit it to, the frame is kept as far as a widget can take it.
  const auto clampSize = [](int64_t v) {
    return static_cast<int>(std::clamp<int64_t>(v, 1, QWIDGETSIZE_MAX));
  };
  const QRect outer(fitted.left, fitted.top, clampSize(int64_t{fitted.right} - fitted.left),
                    clampSize(int64_t{fitted.bottom} - fitted.top));
  const TWindowState state = StateOfShowCmd(Placement.showCmd);
  const bool visible = widget->isVisible();
  if (visible && (widget->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))) {
    widget->showNormal();
  }
  SetClientGeometry(ClientFromOuter(FromQRect(outer)));
  SetWindowState(state);
  return true;
}

}  // namespace vcl
