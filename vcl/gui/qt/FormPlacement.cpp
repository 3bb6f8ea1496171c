// A form's window placement: the WINDOWPLACEMENT record read from and applied to the real
// window. Coordinates are the outer frame in screen coordinates, derived from the client area
// by the form's frame metrics, so a record read back is the record that was set.
#include "QtImpl.h"

#include <vcl/gui/FormPlacing.h>

#include <algorithm>
#include <limits>

#include <QGuiApplication>
#include <QScreen>

namespace vcl {
namespace {

// The squared distance between a rectangle and a screen area (0 when they meet).
int64_t Distance(const QRect& a, const QRect& b) {
  auto gap = [](int lo1, int hi1, int lo2, int hi2) -> int64_t {
    if (hi1 < lo2) return lo2 - hi1;
    if (hi2 < lo1) return lo1 - hi2;
    return 0;
  };
  const int64_t dx = gap(a.left(), a.right(), b.left(), b.right());
  const int64_t dy = gap(a.top(), a.bottom(), b.top(), b.bottom());
  return dx * dx + dy * dy;
}

// As Windows does with a stored placement: a frame that meets no screen's work area is moved
// into the nearest one.
QRect MovedOntoScreen(const QRect& Outer) {
  const QList<QScreen*> screens = QGuiApplication::screens();
  if (screens.isEmpty()) return Outer;
  const QScreen* nearest = nullptr;
  int64_t best = std::numeric_limits<int64_t>::max();
  for (const QScreen* screen : screens) {
    const QRect area = screen->availableGeometry();
    if (area.intersects(Outer)) return Outer;
    const int64_t d = Distance(Outer, area);
    if (d < best) {
      best = d;
      nearest = screen;
    }
  }
  return ToQRect(MovedInto(FromQRect(Outer), FromQRect(nearest->availableGeometry())));
}

}  // namespace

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
    client = widget->normalGeometry().isValid() ? widget->normalGeometry() : ToQRect(FNormalClient);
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
  const int64_t width = static_cast<int64_t>(r.right) - r.left;
  const int64_t height = static_cast<int64_t>(r.bottom) - r.top;
  const auto clampSize = [](int64_t v) {
    return static_cast<int>(std::clamp<int64_t>(v, 1, QWIDGETSIZE_MAX));
  };
  const QRect outer = MovedOntoScreen(QRect(r.left, r.top, clampSize(width), clampSize(height)));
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
