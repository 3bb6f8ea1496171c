// The speed-button pictures of the KeyScope window. The canvas draws without antialiasing: a
// blended edge pixel would be neither the letter's colour nor the olive that the button leaves
// out.
#include "KeyScopeGlyphs.h"

#include <vcl/gui/Buttons.h>

namespace keyscope {
namespace {

using vcl::TCanvas;
using vcl::TColor;
using vcl::TRect;

constexpr TColor Grey = vcl::clGray;
constexpr TColor ShadowWhite = vcl::clWhite;

// The letter A of the tree-font glyph, as strokes inside a 16 x 16 cell at x0.
void PaintLetterA(TCanvas& c, int x0, int dx, int dy, TColor colour) {
  c.Pen().SetColor(colour);
  c.Pen().SetWidth(2);
  const int ox = x0 + dx;
  c.MoveTo(ox + 2, 13 + dy);
  c.LineTo(ox + 7, 2 + dy);
  c.MoveTo(ox + 8, 2 + dy);
  c.LineTo(ox + 13, 13 + dy);
  c.MoveTo(ox + 5, 9 + dy);
  c.LineTo(ox + 10, 9 + dy);
}

// The information sign inside a 20 x 20 cell at x0: a filled disc with a dotted i cut into it.
void PaintInfoSign(TCanvas& c, int x0, TColor disc, TColor letter) {
  c.Pen().SetStyle(vcl::psClear);
  c.Brush().SetColor(disc);
  c.Ellipse(TRect{x0 + 1, 1, x0 + 18, 18});
  c.Brush().SetColor(letter);
  c.FillRect(TRect{x0 + 8, 4, x0 + 11, 7});    // the dot
  c.FillRect(TRect{x0 + 8, 8, x0 + 11, 15});   // the stem
  c.FillRect(TRect{x0 + 7, 8, x0 + 8, 9});     // the serif at the top left
  c.FillRect(TRect{x0 + 7, 14, x0 + 12, 15});  // the foot
}

// One letter of the memo-font glyph, bold, 11 pixels high, centred in Cell.
void PaintLetter(TCanvas& c, const TRect& cell, const char* letter, TColor colour) {
  c.Font().SetName("DejaVu Sans");
  c.Font().SetHeight(-11);
  c.Font().SetStyle({vcl::fsBold});
  c.Font().SetColor(colour);
  c.TextRect(cell, letter, vcl::taCenter);
}

}  // namespace

// Each glyph keeps its drawing, so that a screen of two device pixels per pixel gets the
// letters and the disc drawn at its resolution.
vcl::TBitmap TreeFontGlyph() {
  return vcl::GlyphCanvas(32, 16, [](TCanvas& c) {
    PaintLetterA(c, 0, 0, 0, vcl::clBlack);
    // The greyed form: a white copy one pixel down and right under a grey letter, as a
    // disabled control draws its picture.
    PaintLetterA(c, 16, 1, 1, ShadowWhite);
    PaintLetterA(c, 16, 0, 0, Grey);
  });
}

vcl::TBitmap MemoFontGlyph() {
  return vcl::GlyphCanvas(24, 24, [](TCanvas& c) {
    // Stepped from the top left to the bottom right, clear of the bottom row.
    PaintLetter(c, TRect{0, 0, 10, 11}, "A", vcl::clRed);
    PaintLetter(c, TRect{7, 6, 17, 17}, "B", vcl::clBlue);
    PaintLetter(c, TRect{14, 12, 24, 23}, "C", Grey);
  });
}

vcl::TBitmap InfoGlyph() {
  return vcl::GlyphCanvas(40, 20, [](TCanvas& c) {
    PaintInfoSign(c, 0, vcl::clBlue, vcl::clWhite);
    PaintInfoSign(c, 20, Grey, vcl::clSilver);
  });
}

}  // namespace keyscope
