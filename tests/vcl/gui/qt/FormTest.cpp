// Forms on Qt: a fixed border is a fixed widget size, design names are object names, the Tab
// key chain is Qt's focus chain, and a control's widget goes with its parent's window.
#include "QtImpl.h"

#include "GuiTest.h"

namespace {

using FormQtTest = gui_test::GuiTest;

TEST_F(FormQtTest, ClientSizeGivesTheOuterSize) {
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
TEST_F(FormQtTest, DesignNamesAreObjectNamesAndComponentsAreFoundByName) {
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

TEST_F(FormQtTest, TabOrderFollowsTabOrderAndSkipsControlsWithoutTabStop) {
  auto* form = new vcl::TForm(&App());  // owned by the application
  form->SetBounds(0, 0, 400, 300);
  auto* panel = new vcl::TPanel(form);  // the rest owned by the form
  panel->SetParent(form);
  panel->SetBounds(0, 0, 400, 100);
  auto* first = new vcl::TEdit(form);
  auto* second = new vcl::TEdit(form);
  auto* memo = new vcl::TMemo(form);
  auto* inPanel = new vcl::TButton(form);
  for (vcl::TControl* c : std::initializer_list<vcl::TControl*>{second, first, memo})
    c->SetParent(form);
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

// Owner and parent are different things; either may go first.
TEST_F(FormQtTest, AControlMayOutliveOrPrecedeItsParent) {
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
