// The information sign of the About button, drawn from rectangles with no antialiasing: a
// blended edge pixel would be neither the sign's colour nor the olive that the button leaves
// out. The glyph keeps its drawing, so a screen of more device pixels per pixel gets it drawn
// at its own resolution.
#include "TrafficGlyph.h"

#include <vcl/gui/Buttons.h>

namespace {

constexpr int Cell = 20;

// The letter i inside one cell: a dot, and a stem with a serif at the top left and a foot.
// Outlined, it stays clear of the cell's edges, so the bottom row is olive throughout.
constexpr vcl::TRect Letter[] = {
    {8, 2, 12, 5},    // the dot
    {8, 7, 12, 16},   // the stem
    {6, 7, 8, 9},     // the serif
    {6, 15, 14, 17},  // the foot
};

// The outline is every pixel next to the letter (the eight neighbours count): each part
// widened by one pixel all round, with the letter painted over it.
void PaintSign(vcl::TCanvas& c, int x0, vcl::TColor letter, vcl::TColor outline) {
  c.Brush().SetColor(outline);
  for (const vcl::TRect& r : Letter)
    c.FillRect(vcl::TRect{x0 + r.left - 1, r.top - 1, x0 + r.right + 1, r.bottom + 1});
  c.Brush().SetColor(letter);
  for (const vcl::TRect& r : Letter)
    c.FillRect(vcl::TRect{x0 + r.left, r.top, x0 + r.right, r.bottom});
}

}  // namespace

vcl::TBitmap TrafficInfoGlyph() {
  return vcl::GlyphCanvas(2 * Cell, Cell, [](vcl::TCanvas& c) {  // olive, 24 bits a pixel
    PaintSign(c, 0, vcl::clWhite, vcl::clBlack);
    // Greyed: the letter in light grey, its outline in dark grey.
    PaintSign(c, Cell, vcl::clSilver, vcl::clGray);
  });
}
