// The caption buttons and the resizing a form offers, as its border style and border icons ask,
// read from the shown window; and the About box, which must offer a close box alone.
#include <QWidget>

#include "AboutPelton.h"
#include "GuiTest.h"

namespace {

using CaptionButtonsTest = gui_test::GuiTest;

// One case: the border style and icons given to a form, and what its window must then offer.
// ExpectButtons reads only the four flags at the end; name labels the failure trace.
struct TButtonsRow {
  const char* name;
  vcl::TFormBorderStyle style;
  vcl::TBorderIcons icons;
  bool close, minimize, maximize, fixed;
};

void ExpectButtons(const TButtonsRow& Row, const QWidget* Window) {
  const Qt::WindowFlags flags = Window->windowFlags();
  EXPECT_TRUE(flags & Qt::WindowTitleHint);
  EXPECT_TRUE(flags & Qt::CustomizeWindowHint) << "without it the platform adds every button";
  EXPECT_EQ(bool(flags & Qt::WindowCloseButtonHint), Row.close);
  EXPECT_EQ(bool(flags & Qt::WindowMinimizeButtonHint), Row.minimize);
  EXPECT_EQ(bool(flags & Qt::WindowMaximizeButtonHint), Row.maximize);
  // A window counts as fixed when its minimum and maximum both equal its present size. Otherwise
  // both must be at Qt's own defaults, 0 and QWIDGETSIZE_MAX, so a limit left over on a sizeable
  // window fails too.
  if (Row.fixed) {
    EXPECT_EQ(Window->minimumSize(), Window->size());
    EXPECT_EQ(Window->maximumSize(), Window->size());
  } else {
    EXPECT_EQ(Window->minimumSize(), QSize(0, 0));
    EXPECT_EQ(Window->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
  }
}

TEST_F(CaptionButtonsTest, BorderStyleAndIconsChooseTheButtons) {
  // The rows show that the icons are requests, not a direct list of buttons. Without biSystemMenu,
  // biMinimize alone gives no button at all, and bsDialog drops minimise and maximise even when
  // all three icons are set, leaving the close box.
  const TButtonsRow rows[] = {
      {"sizeable, all icons",
       vcl::bsSizeable,
       {vcl::biSystemMenu, vcl::biMinimize, vcl::biMaximize},
       true,
       true,
       true,
       false},
      {"single, all icons",
       vcl::bsSingle,
       {vcl::biSystemMenu, vcl::biMinimize, vcl::biMaximize},
       true,
       true,
       true,
       true},
      {"single, system menu only", vcl::bsSingle, {vcl::biSystemMenu}, true, false, false, true},
      {"single, minimise without system menu",
       vcl::bsSingle,
       {vcl::biMinimize},
       false,
       false,
       false,
       true},
      {"sizeable, no maximise",
       vcl::bsSizeable,
       {vcl::biSystemMenu, vcl::biMinimize},
       true,
       true,
       false,
       false},
      {"dialog ignores minimise and maximise",
       vcl::bsDialog,
       {vcl::biSystemMenu, vcl::biMinimize, vcl::biMaximize},
       true,
       false,
       false,
       true},
  };
  for (const TButtonsRow& row : rows) {
    SCOPED_TRACE(row.name);
    // A new form for each row keeps window flags and size limits from one case out of the next.
    vcl::TOwnedPtr<vcl::TForm> form(new vcl::TForm(&App()));
    form->SetBorderStyle(row.style);
    form->SetBorderIcons(row.icons);
    form->SetClientWidth(300);
    form->SetClientHeight(120);
    form->Show();
    ASSERT_TRUE(vcl::WidgetOf(form)->isVisible());
    ExpectButtons(row, vcl::WidgetOf(form));
    // Set again on the shown window: the window stays shown with the same buttons.
    form->SetBorderIcons(row.icons);
    form->SetBorderStyle(row.style);
    // QWidget::setWindowFlags hides a widget that is visible, so code that renews the flags of a
    // shown form has to show it again. This check fails if that step is lost.
    EXPECT_TRUE(vcl::WidgetOf(form)->isVisible());
    ExpectButtons(row, vcl::WidgetOf(form));
  }
}

TEST_F(CaptionButtonsTest, AboutBoxHasACloseBoxAloneEachTimeItIsShown) {
  vcl::TOwnedPtr<TfrmAboutPelton> box(TfrmAboutPelton::CreateWithCaption("About KeyScope"));
  // The style and icons here only fill the row, since ExpectButtons does not read them; the box
  // brings its own settings and is held to the flags: close box, no minimise, no maximise, fixed
  // size.
  const TButtonsRow about{"About box", vcl::bsSingle, {vcl::biSystemMenu}, true, false,
                          false,       true};
  // The second pass shows the same box again after Hide, so buttons or limits that change between
  // one showing and the next are caught.
  for (int shown = 1; shown <= 2; ++shown) {
    SCOPED_TRACE(shown);
    box->Show();
    ASSERT_TRUE(vcl::WidgetOf(box)->isVisible());
    ExpectButtons(about, vcl::WidgetOf(box));
    EXPECT_EQ(vcl::WidgetOf(box)->size(), QSize(342, 153));
    box->Hide();
  }
}

}  // namespace
