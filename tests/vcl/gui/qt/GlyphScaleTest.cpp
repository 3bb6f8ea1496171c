// The speed buttons' glyphs on a screen of two device pixels per pixel (QT_SCALE_FACTOR=2, set
// before each test's application object starts): the icon holds twice the pixels each way, the
// programs' drawn glyphs drawn again at that resolution rather than their pixels doubled, and the
// button shows exactly that picture.
#include <string>

#include <QToolButton>

#include <KeyScopeGlyphs.h>
#include <TrafficGlyph.h>

#include "QtImpl.h"

#include "GuiTest.h"

namespace {

// The glyph's image at scale 1 with each pixel made a block of 2 x 2.
QImage Doubled(const QImage& Image) {
  return Image.scaled(Image.size() * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

QImage Argb(const QPixmap& Pixmap) {
  return Pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
}

// Whether Picture's opaque pixels all stand in Screen with their top left at X, Y.
bool ShownAt(const QImage& Screen, const QImage& Picture, int X, int Y) {
  for (int y = 0; y < Picture.height(); ++y)
    for (int x = 0; x < Picture.width(); ++x) {
      const QRgb p = Picture.pixel(x, y);
      if (qAlpha(p) == 255 && (Screen.pixel(X + x, Y + y) & 0xFFFFFFu) != (p & 0xFFFFFFu))
        return false;
    }
  return true;
}

bool ShownSomewhere(const QImage& Screen, const QImage& Picture) {
  for (int y = 0; y + Picture.height() <= Screen.height(); ++y)
    for (int x = 0; x + Picture.width() <= Screen.width(); ++x)
      if (ShownAt(Screen, Picture, x, y)) return true;
  return false;
}

class GlyphScaleTest : public gui_test::GuiTest {
 protected:
  void SetUp() override {
    setenv("QT_SCALE_FACTOR", "2", 1);  // read when the application starts
    GuiTest::SetUp();
    form = App().CreateForm<vcl::TForm>();
    form->SetBounds(10, 10, 300, 200);
  }
  vcl::TSpeedButton* Button(const vcl::TBitmap& Glyph, int NumGlyphs) {
    auto* button = new vcl::TSpeedButton(form);  // owned by the form
    button->SetParent(form);
    button->SetBounds(10, 10, 30, 30);
    button->SetGlyph(Glyph);
    button->SetNumGlyphs(NumGlyphs);
    return button;
  }
  vcl::TForm* form = nullptr;
};

struct TGlyphRow {
  const char* name;
  vcl::TBitmap glyph;
  int count;
  bool slanted;  // has slanted edges or letters, which a finer drawing steps more finely
};

std::vector<TGlyphRow> ProgramGlyphs() {
  return {{"KeyScope tree font", keyscope::TreeFontGlyph(), 2, true},
          {"KeyScope memo font", keyscope::MemoFontGlyph(), 1, true},
          {"KeyScope about", keyscope::InfoGlyph(), 2, true},
          {"Traffic about", TrafficInfoGlyph(), 2, false}};
}

TEST_F(GlyphScaleTest, TheScreenHasTwoDevicePixelsPerPixel) {
  EXPECT_DOUBLE_EQ(qApp->devicePixelRatio(), 2.0) << "QT_SCALE_FACTOR was not taken";
}

TEST_F(GlyphScaleTest, ProgramGlyphsAreDrawnAtTheDeviceResolution) {
  for (const TGlyphRow& row : ProgramGlyphs()) {
    SCOPED_TRACE(row.name);
    ASSERT_TRUE(row.glyph.HasDrawing());
    vcl::TSpeedButton* button = Button(row.glyph, row.count);
    QToolButton* widget = vcl::ButtonWidget(button);
    const QSize natural(row.glyph.Width() / row.count, row.glyph.Height());
    EXPECT_EQ(widget->iconSize(), natural);
    for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled}) {
      SCOPED_TRACE(mode == QIcon::Normal ? "normal" : "disabled");
      const QPixmap pixmap = widget->icon().pixmap(natural, widget->devicePixelRatioF(), mode);
      EXPECT_EQ(pixmap.size(), natural * 2);
      EXPECT_DOUBLE_EQ(pixmap.devicePixelRatio(), 2.0);
      if (row.count < 2 && mode == QIcon::Disabled) continue;  // greyed by the style
      const int index = mode == QIcon::Normal ? 0 : 1;
      const QImage image = Argb(pixmap);
      EXPECT_EQ(image, Argb(vcl::GlyphImage(row.glyph.Scaled(2), row.count, index)));
      const QImage doubled = Doubled(Argb(vcl::GlyphImage(row.glyph, row.count, index)));
      if (row.slanted) {
        EXPECT_NE(image, doubled) << "the pixels of scale 1 doubled";
      } else {
        EXPECT_EQ(image, doubled) << "rectangles drawn at scale 2 are their blocks";
      }
    }
  }
}

TEST_F(GlyphScaleTest, TheButtonShowsTheFinerPicture) {
  const vcl::TBitmap glyph = keyscope::TreeFontGlyph();
  vcl::TSpeedButton* button = Button(glyph, 2);
  form->Show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(vcl::WidgetOf(form)));
  const QPixmap shot = vcl::WidgetOf(button)->grab();
  EXPECT_DOUBLE_EQ(shot.devicePixelRatio(), 2.0);
  EXPECT_EQ(shot.size(), QSize(60, 60));
  const QImage screen = Argb(shot);
  EXPECT_TRUE(ShownSomewhere(screen, Argb(vcl::GlyphImage(glyph.Scaled(2), 2, 0))));
  EXPECT_FALSE(ShownSomewhere(screen, Doubled(Argb(vcl::GlyphImage(glyph, 2, 0)))));
}

TEST_F(GlyphScaleTest, APlainBitmapIsScaledSmoothly) {
  vcl::TBitmap strip = vcl::GlyphCanvas(20, 10);
  for (int y = 2; y < 8; ++y) strip.SetPixel(5, y, vcl::clRed);
  ASSERT_FALSE(strip.HasDrawing());
  vcl::TSpeedButton* button = Button(strip, 2);
  QToolButton* widget = vcl::ButtonWidget(button);
  const QPixmap pixmap = widget->icon().pixmap(QSize(10, 10), 2.0);
  EXPECT_EQ(pixmap.size(), QSize(20, 20));
  // Smoothly: the red stroke's edge is partly transparent, which doubled pixels never are.
  const QImage image = Argb(pixmap);
  int partial = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const int alpha = qAlpha(image.pixel(x, y));
      partial += alpha > 0 && alpha < 255;
    }
  EXPECT_GT(partial, 0);
}

}  // namespace
