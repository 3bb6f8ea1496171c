// Pictures in the class library's own terms: TBitmap, a block of 24-bit pixels, and TCanvas,
// which draws on one with a pen, a brush and a font. The programs describe their glyphs with
// these; the window system in use renders the drawing (so letters come out in its fonts) and
// shows the bitmaps.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <vcl/Classes.h>
#include <vcl/Graphics.h>
#include <vcl/Placement.h>

namespace vcl {

class TCanvas;
// How a picture is drawn: calls on a canvas, in the picture's own pixels as units.
using TDrawing = std::function<void(TCanvas&)>;

// A picture of Width x Height pixels, 24 bits each. Rows run top to bottom; each row holds
// Width pixels of three bytes, red, green, blue, and is padded to a multiple of four bytes.
// A bitmap made from a drawing keeps it, so that a screen of more device pixels per pixel
// gets the same picture drawn again at its resolution rather than enlarged; any change to the
// pixels (SetPixel, Fill, a canvas, the writable ScanLine) forgets the drawing.
class TBitmap {
 public:
  TBitmap() = default;
  // A bitmap filled with Fill (a plain colour).
  TBitmap(int32_t Width, int32_t Height, TColor Fill = clWhite);
  // A bitmap filled with Fill and then painted by Drawing, which it keeps.
  TBitmap(int32_t Width, int32_t Height, TColor Fill, TDrawing Drawing);

  int32_t Width() const { return FWidth; }
  int32_t Height() const { return FHeight; }
  bool Empty() const { return FWidth == 0 || FHeight == 0; }
  // The pixel as a plain colour (0x00BBGGRR); clNone outside the bitmap.
  TColor Pixel(int32_t X, int32_t Y) const;
  // Sets a pixel to the plain colour Color (its high byte is ignored); outside the bitmap
  // nothing happens.
  void SetPixel(int32_t X, int32_t Y, TColor Color);
  void Fill(TColor Color);

  // Whether the bitmap still holds the drawing it was made from.
  bool HasDrawing() const { return static_cast<bool>(FDrawing); }
  // The picture at Scale (at least 1) device pixels for each of its pixels, each way: drawn
  // again where the bitmap keeps its drawing, each pixel repeated otherwise.
  TBitmap Scaled(int32_t Scale) const;

  int32_t BytesPerLine() const { return (FWidth * 3 + 3) & ~3; }
  uint8_t* ScanLine(int32_t Y) {
    FDrawing = nullptr;  // the caller may change the pixels
    return Bits(Y);
  }
  const uint8_t* ScanLine(int32_t Y) const {
    return FBits.data() + static_cast<size_t>(Y) * static_cast<size_t>(BytesPerLine());
  }

  // Same size and the same pixels.
  bool operator==(const TBitmap& Other) const;

 private:
  uint8_t* Bits(int32_t Y) {
    return FBits.data() + static_cast<size_t>(Y) * static_cast<size_t>(BytesPerLine());
  }
  int32_t FWidth = 0;
  int32_t FHeight = 0;
  std::vector<uint8_t> FBits;
  TColor FFill = clWhite;  // what the drawing starts from
  TDrawing FDrawing;
};

enum TBrushStyle : uint8_t { bsSolid, bsClear };
enum TPenStyle : uint8_t { psSolid, psClear };

// The fill of a figure.
class TBrush : public TPersistent {
 public:
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  TBrushStyle Style() const { return FStyle; }
  void SetStyle(TBrushStyle Value);
  void SetOnChange(std::function<void()> Handler) { FOnChange = std::move(Handler); }

 private:
  void Changed() {
    if (FOnChange) FOnChange();
  }
  TColor FColor = clWhite;
  TBrushStyle FStyle = bsSolid;
  std::function<void()> FOnChange;
};

// The outline of a figure, and the stroke of a line.
class TPen : public TPersistent {
 public:
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  int32_t Width() const { return FWidth; }
  void SetWidth(int32_t Value);
  TPenStyle Style() const { return FStyle; }
  void SetStyle(TPenStyle Value);
  void SetOnChange(std::function<void()> Handler) { FOnChange = std::move(Handler); }

 private:
  void Changed() {
    if (FOnChange) FOnChange();
  }
  TColor FColor = clBlack;
  int32_t FWidth = 1;
  TPenStyle FStyle = psSolid;
  std::function<void()> FOnChange;
};

enum TAlignment : uint8_t { taLeftJustify, taRightJustify, taCenter };

class TCanvasSystem;

// Draws on a bitmap, or on a control while the control paints itself. On a bitmap it draws
// without antialiasing (every pixel is one of the colours drawn with, as a glyph needs).
// Rectangles are given as left, top, right, bottom with the right and bottom edges outside the
// figure. Lines are stroked with the pen's width and flat ends, a pen wider than one pixel
// centred on the line; the pen of a figure is drawn along its edge. The drawing is the window
// system's; what a call draws is on the bitmap when the call returns. On a control the figures
// and letters look as the window system draws its own, the pen of a figure within its
// rectangle, and the font starts as the control's, in the colour the control shows its text in.
// The bitmap outlives the canvas and keeps its size while the canvas draws on it.
// A canvas of a scale above 1 draws in units of Scale device pixels: every coordinate, pen
// width and font height is multiplied by it, so that a drawing made for a bitmap of W x H
// pixels fills one of Scale*W x Scale*H with the same picture at a finer resolution.
class TCanvas {
 public:
  explicit TCanvas(TBitmap& Target, int32_t Scale = 1);
  // A canvas over the window system's primitives (a control's, while it paints).
  explicit TCanvas(std::unique_ptr<TCanvasSystem> System);
  ~TCanvas();
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

  TPen& Pen() { return FPen; }
  TBrush& Brush() { return FBrush; }
  TFont& Font() { return FFont; }
  // The bitmap drawn on; null for a control's canvas.
  TBitmap* Bitmap() { return FTarget; }

  // The pen's position; LineTo draws from it towards X, Y, the end point itself left out, and
  // moves it there.
  void MoveTo(int32_t X, int32_t Y);
  void LineTo(int32_t X, int32_t Y);
  // Filled with the brush, outlined with the pen.
  void Rectangle(const TRect& Rect);
  // Its corners rounded by an ellipse of CornerWidth x CornerHeight.
  void RoundRect(const TRect& Rect, int32_t CornerWidth, int32_t CornerHeight);
  void Ellipse(const TRect& Rect);
  // Filled with the brush, no outline.
  void FillRect(const TRect& Rect);
  // Width rings of one pixel just inside Rect, each with its top and left edges in TopColor
  // and its bottom and right edges in BottomColor (which has the two corners where they meet);
  // Rect becomes what lies inside them. The pen is left as one pixel of BottomColor.
  void Frame3D(TRect& Rect, TColor TopColor, TColor BottomColor, int32_t Width);

  // Text on one line in the font's colour, its cell's top-left corner at X, Y; the background
  // is left as it is.
  void TextOut(int32_t X, int32_t Y, const std::string& Text);
  // The size of Text on one line in the font.
  int32_t TextWidth(const std::string& Text);
  int32_t TextHeight(const std::string& Text);
  // Text on one line in the font's colour, centred vertically in Rect, aligned as asked
  // horizontally (a letter wider than Rect may reach past it); the background is left as it is.
  void TextRect(const TRect& Rect, const std::string& Text, TAlignment Alignment = taLeftJustify);

  // The bitmap with its top-left corner at X, Y.
  void Draw(int32_t X, int32_t Y, const TBitmap& Bitmap);
  // The part Source of Bitmap with its top-left corner at X, Y, the pixels of the colour
  // Transparent left out (clNone: none), as a glyph strip shows one of its images.
  void DrawPart(int32_t X, int32_t Y, const TBitmap& Bitmap, const TRect& Source,
                TColor Transparent = clNone);
  // The same in the greyed form the window system gives a disabled control's picture.
  void DrawDisabled(int32_t X, int32_t Y, const TBitmap& Bitmap, const TRect& Source,
                    TColor Transparent = clNone);
  // The face of a button over Rect, raised or pressed in, as the window system draws one;
  // returns how far its content moves right and down while it is pressed in.
  TPoint ButtonFace(const TRect& Rect, bool Down);

 private:
  // A rectangle, a length and the two ends of a line in device pixels. A line of an odd
  // width is centred on the middle of its unit's device pixels, as it is on a pixel's middle
  // at scale 1; the flat ends of a level or upright line stay where its units begin and end.
  TRect DeviceRect(const TRect& Rect) const;
  int32_t DeviceLength(int32_t Length) const { return Length * FScale; }
  void DeviceLine(TPoint From, TPoint To, int32_t PenWidth, TPoint& DeviceFrom,
                  TPoint& DeviceTo) const;
  // The font at the canvas's scale.
  const TFont& DeviceFont();
  void DrawBits(int32_t X, int32_t Y, const TBitmap& Bitmap, const TRect& Source,
                TColor Transparent, bool Disabled);
  TBitmap* FTarget = nullptr;
  int32_t FScale = 1;
  TPen FPen;
  TBrush FBrush;
  TFont FFont;
  TFont FDeviceFont;
  TPoint FPenPos;
  std::unique_ptr<TCanvasSystem> FSystem;
};

}  // namespace vcl
