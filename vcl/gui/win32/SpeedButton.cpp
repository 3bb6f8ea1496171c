// TSpeedButton on Win32: a window of our own class that never takes the focus, which the
// speed button paints: its face sunk while pressed. The click comes when the button is
// released over it, as a button's does.
#include "Win32Gui.h"


namespace vcl {
namespace {

struct TSpeedState {
  bool Down = false;
};

}  // namespace

TSpeedButton::TSpeedButton(TComponent* AOwner)
    : TControl(AOwner, MakeOwnImpl(WS_CHILD | WS_CLIPSIBLINGS | WS_VISIBLE)) {
  auto state = std::make_shared<TSpeedState>();
  Peer(this)->OnMessage = [this, state](UINT Message, WPARAM, LPARAM L, LRESULT& Result) {
    HWND window = HandleOf(this);
    switch (Message) {
      case WM_LBUTTONDOWN:
      case WM_LBUTTONDBLCLK:
        state->Down = true;
        SetCapture(window);
        InvalidateRect(window, nullptr, TRUE);
        return true;
      case WM_LBUTTONUP: {
        if (!state->Down) return true;
        state->Down = false;
        ReleaseCapture();
        InvalidateRect(window, nullptr, TRUE);
        RECT r;
        GetClientRect(window, &r);
        const POINT at{static_cast<short>(LOWORD(L)), static_cast<short>(HIWORD(L))};
        if (PtInRect(&r, at) && IsWindowEnabled(window)) FireClick();
        return true;
      }
      case WM_CAPTURECHANGED:
        if (state->Down) {
          state->Down = false;
          InvalidateRect(window, nullptr, TRUE);
        }
        return false;
      case WM_MOUSEACTIVATE: Result = MA_NOACTIVATE; return true;
      case WM_PAINT:
        PaintControl(*this, [this, state](TCanvas& Canvas) {
          Paint(Canvas, state->Down, IsWindowEnabled(HandleOf(this)) != FALSE);
        });
        Peer(this)->PaintedBackground = Peer(this)->BackgroundColor;
        if (!FCaption.empty()) Peer(this)->PaintedText = Peer(this)->TextColor;
        Result = 0;
        return true;
      default: return false;
    }
  };
}

void TSpeedButton::SetCaption(const std::string& Value) {
  FCaption = Value;
  Invalidate();
}

void TSpeedButton::ApplyGlyph() { Invalidate(); }

}  // namespace vcl
