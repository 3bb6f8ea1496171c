// Traffic on a registry store that it cannot use: the store's error is told once, in the class
// library's error box titled by the program, and the window goes on with its first-start state,
// leaving the file as it found it.
#include <filesystem>
#include <string>

#include "support/Files.h"
#include "support/Platform.h"
#include <vcl/regapi/RegApi.h>
#include <vcl/gui/StdCtrls.h>
#include <vcl/gui/Testing.h>

#include "TrafficFixture.h"

namespace traffic_test {
namespace {

namespace fs = std::filesystem;

using vellum_test::ReadFile;

using StoreProblemTest = TrafficTest;

TEST_F(StoreProblemTest, AStoreThatCannotBeUsedIsToldOnceAndTheFirstStartStateApplies) {
  VELLUM_SKIP_ON_WIN32("damages the embedded store's file");
  for (const vellum_test::BadStore& row : vellum_test::BadStores("4000 clGray,clGray,clGreen\n")) {
    SCOPED_TRACE(row.title);
    // Settings that a usable store would give back, written by a first run.
    StoreList({"700 clRed", "300 clGreen"});
    Settings().SetInteger("BTN_DISPLAY", 1);
    Start();
    Form->SetBounds(100, 120, 600, 350);
    ASSERT_TRUE(Finish());
    vcl::regapi::RegReconnect();  // the connection's close folds everything into the file
    for (const char* side : {"-wal", "-shm"}) fs::remove(Store.File().string() + side);
    row.make(Store.File());
    const std::string bytes = ReadFile(Store.File());

    std::string title, text;
    vcl::testing::QueueModalAnswer([&](vcl::testing::TModalWindow& box) {
      ASSERT_EQ(box.Kind(), vcl::testing::TModalKind::MessageBox)
          << "the modal window is no message box";
      title = box.Caption();
      text = box.Text();
      box.Accept();
    });
    Create();
    App->SetOnException(nullptr);  // the class library's own box, as in the program
    Form->Show();
    EXPECT_EQ(vcl::testing::QueuedModalAnswers(), 0) << "no box was shown";
    EXPECT_NE(text.find("The registry store is damaged or is not a registry store"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(Store.File().string()), std::string::npos) << text;
    EXPECT_EQ(title, App->Title());
    EXPECT_EQ(App->ExceptionCount(), 1);
    // The first start's state, and a window that works.
    EXPECT_TRUE(Form->Visible());
    EXPECT_EQ(Form->Left(), 433);
    EXPECT_EQ(Form->Width(), 536);
    EXPECT_TRUE(ListLines().empty());
    EXPECT_FALSE(Form->pnlTraffic->Visible());
    Form->btnDisplay->Click();
    EXPECT_TRUE(Form->pnlTraffic->Visible());
    // Closing tells nothing more and writes nothing.
    const vcl::TApplication* app = App.get();
    Form->Close();
    EXPECT_FALSE(Form->Visible());
    EXPECT_EQ(app->ExceptionCount(), 1);
    vcl::FreeComponent(Form);
    Form = nullptr;
    App.reset();
    EXPECT_TRUE(ReadFile(Store.File()) == bytes) << "the file was changed";

    // A fresh store for the next row.
    fs::remove(Store.File());
    vcl::regapi::RegReconnect();
  }
  vcl::testing::ClearModalAnswers();
}

}  // namespace
}  // namespace traffic_test
