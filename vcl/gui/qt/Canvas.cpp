// TCanvas's primitives on Qt: a QPainter over a QImage that shares a bitmap's pixels, without
// antialiasing, or over a control's widget while it paints, as Qt draws its own widgets.
#include "QtImpl.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <QApplication>
#include <QCommonStyle>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include <vcl/gui/CanvasSystem.h>

namespace vcl {

// No pixels are copied: drawing on the image changes the bitmap, whose pixel memory must stay in
// place while the image is used. The row length is passed because Qt would otherwise assume rows
// aligned to four bytes.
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
  // After the conversion a pixel takes three bytes, which the copy below counts on.
  const QImage rgb = Image.convertToFormat(QImage::Format_RGB888);
  TBitmap bitmap(rgb.width(), rgb.height(), clBlack);
  // Row by row, since the two may pad their rows differently: 5 pixels are 15 bytes, but a Qt row
  // takes 16.
  for (int y = 0; y < rgb.height(); ++y)
    std::copy_n(rgb.constScanLine(y), static_cast<size_t>(rgb.width()) * 3, bitmap.ScanLine(y));
  return bitmap;
}

QImage PartImage(const TBitmap& Bitmap, const TRect& Source, TColor Transparent) {
  const TRect part{std::max(Source.left, 0), std::max(Source.top, 0),
                   std::min(Source.right, Bitmap.Width()),
                   std::min(Source.bottom, Bitmap.Height())};
  if (part.right <= part.left || part.bottom <= part.top) return QImage();
  QImage image = ToQImage(Bitmap).copy(ToQRect(part)).convertToFormat(QImage::Format_ARGB32);
  if (Transparent == clNone) return image;
  const QRgb transparent = ColorToQColor(Transparent).rgb() & 0x00FFFFFFu;
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x)
      if ((line[x] & 0x00FFFFFFu) == transparent) line[x] = qRgba(0, 0, 0, 0);
  }
  return image;
}

QPixmap PartImage(const TBitmap& Bitmap, const TRect& Source, TColor Transparent, qreal Scale) {
  const QPixmap plain = QPixmap::fromImage(PartImage(Bitmap, Source, Transparent));
  if (!(Scale > 1.0) || plain.isNull()) return plain;
  const QSize device(static_cast<int>(std::lround(plain.width() * Scale)),
                     static_cast<int>(std::lround(plain.height() * Scale)));
  QPixmap image;
  if (Bitmap.HasDrawing()) {
    // Drawn at the next whole scale; a fractional one is that, made smaller smoothly.
    const auto whole = static_cast<int32_t>(std::ceil(Scale - 1e-6));
    const TRect scaled{Source.left * whole, Source.top * whole, Source.right * whole,
                       Source.bottom * whole};
    image = QPixmap::fromImage(PartImage(Bitmap.Scaled(whole), scaled, Transparent));
  } else {
    image = plain;
  }
  if (image.size() != device)
    image = image.scaled(device, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  image.setDevicePixelRatio(Scale);
  return image;
}

QPixmap DisabledImage(const QPixmap& Image) {
  if (Image.isNull()) return Image;
  QStyleOption option;
  option.palette = QApplication::palette();
  QPixmap greyed = QApplication::style()->generatedIconPixmap(QIcon::Disabled, Image, &option);
  greyed.setDevicePixelRatio(Image.devicePixelRatio());
  return greyed;
}

namespace {

QColor QtColor(TColor Color) { return ColorToQColor(Color); }

// The primitives over a painter: a new one on the bitmap's image for each call, or the
// widget's for the whole paint event.
class TQtCanvas : public TCanvasSystem {
 public:
  explicit TQtCanvas(TBitmap& Target) : FImage(ImageOf(Target)) {}
  TQtCanvas(QPainter& Painter, QWidget* Widget, const QStyleOptionToolButton* Face)
      : FWidget(Widget), FPainter(&Painter), FFace(Face) {}

  void Line(TPoint From, TPoint To, const TStroke& Pen) override {
    if (!Pen.Visible()) return;
    auto step = [](int32_t D) { return D > 0 ? 1 : D < 0 ? -1 : 0; };
    Paint([&](QPainter& p) {
      if (!FPainter) {
        // Qt leaves out the pixel at the smaller coordinate of a flat-ended line, whichever end
        // it is: a level or upright line going left or up is drawn as the same pixels going
        // right or down.
        TPoint from = From, to = To;
        if ((From.y == To.y && To.x < From.x) || (From.x == To.x && To.y < From.y)) {
          const TPoint back{step(From.x - To.x), step(From.y - To.y)};
          from = {To.x + back.x, To.y + back.y};
          to = {From.x + back.x, From.y + back.y};
        }
        p.setPen(BitmapPen(Pen));
        p.drawLine(QPoint(from.x, from.y), QPoint(to.x, to.y));
        return;
      }
      // A widget's lines as Qt draws them, both ends included: so the last pixel before To.
      if (From.x == To.x && From.y == To.y) return;
      QPen pen(QtColor(Pen.Color));
      pen.setWidth(Pen.Width);
      p.setPen(pen);
      p.drawLine(QPoint(From.x, From.y),
                 QPoint(To.x - step(To.x - From.x), To.y - step(To.y - From.y)));
    });
  }

  void Rectangle(const TRect& Rect, const TStroke& Pen, TColor Fill) override {
    Figure(
        Pen, Fill,
        [&](QPainter& p, const QRectF& box) {
          if (FPainter) {
            p.drawRect(box);
          } else {
            p.drawRect(ToQRect(Rect));
          }
        },
        Rect);
  }

  void RoundRect(const TRect& Rect, int32_t CornerWidth, int32_t CornerHeight, const TStroke& Pen,
                 TColor Fill) override {
    Figure(
        Pen, Fill,
        [&](QPainter& p, const QRectF& box) {
          const qreal rx = CornerWidth / 2.0, ry = CornerHeight / 2.0;
          if (FPainter) {
            p.drawRoundedRect(box, rx, ry);
          } else {
            p.drawRoundedRect(ToQRect(Rect), rx, ry);
          }
        },
        Rect);
  }

  void Ellipse(const TRect& Rect, const TStroke& Pen, TColor Fill) override {
    Figure(
        Pen, Fill,
        [&](QPainter& p, const QRectF& box) {
          if (FPainter) {
            p.drawEllipse(box);
          } else {
            p.drawEllipse(ToQRect(Rect));
          }
        },
        Rect);
  }

  void FillRect(const TRect& Rect, TColor Fill) override {
    if (Fill == clNone) return;
    Paint([&](QPainter& p) { p.fillRect(ToQRect(Rect), QtColor(Fill)); });
  }

  TPoint TextExtent(const std::string& Text, const TFont& Font) override {
    const QFontMetrics metrics(QtFont(Font), Device());
    return {metrics.horizontalAdvance(ToQString(Text)), metrics.height()};
  }

  void TextOut(int32_t X, int32_t Y, const std::string& Text, const TFont& Font) override {
    Paint([&](QPainter& p) {
      p.setFont(QtFont(Font));
      p.setPen(QtColor(Font.Color()));
      p.drawText(QPoint(X, Y + p.fontMetrics().ascent()), ToQString(Text));
    });
  }

  void TextRect(const TRect& Rect, const std::string& Text, const TFont& Font,
                TAlignment Alignment) override {
    Paint([&](QPainter& p) {
      p.setFont(QtFont(Font));
      p.setPen(QtColor(Font.Color()));
      const Qt::Alignment horizontal = Alignment == taCenter         ? Qt::AlignHCenter
                                       : Alignment == taRightJustify ? Qt::AlignRight
                                                                     : Qt::AlignLeft;
      p.drawText(ToQRect(Rect),
                 static_cast<int>(horizontal | Qt::AlignVCenter | Qt::TextSingleLine),
                 ToQString(Text));
    });
  }

  void Draw(int32_t X, int32_t Y, const TBitmap& Bitmap, const TRect& Source, TColor Transparent,
            bool Disabled) override {
    Paint([&](QPainter& p) {
      if (!FPainter) {
        QImage image = PartImage(Bitmap, Source, Transparent);
        if (Disabled && !image.isNull()) image = DisabledImage(QPixmap::fromImage(image)).toImage();
        p.drawImage(QPoint(X, Y), image);
        return;
      }
      // The picture at the screen's resolution.
      const qreal scale = std::max(p.device()->devicePixelRatioF(), 1.0);
      QPixmap image = PartImage(Bitmap, Source, Transparent, scale);
      if (Disabled) image = DisabledImage(image);
      p.drawPixmap(QPoint(X, Y), image);
    });
  }

  TPoint ButtonFace(const TRect& Rect, bool Down) override {
    QStyleOptionToolButton option;
    if (FFace) {
      option = *FFace;
    } else {
      if (FWidget) option.initFrom(FWidget);
      option.state |= QStyle::State_Enabled;
    }
    option.rect = ToQRect(Rect);
    option.state &= ~(QStyle::State_Sunken | QStyle::State_Raised);
    option.state |= Down ? QStyle::State_Sunken : QStyle::State_Raised;
    // The face alone: the caption and the picture are the caller's.
    option.icon = QIcon();
    option.text.clear();
    option.subControls = QStyle::SC_ToolButton;
    option.features = QStyleOptionToolButton::None;
    QStyle* style = Style();
    Paint([&](QPainter& p) {
      style->drawComplexControl(QStyle::CC_ToolButton, &option, &p, FWidget);
    });
    if (!Down) return {0, 0};
    return {style->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &option, FWidget),
            style->pixelMetric(QStyle::PM_ButtonShiftVertical, &option, FWidget)};
  }

 private:
  template <class Draw>
  void Paint(const Draw& Drawing) {
    if (FPainter) {
      FPainter->save();
      Drawing(*FPainter);
      FPainter->restore();
      return;
    }
    if (FImage.isNull()) return;
    QPainter painter(&FImage);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    Drawing(painter);
  }

  // A figure's pen and brush. On a widget the figure is smoothed, its pen drawn on the box
  // through the middle of its edge pixels; on a bitmap it has flat ends and sharp corners.
  template <class Draw>
  void Figure(const TStroke& Pen, TColor Fill, const Draw& Drawing, const TRect& Rect) {
    Paint([&](QPainter& p) {
      if (!Pen.Visible()) {
        p.setPen(Qt::NoPen);
      } else if (FPainter) {
        QPen pen(QtColor(Pen.Color));
        pen.setWidth(Pen.Width);
        p.setPen(pen);
      } else {
        p.setPen(BitmapPen(Pen));
      }
      p.setBrush(Fill == clNone ? QBrush(Qt::NoBrush) : QBrush(QtColor(Fill)));
      const int w = Rect.right - Rect.left, h = Rect.bottom - Rect.top;
      const QRectF box(Rect.left + 0.5, Rect.top + 0.5, std::max(w - 1, 0), std::max(h - 1, 0));
      if (FPainter) p.setRenderHint(QPainter::Antialiasing);
      Drawing(p, box);
    });
  }

  static QPen BitmapPen(const TStroke& Pen) {
    QPen pen(QtColor(Pen.Color));
    pen.setWidth(Pen.Width);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
  }

  // Letters on a bitmap are not smoothed either.
  QFont QtFont(const TFont& Font) const {
    QFont font = FontToQFont(Font);
    if (!FPainter) font.setStyleStrategy(QFont::NoAntialias);
    return font;
  }

  QPaintDevice* Device() {
    if (FPainter) return FPainter->device();
    return FImage.isNull() ? nullptr : &FImage;
  }

  static QStyle* Style() {
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) return QApplication::style();
    static QCommonStyle plain;  // a bitmap drawn before the application exists
    return &plain;
  }

  QImage FImage;  // over the bitmap's pixels
  QWidget* FWidget = nullptr;
  QPainter* FPainter = nullptr;
  const QStyleOptionToolButton* FFace = nullptr;
};

}  // namespace

std::unique_ptr<TCanvasSystem> MakeBitmapCanvas(TBitmap& Target) {
  return std::make_unique<TQtCanvas>(Target);
}

void PaintControl(TControl& Control, QWidget* Widget, const TControlPainting& Painting,
                  const QStyleOptionToolButton* Face) {
  QPainter painter(Widget);
  TCanvas canvas(std::make_unique<TQtCanvas>(painter, Widget, Face));
  canvas.Font().Assign(Control.Font());
  canvas.Font().SetColor(QColorToColor(Widget->palette().color(QPalette::WindowText)));
  Painting(canvas);
}

}  // namespace vcl
