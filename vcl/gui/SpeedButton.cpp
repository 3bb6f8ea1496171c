// TSpeedButton: a picture button that never takes the focus, and the glyph helpers.
#include <vcl/Buttons.h>

#include <QIcon>
#include <QToolButton>

namespace vcl {

// The bottom-left pixel decides which colour is transparent; a null glyph gives an invalid colour.
QColor GlyphTransparentColor(const QImage& Glyph) {
  if (Glyph.isNull()) return QColor();
  return Glyph.pixelColor(0, Glyph.height() - 1);
}

QPixmap GlyphImage(const QImage& Glyph, int NumGlyphs, int Index) {
  if (Glyph.isNull() || NumGlyphs < 1 || Index < 0 || Index >= NumGlyphs) return QPixmap();
  // Whole division drops leftover columns: a strip 33 pixels wide with 2 glyphs gives images of
  // 16.
  const int width = Glyph.width() / NumGlyphs;
  if (width < 1) return QPixmap();
  // Read from the whole strip, so the first image's corner sets the transparent colour for the
  // later images too.
  const QRgb transparent = GlyphTransparentColor(Glyph).rgb();
  // The conversion gives each pixel the 32-bit layout that the QRgb cast below relies on, with an
  // alpha channel to clear.
  QImage image = Glyph.copy(Index * width, 0, width, Glyph.height()).convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      // Alpha is masked out, so only red, green and blue have to match.
      if ((line[x] & 0x00FFFFFFu) == (transparent & 0x00FFFFFFu)) line[x] = qRgba(0, 0, 0, 0);
    }
  }
  return QPixmap::fromImage(image);
}

QImage GlyphCanvas(int Width, int Height) {
  QImage canvas(Width, Height, QImage::Format_RGB888);
  canvas.fill(QColor(128, 128, 0));
  return canvas;
}

TSpeedButton::TSpeedButton(TComponent* AOwner) : TControl(AOwner, new QToolButton) {  // owned by the control
  QToolButton* button = ButtonWidget();
  button->setFocusPolicy(Qt::NoFocus);
  button->setToolButtonStyle(Qt::ToolButtonIconOnly);
  QObject::connect(button, &QToolButton::clicked, button, [this] { FireClick(); });
}

QToolButton* TSpeedButton::ButtonWidget() const { return static_cast<QToolButton*>(Widget()); }

void TSpeedButton::SetCaption(const std::string& Value) {
  FCaption = Value;
  QToolButton* button = ButtonWidget();
  if (!button) return;
  button->setText(ToQString(Value));
  button->setToolButtonStyle(Value.empty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
}

void TSpeedButton::SetGlyph(const QImage& Value) {
  FGlyph = Value;
  ApplyGlyph();
}

void TSpeedButton::SetNumGlyphs(int32_t Value) {
  // Out-of-range counts are pulled in: 0 becomes 1 and 7 becomes 4.
  FNumGlyphs = std::clamp(Value, 1, 4);
  ApplyGlyph();
}

void TSpeedButton::SetFlat(bool Value) {
  FFlat = Value;
  if (ButtonWidget()) ButtonWidget()->setAutoRaise(Value);
}

// Rebuilds the icon from the stored strip and count, so SetGlyph and SetNumGlyphs can be called in
// either order. When no first image can be cut, the empty icon replaces the earlier picture.
void TSpeedButton::ApplyGlyph() {
  QToolButton* button = ButtonWidget();
  if (!button) return;
  QIcon icon;
  const QPixmap normal = GlyphImage(FGlyph, FNumGlyphs, 0);
  if (!normal.isNull()) {
    icon.addPixmap(normal, QIcon::Normal);
    // The second image is the disabled look; with one image Qt greys the first.
    if (FNumGlyphs >= 2) icon.addPixmap(GlyphImage(FGlyph, FNumGlyphs, 1), QIcon::Disabled);
    // Matches the icon size to one image, so that Qt does not shrink a larger glyph to its default
    // size.
    button->setIconSize(normal.size());
  }
  button->setIcon(icon);
}

}  // namespace vcl
