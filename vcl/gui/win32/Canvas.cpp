// TCanvas's primitives on Win32: GDI drawing on a DIB section that holds a bitmap's pixels,
// without antialiasing (after each call the DIB's pixels go back into the bitmap), or on a
// control's window while it paints, as Windows draws its own.
#include "Win32Gui.h"

#include <vcl/gui/CanvasSystem.h>

namespace vcl {

// Keeps a DIB beside a bitmap so that GDI can draw on it. Pixels go from the bitmap to the DIB
// once, when the canvas is made; from then on each drawing call hands a function to Paint, which
// sets up the tools, runs it and copies the whole DIB back. Pixels changed in the bitmap by other
// means meanwhile are thus overwritten by the next call. The pen position lives in the canvas, not
// in the device context. The caller owns the returned handle, which is null on failure.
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
    // The padded line length is the step between rows: 5 pixels take 15 bytes, padded to 16, so
    // row 2 starts at byte 32.
    uint8_t* row = out + static_cast<size_t>(y) * static_cast<size_t>(line);
    for (int x = 0; x < Bitmap.Width(); ++x) {
      row[x * 3] = in[x * 3 + 2];
      row[x * 3 + 1] = in[x * 3 + 1];
      row[x * 3 + 2] = in[x * 3];
    }
  }
  return dib;
}

// The reverse of MakeDib's copy. Bits must come from a DIB of this bitmap's size, since nothing
// here checks it.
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

namespace {

// The primitives over a device context: a DIB section holding a bitmap's pixels, which go back
// into the bitmap after each call, or a control's window while it paints.
class TGdiCanvas : public TCanvasSystem {
 public:
  explicit TGdiCanvas(TBitmap& Target) : FTarget(&Target) {
    if (Target.Empty()) return;
    FDc = CreateCompatibleDC(nullptr);
    FDib = MakeDib(Target, FDc, &FBits);
    FOld = SelectObject(FDc, FDib);
  }
  TGdiCanvas(HDC Dc, HBRUSH Face) : FDc(Dc), FFace(Face) {}
  ~TGdiCanvas() override {
    if (!FTarget || !FDc) return;
    SelectObject(FDc, FOld);
    DeleteObject(FDib);
    DeleteDC(FDc);
  }
  TGdiCanvas(const TGdiCanvas&) = delete;
  TGdiCanvas& operator=(const TGdiCanvas&) = delete;

  void Line(TPoint From, TPoint To, const TStroke& Pen) override {
    if (!Pen.Visible()) return;
    Paint([&](HDC dc) {
      // A bitmap's lines have flat ends; a window's are drawn as Windows draws its own.
      HPEN pen = FTarget ? GeometricPen(Pen)
                         : CreatePen(PS_SOLID, Pen.Width, ToColorRef(Pen.Color));
      HGDIOBJ old = SelectObject(dc, pen);
      MoveToEx(dc, From.x, From.y, nullptr);
      ::LineTo(dc, To.x, To.y);  // the end point left out, as the class library draws lines
      SelectObject(dc, old);
      DeleteObject(pen);
    });
  }

  void Rectangle(const TRect& Rect, const TStroke& Pen, TColor Fill) override {
    Figure(Pen, Fill,
           [&](HDC dc) { ::Rectangle(dc, Rect.left, Rect.top, Rect.right, Rect.bottom); });
  }

  void RoundRect(const TRect& Rect, int32_t CornerWidth, int32_t CornerHeight, const TStroke& Pen,
                 TColor Fill) override {
    Figure(Pen, Fill, [&](HDC dc) {
      ::RoundRect(dc, Rect.left, Rect.top, Rect.right, Rect.bottom, CornerWidth, CornerHeight);
    });
  }

  void Ellipse(const TRect& Rect, const TStroke& Pen, TColor Fill) override {
    Figure(Pen, Fill, [&](HDC dc) { ::Ellipse(dc, Rect.left, Rect.top, Rect.right, Rect.bottom); });
  }

  void FillRect(const TRect& Rect, TColor Fill) override {
    if (Fill == clNone) return;
    Paint([&](HDC dc) {
      HBRUSH brush = CreateSolidBrush(ToColorRef(Fill));
      const RECT r{Rect.left, Rect.top, Rect.right, Rect.bottom};
      ::FillRect(dc, &r, brush);
      DeleteObject(brush);
    });
  }

  TPoint TextExtent(const std::string& Text, const TFont& Font) override {
    HDC dc = FDc ? FDc : GetDC(nullptr);
    HFONT font = MakeFont(Font, FTarget != nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32A(dc, Text.c_str(), static_cast<int>(Text.size()), &size);
    SelectObject(dc, old);
    DeleteObject(font);
    if (!FDc) ReleaseDC(nullptr, dc);
    return {size.cx, size.cy};
  }

  void TextOut(int32_t X, int32_t Y, const std::string& Text, const TFont& Font) override {
    WithFont(Font,
             [&](HDC dc) { ::TextOutA(dc, X, Y, Text.c_str(), static_cast<int>(Text.size())); });
  }

  void TextRect(const TRect& Rect, const std::string& Text, const TFont& Font,
                TAlignment Alignment) override {
    WithFont(Font, [&](HDC dc) {
      RECT r{Rect.left, Rect.top, Rect.right, Rect.bottom};
      const UINT horizontal = Alignment == taCenter         ? DT_CENTER
                              : Alignment == taRightJustify ? DT_RIGHT
                                                            : DT_LEFT;
      DrawTextA(dc, Text.c_str(), static_cast<int>(Text.size()), &r,
                horizontal | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    });
  }

  void Draw(int32_t X, int32_t Y, const TBitmap& Bitmap, const TRect& Source, TColor Transparent,
            bool Disabled) override {
    Paint([&](HDC dc) {
      const COLORREF light = ToColorRef(clBtnHighlight), shadow = ToColorRef(clBtnShadow);
      for (int32_t y = Source.top; y < Source.bottom; ++y) {
        for (int32_t x = Source.left; x < Source.right; ++x) {
          const TColor pixel = Bitmap.Pixel(x, y);
          if (pixel == Transparent || pixel == clNone) continue;
          const int32_t toX = X + x - Source.left, toY = Y + y - Source.top;
          if (Disabled) {
            // The disabled look Windows gives a picture of its own: the dark pixels embossed.
            const auto bits = static_cast<uint32_t>(pixel);
            const uint32_t luminance =
                ((bits & 0xFF) * 30 + ((bits >> 8) & 0xFF) * 59 + ((bits >> 16) & 0xFF) * 11) / 100;
            if (luminance > 192) continue;
            SetPixelV(dc, toX + 1, toY + 1, light);
            SetPixelV(dc, toX, toY, shadow);
          } else {
            SetPixelV(dc, toX, toY, ToColorRef(pixel));
          }
        }
      }
    });
  }

  TPoint ButtonFace(const TRect& Rect, bool Down) override {
    Paint([&](HDC dc) {
      RECT r{Rect.left, Rect.top, Rect.right, Rect.bottom};
      ::FillRect(dc, &r, FFace ? FFace : GetSysColorBrush(COLOR_BTNFACE));
      DrawEdge(dc, &r, Down ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    });
    // Windows moves a pressed button's contents one pixel right and down.
    return Down ? TPoint{1, 1} : TPoint{0, 0};
  }

 private:
  template <class Draw>
  void Paint(const Draw& Drawing) {
    if (!FDc) return;
    if (!FTarget) {
      Drawing(FDc);
      return;
    }
    if (!FBits) return;
    Drawing(FDc);
    GdiFlush();
    CopyDibToBitmap(FBits, *FTarget);
  }

  // A figure's pen and brush: on a bitmap the pen has flat ends and sharp corners, centred on
  // the edge; on a window it stays within the figure's rectangle.
  template <class Draw>
  void Figure(const TStroke& Pen, TColor Fill, const Draw& Drawing) {
    Paint([&](HDC dc) {
      HPEN pen = !Pen.Visible() ? static_cast<HPEN>(GetStockObject(NULL_PEN))
                 : FTarget      ? GeometricPen(Pen)
                                : CreatePen(PS_INSIDEFRAME, Pen.Width, ToColorRef(Pen.Color));
      HBRUSH brush = Fill == clNone ? static_cast<HBRUSH>(GetStockObject(NULL_BRUSH))
                                    : CreateSolidBrush(ToColorRef(Fill));
      HGDIOBJ oldPen = SelectObject(dc, pen);
      HGDIOBJ oldBrush = SelectObject(dc, brush);
      Drawing(dc);
      SelectObject(dc, oldPen);
      SelectObject(dc, oldBrush);
      if (Pen.Visible()) DeleteObject(pen);
      if (Fill != clNone) DeleteObject(brush);
    });
  }

  // Letters on a bitmap are not smoothed.
  template <class Draw>
  void WithFont(const TFont& Font, const Draw& Drawing) {
    Paint([&](HDC dc) {
      HFONT font = MakeFont(Font, FTarget != nullptr);
      HGDIOBJ old = SelectObject(dc, font);
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, ToColorRef(Font.Color()));
      Drawing(dc);
      SelectObject(dc, old);
      DeleteObject(font);
    });
  }

  static HPEN GeometricPen(const TStroke& Pen) {
    LOGBRUSH stroke{BS_SOLID, ToColorRef(Pen.Color), 0};
    return ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT | PS_JOIN_MITER,
                        static_cast<DWORD>(Pen.Width), &stroke, 0, nullptr);
  }

  TBitmap* FTarget = nullptr;  // null over a window
  HDC FDc = nullptr;
  HBITMAP FDib = nullptr;
  HGDIOBJ FOld = nullptr;
  void* FBits = nullptr;
  HBRUSH FFace = nullptr;  // a window's background brush, for a button's face
};

}  // namespace

std::unique_ptr<TCanvasSystem> MakeBitmapCanvas(TBitmap& Target) {
  return std::make_unique<TGdiCanvas>(Target);
}

void PaintControl(TControl& Control, const TControlPainting& Painting) {
  HWND window = HandleOf(Control);
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  {
    TCanvas canvas(std::make_unique<TGdiCanvas>(dc, Peer(Control)->Background));
    canvas.Font().Assign(Control.Font());
    canvas.Font().SetColor(static_cast<TColor>(Peer(Control)->TextColor));
    Painting(canvas);
  }
  EndPaint(window, &paint);
}

}  // namespace vcl
