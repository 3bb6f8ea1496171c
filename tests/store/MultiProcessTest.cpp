// Several processes writing and reading one store at once: no call fails, no write is lost.
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RegTestUtil.h"
#include "support/TempStore.h"

extern char** environ;

using namespace store_test;

namespace {

constexpr int Workers = 6;
constexpr int ValuesEach = 2000;

// Starts `count` workers at once, each writing `values` values; returns their exit statuses.
std::vector<int> RunWorkers(int count, int values) {
  std::vector<pid_t> children;
  for (int w = 0; w < count; ++w) {
    const std::string index = std::to_string(w), number = std::to_string(values);
    char* args[] = {const_cast<char*>(STORE_WORKER), const_cast<char*>(index.c_str()),
                    const_cast<char*>(number.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, STORE_WORKER, nullptr, nullptr, args, environ) == 0)
      children.push_back(pid);
  }
  std::vector<int> statuses;
  for (pid_t pid : children) {
    int status = 0;
    waitpid(pid, &status, 0);
    statuses.push_back(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  }
  statuses.resize(count, -2);  // a worker that could not start
  return statuses;
}

TEST(MultiProcess, EveryWriteOfEveryProcessLands) {
  vellum_test::TempStore store;  // the children inherit VELLUM_REGISTRY
  // The store exists before the children start, as when a second program joins a running one.
  MustCreate(CurrentUser(), "Common");
  for (int status : RunWorkers(Workers, ValuesEach))
    EXPECT_EQ(status, 0) << "a worker saw a failed call (its messages are above)";

  Key common;
  ASSERT_EQ(Open(CurrentUser(), "Common", &common, Access::Read), ERROR_SUCCESS);
  KeyInfo info;
  ASSERT_EQ(RegQueryInfoKey(common.get(), &info), ERROR_SUCCESS);
  EXPECT_EQ(info.values, static_cast<uint32_t>(Workers * ValuesEach));
  int missing = 0, wrong = 0;
  for (int w = 0; w < Workers; ++w) {
    for (int i = 0; i < ValuesEach; ++i) {
      const std::string name = "v" + std::to_string(i);
      const std::string expected = std::to_string(w) + "-" + std::to_string(i);
      std::string data;
      if (GetBytes(common.get(), "w" + std::to_string(w) + "-" + name, &data) != ERROR_SUCCESS)
        ++missing;
      else if (data != expected)
        ++wrong;
      Key own;
      const std::string path = "Workers\\W" + std::to_string(w) + "\\K" + std::to_string(i % 50);
      if (Open(CurrentUser(), path, &own, Access::Read) != ERROR_SUCCESS) {
        ++missing;
        continue;
      }
      if (GetBytes(own.get(), name, &data) != ERROR_SUCCESS)
        ++missing;
      else if (data != expected)
        ++wrong;
    }
  }
  EXPECT_EQ(missing, 0);
  EXPECT_EQ(wrong, 0);
}

// Processes that start together on a store file that does not exist yet: one sets it up, the
// others wait for it, and none fails.
TEST(MultiProcess, ProcessesStartingTogetherShareOneNewStore) {
  vellum_test::TempStore store;
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    RegReconnect();
    std::filesystem::remove(store.File());
    for (int status : RunWorkers(Workers, 20))
      EXPECT_EQ(status, 0) << "a worker saw a failed call (its messages are above)";
    Key common;
    ASSERT_EQ(Open(CurrentUser(), "Common", &common, Access::Read), ERROR_SUCCESS);
    KeyInfo info;
    ASSERT_EQ(RegQueryInfoKey(common.get(), &info), ERROR_SUCCESS);
    EXPECT_EQ(info.values, static_cast<uint32_t>(Workers * 20));
  }
}

// A process that opens the store while others write to it, and so fold their WAL into the
// file now and then, is never turned away.
TEST(MultiProcess, OpeningWhileOthersWriteNeverFails) {
  vellum_test::TempStore store;
  MustCreate(CurrentUser(), "Common");
  RegReconnect();
  std::vector<pid_t> children;
  for (int w = 0; w < 3; ++w) {
    const std::string index = std::to_string(w);
    char count[] = "1500";
    char* args[] = {const_cast<char*>(STORE_WORKER), const_cast<char*>(index.c_str()), count,
                    nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, STORE_WORKER, nullptr, nullptr, args, environ), 0);
    children.push_back(pid);
  }
  int opens = 0, failures = 0;
  LONG lastFailure = ERROR_SUCCESS;
  std::string lastText;
  for (size_t running = children.size(); running > 0;) {
    RegReconnect();  // every round opens the store anew, as a program starting up does
    Key key;
    const LONG code = Open(CurrentUser(), "Common", &key, Access::Read);
    ++opens;
    if (code != ERROR_SUCCESS) {
      ++failures;
      lastFailure = code;
      lastText = RegErrorText(code);
    }
    running = 0;
    for (pid_t& pid : children) {
      if (pid == 0) continue;
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a worker saw a failed call";
        pid = 0;
      } else {
        ++running;
      }
    }
  }
  EXPECT_EQ(failures, 0) << "of " << opens << " opens; last: " << lastFailure << " " << lastText;
  EXPECT_GT(opens, 10);
}

}  // namespace
