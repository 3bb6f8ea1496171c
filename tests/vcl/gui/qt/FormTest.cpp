// Forms: outer frame against client area, alignment, the show and close sequence, modal
// display and the main form's end of the message loop.
#include <QTimer>

#include "QtImpl.h"

#include "GuiTest.h"

namespace {

using FormTest = gui_test::GuiTest;

TEST_F(FormTest, ClientAreaFollowsTheClassicFrameMetrics) {
  struct Row {
    const char* name;
    vcl::TFormBorderStyle style;
    int clientWidth;
    int clientHeight;
  };
  for (const Row& row : {Row{"sizeable", vcl::bsSizeable, 552, 473}, Row{"single", vcl::bsSingle, 554, 475},
                         Row{"dialog", vcl::bsDialog, 554, 475}, Row{"none", vcl::bsNone, 560, 500}}) {
    SCOPED_TRACE(row.name);
    vcl::TOwnedPtr<vcl::TForm> form(new vcl::TForm(&App()));
    form->SetBorderStyle(row.style);
    form->SetBounds(388, 39, 560, 500);
    EXPECT_EQ(form->ClientWidth(), row.clientWidth);
    EXPECT_EQ(form->ClientHeight(), row.clientHeight);
    EXPECT_EQ(form->Left(), 388);
    EXPECT_EQ(form->Top(), 39);
    EXPECT_EQ(form->Width(), 560);
    EXPECT_EQ(form->Height(), 500);
    form->Show();
    EXPECT_EQ(vcl::WidgetOf(form)->size(), QSize(row.clientWidth, row.clientHeight));
    EXPECT_EQ(form->Left(), 388);
    EXPECT_EQ(form->Width(), 560);
  }
}

TEST_F(FormTest, ClientSizeGivesTheOuterSize) {
  vcl::TOwnedPtr<vcl::TForm> form(new vcl::TForm(&App()));
  form->SetBorderStyle(vcl::bsSingle);
  form->SetClientWidth(342);
  form->SetClientHeight(153);
  EXPECT_EQ(form->Width(), 348);
  EXPECT_EQ(form->Height(), 178);
  // A single border is fixed: the window cannot be resized by the user.
  EXPECT_EQ(vcl::WidgetOf(form)->minimumSize(), vcl::WidgetOf(form)->maximumSize());
  vcl::TOwnedPtr<vcl::TForm> sizeable(new vcl::TForm(&App()));
  sizeable->SetClientWidth(300);
  EXPECT_NE(vcl::WidgetOf(sizeable)->minimumSize(), vcl::WidgetOf(sizeable)->maximumSize());
}

// The viewer's layout: the panel on top, the memo at the bottom, the tree in between.
TEST_F(FormTest, AlignedControlsShareTheClientArea) {
  auto* form = new vcl::TForm(&App());  // owned by the application
  form->SetBounds(388, 39, 560, 500);
  auto* panel = new vcl::TPanel(form);  // the rest owned by the form
  auto* tree = new vcl::TTreeView(form);
  auto* memo = new vcl::TMemo(form);
  tree->SetParent(form);
  tree->SetBounds(0, 81, 552, 287);
  tree->SetAlign(vcl::alClient);
  memo->SetParent(form);
  memo->SetBounds(0, 368, 552, 105);
  memo->SetAlign(vcl::alBottom);
  panel->SetParent(form);
  panel->SetBounds(0, 0, 552, 81);
  panel->SetAlign(vcl::alTop);
  auto bounds = [](vcl::TControl* c) { return QRect(c->Left(), c->Top(), c->Width(), c->Height()); };
  EXPECT_EQ(bounds(panel), QRect(0, 0, 552, 81));
  EXPECT_EQ(bounds(memo), QRect(0, 368, 552, 105));
  EXPECT_EQ(bounds(tree), QRect(0, 81, 552, 287));
  form->Show();
  form->SetBounds(388, 39, 660, 600);
  QApplication::processEvents();
  EXPECT_EQ(bounds(panel), QRect(0, 0, 652, 81));
  EXPECT_EQ(bounds(memo), QRect(0, 468, 652, 105));
  EXPECT_EQ(bounds(tree), QRect(0, 81, 652, 387));
  // A hidden strip gives its room to the client control.
  memo->SetVisible(false);
  EXPECT_EQ(bounds(tree), QRect(0, 81, 652, 492));
}

TEST_F(FormTest, OnShowRunsBeforeTheWindowAppears) {
  auto* form = new vcl::TForm(&App());  // owned by the application
  bool visibleInShow = true;
  int shows = 0;
  form->SetOnShow([&](vcl::TObject* Sender) {
    EXPECT_EQ(Sender, form);
    visibleInShow = vcl::WidgetOf(form)->isVisible();
    ++shows;
  });
  EXPECT_FALSE(form->Visible());
  form->Show();
  EXPECT_EQ(shows, 1);
  EXPECT_FALSE(visibleInShow);
  EXPECT_TRUE(form->Visible());
  EXPECT_TRUE(vcl::WidgetOf(form)->isVisible());
  form->Show();
  EXPECT_EQ(shows, 1) << "a visible form is not shown again";
}

TEST_F(FormTest, ARefusedCloseKeepsTheWindowOpen) {
  auto* form = new vcl::TForm(&App());  // owned by the application
  bool allow = false;
  int queries = 0;
  form->SetOnCloseQuery([&](vcl::TObject*, bool& CanClose) {
    ++queries;
    EXPECT_TRUE(CanClose) << "the query starts out allowing the close";
    CanClose = allow;
  });
  form->Show();
  form->Close();
  EXPECT_TRUE(vcl::WidgetOf(form)->isVisible());
  vcl::WidgetOf(form)->close();  // the close box
  EXPECT_TRUE(vcl::WidgetOf(form)->isVisible());
  EXPECT_EQ(queries, 2);
  allow = true;
  vcl::WidgetOf(form)->close();
  EXPECT_FALSE(vcl::WidgetOf(form)->isVisible());
  EXPECT_FALSE(form->Visible());
  EXPECT_EQ(queries, 3);
}

TEST_F(FormTest, RunShowsTheFirstFormAndEndsWhenItCloses) {
  struct TMain : vcl::TForm {
    using vcl::TForm::TForm;
  };
  struct TOther : vcl::TForm {
    using vcl::TForm::TForm;
  };
  TMain* main = nullptr;
  App().CreateForm<TMain>(main);
  auto* other = App().CreateForm<TOther>();
  EXPECT_EQ(App().MainForm(), main);
  EXPECT_EQ(main->Owner(), &App());
  EXPECT_EQ(other->Owner(), &App());
  bool shown = false;
  main->SetOnShow([&](vcl::TObject*) { shown = true; });
  int closing = 0;
  main->SetOnCloseQuery([&](vcl::TObject*, bool&) { ++closing; });
  QTimer::singleShot(20, [&] {
    EXPECT_TRUE(vcl::WidgetOf(main)->isVisible());
    EXPECT_FALSE(vcl::WidgetOf(other)->isVisible());
    vcl::WidgetOf(main)->close();
  });
  App().Run();
  EXPECT_TRUE(shown);
  EXPECT_EQ(closing, 1);
  EXPECT_FALSE(vcl::WidgetOf(main)->isVisible());
}

TEST_F(FormTest, ShowModalBlocksTheOthersAndReturnsTheResult) {
  auto* main = App().CreateForm<vcl::TForm>();
  main->Show();
  auto* dialog = new vcl::TForm(&App());  // owned by the application
  vcl::QueueModalAnswer([&](QWidget* modal) {
    EXPECT_EQ(modal, vcl::WidgetOf(dialog));
    EXPECT_EQ(QApplication::activeModalWidget(), modal);
    dialog->SetModalResult(vcl::mrOk);
  });
  EXPECT_EQ(dialog->ShowModal(), vcl::mrOk);
  EXPECT_FALSE(vcl::WidgetOf(dialog)->isVisible());
  EXPECT_TRUE(vcl::WidgetOf(main)->isVisible()) << "closing a modal form does not end the program";
  // A modal form whose close query refuses stays up until it agrees.
  bool allow = false;
  dialog->SetOnCloseQuery([&](vcl::TObject*, bool& CanClose) { CanClose = allow; });
  vcl::QueueModalAnswer([&](QWidget* modal) {
    dialog->Close();
    EXPECT_TRUE(modal->isVisible());
    EXPECT_EQ(dialog->ModalResult(), vcl::mrNone);
    allow = true;
    modal->close();
  });
  EXPECT_EQ(dialog->ShowModal(), vcl::mrCancel);
}

TEST_F(FormTest, ControlsWithoutAFontOfTheirOwnUseTheFormsFont) {
  vcl::TOwnedPtr<vcl::TForm> form(new vcl::TForm(&App()));
  form->Font().SetName("MS Sans Serif");
  form->Font().SetHeight(-11);
  auto* label = new vcl::TLabel(form.get());  // owned by the form
  label->SetParent(form.get());
  auto* button = new vcl::TButton(form.get());
  button->SetParent(form.get());
  button->Font().SetName("Times New Roman");
  button->Font().SetHeight(-16);
  EXPECT_TRUE(label->ParentFont());
  EXPECT_FALSE(button->ParentFont()) << "a font of its own ends ParentFont";
  form->Font().SetHeight(-20);
  EXPECT_EQ(label->Font().Height(), -20);
  EXPECT_EQ(vcl::WidgetOf(label)->font().pixelSize(), 20);
  EXPECT_EQ(button->Font().Height(), -16);
  EXPECT_EQ(vcl::WidgetOf(button)->font().pixelSize(), 16);
  EXPECT_EQ(vcl::WidgetOf(button)->font().family(), "Liberation Serif");
  button->SetParentFont(true);
  EXPECT_EQ(button->Font().Name(), "MS Sans Serif");
  EXPECT_EQ(button->Font().Height(), -20);
}

TEST_F(FormTest, DesignNamesAreObjectNamesAndComponentsAreFoundByName) {
  vcl::TOwnedPtr<vcl::TForm> form(new vcl::TForm(&App()));
  form->SetName("frmTest");
  auto* edit = new vcl::TEdit(form.get());  // owned by the form
  edit->SetName("edSubKey");
  edit->SetParent(form.get());
  EXPECT_EQ(vcl::WidgetOf(form)->objectName(), "frmTest");
  EXPECT_EQ(vcl::WidgetOf(form)->findChild<QWidget*>("edSubKey"), vcl::WidgetOf(edit));
  EXPECT_EQ(form->FindComponent("EDSUBKEY"), edit);
  EXPECT_EQ(vcl::FindControl(vcl::WidgetOf(edit)), edit);
  EXPECT_EQ(edit->ParentForm(), form.get());
}

TEST_F(FormTest, TabOrderFollowsTabOrderAndSkipsControlsWithoutTabStop) {
  auto* form = new vcl::TForm(&App());  // owned by the application
  form->SetBounds(0, 0, 400, 300);
  auto* panel = new vcl::TPanel(form);  // the rest owned by the form
  panel->SetParent(form);
  panel->SetBounds(0, 0, 400, 100);
  auto* first = new vcl::TEdit(form);
  auto* second = new vcl::TEdit(form);
  auto* memo = new vcl::TMemo(form);
  auto* inPanel = new vcl::TButton(form);
  for (vcl::TControl* c : std::initializer_list<vcl::TControl*>{second, first, memo}) c->SetParent(form);
  inPanel->SetParent(panel);
  second->SetTabOrder(2);
  first->SetTabOrder(1);
  panel->SetTabOrder(0);
  memo->SetTabOrder(3);
  memo->SetTabStop(false);
  form->Show();
  QApplication::setActiveWindow(vcl::WidgetOf(form));
  EXPECT_TRUE(inPanel->Focused()) << "the focus starts on the first control in the Tab order";
  first->SetFocus();
  inPanel->SetFocus();
  EXPECT_TRUE(inPanel->Focused());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_TRUE(first->Focused());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_TRUE(second->Focused());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_FALSE(memo->Focused()) << "no tab stop";
  EXPECT_TRUE(inPanel->Focused());
}

}  // namespace

namespace {

TEST_F(FormTest, HidingAModalFormEndsItsModalLoop) {
  auto* dialog = new vcl::TForm(&App());  // owned by the application
  vcl::QueueModalAnswer([&](QWidget*) { dialog->Hide(); });
  EXPECT_EQ(dialog->ShowModal(), vcl::mrCancel);
  EXPECT_FALSE(dialog->Modal());
}

TEST_F(FormTest, AnUnansweredModalWindowMeetsTheFallback) {
  QWidget* met = nullptr;
  vcl::SetModalFallback([&](QWidget* modal) {
    met = modal;
    modal->close();
  }, 10);
  auto* dialog = new vcl::TForm(&App());  // owned by the application
  dialog->ShowModal();
  EXPECT_EQ(met, vcl::WidgetOf(dialog));
}

}  // namespace

namespace {

// Owner and parent are different things; either may go first.
TEST_F(FormTest, AControlMayOutliveOrPrecedeItsParent) {
  auto* form = new vcl::TForm(&App());  // owned by the application
  auto* panel = new vcl::TPanel(form);  // owned by the form
  panel->SetParent(form);
  panel->SetAlign(vcl::alTop);
  panel->SetHeight(40);
  auto* early = new vcl::TButton(form);
  early->SetParent(panel);
  EXPECT_EQ(panel->ControlCount(), 1);
  vcl::FreeComponent(early);
  EXPECT_EQ(panel->ControlCount(), 0);
  // A control owned elsewhere, on a form that goes first.
  vcl::TOwnedPtr<vcl::TListBox> survivor(new vcl::TListBox(&App()));
  survivor->SetParent(panel);
  survivor->Items().Add("line");
  form->Show();
  vcl::FreeComponent(form);
  EXPECT_EQ(survivor->Parent(), nullptr);
  EXPECT_EQ(vcl::WidgetOf(survivor), nullptr) << "its widget went with the window";
  EXPECT_EQ(survivor->Items().Count(), 0);
  EXPECT_EQ(survivor->ItemIndex(), -1);
  EXPECT_THROW(survivor->Items().Add("more"), vcl::Exception);
  survivor->Items().Clear();
}

}  // namespace

namespace {

TEST_F(FormTest, TheCloseActionDecides) {
  struct Row {
    const char* name;
    vcl::TCloseAction action;
    bool visibleAfter;
    bool freed;
  };
  for (const Row& row : {Row{"caHide", vcl::caHide, false, false}, Row{"caNone", vcl::caNone, true, false},
                         Row{"caFree", vcl::caFree, false, true}}) {
    SCOPED_TRACE(row.name);
    auto* form = new vcl::TForm(&App());  // owned by the application
    form->SetOnClose([&](vcl::TObject*, vcl::TCloseAction& Action) {
      EXPECT_EQ(Action, vcl::caHide);
      Action = row.action;
    });
    form->Show();
    const int before = App().ComponentCount();
    QPointer<QWidget> widget(vcl::WidgetOf(form));
    widget->close();
    EXPECT_EQ(widget->isVisible(), row.visibleAfter);
    QTest::qWait(10);
    EXPECT_EQ(widget.isNull(), row.freed);
    EXPECT_EQ(App().ComponentCount(), before - (row.freed ? 1 : 0));
  }
}

}  // namespace
