// Fonts and colours in Qt terms: the stored font name stays as given while the
// drawing uses the installed font with its metrics.
#include <QFontInfo>

#include "QtImpl.h"

#include "GuiTest.h"

namespace {

using FontColorTest = gui_test::GuiTest;

TEST_F(FontColorTest, FontNamesMapToTheInstalledFontsWithTheirMetrics) {
  struct Row {
    const char* name;
    const char* family;
  };
  // The lower-case row checks that the lookup ignores case, and also that the name keeps the
  // spelling it was given.
  for (const Row& row :
       {Row{"MS Sans Serif", "Liberation Sans"}, Row{"Arial", "Liberation Sans"},
        Row{"System", "Liberation Sans"}, Row{"ms sans serif", "Liberation Sans"},
        Row{"Times New Roman", "Liberation Serif"}, Row{"Courier New", "Liberation Mono"}}) {
    SCOPED_TRACE(row.name);
    vcl::TFont font;
    font.SetName(row.name);
    font.SetHeight(-16);
    const QFont drawn = vcl::FontToQFont(font);
    EXPECT_EQ(drawn.family(), row.family);
    // QFont::family only repeats the family asked for; QFontInfo reports the one the system really
    // matched, so this line fails on a machine without the fonts.
    EXPECT_EQ(QFontInfo(drawn).family(), row.family) << "installed (fonts-liberation)";
    EXPECT_EQ(drawn.pixelSize(), 16);
    EXPECT_EQ(font.Name(), row.name) << "the stored name is kept";
  }
  EXPECT_EQ(vcl::FontFamilyFor("DejaVu Sans"), "DejaVu Sans")
      << "other names go to the matcher as they are";
}

TEST_F(FontColorTest, HeightAndStyles) {
  vcl::TFont font;
  EXPECT_EQ(vcl::FontToQFont(font).pixelSize(), 11) << "the default height -11";
  // A positive height gives the same pixel size as a negative one would: 13 becomes 13 here, just
  // as -11 became 11 above.
  font.SetHeight(13);
  EXPECT_EQ(vcl::FontToQFont(font).pixelSize(), 13);
  font.SetStyle({vcl::fsBold, vcl::fsStrikeOut});
  QFont drawn = vcl::FontToQFont(font);
  EXPECT_TRUE(drawn.bold());
  EXPECT_FALSE(drawn.italic());
  EXPECT_FALSE(drawn.underline());
  EXPECT_TRUE(drawn.strikeOut());
  font.SetStyle({vcl::fsItalic, vcl::fsUnderline});
  font.SetPitch(vcl::fpFixed);
  drawn = vcl::FontToQFont(font);
  EXPECT_TRUE(drawn.italic());
  EXPECT_TRUE(drawn.underline());
  EXPECT_TRUE(drawn.fixedPitch());
}

TEST_F(FontColorTest, AControlsFontAndColourReachItsWidget) {
  vcl::TOwnedPtr<vcl::TForm> form(new vcl::TForm(&App()));
  auto* list = new vcl::TListBox(form.get());  // owned by the form
  list->SetParent(form.get());
  // The setters work directly on the control's own font, and nothing is assigned back afterwards.
  // Each change must reach the widget by itself, even though the form has not been shown.
  list->Font().SetName("Courier New");
  list->Font().SetHeight(-11);
  list->Font().SetColor(vcl::clRed);
  EXPECT_EQ(vcl::WidgetOf(list)->font().family(), "Liberation Mono");
  // The font's colour goes to the palette's Text role and the control's colour to Base, the roles
  // Qt draws a list's text and background with.
  EXPECT_EQ(vcl::WidgetOf(list)->palette().color(QPalette::Text), QColor(255, 0, 0));
  list->SetColor(vcl::clYellow);
  EXPECT_EQ(list->Color(), vcl::clYellow);
  EXPECT_EQ(vcl::WidgetOf(list)->palette().color(QPalette::Base), QColor(255, 255, 0));
  // Through the settings component's face, assigning a font copies it.
  vcl::IFontAndColor& face = *list;
  vcl::TFont other;
  other.SetName("Times New Roman");
  other.SetHeight(-19);
  other.SetStyle({vcl::fsBold});
  // Name, height and style must all arrive together: the list then draws in Liberation Serif, 19
  // pixels, bold, while its stored name is "Times New Roman".
  face.Font().Assign(other);
  EXPECT_EQ(list->Font().Name(), "Times New Roman");
  EXPECT_EQ(vcl::WidgetOf(list)->font().family(), "Liberation Serif");
  EXPECT_EQ(vcl::WidgetOf(list)->font().pixelSize(), 19);
  EXPECT_TRUE(vcl::WidgetOf(list)->font().bold());
  face.SetColor(vcl::clNavy);
  EXPECT_EQ(vcl::WidgetOf(list)->palette().color(QPalette::Base), QColor(0, 0, 128));
}

TEST_F(FontColorTest, ColoursInQtTerms) {
  struct Row {
    const char* name;
    vcl::TColor color;
    QColor expected;
  };
  // The two caption colours have fixed values, but clWindow, clBtnFace and clWindowText follow the
  // application's palette, so their expected values are read from it at run time. In the BGR row
  // the lowest byte, 0x12, is red.
  for (const Row& row :
       {Row{"clRed", vcl::clRed, QColor(255, 0, 0)}, Row{"clNavy", vcl::clNavy, QColor(0, 0, 128)},
        Row{"clOlive", vcl::clOlive, QColor(128, 128, 0)},
        Row{"BGR order", 0x00563412, QColor(0x12, 0x34, 0x56)},
        Row{"clActiveCaption", vcl::clActiveCaption, QColor(10, 36, 106)},
        Row{"clInactiveCaption", vcl::clInactiveCaption, QColor(128, 128, 128)},
        Row{"clWindow", vcl::clWindow, QGuiApplication::palette().color(QPalette::Base)},
        Row{"clBtnFace", vcl::clBtnFace, QGuiApplication::palette().color(QPalette::Button)},
        Row{"clWindowText", vcl::clWindowText, QGuiApplication::palette().color(QPalette::Text)}}) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(vcl::ColorToQColor(row.color), row.expected);
  }
  // The two odd cases differ in alpha: clNone is fully transparent, while an unknown system colour
  // gives opaque black. QColor's comparison includes alpha, so the second check would not accept a
  // transparent black.
  EXPECT_EQ(vcl::ColorToQColor(vcl::clNone).alpha(), 0);
  EXPECT_EQ(vcl::ColorToQColor(vcl::SystemColor(200)), QColor(0, 0, 0)) << "no such system colour";
}

}  // namespace
