// TRegistryWatcher: the changes it reports, one by one and under several writing processes, are
// held against the registry's own state at the end.
#include <chrono>
#include <cstdlib>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vcl/regapi/CaseFold.h>
#include <vcl/RegistryWatcher.h>

#include "differential/RegWriterCommands.h"
#include "support/Process.h"
#include "support/TempStore.h"

#ifndef _WIN32
#include <sys/wait.h>
#endif

namespace vellum_test {
namespace {

using namespace vcl;
using namespace vcl::regapi;

constexpr int SignalMs = 5000;

// A change in a short form: "value changed HKEY_CURRENT_USER\W\Sub:v one->two".
std::string Show(const TRegistryChange& c) {
  std::string line = std::string(RegistryChangeKindName(c.Kind)) + " " + c.KeyPath;
  if (c.Kind == TRegistryChangeKind::KeyAdded || c.Kind == TRegistryChangeKind::KeyDeleted)
    return line;
  line += ":" + c.ValueName + " ";
  if (c.Kind != TRegistryChangeKind::ValueAdded)
    line += std::string(c.OldData.begin(), c.OldData.end());
  line += "->";
  if (c.Kind != TRegistryChangeKind::ValueDeleted)
    line += std::string(c.NewData.begin(), c.NewData.end());
  return line;
}

// Every change until the batches hold at least `atLeast` of them, or until SignalMs pass
// without a change (a round that finds nothing new is no change).
std::vector<std::string> Collect(TRegistryWatcher& watcher, size_t atLeast) {
  using Clock = std::chrono::steady_clock;
  std::vector<std::string> lines;
  for (auto deadline = Clock::now() + std::chrono::milliseconds(SignalMs);
       lines.size() < atLeast && Clock::now() < deadline;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    const TRegistryChanges batch = watcher.WaitForChanges(static_cast<int>(left) + 1);
    if (batch.empty()) continue;
    for (const auto& change : batch) lines.push_back(Show(change));
    deadline = Clock::now() + std::chrono::milliseconds(SignalMs);
  }
  return lines;
}

// What the registry holds below a key: "path:name" -> "type data", keys as "path" -> "key";
// paths and names folded, so that it compares with what a watcher's reports build.
using Model = std::map<std::string, std::string>;

void ReadModel(HKEY key, const std::string& path, Model* model) {
  (*model)[path] = "key";
  std::string name;
  uint32_t type = 0;
  std::vector<uint8_t> data;
  for (uint32_t i = 0; RegEnumValue(key, i, &name, &type, &data) == ERROR_SUCCESS; ++i)
    (*model)[path + ":" + FoldedCase(name)] =
        std::to_string(type) + " " + std::string(data.begin(), data.end());
  std::vector<std::string> subs;
  ASSERT_EQ(RegEnumKeyNames(key, &subs), ERROR_SUCCESS);
  for (const std::string& sub : subs) {
    UniqueKey child;
    ASSERT_EQ(RegOpenKey(key, sub, Access::Read, child.out()), ERROR_SUCCESS);
    ReadModel(child.get(), path + "\\" + FoldedCase(sub), model);
  }
}

Model StoreModel(const std::string& path) {
  Model model;
  UniqueKey key;
  if (RegOpenKey(RootHandle(Root::CurrentUser), path, Access::Read, key.out()) == ERROR_SUCCESS)
    ReadModel(key.get(), FoldedCase("HKEY_CURRENT_USER\\" + path), &model);
  return model;
}

// Applies reported changes to a model, failing the test where a report does not follow from
// the ones before (an old value that was not the last one reported, a key added twice).
void Apply(const TRegistryChanges& batch, Model* model) {
  for (const TRegistryChange& c : batch) {
    SCOPED_TRACE(Show(c));
    const std::string key = FoldedCase(c.KeyPath);
    const std::string value = key + ":" + FoldedCase(c.ValueName);
    const std::string oldText =
        std::to_string(c.OldType) + " " + std::string(c.OldData.begin(), c.OldData.end());
    const std::string newText =
        std::to_string(c.NewType) + " " + std::string(c.NewData.begin(), c.NewData.end());
    switch (c.Kind) {
      case TRegistryChangeKind::KeyAdded:
        EXPECT_EQ(model->count(key), 0u);
        (*model)[key] = "key";
        break;
      case TRegistryChangeKind::KeyDeleted:
        EXPECT_EQ(model->count(key), 1u);
        model->erase(key);
        break;
      case TRegistryChangeKind::ValueAdded:
        EXPECT_EQ(model->count(key), 1u) << "a value of a key not reported";
        EXPECT_EQ(model->count(value), 0u);
        (*model)[value] = newText;
        break;
      case TRegistryChangeKind::ValueChanged:
        EXPECT_EQ((*model)[value], oldText);
        (*model)[value] = newText;
        break;
      case TRegistryChangeKind::ValueDeleted:
        EXPECT_EQ((*model)[value], oldText);
        model->erase(value);
        break;
    }
  }
}

class RegistryWatcherTest : public StoreTest {
 protected:
  static void Write(const std::string& command) {
    ASSERT_EQ(RunWriterCommand(command), ERROR_SUCCESS) << command;
  }
};

TEST_F(RegistryWatcherTest, ReportsEachKindOfChange) {
  const struct {
    const char* title;
    bool subtree;
    std::vector<std::string> writes;
    std::vector<std::string> reports;
  } rows[] = {
      {"a value added", false, {"set\tW\tn\tone"}, {"value added HKEY_CURRENT_USER\\W:n ->one"}},
      {"a value changed",
       false,
       {"set\tW\tv\ttwo"},
       {"value changed HKEY_CURRENT_USER\\W:v one->two"}},
      {"a value deleted",
       false,
       {"delvalue\tW\tv"},
       {"value deleted HKEY_CURRENT_USER\\W:v one->"}},
      {"the same data again is no change",
       false,
       {"set\tW\tv\tone", "set\tW\tn\tx"},
       {"value added HKEY_CURRENT_USER\\W:n ->x"}},
      {"a key added below, with its values",
       true,
       {"set\tW\\New\\Deeper\ta\t1"},
       {"key added HKEY_CURRENT_USER\\W\\New", "key added HKEY_CURRENT_USER\\W\\New\\Deeper",
        "value added HKEY_CURRENT_USER\\W\\New\\Deeper:a ->1"}},
      {"a tree deleted below, the deepest first",
       true,
       {"deletetree\tW\\Sub"},
       {"value deleted HKEY_CURRENT_USER\\W\\Sub\\Deep:d one->",
        "key deleted HKEY_CURRENT_USER\\W\\Sub\\Deep", "key deleted HKEY_CURRENT_USER\\W\\Sub"}},
      {"below, without the subtree: nothing until the key's own change",
       false,
       {"set\tW\\Sub\\Deep\td\ttwo", "set\tW\tv\ttwo"},
       {"value changed HKEY_CURRENT_USER\\W:v one->two"}},
      {"the watched key deleted",
       false,
       {"deletetree\tW"},
       {"value deleted HKEY_CURRENT_USER\\W:v one->", "key deleted HKEY_CURRENT_USER\\W"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.title);
    TempStore store;
    Write("set\tW\tv\tone");
    Write("set\tW\\Sub\\Deep\td\tone");
    TRegistryWatcher watcher(Root::CurrentUser, "W", row.subtree);
    EXPECT_TRUE(watcher.WaitForChanges(0).empty()) << "the starting state is no change";
    for (const std::string& write : row.writes) Write(write);
    EXPECT_EQ(Collect(watcher, row.reports.size()), row.reports);
  }
}

TEST_F(RegistryWatcherTest, AMissingKeyIsReportedWhenItComesAndGoes) {
  TRegistryWatcher watcher(Root::CurrentUser, "A\\B\\W", false);
  Write("set\tA\\B\\W\tv\tone");
  EXPECT_EQ(Collect(watcher, 2),
            (std::vector<std::string>{"key added HKEY_CURRENT_USER\\A\\B\\W",
                                      "value added HKEY_CURRENT_USER\\A\\B\\W:v ->one"}));
  Write("deletetree\tA");
  EXPECT_EQ(Collect(watcher, 2),
            (std::vector<std::string>{"value deleted HKEY_CURRENT_USER\\A\\B\\W:v one->",
                                      "key deleted HKEY_CURRENT_USER\\A\\B\\W"}));
  // And again: it is watched while missing.
  Write("set\tA\\B\\W\tv\tthree");
  EXPECT_EQ(Collect(watcher, 2).size(), 2u);
}

TEST_F(RegistryWatcherTest, AThreadOfItsOwnDeliversAndStops) {
  Write("create\tW");
  TRegistryWatcher watcher(Root::CurrentUser, "W", true);
  std::mutex mutex;
  std::condition_variable arrived;
  std::vector<std::string> seen;
  watcher.Start([&](const TRegistryChanges& batch) {
    std::lock_guard<std::mutex> lock(mutex);
    for (const auto& change : batch) seen.push_back(Show(change));
    arrived.notify_all();
  });
  Write("set\tW\tv\tone");
  {
    std::unique_lock<std::mutex> lock(mutex);
    arrived.wait_for(lock, std::chrono::milliseconds(SignalMs), [&] { return !seen.empty(); });
    EXPECT_EQ(seen, std::vector<std::string>{"value added HKEY_CURRENT_USER\\W:v ->one"});
  }
  watcher.Stop();
  watcher.Stop();  // twice is once
}

// Several processes write, delete keys and trees and write whole trees again while one watcher
// runs; a writer is killed in the middle of its work. Whatever the batching, the reports chain
// (each old value is the last one reported) and end where the registry ends.
TEST_F(RegistryWatcherTest, ManyWritersEndWhereTheRegistryEnds) {
  Write("set\tW\tseed\t0");
  TRegistryWatcher watcher(Root::CurrentUser, "W", true);
  Model model = StoreModel("W");
  constexpr int Writers = 3, Lines = 150;
  std::vector<std::unique_ptr<Process>> writers;
  for (int i = 0; i < Writers + 1; ++i)
    writers.push_back(
        std::make_unique<Process>(BuiltProgram(REGAPI_WRITER), std::vector<std::string>{}));
  std::mt19937 random(42);
  const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const char* keys[] = {"W", "W\\A", "W\\A\\B", "W\\C", "W\\Sub\\Deep"};
  // Commands go out to all writers at once; their answers are read afterwards, the last
  // writer's never: it is killed while its lines are still coming.
  for (int line = 0; line < Lines; ++line) {
    for (auto& writer : writers) {
      const std::string key = keys[pick(5)];
      const std::string name = "v" + std::to_string(pick(4));
      std::string command;
      switch (pick(10)) {
        case 0: command = "deletetree\t" + std::string(keys[1 + pick(4)]); break;
        case 1: command = "delvalue\t" + key + "\t" + name; break;
        case 2: command = "create\t" + key; break;
        default: command = "set\t" + key + "\t" + name + "\t" + std::to_string(line); break;
      }
      writer->WriteLine(command);
    }
    if (line == Lines / 2) writers.back()->Kill();
    if (line % 10 == 0) Apply(watcher.WaitForChanges(0), &model);
  }
  for (int i = 0; i < Writers; ++i) {
    std::string answer;
    for (int line = 0; line < Lines; ++line) ASSERT_TRUE(writers[i]->ReadLine(&answer, 60000));
    writers[i]->WriteLine("quit");
    EXPECT_EQ(writers[i]->Wait(), 0);
  }
  writers.back()->CloseInput();
  writers.back()->Wait();
  // Once the writers are done, the watcher catches up: at most a few rounds.
  for (int round = 0; round < 50; ++round) {
    const TRegistryChanges batch = watcher.WaitForChanges(round == 0 ? SignalMs : 300);
    if (batch.empty() && model == StoreModel("W")) break;
    Apply(batch, &model);
  }
  EXPECT_EQ(model, StoreModel("W"));
  EXPECT_EQ(watcher.LastError(), ERROR_SUCCESS) << RegErrorText(watcher.LastError());
}

#ifndef _WIN32
// A program that only reads makes no store, and a watch that it began while there was none
// follows the store that another process makes afterwards, from that process's first write on,
// also where the store's folders came with it and where that process is gone again at once.
TEST_F(RegistryWatcherTest, AWatchBegunBeforeTheStoreExistsFollowsIt) {
  const struct {
    const char* title;
    const char* file;  // below the test's folder
    bool writerStays;  // the process that makes the store goes on writing, or ends at once
  } rows[] = {
      {"the file missing", "registry.db", true},
      {"its folders missing too", "a/b/registry.db", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.title);
    TempStore store;  // gives VELLUM_REGISTRY back at its end
    const std::filesystem::path file = store.Dir() / row.file;
    ASSERT_EQ(setenv("VELLUM_REGISTRY", file.c_str(), 1), 0);
    RegReconnect();
    ASSERT_EQ(RegAllowStoreCreation(false), ERROR_SUCCESS);
    struct CreationBack {
      ~CreationBack() { RegAllowStoreCreation(true); }
    } creationBack;
    TRegistryWatcher tree(Root::CurrentUser, "W", true);
    TRegistryWatcher later(Root::CurrentUser, "Later\\Key", false);
    EXPECT_TRUE(std::filesystem::is_empty(store.Dir())) << "a watch made part of a store";

    auto writer =
        std::make_unique<Process>(BuiltProgram(REGAPI_WRITER), std::vector<std::string>{});
    const auto write = [&](const std::string& command) {
      if (!writer)
        writer = std::make_unique<Process>(BuiltProgram(REGAPI_WRITER), std::vector<std::string>{});
      std::string answer;
      ASSERT_TRUE(writer->WriteLine(command));
      ASSERT_TRUE(writer->ReadLine(&answer, 60000)) << command;
      ASSERT_EQ(answer, "0") << command;
      if (row.writerStays) return;
      writer->CloseInput();
      EXPECT_EQ(writer->Wait(), 0);
      writer.reset();
    };
    write("set\tW\tv\tone");
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(Collect(tree, 2),
              (std::vector<std::string>{"key added HKEY_CURRENT_USER\\W",
                                        "value added HKEY_CURRENT_USER\\W:v ->one"}));
    write("set\tW\\Sub\ts\ttwo");
    EXPECT_EQ(Collect(tree, 2),
              (std::vector<std::string>{"key added HKEY_CURRENT_USER\\W\\Sub",
                                        "value added HKEY_CURRENT_USER\\W\\Sub:s ->two"}));
    write("set\tLater\\Key\tl\tthree");
    EXPECT_EQ(Collect(later, 2),
              (std::vector<std::string>{"key added HKEY_CURRENT_USER\\Later\\Key",
                                        "value added HKEY_CURRENT_USER\\Later\\Key:l ->three"}));
    EXPECT_EQ(tree.LastError(), ERROR_SUCCESS) << RegErrorText(tree.LastError());
  }
}

// Runs a command line of words in the shell, each word quoted; its exit status.
int RunWords(const std::vector<std::string>& words) {
  std::string line;
  for (const std::string& word : words) {
    line += " '";
    for (char c : word) line += c == '\'' ? std::string("'\\''") : std::string(1, c);
    line += "'";
  }
  const int raw = std::system((line + " >/dev/null").c_str());
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// Reads batches into the model until it is the registry's, at most a few rounds.
void CatchUp(TRegistryWatcher& watcher, Model* model) {
  for (int round = 0; round < 50; ++round) {
    const TRegistryChanges batch = watcher.WaitForChanges(round == 0 ? SignalMs : 300);
    if (batch.empty() && *model == StoreModel("W")) return;
    Apply(batch, model);
  }
}

// Another program writes the store's tables itself through SQLite: the watcher follows each
// statement as it follows the registry API's writes, a checkpoint that empties the WAL too.
TEST_F(RegistryWatcherTest, TheSqliteShellWritesWhileAWatcherRuns) {
  Write("set\tW\tv\told");
  Write("set\tW\\Sub\ts\tone");
  TRegistryWatcher watcher(Root::CurrentUser, "W", true);
  Model model = StoreModel("W");
  const std::string w = "(SELECT id FROM keys WHERE parent = 2 AND folded = CAST('W' AS BLOB))";
  const std::string sub =
      "(SELECT id FROM keys WHERE parent = " + w + " AND folded = CAST('SUB' AS BLOB))";
  const std::string statements[] = {
      "UPDATE vals SET data = CAST('new' AS BLOB) WHERE key = " + w +
          " AND folded = CAST('V' AS BLOB)",
      "INSERT INTO vals(key, folded, seq, name, type, data) SELECT id, CAST('X' AS BLOB), 99,"
      " CAST('x' AS BLOB), 1, CAST('shell' AS BLOB) FROM keys WHERE id = " +
          w,
      "INSERT INTO keys(parent, name, folded) SELECT id, CAST('Sub2' AS BLOB),"
      " CAST('SUB2' AS BLOB) FROM keys WHERE id = " +
          w,
      "DELETE FROM vals WHERE key = " + sub,
      "PRAGMA wal_checkpoint(TRUNCATE); UPDATE vals SET type = 3 WHERE key = " + w +
          " AND folded = CAST('X' AS BLOB)",
  };
  for (const std::string& sql : statements) {
    SCOPED_TRACE(sql);
    ASSERT_EQ(RunWords({"sqlite3", "-bail", "-cmd", ".timeout 5000", Store.File().string(), sql}),
              0)
        << "the sqlite3 shell failed (is it installed?)";
    const Model before = model;
    CatchUp(watcher, &model);
    EXPECT_NE(model, before) << "the statement was not reported";
    EXPECT_EQ(model, StoreModel("W"));
  }
  EXPECT_EQ(watcher.LastError(), ERROR_SUCCESS) << RegErrorText(watcher.LastError());
}

#ifdef VELLUMREG_EXE
// A key exported, deleted and imported again with vellumreg while a watcher runs: each step
// reported on its own, and both steps in a row, whatever came of them in one batch, end where
// the store ends.
TEST_F(RegistryWatcherTest, AKeyDeletedAndImportedAgainWithTheTool) {
  Write("set\tW\\App\tname\tPelton");
  Write("setdword\tW\\App\\Window\tLeft\t10");
  Write("set\tW\\App\\Window\tTitle\tMain");
  TempDir dir;
  const std::string file = (dir.Path() / "app.reg").string();
  ASSERT_EQ(RunWords({VELLUMREG_EXE, "export", "HKCU\\W\\App", file}), 0);
  TRegistryWatcher watcher(Root::CurrentUser, "W", true);
  Model model = StoreModel("W");
  const Model whole = model;
  for (const bool waitBetween : {true, false}) {
    SCOPED_TRACE(waitBetween ? "each step seen" : "both steps at once");
    ASSERT_EQ(RunWords({VELLUMREG_EXE, "delete", "HKCU\\W\\App", "-f"}), 0);
    if (waitBetween) {
      CatchUp(watcher, &model);
      EXPECT_EQ(model.count(FoldedCase("HKEY_CURRENT_USER\\W\\App")), 0u);
      EXPECT_EQ(model, StoreModel("W"));
    }
    ASSERT_EQ(RunWords({VELLUMREG_EXE, "import", file}), 0);
    CatchUp(watcher, &model);
    EXPECT_EQ(model, StoreModel("W"));
    EXPECT_EQ(model, whole) << "the import gave back what the export took";
  }
  EXPECT_EQ(watcher.LastError(), ERROR_SUCCESS) << RegErrorText(watcher.LastError());
}
#endif  // VELLUMREG_EXE
#endif  // _WIN32

}  // namespace
}  // namespace vellum_test
