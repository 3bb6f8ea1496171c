// Readers in several processes while writers in others set values, delete keys and import them
// again (StressOps.h): the programs' ways of reading a key (enumerating with and without data,
// reading by name, the one-call read) and vellumreg's export, compare and query -s. No reader may
// crash, fail a call for any reason but a key deleted under it, or read a value that is not whole
// and in its place. RELIABILITY_STRESS_MS sets how long it runs (default 10 s).
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Child.h"
#include "support/Platform.h"
#include "support/TempStore.h"

namespace {

using namespace reliability;

TEST(Stress, ReadersInOtherProcessesSurviveWritersDeletingAndReimporting) {
  VELLUM_SKIP_ON_WIN32("other processes writing the embedded store");
  vellum_test::TempStore store;
  const char* env = std::getenv("RELIABILITY_STRESS_MS");
  const std::string ms = env && *env ? env : "10000";
  // A sanitizer's report ends a child with a status of its own, never taken for a missing key.
  for (const char* sanitizer : {"ASAN_OPTIONS", "UBSAN_OPTIONS"}) {
    const char* before = std::getenv(sanitizer);
    setenv(sanitizer,
           ((before && *before ? std::string(before) + ":" : "") + "exitcode=99").c_str(), 1);
  }
  const std::string exported = (store.Dir() / "stress.reg").string();
  const std::string vellumreg = VELLUMREG_PROGRAM;

  std::vector<std::unique_ptr<Child>> children;
  std::vector<std::string> roles;
  const auto start = [&](const std::string& role, std::vector<std::string> args) {
    roles.push_back(role);
    children.push_back(std::make_unique<Child>(WRITER_PROGRAM, std::move(args)));
  };
  for (int id = 0; id < 3; ++id)
    start("writer " + std::to_string(id),
          {"stress-write", std::to_string(id), ms, store.Dir().string()});
  for (int id = 0; id < 3; ++id)
    start("reader " + std::to_string(id), {"stress-read", std::to_string(10 + id), ms});
  start("export", {"repeat", ms, vellumreg, "export", "HKCU\\Stress", exported, "/y"});
  start("compare",
        {"repeat", ms, vellumreg, "compare", "HKCU\\Stress\\K1", "HKCU\\Stress\\K2", "/s"});
  start("query", {"repeat", ms, vellumreg, "query", "HKCU\\Stress", "/s"});

  for (size_t i = 0; i < children.size(); ++i) {
    const std::vector<std::string> lines = children[i]->ReadRest();
    const int status = children[i]->Wait();
    const std::string last = lines.empty() ? "(nothing)" : lines.back();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << roles[i] << ": " << (WIFSIGNALED(status) ? "killed by signal " : "status ")
        << (WIFSIGNALED(status) ? WTERMSIG(status) : WEXITSTATUS(status)) << ", " << last;
    EXPECT_EQ(last.rfind("done ", 0), 0u) << roles[i] << ": " << last;
    std::printf("stress: %s %s\n", roles[i].c_str(), last.c_str());
  }
}

}  // namespace
