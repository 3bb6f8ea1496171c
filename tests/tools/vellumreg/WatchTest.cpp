// vellumreg watch, as the real program: its lines come one by one while the changes are made
// (each flushed at once into a pipe), with and without -s, and an interrupt ends it with 0.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "VellumregTest.h"
#include "differential/RegWriterCommands.h"
#include "support/Process.h"

#ifndef _WIN32
#include <signal.h>
#endif

namespace vellumreg_test {
namespace {

using vellum_test::Process;

constexpr int LineMs = 10000;

class WatchTest : public VellumregTest {
 protected:
  // The full name the program is given for HKEY_CURRENT_USER\<path> of the test's registry. On
  // Windows that registry is a tree below the real HKEY_CURRENT_USER that only this process
  // takes for its roots; the program, started without that redirection, is given the tree's
  // own path.
  static std::string Outside(const std::string& path) {
#ifdef _WIN32
    return "HKEY_CURRENT_USER\\" + vellum_test::TestTreePath() + "\\HKEY_CURRENT_USER\\" + path;
#else
    return "HKEY_CURRENT_USER\\" + path;
#endif
  }
  static void Write(const std::string& command) {
    ASSERT_EQ(vellum_test::RunWriterCommand(command), regapi::ERROR_SUCCESS) << command;
  }
  static std::unique_ptr<Process> Start(const std::string& path, bool subtree) {
    std::vector<std::string> args = {"watch", Outside(path)};
    if (subtree) args.push_back("-s");
    return std::make_unique<Process>(vellum_test::BuiltProgram(VELLUMREG_EXE), args);
  }
  // Returns once every one of the programs watching `path` is watching: a value is written
  // again and again until each has shown a line for it, and then once more, whose line is the
  // last of the start for each. What the start wrote is gone again afterwards.
  static void Synchronise(const std::string& path, const std::vector<Process*>& watches) {
    std::vector<bool> seen(watches.size(), false);
    std::string line;
    for (int i = 0; i < 100 && std::count(seen.begin(), seen.end(), false) > 0; ++i) {
      Write("set\t" + path + "\tsync\t" + std::to_string(i));
      for (size_t w = 0; w < watches.size(); ++w)
        if (!seen[w]) seen[w] = watches[w]->ReadLine(&line, 100);
    }
    // Each has reported the last of those or will; "ready" comes after it.
    const std::string ready = "    REG_SZ    ready", gone = "    sync    REG_SZ    ready";
    for (const auto& [command, end] : {std::pair{"set\t" + path + "\tsync\tready", ready},
                                       std::pair{"delvalue\t" + path + "\tsync", gone}}) {
      Write(command);
      for (size_t w = 0; w < watches.size(); ++w) {
        SCOPED_TRACE("program " + std::to_string(w));
        ASSERT_TRUE(seen[w]) << "the program reported nothing";
        do {
          ASSERT_TRUE(watches[w]->ReadLine(&line, LineMs));
        } while (line.size() < end.size() ||
                 line.compare(line.size() - end.size(), end.size(), end) != 0);
      }
    }
  }
};

TEST_F(WatchTest, EachChangeIsALineAsItHappensAndAnInterruptEndsTheWatch) {
  Write("set\tW\tv\tone");
  Write("set\tW\\Old\to\tx");
  const std::unique_ptr<Process> tree = Start("W", true), key = Start("W", false);
  Synchronise("W", {tree.get(), key.get()});
  const std::string w = Outside("W");
  const struct {
    const char* write;
    std::vector<std::string> lines;  // with -s
    bool belowOnly;                  // only -s sees it
  } rows[] = {
      {"set\tW\tn\tnew", {"value added    " + w + "    n    REG_SZ    new"}, false},
      {"set\tW\tv\ttwo",
       {"value changed    " + w + "    v    REG_SZ    one    ->    REG_SZ    two"},
       false},
      {"setdword\tW\tv\t500",
       {"value changed    " + w + "    v    REG_SZ    two    ->    REG_DWORD    0x1f4"},
       false},
      {"set\tW\t\tdefault", {"value added    " + w + "    (Default)    REG_SZ    default"}, false},
      {"delvalue\tW\tn", {"value deleted    " + w + "    n    REG_SZ    new"}, false},
      {"set\tW\\Sub\\Deep\td\t1",
       {"key added    " + w + "\\Sub", "key added    " + w + "\\Sub\\Deep",
        "value added    " + w + "\\Sub\\Deep    d    REG_SZ    1"},
       true},
      {"deletetree\tW\\Old",
       {"value deleted    " + w + "\\Old    o    REG_SZ    x", "key deleted    " + w + "\\Old"},
       true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.write);
    Write(row.write);
    for (const std::string& expected : row.lines) {
      std::string line;
      ASSERT_TRUE(tree->ReadLine(&line, LineMs)) << "no line for: " << expected;
      EXPECT_EQ(line, expected);
      if (row.belowOnly) continue;
      ASSERT_TRUE(key->ReadLine(&line, LineMs)) << "without -s, no line for: " << expected;
      EXPECT_EQ(line, expected);
    }
  }
  // Without -s the changes below came to nothing: its next line is the key's own next change.
  Write("delvalue\tW\tv");
  const std::string last = "value deleted    " + w + "    v    REG_DWORD    0x1f4";
  std::string line;
  EXPECT_TRUE(key->ReadLine(&line, LineMs));
  EXPECT_EQ(line, last);
  EXPECT_TRUE(tree->ReadLine(&line, LineMs));
  EXPECT_EQ(line, last);

#ifdef _WIN32
  // Ctrl+Break reaches a console process group; the test programs under Wine have no console,
  // so the interrupt cannot be sent there.
  if (vellum_test::RunningOnWine()) {
    tree->Kill();
    key->Kill();
    GTEST_SKIP() << "Wine: no console to send Ctrl+Break to; the lines were checked";
  }
  tree->Interrupt();
  EXPECT_EQ(tree->Wait(), 0) << "an interrupt ends the watch as a success";
  key->Interrupt();
  EXPECT_EQ(key->Wait(), 0);
#else
  tree->Interrupt();
  EXPECT_EQ(tree->Wait(), 0) << "an interrupt ends the watch as a success";
  ::kill(static_cast<pid_t>(key->Id()), SIGTERM);
  EXPECT_EQ(key->Wait(), 0) << "SIGTERM ends it as a success too";
#endif
  EXPECT_FALSE(tree->ReadLine(&line, 1000)) << "nothing after the end: " << line;
}

#ifndef _WIN32
// Waits, at most a few seconds, until a program watches a folder with inotify, as the store's
// watcher thread does from the program's first registration on, also while there is no store.
void WaitForInotify(const Process& program) {
  const std::filesystem::path fds = "/proc/" + std::to_string(program.Id()) + "/fdinfo";
  for (int i = 0; i < 200; ++i) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(fds, ec))
      if (vellum_test::ReadFile(entry.path()).find("inotify wd:") != std::string::npos) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// A watch begun while there is no store, not even its folders, reports what the program that
// then makes the store writes.
TEST_F(WatchTest, AWatchBegunBeforeTheStoreExistsReportsItsWrites) {
  const std::string file = (Store.Dir() / "a" / "b" / "registry.db").string();
  ASSERT_EQ(setenv("VELLUM_REGISTRY", file.c_str(), 1), 0);
  regapi::RegReconnect();
  const std::unique_ptr<Process> watch = Start("W", true);
  WaitForInotify(*watch);
  ASSERT_FALSE(std::filesystem::exists(Store.Dir() / "a")) << "the watch made the store's folder";
  Synchronise("W", {watch.get()});
  Write("set\tW\\Sub\ts\tafter");
  for (const std::string expected :
       {"key added    HKEY_CURRENT_USER\\W\\Sub",
        "value added    HKEY_CURRENT_USER\\W\\Sub    s    REG_SZ    after"}) {
    std::string line;
    ASSERT_TRUE(watch->ReadLine(&line, LineMs)) << "no line for: " << expected;
    EXPECT_EQ(line, expected);
  }
}
#endif

TEST_F(WatchTest, BadCommandLinesFailAtOnce) {
  const struct {
    vellumreg::Args words;
    const char* err;
  } rows[] = {
      {{"watch"}, "vellumreg watch: "},
      {{"watch", "HKCU\\A", "HKCU\\B"}, "vellumreg watch: "},
      {{"watch", "HKCU\\A", "-v", "x"}, "vellumreg watch: "},
      {{"watch", "HKXY\\A"}, "vellumreg: HKXY\\A: "},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.words));
    const ToolRun run = Tool(row.words);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind(row.err, 0), 0u) << run.err;
  }
}

}  // namespace
}  // namespace vellumreg_test
