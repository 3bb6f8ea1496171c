// KeyScope on a registry store that it cannot use: the store's error is told once, in the class
// library's error box titled by the program, and the window goes on with its design settings,
// leaving the file as it found it.
#include <filesystem>
#include <string>

#include "support/Files.h"
#include "support/Platform.h"
#include <vcl/regapi/RegApi.h>

#include <vcl/gui/Testing.h>

#include "KeyScopeFixture.h"

namespace keyscope_test {
namespace {

namespace fs = std::filesystem;

using vellum_test::ReadFile;

TEST_F(KeyScopeTest, AStoreThatCannotBeUsedIsToldOnceAndTheDesignApplies) {
  VELLUM_SKIP_ON_WIN32("damages the embedded store's file");
  for (const vellum_test::BadStore& row :
       vellum_test::BadStores("KeyScope settings, typed by hand\n")) {
    SCOPED_TRACE(row.title);
    // Settings that a usable store would give back, written by a first run.
    Form().SetBounds(120, 90, 610, 430);
    Form().edSubKey->SetText("Software\\Other");
    Close();
    Stop();
    vcl::regapi::RegReconnect();  // the connection's close folds everything into the file
    for (const char* side : {"-wal", "-shm"}) fs::remove(Store.File().string() + side);
    row.make(Store.File());
    const std::string bytes = ReadFile(Store.File());

    std::string shown;
    AnswerErrorBox(&shown);
    TfrmKeyScopeMain& f = Start();
    EXPECT_NE(shown.find("The registry store is damaged or is not a registry store"),
              std::string::npos)
        << shown;
    EXPECT_NE(shown.find(Store.File().string()), std::string::npos) << shown;
    EXPECT_EQ(vcl::Application->ExceptionCount(), 1);
    EXPECT_EQ(vcl::Application->LastException().Title, vcl::Application->Title());
    EXPECT_EQ(vcl::Application->LastException().Message, shown);
    // The design's settings, and a window that works.
    EXPECT_TRUE(vcl::testing::Showing(f));
    EXPECT_EQ(f.Left(), 388);
    EXPECT_EQ(f.Width(), 560);
    EXPECT_EQ(f.edSubKey->Text(), "software\\pelton\\tvellum");
    EXPECT_EQ(f.cbHKEY->ItemIndex(), 1);
    EXPECT_EQ(f.Vellum2->RootKey(), vellum::RKEY_CURRENT_USER);
    Display("software\\pelton\\tvellum", "9");
    EXPECT_EQ(TreeLines(), (std::vector<std::string>{"0|software\\pelton\\tvellum|0"}));
    // Closing tells nothing more and writes nothing.
    Close();
    EXPECT_FALSE(vcl::testing::Showing(f));
    EXPECT_EQ(vcl::Application->ExceptionCount(), 1);
    EXPECT_TRUE(ReadFile(Store.File()) == bytes) << "the file was changed";

    // A fresh store for the next row.
    Stop();
    fs::remove(Store.File());
    vcl::regapi::RegReconnect();
    Start();
  }
}

}  // namespace
}  // namespace keyscope_test
