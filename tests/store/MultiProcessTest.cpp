// Several processes writing and reading one store at once: no call fails, no write is lost.
#include <spawn.h>
#include <sys/wait.h>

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

TEST(MultiProcess, EveryWriteOfEveryProcessLands) {
  vellum_test::TempStore store;  // the children inherit VELLUM_REGISTRY
  // The store exists before the children start, as when a second program joins a running one.
  MustCreate(CurrentUser(), "Common");
  std::vector<pid_t> children;
  for (int w = 0; w < Workers; ++w) {
    const std::string index = std::to_string(w), count = std::to_string(ValuesEach);
    char* args[] = {const_cast<char*>(STORE_WORKER), const_cast<char*>(index.c_str()),
                    const_cast<char*>(count.c_str()), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, STORE_WORKER, nullptr, nullptr, args, environ), 0);
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "a worker saw a failed call (its messages are above)";
  }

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
      if (GetBytes(common.get(), "w" + std::to_string(w) + "-" + name, &data) != ERROR_SUCCESS) ++missing;
      else if (data != expected) ++wrong;
      Key own;
      const std::string path = "Workers\\W" + std::to_string(w) + "\\K" + std::to_string(i % 50);
      if (Open(CurrentUser(), path, &own, Access::Read) != ERROR_SUCCESS) {
        ++missing;
        continue;
      }
      if (GetBytes(own.get(), name, &data) != ERROR_SUCCESS) ++missing;
      else if (data != expected) ++wrong;
    }
  }
  EXPECT_EQ(missing, 0);
  EXPECT_EQ(wrong, 0);
}

}  // namespace
