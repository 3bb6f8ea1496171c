// Bitmaps and the canvas, as the programs describe their glyphs: pixels where the drawing puts
// them, right and bottom edges and a line's end point outside, and no blended pixels.
#include <array>
#include <set>
#include <string>
#include <utility>

#include <vcl/gui/Buttons.h>
#include <vcl/gui/Canvas.h>

#include "GuiFixture.h"

namespace {

using vcl::TBitmap;
using vcl::TCanvas;
using vcl::TColor;
using vcl::TPoint;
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

TEST_F(CanvasTest, Frame3DDrawsRingsLitFromTheTopLeftAndShrinksTheRectangle) {
  TBitmap bitmap(7, 6, vcl::clWhite);
  TCanvas canvas(bitmap);
  TRect rect{0, 0, 7, 6};
  canvas.Frame3D(rect, vcl::clRed, vcl::clBlue, 2);
  EXPECT_EQ((std::array{rect.left, rect.top, rect.right, rect.bottom}), (std::array{2, 2, 5, 4}));
  // The bottom colour has the corners where the two meet, the top-right and the bottom-left.
  EXPECT_EQ(Picture(bitmap, vcl::clRed),
            "######.\n"
            "#####..\n"
            "##.....\n"
            "##.....\n"
            "#......\n"
            ".......\n");
  EXPECT_EQ(Picture(bitmap, vcl::clBlue),
            "......#\n"
            ".....##\n"
            ".....##\n"
            ".....##\n"
            ".######\n"
            "#######\n");
}

TEST_F(CanvasTest, RoundedCornersLeaveTheRectanglesCornersAlone) {
  TBitmap bitmap(20, 20, vcl::clWhite);
  TCanvas canvas(bitmap);
  canvas.Pen().SetStyle(vcl::psClear);
  canvas.Brush().SetColor(vcl::clRed);
  canvas.RoundRect(TRect{0, 0, 20, 20}, 12, 12);
  for (const auto& [x, y] : {std::pair{0, 0}, {19, 0}, {0, 19}, {19, 19}}) {
    SCOPED_TRACE(testing::Message() << x << "," << y);
    EXPECT_EQ(bitmap.Pixel(x, y), vcl::clWhite);
  }
  EXPECT_EQ(bitmap.Pixel(10, 10), vcl::clRed);
  EXPECT_EQ(bitmap.Pixel(10, 0), vcl::clRed);
  EXPECT_EQ(bitmap.Pixel(0, 10), vcl::clRed);
}

TEST_F(CanvasTest, TextOutStartsAtItsPointAndStaysInItsExtent) {
  TBitmap bitmap(60, 30, vcl::clWhite);
  TCanvas canvas(bitmap);
  canvas.Font().SetName("Arial");
  canvas.Font().SetHeight(-14);
  canvas.Font().SetColor(vcl::clBlack);
  const int width = canvas.TextWidth("Wi");
  const int height = canvas.TextHeight("Wi");
  EXPECT_GT(width, canvas.TextWidth("W"));
  EXPECT_GE(height, 14);
  canvas.TextOut(10, 5, "Wi");
  int inside = 0, outside = 0;
  for (int y = 0; y < bitmap.Height(); ++y)
    for (int x = 0; x < bitmap.Width(); ++x)
      if (bitmap.Pixel(x, y) != vcl::clWhite)
        (x >= 10 && x < 10 + width && y >= 5 && y < 5 + height ? inside : outside)++;
  EXPECT_GT(inside, 10);
  EXPECT_EQ(outside, 0);
}

// A strip of two 4 x 3 images on olive: the first with a red and a white pixel, the second all
// blue but for its olive corner.
TBitmap TwoImages() {
  TBitmap strip = vcl::GlyphCanvas(8, 3);
  strip.SetPixel(1, 1, vcl::clRed);
  strip.SetPixel(2, 1, vcl::clWhite);
  for (int y = 0; y < 3; ++y)
    for (int x = 4; x < 8; ++x)
      if (x != 4 || y != 2) strip.SetPixel(x, y, vcl::clBlue);
  return strip;
}

TEST_F(CanvasTest, APartOfABitmapIsDrawnWithoutItsTransparentColour) {
  const TBitmap strip = TwoImages();
  TBitmap bitmap(6, 5, vcl::clLime);
  TCanvas canvas(bitmap);
  canvas.DrawPart(1, 1, strip, TRect{4, 0, 8, 3}, vcl::GlyphTransparentColor(strip));
  EXPECT_EQ(Picture(bitmap, vcl::clBlue),
            "......\n"
            ".####.\n"
            ".####.\n"
            "..###.\n"
            "......\n");
  EXPECT_EQ(ColoursOf(bitmap), (std::set<TColor>{vcl::clLime, vcl::clBlue}));
  // Without a transparent colour the whole part, olive too; a source reaching past the
  // bitmap draws only what lies in it.
  canvas.DrawPart(0, 0, strip, TRect{-1, 0, 2, 3});
  EXPECT_EQ(bitmap.Pixel(0, 0), vcl::clLime);
  EXPECT_EQ(bitmap.Pixel(1, 0), vcl::clOlive);
  EXPECT_EQ(bitmap.Pixel(2, 1), vcl::clRed);
  canvas.Draw(0, 0, strip);
  EXPECT_EQ(bitmap.Pixel(5, 1), vcl::clBlue);
}

TEST_F(CanvasTest, ADisabledPictureIsGreyedAndKeepsItsTransparentPixels) {
  const TBitmap strip = TwoImages();
  TBitmap bitmap(8, 6, vcl::clLime);
  TCanvas canvas(bitmap);
  canvas.DrawDisabled(1, 1, strip, TRect{0, 0, 4, 3}, vcl::GlyphTransparentColor(strip));
  const std::set<TColor> colours = ColoursOf(bitmap);
  EXPECT_FALSE(colours.count(vcl::clRed)) << "the red pixel is greyed";
  EXPECT_FALSE(colours.count(vcl::clOlive)) << "the transparent colour is left out";
  EXPECT_GT(colours.size(), 1u) << "something is drawn";
  EXPECT_EQ(bitmap.Pixel(0, 0), vcl::clLime);
}

TEST_F(CanvasTest, AButtonFaceIsRaisedOrPressedIn) {
  auto paint = [](bool Down, TPoint& Shift) {
    TBitmap bitmap(20, 16, vcl::clLime);
    TCanvas canvas(bitmap);
    Shift = canvas.ButtonFace(TRect{0, 0, 20, 16}, Down);
    return bitmap;
  };
  TPoint upShift{-1, -1}, downShift{-1, -1};
  const TBitmap up = paint(false, upShift), down = paint(true, downShift);
  EXPECT_EQ(upShift.x, 0);
  EXPECT_EQ(upShift.y, 0);
  EXPECT_GE(downShift.x, 0);
  EXPECT_GE(downShift.y, 0);
  EXPECT_NE(up, down);
  // The face's middle and an edge around it, in colours of the face's own.
  EXPECT_NE(up.Pixel(10, 8), vcl::clLime);
  std::set<TColor> face = ColoursOf(up);
  face.erase(vcl::clLime);
  EXPECT_GT(face.size(), 1u);
}

}  // namespace

namespace {

// Each pixel of Bitmap as a block of Scale x Scale pixels.
TBitmap Repeated(const TBitmap& Bitmap, int Scale) {
  TBitmap big(Bitmap.Width() * Scale, Bitmap.Height() * Scale, vcl::clBlack);
  for (int y = 0; y < big.Height(); ++y)
    for (int x = 0; x < big.Width(); ++x) big.SetPixel(x, y, Bitmap.Pixel(x / Scale, y / Scale));
  return big;
}

TEST_F(CanvasTest, ADrawnBitmapIsDrawnAgainAtAScaleWithEveryLengthScaled) {
  // Rectangles and level and upright lines of both widths: at any scale the same figures,
  // every pixel becoming a block.
  const TBitmap drawn(10, 8, vcl::clOlive, [](TCanvas& c) {
    c.Brush().SetColor(vcl::clRed);
    c.FillRect(TRect{1, 1, 4, 3});
    c.Pen().SetColor(vcl::clBlue);
    c.MoveTo(5, 1);
    c.LineTo(9, 1);
    c.MoveTo(6, 3);
    c.LineTo(6, 7);
    c.Pen().SetWidth(2);
    c.MoveTo(1, 6);
    c.LineTo(5, 6);
  });
  ASSERT_TRUE(drawn.HasDrawing());
  for (int scale : {2, 3}) {
    SCOPED_TRACE("scale " + std::to_string(scale));
    const TBitmap scaled = drawn.Scaled(scale);
    ASSERT_EQ(scaled.Width(), 10 * scale);
    ASSERT_EQ(scaled.Height(), 8 * scale);
    for (TColor colour : {vcl::clRed, vcl::clBlue})
      EXPECT_EQ(Picture(scaled, colour), Picture(Repeated(drawn, scale), colour));
  }
  EXPECT_EQ(drawn.Scaled(1), drawn);
}

TEST_F(CanvasTest, ASlantedLineAndTextAtAScaleAreFinerThanRepeatedPixels) {
  const TBitmap drawn(16, 16, vcl::clOlive, [](TCanvas& c) {
    c.Pen().SetColor(vcl::clBlack);
    c.Pen().SetWidth(2);
    c.MoveTo(2, 13);
    c.LineTo(7, 2);
    c.Font().SetName("DejaVu Sans");
    c.Font().SetHeight(-11);
    c.Font().SetColor(vcl::clRed);
    c.TextRect(TRect{6, 4, 16, 15}, "B", vcl::taCenter);
  });
  const TBitmap scaled = drawn.Scaled(2), repeated = Repeated(drawn, 2);
  EXPECT_EQ(ColoursOf(scaled), (std::set<TColor>{vcl::clOlive, vcl::clBlack, vcl::clRed}));
  // The same picture: most device pixels agree with the repeated one, but not all of them, as
  // the edges now step at every device pixel.
  int same = 0;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) same += scaled.Pixel(x, y) == repeated.Pixel(x, y);
  EXPECT_GT(same, 32 * 32 * 8 / 10);
  EXPECT_LT(same, 32 * 32);
}

TEST_F(CanvasTest, ChangedPixelsForgetTheDrawing) {
  const TBitmap drawn(4, 2, vcl::clOlive, [](TCanvas& c) {
    c.Brush().SetColor(vcl::clRed);
    c.FillRect(TRect{0, 0, 2, 2});
  });
  TBitmap changed = drawn;
  EXPECT_TRUE(changed.HasDrawing());
  changed.SetPixel(3, 1, vcl::clBlue);
  EXPECT_FALSE(changed.HasDrawing());
  // Without its drawing a bitmap is scaled by repeating its pixels, the change kept.
  EXPECT_EQ(changed.Scaled(2), Repeated(changed, 2));
  TBitmap painted = drawn;
  {
    TCanvas canvas(painted);
    canvas.Brush().SetColor(vcl::clBlue);
    canvas.FillRect(TRect{3, 0, 4, 1});
  }
  EXPECT_FALSE(painted.HasDrawing());
  EXPECT_TRUE(drawn.HasDrawing());
  EXPECT_FALSE(vcl::GlyphCanvas(4, 4).HasDrawing());
  EXPECT_TRUE(vcl::GlyphCanvas(4, 4, [](TCanvas&) {}).HasDrawing());
}

}  // namespace
