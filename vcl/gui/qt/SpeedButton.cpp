// TSpeedButton on Qt: a tool button that never takes the focus, showing the glyph as its icon.
#include "QtImpl.h"

#include <QIcon>
#include <QToolButton>

namespace vcl {

// Cuts one image out of a strip of equally wide glyphs and makes its background transparent, for
// use as the button's icon. ApplyGlyph takes image 0 for the normal look and image 1 for the
// disabled one. A null pixmap stands for a missing or unusable glyph, and the button then gets an
// empty icon.
QPixmap GlyphImage(const TBitmap& Bitmap, int NumGlyphs, int Index) {
  if (Bitmap.Empty() || NumGlyphs < 1 || Index < 0 || Index >= NumGlyphs) return QPixmap();
  // Rounds down: 33 pixels for 2 glyphs give 16 each, and the last column is left out.
  const int width = Bitmap.Width() / NumGlyphs;
  if (width < 1) return QPixmap();
  const QRgb transparent = ColorToQColor(GlyphTransparentColor(Bitmap)).rgb();
  const QImage strip = ToQImage(Bitmap);
  QImage image =
      strip.copy(Index * width, 0, width, strip.height()).convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      // Alpha is masked off, so only red, green and blue decide the match.
      if ((line[x] & 0x00FFFFFFu) == (transparent & 0x00FFFFFFu)) line[x] = qRgba(0, 0, 0, 0);
    }
  }
  return QPixmap::fromImage(image);
}

TSpeedButton::TSpeedButton(TComponent* AOwner)
    : TControl(AOwner, MakeImpl(new QToolButton)) {  // owned by the control
  QToolButton* button = ButtonWidget(this);
  button->setFocusPolicy(Qt::NoFocus);
  button->setToolButtonStyle(Qt::ToolButtonIconOnly);
  // With the button as context, the connection ends when the button is destroyed.
  QObject::connect(button, &QToolButton::clicked, button, [this] { FireClick(); });
}

QToolButton* ButtonWidget(const TSpeedButton* Control) {
  return static_cast<QToolButton*>(WidgetOf(Control));
}

void TSpeedButton::SetCaption(const std::string& Value) {
  FCaption = Value;
  QToolButton* button = ButtonWidget(this);
  if (!button) return;
  button->setText(ToQString(Value));
  button->setToolButtonStyle(Value.empty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
}

void TSpeedButton::ApplyGlyph() {
  QToolButton* button = ButtonWidget(this);
  if (!button) return;
  QIcon icon;
  const QPixmap normal = GlyphImage(FGlyph, FNumGlyphs, 0);
  if (!normal.isNull()) {
    icon.addPixmap(normal, QIcon::Normal);
    // The second image is the disabled look; with one image Qt greys the first.
    if (FNumGlyphs >= 2) icon.addPixmap(GlyphImage(FGlyph, FNumGlyphs, 1), QIcon::Disabled);
    // Without this Qt would scale a larger glyph down to the style's default icon size.
    button->setIconSize(normal.size());
  }
  button->setIcon(icon);
}

}  // namespace vcl
