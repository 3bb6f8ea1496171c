// Change notification alike on both registries: which change signals a registration and which
// does not, once only, the watched key's deletion, the closed handle, the synchronous form; each
// change made by this process and by another one (regapi_writer).
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include <vcl/regapi/RegApi.h>

#include "RegWriterCommands.h"
#include "support/Platform.h"
#include "support/Process.h"
#include "support/TempStore.h"

namespace vellum_test {
namespace {

using namespace vcl::regapi;

// How long a registration that must stay unsignalled is watched: a check that nothing came,
// not a measure of how fast something comes.
constexpr int QuietMs = 200;
// How long a signal that must come may take.
constexpr int SignalMs = 5000;

// Wine signals no registration on a key when that key itself is deleted (only a registration
// on a key above it, for names, sees the deletion); Windows and the store do.
bool WineMissesDeletion() { return RunningOnWine(); }

// Makes changes in this process, or in a child process on the same registry.
class Writer {
 public:
  explicit Writer(bool otherProcess) {
    if (otherProcess)
      FChild = std::make_unique<Process>(BuiltProgram(REGAPI_WRITER), std::vector<std::string>{});
  }
  ~Writer() {
    if (FChild) {
      FChild->WriteLine("quit");
      FChild->Wait();
    }
  }
  LONG Run(const std::string& command) {
    if (!FChild) return RunWriterCommand(command);
    std::string answer;
    if (!FChild->WriteLine(command) || !FChild->ReadLine(&answer, 30000)) return -1;
    return std::stoi(answer);
  }

 private:
  std::unique_ptr<Process> FChild;
};

class RegNotifyParity : public StoreTest, public ::testing::WithParamInterface<bool> {
 protected:
  // Each case works below a key of its own (`base`): W with a value, W\Sub\Deep with a value,
  // the empty W\Empty, and Other beside W.
  void SetUp() override {
    ASSERT_EQ(RegCreateEvent(&FEvent), ERROR_SUCCESS);
    FWriter = std::make_unique<Writer>(GetParam());
    Prepare("Case");
  }
  void TearDown() override {
    FWriter.reset();
    RegCloseEvent(FEvent);
  }

  void Prepare(const std::string& base) {
    FBase = base;
    RegResetEvent(FEvent);
    for (const char* line :
         {"set\tW\tv\tone", "set\tW\\Sub\\Deep\tv\tone", "create\tW\\Empty", "set\tOther\tv\tone"})
      ASSERT_EQ(RunWriterCommand(Under(line)), ERROR_SUCCESS) << line;
  }
  // The command with its path below the case's key.
  std::string Under(const std::string& command) const {
    const size_t tab = command.find('\t');
    return command.substr(0, tab + 1) + FBase + "\\" + command.substr(tab + 1);
  }
  LONG Change(const std::string& command) { return FWriter->Run(Under(command)); }

  LONG Watch(UniqueKey& key, bool subtree, uint32_t filter, const std::string& path = "W") {
    const LONG rc =
        RegOpenKey(RootHandle(Root::CurrentUser), FBase + "\\" + path, Access::Read, key.out());
    if (rc != ERROR_SUCCESS) return rc;
    return RegNotifyChangeKeyValue(key.get(), subtree, filter, FEvent, true);
  }
  bool Signalled(int ms) { return RegWaitEvent(FEvent, ms) == ERROR_SUCCESS; }

  std::string FBase;

  HEVENT FEvent = nullptr;
  std::unique_ptr<Writer> FWriter;
};

TEST_P(RegNotifyParity, EachFilterSignalsItsChangesAndNoOthers) {
  constexpr uint32_t Name = REG_NOTIFY_CHANGE_NAME, LastSet = REG_NOTIFY_CHANGE_LAST_SET;
  const struct {
    const char* title;
    uint32_t filter;
    bool subtree;
    const char* change;
    bool signals;
  } rows[] = {
      {"a value set", LastSet, false, "set\tW\tv\ttwo", true},
      {"a value added", LastSet, false, "set\tW\tnew\tx", true},
      {"a value deleted", LastSet, false, "delvalue\tW\tv", true},
      {"a subkey added", Name, false, "create\tW\\New", true},
      {"a subkey deleted", Name, false, "deletekey\tW\\Empty", true},
      {"a value below, with the subtree", LastSet, true, "set\tW\\Sub\\Deep\tv\ttwo", true},
      {"a key added below, with the subtree", Name, true, "create\tW\\Sub\\Deep\\New", true},
      {"a value below, without the subtree", LastSet, false, "set\tW\\Sub\\Deep\tv\ttwo", false},
      {"a key added below, without the subtree", Name, false, "create\tW\\Sub\\Deep\\New", false},
      {"a value of another key", Name | LastSet, true, "set\tOther\tv\ttwo", false},
      {"a key added beside", Name | LastSet, true, "create\tOther\\New", false},
      {"a value set, watching names", Name, false, "set\tW\tv\ttwo", false},
      {"a subkey added, watching values", LastSet, false, "create\tW\\New", false},
  };
  int n = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.title);
    Prepare("Row" + std::to_string(++n));
    UniqueKey key;
    ASSERT_EQ(Watch(key, row.subtree, row.filter), ERROR_SUCCESS);
    EXPECT_FALSE(Signalled(0));
    ASSERT_EQ(Change(row.change), ERROR_SUCCESS);
    EXPECT_EQ(Signalled(row.signals ? SignalMs : QuietMs), row.signals);
  }
}

TEST_P(RegNotifyParity, ARegistrationSignalsOnceAndIsThenGone) {
  UniqueKey key;
  ASSERT_EQ(Watch(key, false, REG_NOTIFY_CHANGE_LAST_SET), ERROR_SUCCESS);
  ASSERT_EQ(Change("set\tW\tv\ttwo"), ERROR_SUCCESS);
  ASSERT_TRUE(Signalled(SignalMs));
  EXPECT_TRUE(Signalled(0)) << "the event stays set until it is reset";
  RegResetEvent(FEvent);
  ASSERT_EQ(Change("set\tW\tv\tthree"), ERROR_SUCCESS);
  EXPECT_FALSE(Signalled(QuietMs)) << "a second change without a new registration";
  // Registered again, it signals again.
  ASSERT_EQ(RegNotifyChangeKeyValue(key.get(), false, REG_NOTIFY_CHANGE_LAST_SET, FEvent, true),
            ERROR_SUCCESS);
  ASSERT_EQ(Change("set\tW\tv\tfour"), ERROR_SUCCESS);
  EXPECT_TRUE(Signalled(SignalMs));
}

// Several registrations on one event, as a watcher makes them: a change that signals the first
// before the next is made stays signalled (a registration never resets the event), and the next
// still signals a change after it.
TEST_P(RegNotifyParity, ARegistrationLeavesTheEventAsItWas) {
  UniqueKey first, second;
  ASSERT_EQ(Watch(first, false, REG_NOTIFY_CHANGE_LAST_SET), ERROR_SUCCESS);
  ASSERT_EQ(Change("set\tW\tv\ttwo"), ERROR_SUCCESS);
  ASSERT_TRUE(Signalled(SignalMs));
  ASSERT_EQ(Watch(second, false, REG_NOTIFY_CHANGE_LAST_SET, "Other"), ERROR_SUCCESS);
  EXPECT_TRUE(Signalled(0)) << "the next registration took the first one's signal back";
  RegResetEvent(FEvent);
  ASSERT_EQ(Change("set\tOther\tv\ttwo"), ERROR_SUCCESS);
  EXPECT_TRUE(Signalled(SignalMs));
}

TEST_P(RegNotifyParity, DeletingTheWatchedKeySignalsIt) {
  const struct {
    const char* title;
    const char* watched;
    bool subtree;
    const char* change;
    bool seenBelow;  // the watched key has subkeys, whose deletion is a change of its names
  } rows[] = {{"the key alone", "W\\Empty", false, "deletekey\tW\\Empty", false},
              {"the key alone, watching its subtree", "W\\Empty", true, "deletekey\tW\\Empty",
               false},
              {"a tree, watching the key at its top", "W", true, "deletetree\tW", true},
              {"a tree, watching the key at its top, no subtree", "W", false, "deletetree\tW",
               true}};
  int n = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.title);
    Prepare("Row" + std::to_string(++n));
    UniqueKey key;
    ASSERT_EQ(Watch(key, row.subtree, REG_NOTIFY_CHANGE_NAME | REG_NOTIFY_CHANGE_LAST_SET,
                    row.watched),
              ERROR_SUCCESS);
    ASSERT_EQ(Change(row.change), ERROR_SUCCESS);
    // Wine signals a tree's deletion only through the subkeys deleted below the watched key.
    const bool wineMisses = WineMissesDeletion() && !row.seenBelow;
    EXPECT_EQ(Signalled(wineMisses ? QuietMs : SignalMs), !wineMisses);
  }
}

TEST_P(RegNotifyParity, ClosingTheHandleSignalsIt) {
  UniqueKey key;
  ASSERT_EQ(Watch(key, true, REG_NOTIFY_CHANGE_LAST_SET), ERROR_SUCCESS);
  key.Reset();
  EXPECT_TRUE(Signalled(SignalMs));
  // Nothing is left registered by it.
  RegResetEvent(FEvent);
  ASSERT_EQ(Change("set\tW\tv\ttwo"), ERROR_SUCCESS);
  EXPECT_FALSE(Signalled(QuietMs));
}

TEST_P(RegNotifyParity, TheSynchronousFormReturnsAfterTheChange) {
  UniqueKey key;
  ASSERT_EQ(RegOpenKey(RootHandle(Root::CurrentUser), FBase + "\\W", Access::Read, key.out()),
            ERROR_SUCCESS);
  std::atomic<bool> returned{false};
  LONG rc = -1;
  std::thread waiter([&] {
    rc = RegNotifyChangeKeyValue(key.get(), true, REG_NOTIFY_CHANGE_LAST_SET, nullptr, false);
    returned = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(QuietMs));
  EXPECT_FALSE(returned.load()) << "returned before any change";
  ASSERT_EQ(Change("set\tW\\Sub\tv\ttwo"), ERROR_SUCCESS);
  waiter.join();
  EXPECT_EQ(rc, ERROR_SUCCESS);
}

// A registration outlives the thread that made it (Windows ends it with the thread unless it
// is made thread-agnostic).
TEST_P(RegNotifyParity, ARegistrationOutlivesItsThread) {
  UniqueKey key;
  ASSERT_EQ(RegOpenKey(RootHandle(Root::CurrentUser), FBase + "\\W", Access::Read, key.out()),
            ERROR_SUCCESS);
  LONG rc = -1;
  std::thread([&] {
    rc = RegNotifyChangeKeyValue(key.get(), false, REG_NOTIFY_CHANGE_LAST_SET, FEvent, true);
  }).join();
  ASSERT_EQ(rc, ERROR_SUCCESS);
  ASSERT_EQ(Change("set\tW\tv\ttwo"), ERROR_SUCCESS);
  EXPECT_TRUE(Signalled(SignalMs));
}

INSTANTIATE_TEST_SUITE_P(Writers, RegNotifyParity, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "AnotherProcess" : "ThisProcess";
                         });

// The arguments, refused alike.
TEST(RegNotifyArguments, AreCheckedAlike) {
  TempStore store;
  HEVENT event = nullptr;
  ASSERT_EQ(RegCreateEvent(&event), ERROR_SUCCESS);
  UniqueKey key;
  ASSERT_EQ(RegCreateKey(RootHandle(Root::CurrentUser), "A", Access::All, key.out()),
            ERROR_SUCCESS);
  EXPECT_EQ(RegNotifyChangeKeyValue(key.get(), false, 0x20, event, true), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegNotifyChangeKeyValue(key.get(), false, REG_NOTIFY_CHANGE_NAME, nullptr, true),
            ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegNotifyChangeKeyValue(nullptr, false, REG_NOTIFY_CHANGE_NAME, event, true),
            ERROR_INVALID_HANDLE);
  // A root handle is an open key.
  EXPECT_EQ(RegNotifyChangeKeyValue(RootHandle(Root::CurrentUser), true, REG_NOTIFY_CHANGE_NAME,
                                    event, true),
            ERROR_SUCCESS);
  // The event itself: set, waited on, reset.
  EXPECT_EQ(RegWaitEvent(event, 0), WAIT_TIMEOUT);
  RegSetEvent(event);
  EXPECT_EQ(RegWaitEvent(event, 0), ERROR_SUCCESS);
  EXPECT_EQ(RegWaitEvent(event, -1), ERROR_SUCCESS);
  RegResetEvent(event);
  EXPECT_EQ(RegWaitEvent(event, 10), WAIT_TIMEOUT);
  EXPECT_NE(RegEventDescriptor(event), intptr_t{-1});
  RegCloseEvent(event);
}

}  // namespace
}  // namespace vellum_test
