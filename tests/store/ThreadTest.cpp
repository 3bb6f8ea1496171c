// Several threads of one process on the store at once: each thread sees its own writes, a value
// read while another thread rewrites it is one whole version, and nothing written is lost. Reads
// that a thread's own copies answer (RegReadValue, without the store's lock) see every write
// acknowledged before they began, by this process or another, and nothing that was never
// written. Built with the thread sanitizer (the tsan preset), the same runs show that nothing of
// the store is touched by two threads without the lock or the copies' own synchronisation.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "RegTestUtil.h"
#include "WorkerRun.h"
#include "support/TempStore.h"

using namespace store_test;

namespace {

constexpr int ThreadCount = 6;
constexpr int Rounds = 60;

std::string Version(int thread, int round) {
  // Every version has the same length and names its writer twice, so a torn read shows.
  const std::string tag = "t" + std::to_string(thread) + "r" + std::to_string(1000 + round);
  return tag + std::string(200, '.') + tag;
}

bool IsWholeVersion(const std::string& data) {
  if (data.size() < 2) return false;
  const size_t tagLength = (data.size() - 200) / 2;
  if (data.size() != 2 * tagLength + 200) return false;
  return data.compare(0, tagLength, data, data.size() - tagLength, tagLength) == 0 &&
         data.find_first_not_of('.', tagLength) == data.size() - tagLength;
}

class ThreadTest : public vellum_test::StoreTest {};

TEST_F(ThreadTest, ThreadsWritingReadingAndDeletingAtOnceLoseNothing) {
  Key shared = MustCreate(CurrentUser(), "Shared");
  ASSERT_TRUE(shared);
  ASSERT_EQ(SetBytes(shared.get(), "contended", REG_BINARY, Version(0, 0)), ERROR_SUCCESS);

  std::vector<std::string> problems(ThreadCount);
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < ThreadCount; ++t) {
    threads.emplace_back([&, t] {
      std::string& problem = problems[static_cast<size_t>(t)];
      auto fail = [&](const std::string& what, LONG code) {
        if (problem.empty()) problem = what + ": error " + std::to_string(code);
      };
      while (!go.load()) std::this_thread::yield();
      const std::string own = "Shared\\T" + std::to_string(t);
      for (int r = 0; r < Rounds && problem.empty(); ++r) {
        // Its own key, opened and closed each round, a value written and read back.
        Key key;
        LONG code = RegCreateKey(CurrentUser(), own + "\\R" + std::to_string(r % 5), Access::All,
                                 key.out());
        if (code != ERROR_SUCCESS) {
          fail("creating " + own, code);
          break;
        }
        const std::string mine = Version(t, r);
        code = SetBytes(key.get(), "v" + std::to_string(r), REG_SZ, mine);
        if (code != ERROR_SUCCESS) fail("writing", code);
        std::string back;
        code = GetBytes(key.get(), "v" + std::to_string(r), &back);
        if (code != ERROR_SUCCESS || back != mine) fail("reading back own value", code);

        // The handle every thread shares: one value rewritten by all, read between the writes.
        code = SetBytes(shared.get(), "contended", REG_BINARY, mine);
        if (code != ERROR_SUCCESS) fail("writing the contended value", code);
        code = GetBytes(shared.get(), "contended", &back);
        if (code != ERROR_SUCCESS || !IsWholeVersion(back))
          fail("a torn contended value: " + back, code);
        code = SetBytes(shared.get(), "from" + std::to_string(t), REG_DWORD,
                        std::string(4, static_cast<char>(r)));
        if (code != ERROR_SUCCESS) fail("writing its own value in the shared key", code);

        // The shared key listed while others add and remove keys below it.
        std::string name;
        for (uint32_t i = 0;; ++i) {
          code = RegEnumKey(shared.get(), i, &name);
          if (code == ERROR_NO_MORE_ITEMS) break;
          if (code != ERROR_SUCCESS) {
            fail("listing the shared key", code);
            break;
          }
        }

        // A scratch tree of its own, made and deleted again.
        Key scratch;
        code = RegCreateKey(shared.get(), "Scratch" + std::to_string(t) + "\\a\\b", Access::All,
                            scratch.out());
        if (code != ERROR_SUCCESS) fail("creating the scratch tree", code);
        scratch.Reset();
        code = RegDeleteTree(shared.get(), "Scratch" + std::to_string(t));
        if (code != ERROR_SUCCESS) fail("deleting the scratch tree", code);
      }
    });
  }
  go = true;
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < ThreadCount; ++t) {
    SCOPED_TRACE("thread " + std::to_string(t));
    EXPECT_EQ(problems[static_cast<size_t>(t)], "");
  }

  // Everything each thread wrote is there, and nothing of its scratch trees.
  for (int t = 0; t < ThreadCount; ++t) {
    SCOPED_TRACE("thread " + std::to_string(t));
    for (int r = 0; r < Rounds; ++r) {
      Key key;
      const std::string path = "Shared\\T" + std::to_string(t) + "\\R" + std::to_string(r % 5);
      ASSERT_EQ(Open(CurrentUser(), path, &key, Access::Read), ERROR_SUCCESS) << path;
      std::string data;
      ASSERT_EQ(GetBytes(key.get(), "v" + std::to_string(r), &data), ERROR_SUCCESS)
          << path << " v" << r;
      EXPECT_EQ(data, Version(t, r));
    }
    std::string data;
    ASSERT_EQ(GetBytes(shared.get(), "from" + std::to_string(t), &data), ERROR_SUCCESS);
    EXPECT_EQ(data, std::string(4, static_cast<char>(Rounds - 1)));
  }
  std::string last;
  ASSERT_EQ(GetBytes(shared.get(), "contended", &last), ERROR_SUCCESS);
  EXPECT_TRUE(IsWholeVersion(last)) << last;
  std::vector<std::string> expected;
  for (int t = 0; t < ThreadCount; ++t) expected.push_back("T" + std::to_string(t));
  std::vector<std::string> names = SubKeyNames(shared.get());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, expected);
}

// The values of the reader-heavy runs: value "v" of key Read\\W<writer>\\K<k>, whose data
// names its place and its version, "W<writer>K<k>:<version>", so that a value read in the wrong
// place or made up shows as well as an old one.
std::string ReadPath(int writer, int k) {
  return "Read\\W" + std::to_string(writer) + "\\K" + std::to_string(k);
}
std::string ReadData(int writer, int k, int version) {
  return "W" + std::to_string(writer) + "K" + std::to_string(k) + ":" + std::to_string(version);
}

// Version of `data` when it is one of (writer, k)'s; -1 otherwise.
int VersionIn(const std::string& data, int writer, int k) {
  const std::string place = "W" + std::to_string(writer) + "K" + std::to_string(k) + ":";
  if (data.compare(0, place.size(), place) != 0 || data.size() == place.size()) return -1;
  const std::string digits = data.substr(place.size());
  if (digits.find_first_not_of("0123456789") != std::string::npos) return -1;
  return std::stoi(digits);
}

// What the reader threads check every read against: per value, the version whose write was
// acknowledged last (read before the read began, it must be seen) and the highest one begun
// (read after the read ended, nothing above it can have been written).
struct Versions {
  static constexpr int Writers = 3;  // two other processes, and a thread of this one
  static constexpr int Keys = 12;
  std::atomic<int> acknowledged[Writers][Keys] = {};
  std::atomic<int> begun[Writers][Keys] = {};
};

// Reader threads hop over every value with RegReadValue while writers rewrite them, until
// `stop`. Returns the first problem each reader found.
std::vector<std::string> ReadWhileWritten(Versions& versions, int readers,
                                          const std::atomic<bool>& stop) {
  std::vector<std::string> problems(static_cast<size_t>(readers));
  std::vector<std::thread> threads;
  for (int t = 0; t < readers; ++t) {
    threads.emplace_back([&, t] {
      std::string& problem = problems[static_cast<size_t>(t)];
      int seen[Versions::Writers][Versions::Keys] = {};
      std::string data;
      uint64_t step = static_cast<uint64_t>(t) * 7919;
      while (!stop.load() && problem.empty()) {
        step = step * 6364136223846793005u + 1442695040888963407u;
        const int w = static_cast<int>((step >> 33) % Versions::Writers);
        const int k = static_cast<int>((step >> 40) % Versions::Keys);
        const int floor = versions.acknowledged[w][k].load();
        uint32_t type = 0;
        const LONG code =
            RegReadValue(CurrentUser(), ReadPath(w, k), Access::Read, "v", &type, &data);
        const int ceiling = versions.begun[w][k].load();
        const int version = code == ERROR_SUCCESS ? VersionIn(data, w, k) : -1;
        if (code != ERROR_SUCCESS || type != REG_SZ || version < 0)
          problem = ReadPath(w, k) + ": error " + std::to_string(code) + ", data " + data;
        else if (version < floor || version < seen[w][k])
          problem = ReadPath(w, k) + ": read version " + std::to_string(version) +
                    " after version " + std::to_string(std::max(floor, seen[w][k]));
        else if (version > ceiling)
          problem =
              ReadPath(w, k) + ": read version " + std::to_string(version) + ", never written";
        seen[w][k] = version;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  return problems;
}

// Writes versions 1, 2, ... of writer `w`'s values in turn until `stop`, each acknowledged when
// `write` returns true.
void WriteVersions(Versions& versions, int w, const std::atomic<bool>& stop,
                   const std::function<bool(int k, const std::string& data)>& write,
                   std::string* problem) {
  for (int version = 1; !stop.load(); ++version) {
    for (int k = 0; k < Versions::Keys && !stop.load(); ++k) {
      versions.begun[w][k].store(version);
      if (!write(k, ReadData(w, k, version))) {
        *problem = "writing " + ReadData(w, k, version);
        return;
      }
      versions.acknowledged[w][k].store(version);
    }
  }
}

void WriteFirstVersions() {
  for (int w = 0; w < Versions::Writers; ++w) {
    for (int k = 0; k < Versions::Keys; ++k) {
      Key key = MustCreate(CurrentUser(), ReadPath(w, k));
      ASSERT_EQ(SetBytes(key.get(), "v", REG_SZ, ReadData(w, k, 0)), ERROR_SUCCESS);
    }
  }
}

TEST_F(ThreadTest, ReadersSeeEveryWriteAcknowledgedBeforeTheyReadAndNothingElse) {
  Versions versions;
  WriteFirstVersions();
  std::atomic<bool> stop{false};
  std::string writerProblems[Versions::Writers];
  std::vector<std::thread> writers;
  // Writers 0 and 1 are other processes, one per write, the write acknowledged when it exits.
  for (int w = 0; w < 2; ++w) {
    writers.emplace_back([&, w] {
      WriteVersions(
          versions, w, stop,
          [&](int k, const std::string& data) {
            return Worker({"setdata", ReadPath(w, k), "v", data}) == 0;
          },
          &writerProblems[w]);
    });
  }
  // Writer 2 is a thread of this process: its writes are followed by the cache, not dropped.
  writers.emplace_back([&] {
    WriteVersions(
        versions, 2, stop,
        [&](int k, const std::string& data) {
          Key key;
          return Open(CurrentUser(), ReadPath(2, k), &key) == ERROR_SUCCESS &&
                 SetBytes(key.get(), "v", REG_SZ, data) == ERROR_SUCCESS;
        },
        &writerProblems[2]);
  });
  std::thread timer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    stop = true;
  });
  const std::vector<std::string> problems = ReadWhileWritten(versions, 6, stop);
  timer.join();
  for (std::thread& writer : writers) writer.join();
  for (size_t t = 0; t < problems.size(); ++t) EXPECT_EQ(problems[t], "") << "reader " << t;
  for (int w = 0; w < Versions::Writers; ++w) EXPECT_EQ(writerProblems[w], "") << "writer " << w;
  // Each writer got past a few rounds, or the run checked little.
  for (int w = 0; w < Versions::Writers; ++w) EXPECT_GE(versions.acknowledged[w][0].load(), 2);

  // After everything, every thread reads the last version of every value.
  std::vector<std::thread> last;
  std::vector<std::string> wrong(4);
  for (int t = 0; t < 4; ++t) {
    last.emplace_back([&, t] {
      for (int w = 0; w < Versions::Writers; ++w) {
        for (int k = 0; k < Versions::Keys; ++k) {
          std::string data;
          RegReadValue(CurrentUser(), ReadPath(w, k), Access::Read, "v", nullptr, &data);
          if (VersionIn(data, w, k) != versions.acknowledged[w][k].load() &&
              wrong[static_cast<size_t>(t)].empty())
            wrong[static_cast<size_t>(t)] = ReadPath(w, k) + ": " + data;
        }
      }
    });
  }
  for (std::thread& thread : last) thread.join();
  for (size_t t = 0; t < wrong.size(); ++t) EXPECT_EQ(wrong[t], "") << "thread " << t;
}

// The connection closed and opened again and again (as RegReconnect does) while readers answer
// from their own copies: SQLite unmaps the WAL index that those read, so the close waits until
// no reader is inside a read; a reader that read after it never uses the old mapping.
TEST_F(ThreadTest, ReadersSurviveTheConnectionClosingUnderThem) {
  Versions versions;
  WriteFirstVersions();
  std::atomic<bool> stop{false};
  std::thread closer([&] {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(800);
    while (std::chrono::steady_clock::now() < end) {
      RegReconnect();
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    stop = true;
  });
  const std::vector<std::string> problems = ReadWhileWritten(versions, 6, stop);
  closer.join();
  for (size_t t = 0; t < problems.size(); ++t) EXPECT_EQ(problems[t], "") << "reader " << t;
}

// What a thread's copies must never outlive, each after the thread has read the value twice
// (so that its copy answers): the next read of that thread shows the change.
TEST_F(ThreadTest, AThreadsCopiesGoWithEveryChangeItsProcessMakes) {
  struct Case {
    const char* what;
    std::function<void()> change;
    std::string expected;        // the data read after the change, or "#" and the error code
    std::function<void()> undo;  // when the change is taken back: the old data is read again
  };
  const auto readHere = [] {
    std::string data;
    const LONG code = RegReadValue(CurrentUser(), "Copies\\K", Access::Read, "v", nullptr, &data);
    return code == ERROR_SUCCESS ? data : "#" + std::to_string(code);
  };
  const auto write = [](const std::string& data) {
    Key key = MustCreate(CurrentUser(), "Copies\\K");
    ASSERT_EQ(SetBytes(key.get(), "v", REG_SZ, data), ERROR_SUCCESS);
  };
  const std::string otherFile = (Store.Dir() / "other.db").string();
  const Case cases[] = {
      {"another thread writes it", [&] { std::thread([&] { write("new"); }).join(); }, "new", {}},
      {"this thread writes it in a batch",
       [&] {
         ASSERT_EQ(RegBeginTransaction(), ERROR_SUCCESS);
         write("batched");
       },
       "batched", [] { ASSERT_EQ(RegRollbackTransaction(), ERROR_SUCCESS); }},
      {"another thread deletes the key",
       [&] {
         std::thread([] {
           ASSERT_EQ(RegDeleteTree(CurrentUser(), "Copies"), ERROR_SUCCESS);
         }).join();
       },
       "#2",
       {}},
      {"another process writes it",
       [&] {
         ASSERT_EQ(Worker({"setdata", "Copies\\K", "v", "theirs"}), 0);
       },
       "theirs",
       {}},
      {"the store moves to another file",
       [&] { ASSERT_EQ(RegSetLocation(otherFile), ERROR_SUCCESS); }, "#2",
       [] { ASSERT_EQ(RegSetLocation(""), ERROR_SUCCESS); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write("old");
    ASSERT_EQ(readHere(), "old");
    ASSERT_EQ(readHere(), "old");
    c.change();
    EXPECT_EQ(readHere(), c.expected);
    EXPECT_EQ(readHere(), c.expected);
    if (!c.undo) continue;
    c.undo();
    EXPECT_EQ(readHere(), "old");
  }
}

}  // namespace
