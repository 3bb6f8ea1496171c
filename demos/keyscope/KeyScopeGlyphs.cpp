// The speed-button pictures of the KeyScope window. Painted without antialiasing: a blended
// edge pixel would be neither the letter's colour nor the olive that the button leaves out.
#include "KeyScopeGlyphs.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <vcl/Buttons.h>

namespace keyscope {
namespace {

const QColor kGrey(128, 128, 128);
const QColor kShadowWhite(255, 255, 255);

QFont GlyphFont(int pixelSize) {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setBold(true);
  font.setPixelSize(pixelSize);
  font.setStyleStrategy(QFont::NoAntialias);
  return font;
}

// The letter A of the tree-font glyph, as strokes inside a 16 x 16 cell at x0.
void PaintLetterA(QPainter& p, int x0, int dx, int dy, const QColor& colour) {
  QPen pen(colour);
  pen.setWidth(2);
  pen.setCapStyle(Qt::FlatCap);
  pen.setJoinStyle(Qt::MiterJoin);
  p.setPen(pen);
  const int ox = x0 + dx;
  p.drawLine(QPoint(ox + 2, 13 + dy), QPoint(ox + 7, 2 + dy));
  p.drawLine(QPoint(ox + 8, 2 + dy), QPoint(ox + 13, 13 + dy));
  p.drawLine(QPoint(ox + 5, 9 + dy), QPoint(ox + 10, 9 + dy));
}

// The information sign inside a 20 x 20 cell at x0: a filled disc with a dotted i cut into it.
void PaintInfoSign(QPainter& p, int x0, const QColor& disc, const QColor& letter) {
  p.setPen(Qt::NoPen);
  p.setBrush(disc);
  p.drawEllipse(QRect(x0 + 1, 1, 17, 17));
  p.setBrush(letter);
  p.drawRect(QRect(x0 + 8, 4, 3, 3));    // the dot
  p.drawRect(QRect(x0 + 8, 8, 3, 7));    // the stem
  p.drawRect(QRect(x0 + 7, 8, 1, 1));    // the serif at the top left
  p.drawRect(QRect(x0 + 7, 14, 5, 1));   // the foot
}

}  // namespace

QImage TreeFontGlyph() {
  QImage image = vcl::GlyphCanvas(32, 16);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing, false);
  PaintLetterA(p, 0, 0, 0, Qt::black);
  // The greyed form: a white copy one pixel down and right under a grey letter, as a
  // disabled control draws its picture.
  PaintLetterA(p, 16, 1, 1, kShadowWhite);
  PaintLetterA(p, 16, 0, 0, kGrey);
  return image;
}

QImage MemoFontGlyph() {
  QImage image = vcl::GlyphCanvas(24, 24);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setRenderHint(QPainter::TextAntialiasing, false);
  p.setFont(GlyphFont(11));
  // Stepped from the top left to the bottom right, clear of the bottom row.
  p.setPen(QColor(255, 0, 0));
  p.drawText(QRect(0, 0, 10, 11), Qt::AlignCenter, QStringLiteral("A"));
  p.setPen(QColor(0, 0, 255));
  p.drawText(QRect(7, 6, 10, 11), Qt::AlignCenter, QStringLiteral("B"));
  p.setPen(kGrey);
  p.drawText(QRect(14, 12, 10, 11), Qt::AlignCenter, QStringLiteral("C"));
  return image;
}

QImage InfoGlyph() {
  QImage image = vcl::GlyphCanvas(40, 20);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing, false);
  PaintInfoSign(p, 0, QColor(0, 0, 255), Qt::white);
  PaintInfoSign(p, 20, kGrey, QColor(192, 192, 192));
  return image;
}

}  // namespace keyscope
