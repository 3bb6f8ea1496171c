// TWinControl on Win32: the children of a control, their alignment and their Tab key order.
#include "Win32Gui.h"

#include <algorithm>

namespace vcl {

TWinControl::TWinControl(TComponent* AOwner, std::unique_ptr<TControl::TImpl> AImpl)
    : TControl(AOwner, std::move(AImpl)) {}

TWinControl::~TWinControl() {
  // Children still alive outlive this parent: they must not reach back into it, and their
  // windows go back to the parking window rather than down with this one.
  for (TControl* child : FControls) {
    child->FParent = nullptr;
    if (HWND window = HandleOf(child)) {
      ShowWindow(window, SW_HIDE);
      ::SetParent(window, ParkingWindow());
    }
  }
  FControls.clear();
}

TRect TWinControl::AlignRect() const {
  RECT r{};
  if (HandleOf(this)) GetClientRect(HandleOf(this), &r);
  return {r.left, r.top, r.right, r.bottom};
}

void TWinControl::Realign() {
  if (FAligning || !HandleOf(this)) return;
  FAligning = true;
  const TRect area = AlignRect();
  int left = area.left, top = area.top, right = area.right, bottom = area.bottom;
  auto place = [](TControl* child, int x, int y, int w, int h) {
    if (HWND window = HandleOf(child)) {
      int height = std::max(h, 0);
      if (auto* combo = dynamic_cast<TComboBox*>(child)) {
        height += ComboDropDownItems * combo->ItemHeight() + 2;
      }
      SetWindowPos(window, nullptr, x, y, std::max(w, 0), height, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (auto* holder = dynamic_cast<TWinControl*>(child)) holder->Realign();
  };
  // The order of the class library: top strips, bottom strips, left, right, then the client.
  for (TAlign pass : {alTop, alBottom, alLeft, alRight, alClient}) {
    for (TControl* child : FControls) {
      if (child->FAlign != pass || !child->FVisible || !HandleOf(child)) continue;
      const int width = child->Width();
      const int height = child->Height();
      switch (pass) {
        case alTop: {
          const int h = std::min(height, std::max(bottom - top, 0));
          place(child, left, top, right - left, h);
          top += h;
          break;
        }
        case alBottom: {
          const int h = std::min(height, std::max(bottom - top, 0));
          place(child, left, bottom - h, right - left, h);
          bottom -= h;
          break;
        }
        case alLeft: {
          const int w = std::min(width, std::max(right - left, 0));
          place(child, left, top, w, bottom - top);
          left += w;
          break;
        }
        case alRight: {
          const int w = std::min(width, std::max(right - left, 0));
          place(child, right - w, top, w, bottom - top);
          right -= w;
          break;
        }
        case alClient: place(child, left, top, right - left, bottom - top); break;
        case alNone: break;
      }
    }
  }
  FAligning = false;
}

void TWinControl::UpdateTabOrder() {
  // The dialog manager walks the children of each window in their Z order: put them in the
  // Tab order, here and in every holder below.
  std::vector<TControl*> ordered(FControls);
  std::stable_sort(ordered.begin(), ordered.end(), [](const TControl* a, const TControl* b) {
    return a->FTabOrder < b->FTabOrder;
  });
  HWND after = HWND_TOP;
  for (TControl* child : ordered) {
    HWND window = HandleOf(child);
    if (!window) continue;
    SetWindowPos(window, after, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOREDRAW);
    after = window;
    if (auto* holder = dynamic_cast<TWinControl*>(child)) holder->UpdateTabOrder();
  }
}

bool TWinControl::Focused() const {
  HWND window = HandleOf(this);
  if (!window) return false;
  HWND focus = GetFocus();
  return focus && (focus == window || IsChild(window, focus));
}

void TWinControl::SetFocus() {
  if (HandleOf(this)) ::SetFocus(HandleOf(this));
}

}  // namespace vcl
