// The font and colour dialogs, answered by the test from inside their modal loops.
#include <QColorDialog>
#include <QComboBox>
#include <QFontDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include "QtImpl.h"

#include "GuiTest.h"

namespace {

using DialogTest = gui_test::GuiTest;

TEST_F(DialogTest, FontDialogConfirmedGivesTheChosenFont) {
  vcl::TFontDialog dialog(&App());
  EXPECT_EQ(dialog.MinFontSize(), 0);
  EXPECT_EQ(dialog.MaxFontSize(), 0);
  dialog.Font().SetName("Times New Roman");
  // A negative height stands for the same number of pixels, so the 13 pixel font chosen below
  // comes back as -13.
  dialog.Font().SetHeight(-16);
  dialog.Font().SetColor(vcl::clBlack);
  // Execute does not return until the dialog closes, so the answer has to be queued first. It runs
  // inside the modal loop, where it can check what the dialog opened with before it makes the
  // choice.
  vcl::QueueModalAnswer([](QWidget* modal) {
    auto* qt = qobject_cast<QFontDialog*>(modal);
    ASSERT_NE(qt, nullptr);
    EXPECT_EQ(qt->currentFont().family(), "Liberation Serif")
        << "opens on the font drawn for the name";
    QFont chosen("Liberation Mono");
    chosen.setPixelSize(13);
    chosen.setBold(true);
    chosen.setItalic(true);
    qt->setCurrentFont(chosen);
    qt->accept();
  });
  EXPECT_TRUE(dialog.Execute());
  EXPECT_EQ(dialog.Font().Name(), "Liberation Mono");
  EXPECT_EQ(dialog.Font().Height(), -13);
  EXPECT_TRUE(dialog.Font().Style().Contains(vcl::fsBold));
  EXPECT_TRUE(dialog.Font().Style().Contains(vcl::fsItalic));
  EXPECT_FALSE(dialog.Font().Style().Contains(vcl::fsUnderline));
  // A QFont carries no colour, so the colour set before Execute has to survive the exchange of
  // fonts.
  EXPECT_EQ(dialog.Font().Color(), vcl::clBlack);
}

TEST_F(DialogTest, FontDialogKeepsTheStoredNameWhenTheFamilyStays) {
  vcl::TFontDialog dialog(&App());
  dialog.Font().SetName("MS Sans Serif");
  dialog.Font().SetHeight(-11);
  vcl::QueueModalAnswer([](QWidget* modal) {
    auto* qt = qobject_cast<QFontDialog*>(modal);
    ASSERT_NE(qt, nullptr);
    EXPECT_EQ(qt->currentFont().family(), "Liberation Sans");
    // This is the family the dialog already opened with, as the one drawn for "MS Sans Serif";
    // only the weight differs.
    QFont chosen("Liberation Sans");
    chosen.setPixelSize(11);
    chosen.setBold(true);
    qt->setCurrentFont(chosen);
    qt->accept();
  });
  EXPECT_TRUE(dialog.Execute());
  // An unchanged family keeps the stored name instead of replacing it with the installed font's,
  // while the new bold style is still taken over. In the test before, the family did change, and
  // the name with it.
  EXPECT_EQ(dialog.Font().Name(), "MS Sans Serif");
  EXPECT_TRUE(dialog.Font().Style().Contains(vcl::fsBold));
}

TEST_F(DialogTest, FontDialogShowsTheColoursAmongItsEffectsByName) {
  for (vcl::TColor colour : {vcl::clTeal, static_cast<vcl::TColor>(0x00123456)}) {
    vcl::TFontDialog dialog(&App());
    dialog.Font().SetColor(colour);
    QStringList names;
    QString label, group, current;
    QColor sample;
    vcl::QueueModalAnswer([&](QWidget* modal) {
      auto* box = modal->findChild<QComboBox*>(QStringLiteral("vclFontColor"));
      ASSERT_NE(box, nullptr);
      for (int i = 0; i < box->count(); ++i) names << box->itemText(i);
      current = box->currentText();
      if (auto* holder = qobject_cast<QGroupBox*>(box->parentWidget())) group = holder->title();
      for (auto* l : modal->findChildren<QLabel*>())
        if (l->buddy() == box) label = l->text();
      sample = modal->findChild<QLineEdit*>(QStringLiteral("qt_fontDialog_sampleEdit"))
                   ->palette()
                   .color(QPalette::Text);
      qobject_cast<QDialog*>(modal)->reject();
    });
    EXPECT_FALSE(dialog.Execute());
    QStringList expected = {"Black", "Maroon",  "Green",  "Olive", "Navy", "Purple",
                            "Teal",  "Gray",    "Silver", "Red",   "Lime", "Yellow",
                            "Blue",  "Fuchsia", "Aqua",   "White"};
    // A colour that is none of the sixteen is offered as it is, last.
    if (colour != vcl::clTeal) expected << "Custom";
    EXPECT_EQ(names, expected);
    EXPECT_EQ(current, colour == vcl::clTeal ? "Teal" : "Custom");
    EXPECT_EQ(label, "&Color:");
    EXPECT_EQ(group, "Effects");
    EXPECT_EQ(sample, vcl::ColorToQColor(colour)) << "the sample shows the colour";
  }
}

TEST_F(DialogTest, CancelledDialogsChangeNothing) {
  vcl::TFontDialog fonts(&App());
  fonts.Font().SetName("Courier New");
  vcl::QueueModalAnswer([](QWidget* modal) {
    auto* qt = qobject_cast<QFontDialog*>(modal);
    ASSERT_NE(qt, nullptr);
    // A different font is picked before the rejection; otherwise the unchanged name below would
    // prove nothing. The colour dialog gets the same treatment with red.
    qt->setCurrentFont(QFont("Liberation Serif"));
    qt->reject();
  });
  EXPECT_FALSE(fonts.Execute());
  EXPECT_EQ(fonts.Font().Name(), "Courier New");

  vcl::TColorDialog colours(&App());
  colours.SetColor(vcl::clNavy);
  vcl::QueueModalAnswer([](QWidget* modal) {
    auto* qt = qobject_cast<QColorDialog*>(modal);
    ASSERT_NE(qt, nullptr);
    qt->setCurrentColor(Qt::red);
    qt->reject();
  });
  EXPECT_FALSE(colours.Execute());
  EXPECT_EQ(colours.Color(), vcl::clNavy);
}

TEST_F(DialogTest, ColourDialogConfirmedGivesThePlainColour) {
  vcl::TColorDialog dialog(&App());
  dialog.SetOptions({vcl::cdAnyColor});
  EXPECT_TRUE(dialog.Options().Contains(vcl::cdAnyColor));
  dialog.SetColor(vcl::clNavy);
  vcl::QueueModalAnswer([](QWidget* modal) {
    auto* qt = qobject_cast<QColorDialog*>(modal);
    ASSERT_NE(qt, nullptr);
    EXPECT_EQ(qt->currentColor(), QColor(0, 0, 128)) << "opens on the current colour";
    // Three different components, so that any two swapped on the way back would show.
    qt->setCurrentColor(QColor(0x12, 0x34, 0x56));
    qt->accept();
  });
  EXPECT_TRUE(dialog.Execute());
  // A TColor keeps red in the lowest byte and blue in the third: red 0x12, green 0x34 and blue
  // 0x56 make 0x00563412.
  EXPECT_EQ(dialog.Color(), 0x00563412);
}

}  // namespace
