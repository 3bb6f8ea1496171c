// The speed button: a picture button that takes no focus, and the glyph helpers.
#pragma once

#include <cstdint>
#include <string>

#include <vcl/gui/Controls.h>
#include <vcl/gui/Canvas.h>

namespace vcl {

// The colour a glyph leaves out: the colour of its bottom-left pixel (clNone for an empty one).
TColor GlyphTransparentColor(const TBitmap& Glyph);
// A glyph bitmap of the given size filled with olive (clOlive, RGB 128, 128, 0), the
// background the programs paint their glyphs on.
TBitmap GlyphCanvas(int Width, int Height);
// The same, painted by Drawing and keeping it: the window system draws such a glyph again at
// its screen's resolution.
TBitmap GlyphCanvas(int Width, int Height, TDrawing Drawing);

class TSpeedButton : public TControl {
 public:
  explicit TSpeedButton(TComponent* AOwner);
  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& Value);
  // The picture: NumGlyphs images side by side, normal first, then disabled (when there is a
  // second one; otherwise the window system greys the normal image). Its bottom-left pixel's
  // colour is drawn transparent.
  const TBitmap& Glyph() const { return FGlyph; }
  void SetGlyph(const TBitmap& Value);
  int32_t NumGlyphs() const { return FNumGlyphs; }
  void SetNumGlyphs(int32_t Value);
  // OnClick (TControl) fires on a click; Click() does the same from code.

 protected:
  const char* ClassName() const override { return "TSpeedButton"; }

 private:
  void ApplyGlyph();
  // What paints the button on the window system in use.
  class TPainter;
  friend class TPainter;
  // The face, raised or pressed in (Down), and on it the glyph's image for the state and the
  // caption beside it, the two centred together; Enabled picks the disabled image (or the
  // greyed normal one) and the grey caption. The canvas's font starts as the button's.
  void Paint(TCanvas& Canvas, bool Down, bool Enabled);
  std::string FCaption;
  TBitmap FGlyph;
  int32_t FNumGlyphs = 1;
};

}  // namespace vcl
