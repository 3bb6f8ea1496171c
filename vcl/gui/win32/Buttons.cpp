// TSpeedButton on Win32: a window of our own class that never takes the focus, painted with
// GDI: a raised face, the glyph centred, sunk while pressed. The click comes when the button
// is released over it, as a button's does.
#include "Win32Gui.h"

#include <algorithm>

namespace vcl {
namespace {

// Runs a push button from its window messages and paints its face, glyph and caption. One handler,
// installed in the constructor, takes them all; it shares the pressed flag with itself from
// message to message through a shared pointer. A press sets the flag and captures the mouse, a
// release clears it and may fire the click, and losing the capture cancels the press. Each change
// only invalidates the window, and the next paint reads the flag, caption and glyph afresh.
struct TSpeedState {
  bool Down = false;
};

}  // namespace

// The bitmap is a strip of NumGlyphs pictures side by side. A strip 32 wide with 2 pictures gives
// a width of 16, and Index 1 reads from column 16. Pixels of the transparent colour are left as
// the background painted them.
void DrawGlyph(HDC Dc, const TBitmap& Glyph, int NumGlyphs, int Index, int X, int Y, bool Greyed) {
  if (Glyph.Empty() || NumGlyphs < 1 || Index < 0 || Index >= NumGlyphs) return;
  const int width = Glyph.Width() / NumGlyphs;
  const TColor transparent = GlyphTransparentColor(Glyph);
  const COLORREF light = ToColorRef(clBtnHighlight), shadow = ToColorRef(clBtnShadow);
  for (int y = 0; y < Glyph.Height(); ++y) {
    for (int x = 0; x < width; ++x) {
      const TColor pixel = Glyph.Pixel(Index * width + x, y);
      if (pixel == transparent) continue;
      if (Greyed) {
        // The disabled look Windows gives a picture of its own: the dark pixels embossed.
        const auto bits = static_cast<uint32_t>(pixel);
        // The weights add up to 100, so the result stays within 0 to 255. White gives 255 and is
        // skipped below; a grey of 192 is not above the limit and is still drawn.
        const int luminance =
            ((bits & 0xFF) * 30 + ((bits >> 8) & 0xFF) * 59 + ((bits >> 16) & 0xFF) * 11) / 100;
        if (luminance > 192) continue;
        // The light pixel lands one step down and right, where a later dark pixel of the glyph may
        // cover it with shadow. Light therefore stays only where no dark pixel follows, which
        // makes the embossed edge.
        SetPixelV(Dc, X + x + 1, Y + y + 1, light);
        SetPixelV(Dc, X + x, Y + y, shadow);
      } else {
        SetPixelV(Dc, X + x, Y + y, ToColorRef(pixel));
      }
    }
  }
}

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
      case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        RECT r;
        GetClientRect(window, &r);
        FillRect(dc, &r, Peer(this)->Background);
        Peer(this)->PaintedBackground = Peer(this)->BackgroundColor;
        DrawEdge(dc, &r, state->Down ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
        const bool enabled = IsWindowEnabled(window) != FALSE;
        const int index = !enabled && FNumGlyphs >= 2 ? 1 : 0;
        const int glyphWidth = FGlyph.Empty() ? 0 : FGlyph.Width() / std::max(FNumGlyphs, 1);
        const int offset = state->Down ? 1 : 0;
        SIZE text{};
        HGDIOBJ oldFont = SelectObject(dc, Peer(this)->Font);
        if (!FCaption.empty())
          GetTextExtentPoint32A(dc, FCaption.c_str(), static_cast<int>(FCaption.size()), &text);
        const int gap = glyphWidth > 0 && !FCaption.empty() ? 4 : 0;
        const int total = glyphWidth + gap + text.cx;
        int x = (r.right - total) / 2 + offset;
        DrawGlyph(dc, FGlyph, FNumGlyphs, index, x, (r.bottom - FGlyph.Height()) / 2 + offset,
                  !enabled && FNumGlyphs < 2);
        if (!FCaption.empty()) {
          SetBkMode(dc, TRANSPARENT);
          SetTextColor(dc, enabled ? Peer(this)->TextColor : ToColorRef(clGrayText));
          Peer(this)->PaintedText = Peer(this)->TextColor;
          TextOutA(dc, x + glyphWidth + gap, (r.bottom - text.cy) / 2 + offset, FCaption.c_str(),
                   static_cast<int>(FCaption.size()));
        }
        SelectObject(dc, oldFont);
        EndPaint(window, &paint);
        Result = 0;
        return true;
      }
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
