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

// A picture of Width x Height pixels, 24 bits each. Rows run top to bottom; each row holds
// Width pixels of three bytes, red, green, blue, and is padded to a multiple of four bytes.
class TBitmap {
 public:
  TBitmap() = default;
  // A bitmap filled with Fill (a plain colour).
  TBitmap(int32_t Width, int32_t Height, TColor Fill = clWhite);

  int32_t Width() const { return FWidth; }
  int32_t Height() const { return FHeight; }
  bool Empty() const { return FWidth == 0 || FHeight == 0; }
  // The pixel as a plain colour (0x00BBGGRR); clNone outside the bitmap.
  TColor Pixel(int32_t X, int32_t Y) const;
  // Sets a pixel to the plain colour Color (its high byte is ignored); outside the bitmap
  // nothing happens.
  void SetPixel(int32_t X, int32_t Y, TColor Color);
  void Fill(TColor Color);

  int32_t BytesPerLine() const { return (FWidth * 3 + 3) & ~3; }
  uint8_t* ScanLine(int32_t Y) {
    return FBits.data() + static_cast<size_t>(Y) * static_cast<size_t>(BytesPerLine());
  }
  const uint8_t* ScanLine(int32_t Y) const {
    return FBits.data() + static_cast<size_t>(Y) * static_cast<size_t>(BytesPerLine());
  }

  // Same size and the same pixels.
  bool operator==(const TBitmap& Other) const;

 private:
  int32_t FWidth = 0;
  int32_t FHeight = 0;
  std::vector<uint8_t> FBits;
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

// Draws on a bitmap, without antialiasing (every pixel is one of the colours drawn with, as a
// glyph needs). Rectangles are given as left, top, right, bottom with the right and bottom
// edges outside the figure. Lines are stroked with the pen's width and flat ends, a pen wider
// than one pixel centred on the line; the pen of a figure is drawn along its edge. The drawing
// is the window system's; what a call draws is on the bitmap when the call returns.
// The bitmap outlives the canvas and keeps its size while the canvas draws on it.
class TCanvas {
 public:
  explicit TCanvas(TBitmap& Target);
  ~TCanvas();
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

  TPen& Pen() { return FPen; }
  TBrush& Brush() { return FBrush; }
  TFont& Font() { return FFont; }
  TBitmap& Bitmap() { return *FTarget; }

  // The pen's position; LineTo draws from it towards X, Y, the end point itself left out, and
  // moves it there.
  void MoveTo(int32_t X, int32_t Y);
  void LineTo(int32_t X, int32_t Y);
  // Filled with the brush, outlined with the pen.
  void Rectangle(const TRect& Rect);
  void Ellipse(const TRect& Rect);
  // Filled with the brush, no outline.
  void FillRect(const TRect& Rect);
  // Text on one line in the font's colour, centred vertically in Rect, aligned as asked
  // horizontally (a letter wider than Rect may reach past it); the background is left as it is.
  void TextRect(const TRect& Rect, const std::string& Text, TAlignment Alignment = taLeftJustify);

  // The window system's drawing object over the bitmap.
  class TImpl;

 private:
  TBitmap* FTarget;
  TPen FPen;
  TBrush FBrush;
  TFont FFont;
  TPoint FPenPos;
  std::unique_ptr<TImpl> FImpl;
};

}  // namespace vcl
