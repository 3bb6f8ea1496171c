// The picture of the About button (SpeedButton1), drawn in code.
#pragma once

#include <vcl/gui/Canvas.h>

// 40 x 20 pixels, 24 bits a pixel: two 20 x 20 images side by side, the normal one and the
// greyed one for the disabled state. Each is a white letter i outlined in black on olive; the
// button draws the olive (the colour of the bottom-left pixel) as transparent.
vcl::TBitmap TrafficInfoGlyph();
