#include <vcl/gui/FormPlacing.h>

#include <algorithm>
#include <cstdint>

namespace vcl {
namespace {

// The other minimising show commands, beyond SW_SHOWMINIMIZED.
constexpr uint32_t Minimize = 6;         // SW_MINIMIZE
constexpr uint32_t ShowMinNoActive = 7;  // SW_SHOWMINNOACTIVE
constexpr uint32_t ForceMinimize = 11;   // SW_FORCEMINIMIZE

}  // namespace

TWindowState StateOfShowCmd(uint32_t ShowCmd) {
  switch (ShowCmd) {
    case SW_SHOWMINIMIZED:
    case Minimize:
    case ShowMinNoActive:
    case ForceMinimize: return wsMinimized;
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

const TRect& WorkAreaOf(const TRect& Frame, const std::vector<TRect>& Areas) {
  // In 64 bits: a frame may span the whole int32 range.
  const auto overlap = [&](const TRect& a) -> int64_t {
    const int64_t w = int64_t{std::min(Frame.right, a.right)} - std::max(Frame.left, a.left);
    const int64_t h = int64_t{std::min(Frame.bottom, a.bottom)} - std::max(Frame.top, a.top);
    return w > 0 && h > 0 ? w * h : 0;
  };
  const auto gap = [](int32_t lo1, int32_t hi1, int32_t lo2, int32_t hi2) -> int64_t {
    if (hi1 <= lo2) return int64_t{lo2} - hi1;
    if (hi2 <= lo1) return int64_t{lo1} - hi2;
    return 0;
  };
  const TRect* best = &Areas.front();
  int64_t bestOverlap = overlap(*best);
  for (const TRect& a : Areas) {
    const int64_t o = overlap(a);
    if (o > bestOverlap) {
      best = &a;
      bestOverlap = o;
    }
  }
  if (bestOverlap > 0) return *best;
  int64_t bestDistance = INT64_MAX;
  for (const TRect& a : Areas) {
    const int64_t d = gap(Frame.left, Frame.right, a.left, a.right) +
                      gap(Frame.top, Frame.bottom, a.top, a.bottom);
    if (d < bestDistance) {
      best = &a;
      bestDistance = d;
    }
  }
  return *best;
}

TRect FittedInto(const TRect& Frame, const TRect& Area, TPoint MinSize) {
  // In 64 bits until the frame lies in the area, where every edge fits an int32 again.
  const auto fit = [](int32_t lo, int32_t hi, int32_t min, int32_t areaLo, int32_t areaHi,
                      int32_t& outLo, int32_t& outHi) {
    const int64_t room = std::max<int64_t>(int64_t{areaHi} - areaLo, 0);
    const int64_t size = std::min(std::max<int64_t>(int64_t{hi} - lo, min), room);
    const int64_t start = std::max<int64_t>(std::min<int64_t>(lo, areaHi - size), areaLo);
    outLo = static_cast<int32_t>(start);
    outHi = static_cast<int32_t>(start + size);
  };
  TRect r;
  fit(Frame.left, Frame.right, MinSize.x, Area.left, Area.right, r.left, r.right);
  fit(Frame.top, Frame.bottom, MinSize.y, Area.top, Area.bottom, r.top, r.bottom);
  return r;
}

TRect FittedOnScreen(const TRect& Frame, TPoint MinSize) {
  const std::vector<TRect> areas = ScreenWorkAreas();
  if (areas.empty()) return Frame;
  return FittedInto(Frame, WorkAreaOf(Frame, areas), MinSize);
}

}  // namespace vcl
