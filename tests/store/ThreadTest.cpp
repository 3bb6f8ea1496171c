// Several threads of one process on the store at once: every call is serialised by the store's
// lock, so each thread sees its own writes, a value read while another thread rewrites it is one
// whole version, and nothing written is lost. Built with the thread sanitizer (the tsan preset),
// the same run shows that no state of the store is touched outside the lock.
#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "RegTestUtil.h"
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

}  // namespace
