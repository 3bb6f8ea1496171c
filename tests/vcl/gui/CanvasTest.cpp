// Bitmaps and the canvas, as the programs describe their glyphs: pixels where the drawing puts
// them, right and bottom edges and a line's end point outside, and no blended pixels.
#include <set>
#include <string>

#include <vcl/gui/Buttons.h>
#include <vcl/gui/Canvas.h>

#include "GuiFixture.h"

namespace {

using vcl::TBitmap;
using vcl::TCanvas;
using vcl::TColor;
using vcl::TRect;

// The set of colours in a bitmap.
std::set<TColor> ColoursOf(const TBitmap& Bitmap) {
  std::set<TColor> colours;
  for (int y = 0; y < Bitmap.Height(); ++y)
    for (int x = 0; x < Bitmap.Width(); ++x) colours.insert(Bitmap.Pixel(x, y));
  return colours;
}

// The pixels of Colour as a picture, one text line per row ('#' for Colour, '.' else).
std::string Picture(const TBitmap& Bitmap, TColor Colour) {
  std::string text;
  for (int y = 0; y < Bitmap.Height(); ++y) {
    for (int x = 0; x < Bitmap.Width(); ++x) text += Bitmap.Pixel(x, y) == Colour ? '#' : '.';
    text += '\n';
  }
  return text;
}

TEST(BitmapTest, KeepsPlainColoursPixelByPixel) {
  TBitmap bitmap(5, 3, vcl::clOlive);
  EXPECT_EQ(bitmap.Width(), 5);
  EXPECT_EQ(bitmap.Height(), 3);
  EXPECT_FALSE(bitmap.Empty());
  EXPECT_EQ(ColoursOf(bitmap), std::set<TColor>{vcl::clOlive});
  bitmap.SetPixel(4, 2, 0x00123456);
  EXPECT_EQ(bitmap.Pixel(4, 2), 0x00123456);
  // The high byte is no part of a pixel.
  bitmap.SetPixel(0, 0, 0x02ABCDEF);
  EXPECT_EQ(bitmap.Pixel(0, 0), 0x00ABCDEF);
  // Outside the bitmap nothing is read or written.
  for (auto [x, y] : {std::pair{-1, 0}, {5, 0}, {0, -1}, {0, 3}}) {
    SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
    EXPECT_EQ(bitmap.Pixel(x, y), vcl::clNone);
    bitmap.SetPixel(x, y, vcl::clRed);
  }
  EXPECT_EQ(ColoursOf(bitmap), (std::set<TColor>{vcl::clOlive, 0x00123456, 0x00ABCDEF}));
  EXPECT_TRUE(TBitmap().Empty());
  EXPECT_TRUE(TBitmap(0, 4).Empty());
}

TEST(BitmapTest, EqualByPixelsNotByTheRowPadding) {
  TBitmap a(5, 2, vcl::clWhite), b(5, 2, vcl::clWhite);
  ASSERT_EQ(a.BytesPerLine(), 16);  // 15 bytes of pixels, padded to a multiple of 4
  b.ScanLine(0)[15] = 0x7F;
  EXPECT_TRUE(a == b);
  b.SetPixel(4, 1, vcl::clBlack);
  EXPECT_FALSE(a == b);
  EXPECT_FALSE(TBitmap(5, 2) == TBitmap(2, 5));
}

TEST(BitmapTest, GlyphCanvasIsOliveAndItsBottomLeftPixelIsTheTransparentColour) {
  TBitmap glyph = vcl::GlyphCanvas(20, 10);
  EXPECT_EQ(ColoursOf(glyph), std::set<TColor>{vcl::clOlive});
  glyph.SetPixel(0, 9, vcl::clFuchsia);
  EXPECT_EQ(vcl::GlyphTransparentColor(glyph), vcl::clFuchsia);
  EXPECT_EQ(vcl::GlyphTransparentColor(TBitmap()), vcl::clNone);
}

// The canvas draws through the window system, which the application object starts.
using CanvasTest = gui_test::GuiFixture;

TEST_F(CanvasTest, FiguresFillTheirRectangleWithoutTheRightAndBottomEdges) {
  TBitmap bitmap(8, 6, vcl::clWhite);
  TCanvas canvas(bitmap);
  canvas.Brush().SetColor(vcl::clRed);
  canvas.FillRect(TRect{2, 1, 5, 4});
  EXPECT_EQ(Picture(bitmap, vcl::clRed),
            "........\n"
            "..###...\n"
            "..###...\n"
            "..###...\n"
            "........\n"
            "........\n");
  // A clear brush fills nothing.
  canvas.Brush().SetStyle(vcl::bsClear);
  canvas.FillRect(TRect{0, 0, 8, 6});
  EXPECT_EQ(ColoursOf(bitmap), (std::set<TColor>{vcl::clWhite, vcl::clRed}));
}

TEST_F(CanvasTest, LinesLeaveOutTheirEndPointAndTakeThePensWidth) {
  TBitmap bitmap(9, 6, vcl::clWhite);
  TCanvas canvas(bitmap);
  canvas.Pen().SetColor(vcl::clBlack);
  canvas.MoveTo(1, 1);
  canvas.LineTo(6, 1);
  canvas.Pen().SetWidth(2);
  canvas.MoveTo(1, 4);
  canvas.LineTo(7, 4);
  EXPECT_EQ(Picture(bitmap, vcl::clBlack),
            ".........\n"
            ".#####...\n"
            ".........\n"
            ".######..\n"
            ".######..\n"
            ".........\n");
}

TEST_F(CanvasTest, AClearPenLeavesTheEllipseToTheBrush) {
  TBitmap bitmap(20, 20, vcl::clOlive);
  TCanvas canvas(bitmap);
  canvas.Pen().SetStyle(vcl::psClear);
  canvas.Brush().SetColor(vcl::clBlue);
  canvas.Ellipse(TRect{1, 1, 18, 18});
  EXPECT_EQ(ColoursOf(bitmap), (std::set<TColor>{vcl::clOlive, vcl::clBlue}));
  EXPECT_EQ(bitmap.Pixel(9, 9), vcl::clBlue);
  EXPECT_EQ(bitmap.Pixel(9, 2), vcl::clBlue);
  for (auto [x, y] : {std::pair{1, 1}, {17, 1}, {1, 17}, {17, 17}, {9, 18}, {18, 9}}) {
    SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
    EXPECT_EQ(bitmap.Pixel(x, y), vcl::clOlive);
  }
}

TEST_F(CanvasTest, TextIsDrawnInTheFontsColourOnlyWithoutBlendedPixels) {
  TBitmap bitmap(24, 24, vcl::clOlive);
  TCanvas canvas(bitmap);
  canvas.Font().SetName("Arial");
  canvas.Font().SetHeight(-16);
  canvas.Font().SetStyle({vcl::fsBold});
  canvas.Font().SetColor(vcl::clRed);
  canvas.TextRect(TRect{0, 0, 24, 24}, "W", vcl::taCenter);
  EXPECT_EQ(ColoursOf(bitmap), (std::set<TColor>{vcl::clOlive, vcl::clRed}));
  // Centred: the letter's pixels lie on both halves of the bitmap, and clear of its corners.
  int left = 0, right = 0;
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 24; ++x)
      if (bitmap.Pixel(x, y) == vcl::clRed) (x < 12 ? left : right)++;
  EXPECT_GT(left, 5);
  EXPECT_GT(right, 5);
  EXPECT_EQ(bitmap.Pixel(0, 0), vcl::clOlive);
  EXPECT_EQ(bitmap.Pixel(23, 23), vcl::clOlive);
}

}  // namespace
