// The speed button: a picture button that takes no focus, and the glyph helpers.
#pragma once

#include <cstdint>
#include <string>

#include <QImage>
#include <QPixmap>

#include <vcl/Controls.h>

class QToolButton;

namespace vcl {

// The colour a glyph leaves out: the colour of its bottom-left pixel.
QColor GlyphTransparentColor(const QImage& Glyph);
// Image Index (0-based) of a glyph strip of NumGlyphs equal images side by side, with the
// transparent colour made transparent. A null pixmap when there is no such image.
QPixmap GlyphImage(const QImage& Glyph, int NumGlyphs, int Index);
// A 24-bit glyph canvas of the given size filled with olive (RGB 128, 128, 0), the background
// the programs paint their glyphs on (QImage::Format_RGB888).
QImage GlyphCanvas(int Width, int Height);

class TSpeedButton : public TControl {
 public:
  explicit TSpeedButton(TComponent* AOwner);
  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& Value);
  // The picture: NumGlyphs images side by side, normal first, then disabled (when there is a
  // second one; otherwise Qt greys the normal image). Its bottom-left pixel's colour is drawn
  // transparent. A 24-bit image (QImage::Format_RGB888) as the programs paint them.
  const QImage& Glyph() const { return FGlyph; }
  void SetGlyph(const QImage& Value);
  int32_t NumGlyphs() const { return FNumGlyphs; }
  void SetNumGlyphs(int32_t Value);
  bool Flat() const { return FFlat; }
  void SetFlat(bool Value);
  // OnClick (TControl) fires on a click; Click() does the same from code.
  QToolButton* ButtonWidget() const;

 protected:
  const char* ClassName() const override { return "TSpeedButton"; }

 private:
  void ApplyGlyph();
  std::string FCaption;
  QImage FGlyph;
  int32_t FNumGlyphs = 1;
  bool FFlat = false;
};

}  // namespace vcl
