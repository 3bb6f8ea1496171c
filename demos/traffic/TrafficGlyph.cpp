// The information sign of the About button. Drawn pixel by pixel, with no antialiasing: a
// blended edge pixel would be neither the sign's colour nor the olive that the button leaves
// out.
#include "TrafficGlyph.h"

#include <vcl/gui/Buttons.h>

namespace {

constexpr int kCell = 20;

// The letter i inside one cell: a dot, and a stem with a serif at the top left and a foot.
// Outlined, it stays clear of the cell's edges, so the bottom row is olive throughout.
bool InLetter(int x, int y) {
  if (x >= 8 && x <= 11 && y >= 2 && y <= 4) return true;    // the dot
  if (x >= 8 && x <= 11 && y >= 7 && y <= 15) return true;   // the stem
  if (x >= 6 && x <= 7 && y >= 7 && y <= 8) return true;     // the serif
  if (x >= 6 && x <= 13 && y >= 15 && y <= 16) return true;  // the foot
  return false;
}

// A pixel next to the letter (the eight neighbours count) but not part of it.
bool InOutline(int x, int y) {
  if (InLetter(x, y)) return false;
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      if (InLetter(x + dx, y + dy)) return true;
    }
  }
  return false;
}

void PaintSign(vcl::TBitmap& image, int x0, vcl::TColor letter, vcl::TColor outline) {
  for (int y = 0; y < kCell; ++y) {
    for (int x = 0; x < kCell; ++x) {
      if (InLetter(x, y)) {
        image.SetPixel(x0 + x, y, letter);
      } else if (InOutline(x, y)) {
        image.SetPixel(x0 + x, y, outline);
      }
    }
  }
}

}  // namespace

vcl::TBitmap TrafficInfoGlyph() {
  vcl::TBitmap image = vcl::GlyphCanvas(2 * kCell, kCell);  // olive, 24 bits a pixel
  PaintSign(image, 0, vcl::clWhite, vcl::clBlack);
  // Greyed: the letter in light grey, its outline in dark grey.
  PaintSign(image, kCell, vcl::clSilver, vcl::clGray);
  return image;
}
