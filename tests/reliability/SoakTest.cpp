// A soak: GetAll walks the whole store again and again while four processes write. Every
// writer rewrites values that name themselves ("W<writer>K<key>V<value>G<write number>", then
// bytes that follow from that label), each in one transaction, and keeps adding keys. A walk is
// consistent when every value it reports is complete and belongs where it was found, and no
// value is older than what an earlier walk already saw of it. No call may fail.
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include <vellum/Tvellum.h>

#include "Child.h"
#include "Payload.h"
#include "support/Platform.h"
#include "support/TempStore.h"

namespace {

using namespace reliability;

// "Soak\W2\K13" and "V1" -> the label's prefix "W2K13V1G".
bool ExpectedPrefix(const std::string& key, const std::string& ident, std::string* prefix) {
  const std::string head = "Soak\\W";
  if (key.rfind(head, 0) != 0) return false;
  const size_t k = key.find("\\K", head.size());
  if (k == std::string::npos) return false;
  *prefix = "W" + key.substr(head.size(), k - head.size()) + "K" + key.substr(k + 2) + ident + "G";
  return ident.size() == 2 && ident[0] == 'V';
}

// The walk reports a value as GetString renders it: a text over 252 characters as its first 252
// and "...". Whether `shown` is such a rendering of a self-describing text, and of which label.
bool CheckRendered(const std::string& shown, std::string* label) {
  if (shown.size() <= 252 && CheckLabelled(shown, label)) return true;
  if (shown.size() < 252 || shown.size() > 255 || shown.compare(shown.size() - 3, 3, "...") != 0)
    return false;
  const size_t first = shown.find('#');
  const size_t second = first == std::string::npos ? first : shown.find('#', first + 1);
  if (second == std::string::npos) return false;
  *label = shown.substr(0, first);
  const std::string full = Labelled(*label, std::strtoull(shown.c_str() + first + 1, nullptr, 10));
  // Cut at 252 bytes, or before a UTF-8 sequence that the random bytes happen to form there.
  return full.size() > 252 && full.substr(0, vcl::CharCut(full, 252)) + "..." == shown;
}

TEST(Soak, WalksStayConsistentWhileFourProcessesWrite) {
  VELLUM_SKIP_ON_WIN32("other processes writing the embedded store");
  vellum_test::TempStore store;
  const char* env = std::getenv("RELIABILITY_SOAK_MS");
  const int milliseconds = env && *env ? std::atoi(env) : 6000;

  std::vector<std::unique_ptr<Child>> writers;
  for (int id = 0; id < 4; ++id)
    writers.push_back(
        std::make_unique<Child>(WRITER_PROGRAM,
                                std::vector<std::string>{"soak", std::to_string(id),
                                                         std::to_string(milliseconds)}));

  std::map<std::string, uint64_t> newest;  // value path -> the newest write number seen
  uint64_t walks = 0, valuesSeen = 0, failedCalls = 0, inconsistent = 0, wentBack = 0;
  vellum::TVellum walker(nullptr);
  walker.SetOnGetAll([&](vcl::TObject*, const std::string& Key, int32_t, const std::string& Ident,
                         const std::string& Value, bool&) {
    ++valuesSeen;
    std::string prefix, label;
    if (!ExpectedPrefix(Key, Ident, &prefix) || !CheckRendered(Value, &label) ||
        label.rfind(prefix, 0) != 0) {
      ++inconsistent;
      ADD_FAILURE() << "walk " << walks << ": " << Key << "\\" << Ident << " holds "
                    << Value.substr(0, 40) << "... (" << Value.size() << " bytes)";
      return;
    }
    const uint64_t written = std::strtoull(label.c_str() + prefix.size(), nullptr, 10);
    uint64_t& seen = newest[Key + "\\" + Ident];
    if (written < seen) {
      ++wentBack;
      ADD_FAILURE() << Key << "\\" << Ident << ": write " << written << " after write " << seen;
    }
    if (written > seen) seen = written;
  });

  // Whether a writer is still running, without reaping it (Child::Wait does that).
  const auto anyAlive = [&] {
    for (const auto& w : writers) {
      siginfo_t info{};
      if (waitid(P_PID, static_cast<id_t>(w->Pid()), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
          info.si_pid == 0)
        return true;
    }
    return false;
  };
  do {
    try {
      walker.GetAll("Soak", 16);
    } catch (const std::exception& e) {
      ++failedCalls;
      ADD_FAILURE() << "walk " << walks << " failed: " << e.what();
    }
    ++walks;
  } while (anyAlive() && failedCalls + inconsistent + wentBack < 20);

  uint64_t writes = 0;
  for (const auto& w : writers) {
    const std::vector<std::string> lines = w->ReadRest();
    const int status = w->Wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << (lines.empty() ? "" : lines.back());
    ASSERT_FALSE(lines.empty());
    ASSERT_EQ(lines.back().rfind("done ", 0), 0u) << lines.back();
    writes += std::strtoull(lines.back().c_str() + 5, nullptr, 10);
  }
  // One more walk after the writers: it sees every writer's last writes.
  newest.clear();
  walker.GetAll("Soak", 16);
  EXPECT_FALSE(newest.empty());
  std::printf(
      "soak: %llu walks, %llu values seen, %llu writes by 4 processes, %llu failed calls, "
      "%llu inconsistent values, %llu values older than seen before\n",
      static_cast<unsigned long long>(walks), static_cast<unsigned long long>(valuesSeen),
      static_cast<unsigned long long>(writes), static_cast<unsigned long long>(failedCalls),
      static_cast<unsigned long long>(inconsistent), static_cast<unsigned long long>(wentBack));
  EXPECT_GT(walks, 1u);
  EXPECT_GT(writes, 0u);
}

}  // namespace
