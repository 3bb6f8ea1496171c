// TRegistryWatch: writes of another thread or process arrive as OnChange on the main thread,
// from the message loop while it runs (a modal one too); batches never nest; switching the watch
// off, on again or away.
#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <vcl/Registry.h>
#include <vcl/SysUtils.h>
#include <vcl/gui/RegistryWatch.h>

#include "GuiFixture.h"
#include "differential/RegWriterCommands.h"
#include "support/Process.h"
#include "support/TempStore.h"

namespace {

using vcl::TRegistryChangeKind;
using vcl::TRegistryChanges;
using vcl::testing::Wait;
using vcl::testing::WaitUntil;
using vellum_test::RunWriterCommand;

// "value added HKEY_CURRENT_USER\W:v=one", "key added HKEY_CURRENT_USER\W\Sub".
std::string Show(const vcl::TRegistryChange& c) {
  std::string line = std::string(vcl::RegistryChangeKindName(c.Kind)) + " " + c.KeyPath;
  if (c.Kind == TRegistryChangeKind::KeyAdded || c.Kind == TRegistryChangeKind::KeyDeleted)
    return line;
  return line + ":" + c.ValueName + "=" + std::string(c.NewData.begin(), c.NewData.end());
}

class RegistryWatchTest : public gui_test::GuiFixture {
 protected:
  void SetUp() override {
    GuiFixture::SetUp();
    Write("set\tW\tv\tzero");
    watch = new vcl::TRegistryWatch(&App());  // owned by the application
    watch->SetKey("\\W\\");
    watch->SetWatchSubtree(true);
    watch->SetOnChange([this](vcl::TObject* Sender, const TRegistryChanges& changes) {
      EXPECT_EQ(Sender, watch);
      EXPECT_EQ(std::this_thread::get_id(), mainThread) << "not on the main thread";
      for (const auto& change : changes) seen.push_back(Show(change));
    });
  }
  static void Write(const std::string& command) {
    ASSERT_EQ(RunWriterCommand(command), vcl::regapi::ERROR_SUCCESS) << command;
  }

  vellum_test::TempStore store;
  vcl::TRegistryWatch* watch = nullptr;
  std::vector<std::string> seen;
  const std::thread::id mainThread = std::this_thread::get_id();
};

TEST_F(RegistryWatchTest, AnotherThreadsWritesArriveOnTheMainThread) {
  EXPECT_EQ(watch->KeyName(), "HKEY_CURRENT_USER\\W");
  watch->SetActive(true);
  Wait(50);
  EXPECT_TRUE(seen.empty()) << "the starting state is no change";
  std::thread writer(
      [] { EXPECT_EQ(RunWriterCommand("set\tW\\Sub\tn\tone"), vcl::regapi::ERROR_SUCCESS); });
  writer.join();
  ASSERT_TRUE(WaitUntil([&] { return seen.size() >= 2; }));
  EXPECT_EQ(seen, (std::vector<std::string>{"key added HKEY_CURRENT_USER\\W\\Sub",
                                            "value added HKEY_CURRENT_USER\\W\\Sub:n=one"}));
  EXPECT_EQ(watch->ChangeCount(), 1);
  EXPECT_EQ(watch->LastError(), vcl::regapi::ERROR_SUCCESS);
}

TEST_F(RegistryWatchTest, AnotherProcesssWritesArriveWhileAModalWindowIsOpen) {
  watch->SetActive(true);
  vellum_test::Process writer(vellum_test::BuiltProgram(REGAPI_WRITER), {});
  auto* box = new vcl::TForm(&App());  // owned by the application
  // The report itself closes the window: it came from the modal window's loop.
  watch->SetOnChange([&](vcl::TObject*, const TRegistryChanges& changes) {
    EXPECT_EQ(std::this_thread::get_id(), mainThread);
    for (const auto& change : changes) seen.push_back(Show(change));
    box->SetModalResult(vcl::mrOk);
  });
  vcl::testing::QueueModalAnswer([&](vcl::testing::TModalWindow& modal) {
    ASSERT_TRUE(writer.WriteLine("set\tW\tv\tone"));
    std::string answer;
    EXPECT_TRUE(writer.ReadLine(&answer, 10000));
    EXPECT_EQ(answer, "0");
    modal.RejectLater(10000);  // only if the report never comes
  });
  EXPECT_EQ(box->ShowModal(), vcl::mrOk) << "no report while the modal window was open";
  EXPECT_EQ(seen, std::vector<std::string>{"value changed HKEY_CURRENT_USER\\W:v=one"});
  writer.WriteLine("quit");
  EXPECT_EQ(writer.Wait(), 0);
}

// The handler opens a modal window, whose loop runs while a second write comes: that write is
// the next batch, after the handler has returned, not one inside it. The handler's exception
// is shown in a box, and the watching goes on.
TEST_F(RegistryWatchTest, BatchesNeverNestAndAFailingHandlerEndsNothing) {
  int depth = 0, deepest = 0, calls = 0;
  auto* box = new vcl::TForm(&App());  // owned by the application
  watch->SetOnChange([&](vcl::TObject*, const TRegistryChanges& changes) {
    deepest = std::max(deepest, ++depth);
    ++calls;
    for (const auto& change : changes) seen.push_back(Show(change));
    if (calls == 1) box->ShowModal();
    --depth;
    if (calls == 1) throw vcl::EConvertError("'x' is not a valid integer value");
  });
  watch->SetActive(true);
  vcl::testing::QueueModalAnswer([&](vcl::testing::TModalWindow& modal) {
    Write("set\tW\tv\ttwo");
    modal.RejectLater(400);
  });
  vcl::testing::QueueModalAnswer([](vcl::testing::TModalWindow& modal) { modal.Reject(); });
  Write("set\tW\tv\tone");
  ASSERT_TRUE(WaitUntil([&] { return calls >= 2; }));
  EXPECT_EQ(deepest, 1);
  EXPECT_EQ(App().ExceptionCount(), 1);
  EXPECT_EQ(seen, (std::vector<std::string>{"value changed HKEY_CURRENT_USER\\W:v=one",
                                            "value changed HKEY_CURRENT_USER\\W:v=two"}));
}

TEST_F(RegistryWatchTest, OffOnAgainElsewhereAndGone) {
  // Off: nothing comes; on again, what is there then is the start.
  watch->SetActive(true);
  watch->SetActive(false);
  Write("set\tW\tv\tone");
  Wait(200);
  EXPECT_TRUE(seen.empty());
  watch->SetActive(true);
  Write("set\tW\tv\ttwo");
  ASSERT_TRUE(WaitUntil([&] { return !seen.empty(); }));
  EXPECT_EQ(seen, std::vector<std::string>{"value changed HKEY_CURRENT_USER\\W:v=two"});

  // Another key while active: the watch moves there, and the old key is no longer watched.
  seen.clear();
  watch->SetKey("Other");
  Write("set\tW\tv\tthree");
  Write("set\tOther\tv\tone");
  ASSERT_TRUE(WaitUntil([&] { return !seen.empty(); }));
  Wait(100);
  EXPECT_EQ(seen, (std::vector<std::string>{"key added HKEY_CURRENT_USER\\Other",
                                            "value added HKEY_CURRENT_USER\\Other:v=one"}));

  // A watch destroyed with a signal waiting for the loop: the loop takes it and nothing runs.
  watch->SetActive(false);
  seen.clear();
  int goneCalls = 0;
  auto gone = std::make_unique<vcl::TRegistryWatch>(nullptr);
  gone->SetKey("Other");
  gone->SetOnChange([&](vcl::TObject*, const TRegistryChanges&) { ++goneCalls; });
  gone->SetActive(true);
  Write("set\tOther\tv\ttwo");
  gone.reset();
  Wait(200);
  EXPECT_EQ(goneCalls, 0);

  vcl::TRegistryWatch fresh(nullptr);
  EXPECT_THROW(fresh.SetRootKey(reinterpret_cast<vcl::regapi::HKEY>(0x1234)),
               vcl::ERegistryException);
  EXPECT_FALSE(fresh.Active());
}

}  // namespace
