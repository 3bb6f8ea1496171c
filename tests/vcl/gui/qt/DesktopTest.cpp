// The programs at home on a desktop: every control of KeyScope, Traffic and the About box is
// named to a screen reader through Qt's accessibility interface, and on a dark palette the
// controls whose design names system colours take the palette's while those whose design
// fixes a colour keep the design's, with the design's partner colour where the palette's would
// not be readable with it.
#include <string>
#include <vector>

#include <QAccessible>
#include <QLabel>
#include <QToolButton>

#include <AboutPelton.h>
#include <KeyScopeM.h>
#include <TrafficM.h>

#include "QtImpl.h"

#include "GuiTest.h"

namespace {

QString AccessibleText(QWidget* Widget, QAccessible::Text Kind) {
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(Widget);
  return face ? face->text(Kind) : QString();
}

// The form and every control it owns.
std::vector<vcl::TControl*> ControlsOf(vcl::TForm& Form) {
  std::vector<vcl::TControl*> controls{&Form};
  for (int i = 0; i < Form.ComponentCount(); ++i)
    if (auto* control = dynamic_cast<vcl::TControl*>(Form.Components(i)))
      controls.push_back(control);
  return controls;
}

class DesktopTest : public gui_test::GuiTest {
 protected:
  TfrmKeyScopeMain& KeyScope() {
    App().CreateForm<TfrmKeyScopeMain>(frmKeyScopeMain);
    return *frmKeyScopeMain;
  }
  TfrmTrafficMain& Traffic() {
    App().CreateForm<TfrmTrafficMain>(frmTrafficMain);
    return *frmTrafficMain;
  }
  void TearDown() override {
    GuiTest::TearDown();
    frmKeyScopeMain = nullptr;
    frmTrafficMain = nullptr;
  }
};

TEST_F(DesktopTest, EveryControlOfTheProgramsIsNamed) {
  std::vector<vcl::TForm*> forms{&KeyScope(), &Traffic(),
                                 TfrmAboutPelton::CreateWithCaption("About KeyScope")};
  for (vcl::TForm* form : forms) {
    SCOPED_TRACE(form->Name());
    form->Show();
    const std::vector<vcl::TControl*> controls = ControlsOf(*form);
    EXPECT_GE(controls.size(), 3u);
    for (vcl::TControl* control : controls) {
      SCOPED_TRACE(control->Name());
      EXPECT_FALSE(AccessibleText(vcl::WidgetOf(control), QAccessible::Name).trimmed().isEmpty());
    }
  }
  // The arrows of the up-down are named too.
  EXPECT_EQ(AccessibleText(vcl::UpButton(frmKeyScopeMain->udLevels), QAccessible::Name), "Up");
  EXPECT_EQ(AccessibleText(vcl::DownButton(frmKeyScopeMain->udLevels), QAccessible::Name), "Down");
}

TEST_F(DesktopTest, NamesComeFromTheCaptionTheLabelOrTheHint) {
  TfrmKeyScopeMain& k = KeyScope();
  TfrmTrafficMain& t = Traffic();
  struct Row {
    vcl::TControl* control;
    const char* name;
    const char* description;
  } rows[] = {
      {&k, "KeyScope (demo using TVellum)", ""},
      {k.btnDisplay, "Display Registry", ""},  // its caption
      {k.Label1, "MaxLevels:", ""},            // a label's caption
      {k.edLevels, "MaxLevels:", ""},          // the label that names it
      // Qt on Linux names a combo box by its text and says the hint as its description.
      {k.cbHKEY, "HKEY_CURRENT_USER", "Registry root"},
      {k.edSubKey, "Subkey:", ""},                              // likewise
      {k.btnTreeFont, "Change tree font", "Change tree font"},  // no caption: its hint
      {k.SpeedButton1, "About KeyScope", "About KeyScope"},     //
      {k.Tree, "Registry keys and values",
       "Registry keys and values"},  // a hint not shown as a tip still names
      {k.Panel1, "Registry section to display",
       "Registry section to display"},  // a blank caption names nothing
      {t.btnEdit, "Edit", ""},          // the accelerator's ampersand left out
      {t.L4, "Signal 2, top lamp (L4)", "Signal 2, top lamp (L4)"},  //
      {t.edTraffic, "Sequence line to edit or add", "Sequence line to edit or add"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.control->Name());
    QWidget* widget = vcl::WidgetOf(row.control);
    EXPECT_EQ(AccessibleText(widget, QAccessible::Name), row.name);
    EXPECT_EQ(AccessibleText(widget, QAccessible::Description), row.description);
  }
}

TEST_F(DesktopTest, ANameFollowsTheCaptionTheLabelAndTheHintAsTheyChange) {
  auto* form = App().CreateForm<vcl::TForm>();
  auto* button = new vcl::TButton(form);  // owned by the form
  button->SetParent(form);
  button->SetCaption("&Start");
  button->SetHint("Runs the sequence");
  QWidget* widget = vcl::WidgetOf(button);
  EXPECT_EQ(AccessibleText(widget, QAccessible::Name), "Start");
  EXPECT_EQ(AccessibleText(widget, QAccessible::Description), "Runs the sequence");
  button->SetCaption("S&top");
  EXPECT_EQ(AccessibleText(widget, QAccessible::Name), "Stop");

  auto* edit = new vcl::TEdit(form);  // owned by the form
  edit->SetParent(form);
  edit->SetHint("Line");
  auto* label = new vcl::TLabel(form);  // owned by the form
  label->SetParent(form);
  label->SetCaption("&Sequence:");
  QWidget* field = vcl::WidgetOf(edit);
  EXPECT_EQ(AccessibleText(field, QAccessible::Name), "Line");
  label->SetFocusControl(edit);
  EXPECT_EQ(AccessibleText(field, QAccessible::Name), "Sequence:");
  EXPECT_EQ(AccessibleText(field, QAccessible::Description), "Line");
  EXPECT_EQ(vcl::LabelWidget(label)->buddy(), field);  // Alt+S moves the focus there
  label->SetCaption("&Line:");
  EXPECT_EQ(AccessibleText(field, QAccessible::Name), "Line:");
  label->SetFocusControl(nullptr);
  EXPECT_EQ(AccessibleText(field, QAccessible::Name), "Line");
  EXPECT_EQ(AccessibleText(field, QAccessible::Description), "Line");
}

// A dark desktop's palette, as a dark GTK theme gives it.
QPalette DarkPalette() {
  QPalette dark;
  const QColor window(53, 53, 53), base(35, 35, 35), text(238, 238, 236);
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    dark.setColor(group, QPalette::Window, window);
    dark.setColor(group, QPalette::WindowText, text);
    dark.setColor(group, QPalette::Base, base);
    dark.setColor(group, QPalette::Text, text);
    dark.setColor(group, QPalette::Button, window);
    dark.setColor(group, QPalette::ButtonText, text);
  }
  return dark;
}

class DarkDesktopTest : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    QApplication::setPalette(DarkPalette());
  }
};

TEST_F(DarkDesktopTest, SystemColoursFollowThePaletteAndFixedOnesKeepTheDesign) {
  TfrmKeyScopeMain& k = KeyScope();
  TfrmTrafficMain& t = Traffic();
  const QPalette dark = DarkPalette();
  const QColor white(255, 255, 255), black(0, 0, 0), blue(0, 0, 255), navy(0, 0, 128);
  const QColor face(212, 208, 200);  // clBtnFace of the classic scheme
  const QColor darkText = dark.color(QPalette::Text);
  struct Row {
    vcl::TControl* control;
    QPalette::ColorRole background;
    QColor backgroundColour, textColour;
    bool fillsBackground;
  } rows[] = {
      // clBtnFace and clWindowText: the desktop's.
      {&k, QPalette::Window, dark.color(QPalette::Window), darkText, true},
      {k.Panel1, QPalette::Window, dark.color(QPalette::Window), darkText, true},
      {&t, QPalette::Window, dark.color(QPalette::Window), darkText, true},
      {t.Panel2, QPalette::Window, dark.color(QPalette::Window), darkText, true},
      // clWindow and clWindowText: the desktop's too.
      {k.edSubKey, QPalette::Base, dark.color(QPalette::Base), darkText, true},
      {k.cbHKEY, QPalette::Base, dark.color(QPalette::Base), darkText, true},
      {t.edTraffic, QPalette::Base, dark.color(QPalette::Base), darkText, true},
      // Black text on clWindow: a white field, as designed.
      {k.Tree, QPalette::Base, white, black, true},
      {k.edLevels, QPalette::Base, white, black, true},
      {t.lbTraffic, QPalette::Base, white, black, true},
      // White on navy: both fixed already.
      {k.Memo1, QPalette::Base, navy, white, true},
      // Blue captions on the classic face.
      {k.btnDisplay, QPalette::Button, face, blue, true},
      {t.btnStart, QPalette::Button, face, blue, true},
      // Black labels on the panel: the label paints the panel's classic face behind itself.
      {k.Label1, QPalette::Window, face, black, true},
      // A glyph in fixed colours: the classic face.
      {k.btnTreeFont, QPalette::Button, face, black, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.control->Name());
    QWidget* widget = vcl::WidgetOf(row.control);
    const QPalette& palette = widget->palette();
    EXPECT_EQ(palette.color(QPalette::Active, row.background), row.backgroundColour);
    EXPECT_EQ(palette.color(QPalette::Inactive, row.background), row.backgroundColour);
    if (row.textColour.isValid() && !dynamic_cast<vcl::TSpeedButton*>(row.control)) {
      for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        EXPECT_EQ(palette.color(QPalette::Active, role), row.textColour);
    }
    EXPECT_EQ(widget->autoFillBackground(), row.fillsBackground);
  }
}

TEST_F(DesktopTest, OnALightPaletteTheDesignsColoursStandOnTheDesktops) {
  // Black and blue are readable on a light desktop's colours: nothing needs the classic ones.
  QPalette light;
  const QColor window(239, 239, 239), base(255, 255, 250), text(20, 20, 20);
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    light.setColor(group, QPalette::Window, window);
    light.setColor(group, QPalette::Button, window);
    light.setColor(group, QPalette::Base, base);
    light.setColor(group, QPalette::Text, text);
    light.setColor(group, QPalette::WindowText, text);
  }
  QApplication::setPalette(light);
  TfrmKeyScopeMain& k = KeyScope();
  EXPECT_FALSE(vcl::WidgetOf(k.Label1)->autoFillBackground());
  EXPECT_EQ(vcl::WidgetOf(k.Label1)->palette().color(QPalette::WindowText), QColor(0, 0, 0));
  EXPECT_EQ(vcl::WidgetOf(k.btnDisplay)->palette().color(QPalette::Button), window);
  EXPECT_EQ(vcl::WidgetOf(k.btnDisplay)->palette().color(QPalette::ButtonText), QColor(0, 0, 255));
  EXPECT_EQ(vcl::WidgetOf(k.btnTreeFont)->palette().color(QPalette::Button), window);
  EXPECT_EQ(vcl::WidgetOf(k.Tree)->palette().color(QPalette::Base), base);
  EXPECT_EQ(vcl::WidgetOf(k.Tree)->palette().color(QPalette::Text), QColor(0, 0, 0));
  EXPECT_EQ(vcl::WidgetOf(k.edSubKey)->palette().color(QPalette::Text), text);
}

TEST_F(DarkDesktopTest, TheMaxLevelsDigitShowsBlackOnWhite) {
  TfrmKeyScopeMain& k = KeyScope();
  k.Show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(vcl::WidgetOf(k)));
  const QImage shot = vcl::WidgetOf(k.edLevels)->grab().toImage();
  int dark = 0, light = 0;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x) {
      const int grey = qGray(shot.pixel(x, y));
      dark += grey < 60;
      light += grey > 230;
    }
  // The white field fills most of the box, the digit's strokes a part of it.
  EXPECT_GT(light, shot.width() * shot.height() / 3);
  EXPECT_GT(dark, 10);
}

TEST_F(DarkDesktopTest, ALabelOnAFixedColourStaysTransparent) {
  auto* form = App().CreateForm<vcl::TForm>();
  auto* panel = new vcl::TPanel(form);  // owned by the form
  panel->SetParent(form);
  auto* label = new vcl::TLabel(form);  // owned by the form
  label->SetParent(panel);
  label->Font().SetColor(vcl::clBlack);
  EXPECT_TRUE(vcl::WidgetOf(label)->autoFillBackground());  // black on the desktop's face
  panel->SetColor(vcl::clYellow);
  EXPECT_FALSE(vcl::WidgetOf(label)->autoFillBackground());  // black on the panel's yellow
  label->Font().SetColor(vcl::clWindowText);
  EXPECT_EQ(vcl::WidgetOf(label)->palette().color(QPalette::WindowText), QColor(0, 0, 0));
  panel->SetColor(vcl::clBtnFace);
  EXPECT_FALSE(vcl::WidgetOf(label)->autoFillBackground());  // the desktop's text on its face
  EXPECT_EQ(vcl::WidgetOf(label)->palette().color(QPalette::WindowText),
            DarkPalette().color(QPalette::WindowText));
}

}  // namespace
