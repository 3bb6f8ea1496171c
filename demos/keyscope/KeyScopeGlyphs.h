// The pictures of the three speed buttons of the KeyScope window, drawn in code.
//
// Each glyph is a strip of equal square images side by side (normal state first, then the
// greyed one where there is one), 24 bits a pixel on a plain olive background. A speed button
// draws the colour of the bottom-left pixel as transparent, so every picture here keeps the
// whole bottom row olive.
#pragma once

#include <vcl/gui/Canvas.h>

namespace keyscope {

// btnTreeFont: two 16 x 16 images, a black letter A and its greyed form.
vcl::TBitmap TreeFontGlyph();
// btnMemoFont: one 24 x 24 image, the letters A, B and C in red, blue and grey.
vcl::TBitmap MemoFontGlyph();
// SpeedButton1: two 20 x 20 images, an information sign (a dotted letter i) and its greyed form.
vcl::TBitmap InfoGlyph();

}  // namespace keyscope
