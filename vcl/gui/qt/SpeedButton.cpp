// TSpeedButton on Qt: a tool button that never takes the focus, painted by the speed button
// on the style's tool button face. It also holds the glyph as its icon, which draws the glyph
// for the device pixel ratio it is asked for: a glyph that keeps its drawing is drawn again at
// that many device pixels, any other is scaled smoothly, so that a screen at scale 2 shows no
// doubled pixels (the button's own painting does the same).
#include "QtImpl.h"

#include <algorithm>
#include <cmath>
#include <map>

#include <QIcon>
#include <QIconEngine>
#include <QPainter>
#include <QStyleOption>
#include <QToolButton>

namespace vcl {

QPixmap GlyphImage(const TBitmap& Glyph, int NumGlyphs, int Index, qreal Scale) {
  if (Glyph.Empty() || NumGlyphs < 1 || Index < 0 || Index >= NumGlyphs) return QPixmap();
  const int width = Glyph.Width() / NumGlyphs;
  if (width < 1) return QPixmap();
  return PartImage(Glyph, {Index * width, 0, (Index + 1) * width, Glyph.Height()},
                   GlyphTransparentColor(Glyph), Scale);
}

QPixmap GlyphImage(const TBitmap& Glyph, int NumGlyphs, int Index) {
  return GlyphImage(Glyph, NumGlyphs, Index, 1.0);
}

namespace {

// The speed button's icon: the glyph's normal image, and its disabled image where the strip has
// one (with one image the style greys the normal one), at any device pixel ratio.
class TGlyphIconEngine : public QIconEngine {
 public:
  TGlyphIconEngine(const TBitmap& Glyph, int NumGlyphs) : FGlyph(Glyph), FNumGlyphs(NumGlyphs) {}

  QSize Natural() const {
    return FNumGlyphs < 1 ? QSize() : QSize(FGlyph.Width() / FNumGlyphs, FGlyph.Height());
  }

  QPixmap At(QIcon::Mode Mode, qreal Scale) {
    const bool ownDisabled = Mode == QIcon::Disabled && FNumGlyphs >= 2;
    const auto key =
        std::make_pair(static_cast<int>(std::lround(Scale * 100)), Mode == QIcon::Disabled);
    auto found = FCache.find(key);
    if (found != FCache.end()) return found->second;
    QPixmap image = GlyphImage(FGlyph, FNumGlyphs, ownDisabled ? 1 : 0, Scale);
    if (Mode == QIcon::Disabled && !ownDisabled) image = DisabledImage(image);
    FCache.emplace(key, image);
    return image;
  }

  // Size is in device pixels: the scale is how many times the natural size fits in it.
  QPixmap pixmap(const QSize& Size, QIcon::Mode Mode, QIcon::State) override {
    const QSize natural = Natural();
    if (natural.isEmpty()) return QPixmap();
    const qreal scale = std::min(static_cast<qreal>(Size.width()) / natural.width(),
                                 static_cast<qreal>(Size.height()) / natural.height());
    QPixmap image = At(Mode, std::max(scale, 1.0));
    image.setDevicePixelRatio(1.0);  // the caller sets the ratio it asked for
    return image;
  }

  QPixmap scaledPixmap(const QSize&, QIcon::Mode Mode, QIcon::State, qreal Scale) override {
    return At(Mode, std::max(Scale, 1.0));
  }

  void paint(QPainter* Painter, const QRect& Rect, QIcon::Mode Mode, QIcon::State) override {
    const qreal scale = Painter->device() ? Painter->device()->devicePixelRatioF() : 1.0;
    const QPixmap image = At(Mode, std::max(scale, 1.0));
    const QSize size = Natural().scaled(Rect.size(), Qt::KeepAspectRatio);
    Painter->drawPixmap(QRect(QPoint(Rect.x() + (Rect.width() - size.width()) / 2,
                                     Rect.y() + (Rect.height() - size.height()) / 2),
                              size),
                        image);
  }

  QSize actualSize(const QSize& Size, QIcon::Mode, QIcon::State) override {
    return Natural().boundedTo(Size);
  }

  QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return {Natural()}; }
  bool isNull() override { return Natural().isEmpty(); }
  QIconEngine* clone() const override { return new TGlyphIconEngine(FGlyph, FNumGlyphs); }
  QString key() const override { return QStringLiteral("vclglyph"); }

 private:
  TBitmap FGlyph;
  int FNumGlyphs;
  std::map<std::pair<int, bool>, QPixmap> FCache;  // by scale in hundredths and disabledness
};

}  // namespace

// The tool button keeps the input, the hover look of the face, the icon and the text (which a
// screen reader and the tests read); the speed button paints the face's contents itself.
class TSpeedButton::TPainter : public QToolButton {
 public:
  TSpeedButton* FOwner = nullptr;  // set by the button once it exists

 protected:
  void paintEvent(QPaintEvent* Event) override {
    if (!FOwner) {
      QToolButton::paintEvent(Event);
      return;
    }
    QStyleOptionToolButton face;
    initStyleOption(&face);
    PaintControl(
        *FOwner, this, [this](TCanvas& Canvas) { FOwner->Paint(Canvas, isDown(), isEnabled()); },
        &face);
  }
};

TSpeedButton::TSpeedButton(TComponent* AOwner)
    : TControl(AOwner, MakeImpl(new TPainter, QPalette::Button)) {  // owned by the control
  static_cast<TPainter*>(WidgetOf(this))->FOwner = this;
  QToolButton* button = ButtonWidget(this);
  button->setFocusPolicy(Qt::NoFocus);
  button->setToolButtonStyle(Qt::ToolButtonIconOnly);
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
  ApplyHint();
}

void TSpeedButton::ApplyGlyph() {
  QToolButton* button = ButtonWidget(this);
  if (!button) return;
  // The glyph's colours are fixed: its face is too, so that a black letter never stands on a
  // dark desktop's buttons.
  const bool hasGlyph = !GlyphImage(FGlyph, FNumGlyphs, 0).isNull();
  if (Peer(this)->FixedPicture != hasGlyph) {
    Peer(this)->FixedPicture = hasGlyph;
    ApplyColor();
  }
  if (!hasGlyph) {
    button->setIcon(QIcon());
    return;
  }
  auto* engine = new TGlyphIconEngine(FGlyph, FNumGlyphs);  // owned by the icon
  button->setIconSize(engine->Natural());
  button->setIcon(QIcon(engine));
}

}  // namespace vcl
