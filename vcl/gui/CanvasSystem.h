// What a window system provides for TCanvas: the drawing primitives, in device pixels, over a
// bitmap or over a control while it paints. TCanvas (Canvas.cpp) turns its pen, brush, font
// and scale into the arguments; every figure, bevel and glyph strip of the controls is drawn
// from these, once, in the window-system-neutral sources. Private to vcl/gui and the window
// systems.
//
// Rectangles have their right and bottom edges outside. A pen colour of clNone draws no
// outline, a fill of clNone no inside. Over a bitmap every pixel drawn is one of the colours
// drawn with (no smoothing, no blended letters) and a figure's pen is centred on its edge; over
// a control the figures and letters look as the window system draws its own (Qt smooths the
// figures; GDI keeps a figure's pen within its rectangle), and the text colour and font start
// as the control shows them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <vcl/Graphics.h>
#include <vcl/Placement.h>
#include <vcl/gui/Canvas.h>

namespace vcl {

// The stroke of a line or of a figure's outline: a width of 0 or the colour clNone draws none.
struct TStroke {
  TColor Color = clNone;
  int32_t Width = 0;
  bool Visible() const { return Width > 0 && Color != clNone; }
};

class TCanvasSystem {
 public:
  virtual ~TCanvasSystem() = default;

  // A line from From towards To, To itself left out.
  virtual void Line(TPoint From, TPoint To, const TStroke& Pen) = 0;
  virtual void Rectangle(const TRect& Rect, const TStroke& Pen, TColor Fill) = 0;
  // Corners rounded by an ellipse of CornerWidth x CornerHeight.
  virtual void RoundRect(const TRect& Rect, int32_t CornerWidth, int32_t CornerHeight,
                         const TStroke& Pen, TColor Fill) = 0;
  virtual void Ellipse(const TRect& Rect, const TStroke& Pen, TColor Fill) = 0;
  virtual void FillRect(const TRect& Rect, TColor Fill) = 0;

  // The width and height of Text on one line in Font.
  virtual TPoint TextExtent(const std::string& Text, const TFont& Font) = 0;
  // Text on one line in the font's colour, its cell's top-left corner at X, Y.
  virtual void TextOut(int32_t X, int32_t Y, const std::string& Text, const TFont& Font) = 0;
  // Text on one line, centred vertically in Rect and aligned as asked horizontally.
  virtual void TextRect(const TRect& Rect, const std::string& Text, const TFont& Font,
                        TAlignment Alignment) = 0;

  // The part Source of Bitmap with its top-left corner at X, Y, one pixel for each of the
  // bitmap's (a control on a screen of more device pixels per pixel gets the picture at that
  // resolution). Pixels of the colour Transparent are left out (clNone: none). Disabled draws
  // the greyed form the window system gives a disabled control's picture.
  virtual void Draw(int32_t X, int32_t Y, const TBitmap& Bitmap, const TRect& Source,
                    TColor Transparent, bool Disabled) = 0;

  // The face of a button over Rect, raised or, while Down, pressed in, in the window system's
  // look (over a control: the control's own face colour). Returns how far the content of the
  // face moves right and down while it is pressed in.
  virtual TPoint ButtonFace(const TRect& Rect, bool Down) = 0;
};

// The window system's primitives over a bitmap, which keeps its size while they draw on it.
std::unique_ptr<TCanvasSystem> MakeBitmapCanvas(TBitmap& Target);

}  // namespace vcl
