// TCanvas on Win32: GDI drawing on a DIB section that holds the bitmap's pixels, without
// antialiasing. After each call the DIB's pixels go back into the bitmap.
#include "Win32Gui.h"

#include <algorithm>

namespace vcl {

HBITMAP MakeDib(const TBitmap& Bitmap, HDC Dc, void** Bits) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = Bitmap.Width();
  info.bmiHeader.biHeight = -Bitmap.Height();  // top-down, as TBitmap's rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  HBITMAP dib = CreateDIBSection(Dc, &info, DIB_RGB_COLORS, Bits, nullptr, 0);
  if (!dib || !*Bits) return dib;
  // Both have rows of three bytes a pixel padded to four; a DIB holds blue, green, red.
  auto* out = static_cast<uint8_t*>(*Bits);
  const int line = Bitmap.BytesPerLine();
  for (int y = 0; y < Bitmap.Height(); ++y) {
    const uint8_t* in = Bitmap.ScanLine(y);
    uint8_t* row = out + static_cast<size_t>(y) * static_cast<size_t>(line);
    for (int x = 0; x < Bitmap.Width(); ++x) {
      row[x * 3] = in[x * 3 + 2];
      row[x * 3 + 1] = in[x * 3 + 1];
      row[x * 3 + 2] = in[x * 3];
    }
  }
  return dib;
}

void CopyDibToBitmap(const void* Bits, TBitmap& Bitmap) {
  const auto* in = static_cast<const uint8_t*>(Bits);
  const int line = Bitmap.BytesPerLine();
  for (int y = 0; y < Bitmap.Height(); ++y) {
    uint8_t* out = Bitmap.ScanLine(y);
    const uint8_t* row = in + static_cast<size_t>(y) * static_cast<size_t>(line);
    for (int x = 0; x < Bitmap.Width(); ++x) {
      out[x * 3] = row[x * 3 + 2];
      out[x * 3 + 1] = row[x * 3 + 1];
      out[x * 3 + 2] = row[x * 3];
    }
  }
}

class TCanvas::TImpl {
 public:
  explicit TImpl(TBitmap& Target) {
    if (Target.Empty()) return;
    Dc = CreateCompatibleDC(nullptr);
    Dib = MakeDib(Target, Dc, &Bits);
    Old = SelectObject(Dc, Dib);
  }
  ~TImpl() {
    if (!Dc) return;
    SelectObject(Dc, Old);
    DeleteObject(Dib);
    DeleteDC(Dc);
  }

  // Draws with the canvas's pen, brush and font as they are now, then copies the pixels back.
  void Paint(TCanvas& Canvas, const std::function<void(HDC)>& Draw) {
    if (!Dc || !Bits) return;
    const TPen& pen = Canvas.Pen();
    HPEN gdiPen = nullptr;
    if (pen.Style() == psClear || pen.Width() == 0) {
      gdiPen = static_cast<HPEN>(GetStockObject(NULL_PEN));
    } else {
      LOGBRUSH stroke{BS_SOLID, ToColorRef(pen.Color()), 0};
      gdiPen = ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT | PS_JOIN_MITER,
                            static_cast<DWORD>(Canvas.DeviceLength(pen.Width())), &stroke, 0,
                            nullptr);
    }
    HBRUSH brush = Canvas.Brush().Style() == bsClear
                       ? static_cast<HBRUSH>(GetStockObject(NULL_BRUSH))
                       : CreateSolidBrush(ToColorRef(Canvas.Brush().Color()));
    HGDIOBJ oldPen = SelectObject(Dc, gdiPen);
    HGDIOBJ oldBrush = SelectObject(Dc, brush);
    Draw(Dc);
    GdiFlush();
    SelectObject(Dc, oldPen);
    SelectObject(Dc, oldBrush);
    if (!(pen.Style() == psClear || pen.Width() == 0)) DeleteObject(gdiPen);
    if (Canvas.Brush().Style() != bsClear) DeleteObject(brush);
    CopyDibToBitmap(Bits, Canvas.Bitmap());
  }

  HDC Dc = nullptr;
  HBITMAP Dib = nullptr;
  HGDIOBJ Old = nullptr;
  void* Bits = nullptr;
};

TCanvas::TCanvas(TBitmap& Target, int32_t Scale)
    : FTarget(&Target), FScale(std::max(Scale, 1)), FImpl(std::make_unique<TImpl>(Target)) {}
TCanvas::~TCanvas() = default;

void TCanvas::MoveTo(int32_t X, int32_t Y) { FPenPos = {X, Y}; }

void TCanvas::LineTo(int32_t X, int32_t Y) {
  TPoint from, to;
  DeviceLine(FPenPos, {X, Y}, FPen.Width(), from, to);
  FImpl->Paint(*this, [&](HDC dc) {
    MoveToEx(dc, from.x, from.y, nullptr);
    ::LineTo(dc, to.x, to.y);  // the end point left out, as the class library draws lines
  });
  FPenPos = {X, Y};
}

void TCanvas::Rectangle(const TRect& Rect) {
  const TRect r = DeviceRect(Rect);
  FImpl->Paint(*this, [&](HDC dc) { ::Rectangle(dc, r.left, r.top, r.right, r.bottom); });
}

void TCanvas::Ellipse(const TRect& Rect) {
  const TRect r = DeviceRect(Rect);
  FImpl->Paint(*this, [&](HDC dc) { ::Ellipse(dc, r.left, r.top, r.right, r.bottom); });
}

void TCanvas::FillRect(const TRect& Rect) {
  FImpl->Paint(*this, [&](HDC dc) {
    if (FBrush.Style() == bsClear) return;
    HBRUSH brush = CreateSolidBrush(ToColorRef(FBrush.Color()));
    const TRect device = DeviceRect(Rect);
    RECT r{device.left, device.top, device.right, device.bottom};
    ::FillRect(dc, &r, brush);
    DeleteObject(brush);
  });
}

void TCanvas::TextRect(const TRect& Rect, const std::string& Text, TAlignment Alignment) {
  FImpl->Paint(*this, [&](HDC dc) {
    TFont scaled;
    scaled.Assign(FFont);
    scaled.SetHeight(DeviceLength(FFont.Height()));
    HFONT font = MakeFont(scaled, true);
    HGDIOBJ old = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ToColorRef(FFont.Color()));
    const TRect device = DeviceRect(Rect);
    RECT r{device.left, device.top, device.right, device.bottom};
    const UINT horizontal = Alignment == taCenter         ? DT_CENTER
                            : Alignment == taRightJustify ? DT_RIGHT
                                                          : DT_LEFT;
    DrawTextA(dc, Text.c_str(), static_cast<int>(Text.size()), &r,
              horizontal | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, old);
    DeleteObject(font);
  });
}

}  // namespace vcl
