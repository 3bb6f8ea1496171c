// TCanvas on Qt: a QPainter on a QImage that shares the bitmap's pixels, without antialiasing.
#include "QtImpl.h"

#include <QPainter>

namespace vcl {

QImage ImageOf(TBitmap& Bitmap) {
  if (Bitmap.Empty()) return QImage();
  return QImage(Bitmap.ScanLine(0), Bitmap.Width(), Bitmap.Height(), Bitmap.BytesPerLine(),
                QImage::Format_RGB888);
}

QImage ToQImage(const TBitmap& Bitmap) {
  if (Bitmap.Empty()) return QImage();
  // A deep copy: the image outlives nothing of the bitmap.
  return QImage(Bitmap.ScanLine(0), Bitmap.Width(), Bitmap.Height(), Bitmap.BytesPerLine(),
                QImage::Format_RGB888)
      .copy();
}

TBitmap FromQImage(const QImage& Image) {
  if (Image.isNull()) return TBitmap();
  const QImage rgb = Image.convertToFormat(QImage::Format_RGB888);
  TBitmap bitmap(rgb.width(), rgb.height(), clBlack);
  for (int y = 0; y < rgb.height(); ++y)
    std::copy_n(rgb.constScanLine(y), static_cast<size_t>(rgb.width()) * 3, bitmap.ScanLine(y));
  return bitmap;
}

class TCanvas::TImpl {
 public:
  explicit TImpl(TBitmap& Target) : Image(ImageOf(Target)) {}
  QImage Image;  // over the bitmap's pixels

  // A painter set up with the canvas's pen, brush and font as they are now.
  void Paint(TCanvas& Canvas, const std::function<void(QPainter&)>& Draw) {
    if (Image.isNull()) return;
    QPainter painter(&Image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    const TPen& pen = Canvas.Pen();
    if (pen.Style() == psClear || pen.Width() == 0) {
      painter.setPen(Qt::NoPen);
    } else {
      QPen qpen(ColorToQColor(pen.Color()));
      qpen.setWidth(Canvas.DeviceLength(pen.Width()));
      qpen.setCapStyle(Qt::FlatCap);
      qpen.setJoinStyle(Qt::MiterJoin);
      painter.setPen(qpen);
    }
    if (Canvas.Brush().Style() == bsClear) {
      painter.setBrush(Qt::NoBrush);
    } else {
      painter.setBrush(ColorToQColor(Canvas.Brush().Color()));
    }
    Draw(painter);
  }
};

TCanvas::TCanvas(TBitmap& Target, int32_t Scale)
    : FTarget(&Target), FScale(std::max(Scale, 1)), FImpl(std::make_unique<TImpl>(Target)) {}
TCanvas::~TCanvas() = default;

void TCanvas::MoveTo(int32_t X, int32_t Y) { FPenPos = {X, Y}; }

void TCanvas::LineTo(int32_t X, int32_t Y) {
  TPoint from, to;
  DeviceLine(FPenPos, {X, Y}, FPen.Width(), from, to);
  FImpl->Paint(*this, [&](QPainter& p) { p.drawLine(QPoint(from.x, from.y), QPoint(to.x, to.y)); });
  FPenPos = {X, Y};
}

void TCanvas::Rectangle(const TRect& Rect) {
  FImpl->Paint(*this, [&](QPainter& p) { p.drawRect(ToQRect(DeviceRect(Rect))); });
}

void TCanvas::Ellipse(const TRect& Rect) {
  FImpl->Paint(*this, [&](QPainter& p) { p.drawEllipse(ToQRect(DeviceRect(Rect))); });
}

void TCanvas::FillRect(const TRect& Rect) {
  FImpl->Paint(*this, [&](QPainter& p) {
    if (FBrush.Style() != bsClear)
      p.fillRect(ToQRect(DeviceRect(Rect)), ColorToQColor(FBrush.Color()));
  });
}

void TCanvas::TextRect(const TRect& Rect, const std::string& Text, TAlignment Alignment) {
  FImpl->Paint(*this, [&](QPainter& p) {
    TFont scaled;
    scaled.Assign(FFont);
    scaled.SetHeight(DeviceLength(FFont.Height()));
    QFont font = FontToQFont(scaled);
    font.setStyleStrategy(QFont::NoAntialias);
    p.setFont(font);
    p.setPen(ColorToQColor(FFont.Color()));
    const Qt::Alignment horizontal = Alignment == taCenter         ? Qt::AlignHCenter
                                     : Alignment == taRightJustify ? Qt::AlignRight
                                                                   : Qt::AlignLeft;
    p.drawText(ToQRect(DeviceRect(Rect)),
               static_cast<int>(horizontal | Qt::AlignVCenter | Qt::TextSingleLine),
               ToQString(Text));
  });
}

}  // namespace vcl
