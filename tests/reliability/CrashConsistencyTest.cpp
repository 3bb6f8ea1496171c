// Crash consistency: a writer process doing bursts of SetString, SetStrings, SetFontAndColor,
// vellumreg import and overwrites of one shared value is killed with SIGKILL at random moments,
// over and over, in one store. After each kill the store is opened again and must pass SQLite's
// integrity check; every write the writer acknowledged must be there with its exact bytes; the
// write that was under way may have landed whole or not at all, never in part.
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <vcl/Classes.h>
#include <vcl/regapi/RegApi.h>
#include <vellum/Tvellum.h>

#include "Child.h"
#include "CrashOps.h"
#include "StoreProbe.h"
#include "support/Keys.h"
#include "support/Platform.h"
#include "support/TempStore.h"

namespace {

using namespace reliability;

enum class State { Absent, Present, Wrong };
const char* StateName(State s) {
  return s == State::Absent ? "absent" : s == State::Present ? "present" : "wrong";
}

std::string CycleKeyPath(uint64_t cycle, uint64_t i) {
  const std::string name = OpName(cycle, i);
  return std::string(CrashSubKey) + "\\" + name.substr(0, name.rfind('\\'));
}
std::string Ident(uint64_t cycle, uint64_t i) {
  const std::string name = OpName(cycle, i);
  return name.substr(name.rfind('\\') + 1);
}

State Compare(const std::optional<RawValue>& got, uint32_t type, const std::string& expected) {
  if (!got) return State::Absent;
  return got->type == type && got->Text() == expected ? State::Present : State::Wrong;
}

// What write i of `cycle` left in the store. Overwrites are judged separately: they all go to
// one value.
State Inspect(uint64_t cycle, uint64_t i) {
  switch (KindOf(i)) {
    case OpKind::String:
      return Compare(ReadRaw(CycleKeyPath(cycle, i), Ident(cycle, i)), vcl::regapi::REG_SZ,
                     StringData(cycle, i));
    case OpKind::Strings: {
      vcl::TStringList list;
      FillStrings(cycle, i, list);
      return Compare(ReadRaw(CycleKeyPath(cycle, i), Ident(cycle, i)), vcl::regapi::REG_SZ,
                     list.CommaText());
    }
    case OpKind::FontAndColor: {
      vellum::TCompReg holder(nullptr);
      vcl::TFont font;
      vcl::TColor color = 0;
      FillFont(cycle, i, font, color);
      holder.SetFont(font);
      holder.SetColor(color);
      vcl::TMemoryStream stream;
      holder.SaveTo(stream);
      const std::string bytes(reinterpret_cast<const char*>(stream.Memory()),
                              static_cast<size_t>(stream.Size()));
      return Compare(ReadRaw(CycleKeyPath(cycle, i), Ident(cycle, i)), vcl::regapi::REG_BINARY,
                     bytes);
    }
    case OpKind::Import: {
      const std::string key = ImportKey(cycle, i);
      if (!vellum_test::KeyExists(vcl::regapi::Root::CurrentUser, key)) return State::Absent;
      for (int k = 0; k < ImportValues; ++k) {
        const std::vector<uint8_t> want = ImportData(cycle, i, k);
        const State s = Compare(ReadRaw(key, "v" + std::to_string(k)), vcl::regapi::REG_BINARY,
                                std::string(want.begin(), want.end()));
        if (s != State::Present)
          return State::Wrong;  // a key with part of its values: half an import
      }
      return State::Present;
    }
    case OpKind::Overwrite: break;
  }
  return State::Absent;
}

int EnvInt(const char* name, int fallback) {
  const char* text = std::getenv(name);
  return text && *text ? std::atoi(text) : fallback;
}

TEST(CrashConsistency, KilledWriterLosesNoAcknowledgedWriteAndShowsNoHalfWrite) {
  VELLUM_SKIP_ON_WIN32("kills a writer process of the embedded store");
  vellum_test::TempStore store;
  vellum_test::TempDir imports;
  const int cycles = EnvInt("RELIABILITY_KILL_CYCLES", 100);
  const unsigned seed =
      static_cast<unsigned>(EnvInt("RELIABILITY_SEED", static_cast<int>(std::random_device{}())));
  SCOPED_TRACE("RELIABILITY_SEED=" + std::to_string(seed));
  std::mt19937 random(seed);

  struct Cycle {
    int64_t lastAcked = -1;
  };
  std::vector<Cycle> done;
  std::optional<std::string> lastOverwrite;  // the data of the last acknowledged overwrite
  uint64_t acknowledged = 0, lost = 0, corrupted = 0, halfVisible = 0, inFlightLanded = 0;
  uint64_t killedDuring[5] = {};  // by the kind of the write under way

  auto checkAcknowledged = [&](uint64_t cycle, int64_t lastAcked) {
    for (int64_t i = 0; i <= lastAcked; ++i) {
      if (KindOf(static_cast<uint64_t>(i)) == OpKind::Overwrite) continue;
      const State s = Inspect(cycle, static_cast<uint64_t>(i));
      if (s == State::Absent) ++lost;
      if (s == State::Wrong) ++corrupted;
      EXPECT_EQ(s, State::Present)
          << "cycle " << cycle << ", acknowledged write " << i << " is " << StateName(s);
    }
  };

  for (int cycle = 0; cycle < cycles; ++cycle) {
    SCOPED_TRACE("cycle " + std::to_string(cycle));
    Child writer(WRITER_PROGRAM, {"crash", std::to_string(cycle), imports.Path().string()});
    std::string line;
    ASSERT_TRUE(writer.ReadLine(&line)) << "the writer did not start";
    ASSERT_EQ(line, "ready");
    // Most kills land within the first burst of writes, some after a longer run.
    const int delayUs = random() % 8 == 0 ? static_cast<int>(random() % 400000)
                                          : static_cast<int>(random() % 60000);
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
    writer.Kill(SIGKILL);
    std::vector<std::string> lines = writer.ReadRest();
    const int status = writer.Wait();
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the writer ended on its own: " << (lines.empty() ? std::string() : lines.back());
    int64_t lastAcked = -1;
    for (const std::string& l : lines) {
      ASSERT_EQ(l.find("error"), std::string::npos) << l;
      const int64_t i = std::stoll(l);
      ASSERT_EQ(i, lastAcked + 1) << "acknowledgements out of order";
      lastAcked = i;
    }
    acknowledged += static_cast<uint64_t>(lastAcked + 1);

    // Open the store again, as the next program start would.
    vcl::regapi::RegReconnect();
    ASSERT_EQ(IntegrityCheck(store.File().string()), "ok");
    checkAcknowledged(static_cast<uint64_t>(cycle), lastAcked);

    const uint64_t inFlight = static_cast<uint64_t>(lastAcked + 1);
    ++killedDuring[static_cast<int>(KindOf(inFlight))];
    for (int64_t i = lastAcked; i >= 0; --i)
      if (KindOf(static_cast<uint64_t>(i)) == OpKind::Overwrite) {
        lastOverwrite = OverwriteData(static_cast<uint64_t>(cycle), static_cast<uint64_t>(i));
        break;
      }
    if (KindOf(inFlight) == OpKind::Overwrite) {
      const std::optional<RawValue> got = ReadRaw(CrashSubKey + std::string("\\Shared"), "Last");
      const std::string next = OverwriteData(static_cast<uint64_t>(cycle), inFlight);
      const bool asBefore = lastOverwrite ? got && got->Text() == *lastOverwrite : !got;
      const bool asAfter = got && got->Text() == next;
      EXPECT_TRUE(asBefore || asAfter)
          << "the overwrite under way left neither the old nor the new value";
      if (!asBefore && !asAfter) ++halfVisible;
      if (asAfter) {
        ++inFlightLanded;
        lastOverwrite = next;
      }
    } else {
      if (lastOverwrite) {
        const std::optional<RawValue> got = ReadRaw(CrashSubKey + std::string("\\Shared"), "Last");
        EXPECT_TRUE(got && got->Text() == *lastOverwrite)
            << "the last acknowledged overwrite is not there";
        if (!got)
          ++lost;
        else if (got->Text() != *lastOverwrite)
          ++corrupted;
      }
      const State s = Inspect(static_cast<uint64_t>(cycle), inFlight);
      EXPECT_NE(s, State::Wrong) << "write " << inFlight
                                 << ", under way at the kill, is visible in part";
      if (s == State::Wrong) ++halfVisible;
      if (s == State::Present) ++inFlightLanded;
    }
    // Nothing after the write under way was started.
    for (uint64_t i = inFlight + 1; i < inFlight + 5; ++i)
      if (KindOf(i) != OpKind::Overwrite) {
        EXPECT_EQ(Inspect(static_cast<uint64_t>(cycle), i), State::Absent);
      }
    done.push_back({lastAcked});
  }

  // Later crashes must not have damaged what earlier cycles left.
  vcl::regapi::RegReconnect();
  EXPECT_EQ(IntegrityCheck(store.File().string()), "ok");
  const uint64_t lostBefore = lost, corruptedBefore = corrupted;
  for (size_t cycle = 0; cycle < done.size(); ++cycle)
    checkAcknowledged(cycle, done[cycle].lastAcked);
  std::printf(
      "kill cycles: %d, acknowledged writes: %llu, lost: %llu, corrupted: %llu, half visible: %llu, "
      "writes under way that landed whole: %llu (final re-check: %llu lost, %llu corrupted)\n",
      cycles, static_cast<unsigned long long>(acknowledged),
      static_cast<unsigned long long>(lostBefore), static_cast<unsigned long long>(corruptedBefore),
      static_cast<unsigned long long>(halfVisible), static_cast<unsigned long long>(inFlightLanded),
      static_cast<unsigned long long>(lost - lostBefore),
      static_cast<unsigned long long>(corrupted - corruptedBefore));
  std::printf(
      "killed during SetString %llu, SetStrings %llu, SetFontAndColor %llu, import %llu, overwrite %llu\n",
      static_cast<unsigned long long>(killedDuring[0]),
      static_cast<unsigned long long>(killedDuring[1]),
      static_cast<unsigned long long>(killedDuring[2]),
      static_cast<unsigned long long>(killedDuring[3]),
      static_cast<unsigned long long>(killedDuring[4]));
  EXPECT_GT(acknowledged, 0u) << "the writer never got a write done before the kill";
}

// A reader that keeps its connection, and so everything it remembers, across the kills: it
// reads while the writer writes, and after each kill its answers are exactly what a connection
// of its own finds in the file, for the values it had read before and for the new ones.
TEST(CrashConsistency, AReaderThatStaysOpenServesOnlyWhatTheStoreHolds) {
  VELLUM_SKIP_ON_WIN32("kills a writer process of the embedded store");
  vellum_test::TempStore store;
  vellum_test::TempDir imports;
  const int cycles = EnvInt("RELIABILITY_KILL_CYCLES", 100) / 2;
  const unsigned seed =
      static_cast<unsigned>(EnvInt("RELIABILITY_SEED", static_cast<int>(std::random_device{}())));
  SCOPED_TRACE("RELIABILITY_SEED=" + std::to_string(seed));
  std::mt19937 random(seed);
  const std::string shared = CrashSubKey + std::string("\\Shared");
  uint64_t compared = 0, reads = 0;

  // The values a program would look at: the shared one and the first writes of this cycle
  // and of the one before.
  const auto probes = [](uint64_t cycle) {
    std::vector<std::pair<std::string, std::string>> list;
    for (uint64_t c = cycle == 0 ? 0 : cycle - 1; c <= cycle; ++c)
      for (uint64_t i = 0; i < 12; ++i)
        if (KindOf(i) == OpKind::String || KindOf(i) == OpKind::Strings ||
            KindOf(i) == OpKind::FontAndColor)
          list.emplace_back(CycleKeyPath(c, i), Ident(c, i));
    return list;
  };

  for (int cycle = 0; cycle < cycles; ++cycle) {
    SCOPED_TRACE("cycle " + std::to_string(cycle));
    const auto list = probes(static_cast<uint64_t>(cycle));
    Child writer(WRITER_PROGRAM, {"crash", std::to_string(cycle), imports.Path().string()});
    std::string line;
    ASSERT_TRUE(writer.ReadLine(&line)) << "the writer did not start";
    ASSERT_EQ(line, "ready");
    const auto killAt = std::chrono::steady_clock::now() +
                        std::chrono::microseconds(static_cast<int>(random() % 60000));
    // Read while the writer writes: no value is ever seen in part.
    do {
      ReadRaw(shared, "Last");
      for (uint64_t i = 0; i < 12; ++i)
        if (KindOf(i) != OpKind::Overwrite && KindOf(i) != OpKind::Import) {
          ASSERT_NE(Inspect(static_cast<uint64_t>(cycle), i), State::Wrong)
              << "write " << i << " seen in part";
          ++reads;
        }
    } while (std::chrono::steady_clock::now() < killAt);
    writer.Kill(SIGKILL);
    writer.ReadRest();
    writer.Wait();

    // Twice: the first read after the kill may go to the database, the second may be answered
    // from memory; both must be the file's.
    for (int pass = 0; pass < 2; ++pass) {
      const std::optional<RawValue> mine = ReadRaw(shared, "Last");
      const std::optional<RawValue> file = ReadDirect(store.File().string(), shared, "Last");
      ASSERT_EQ(mine.has_value(), file.has_value());
      if (mine) {
        EXPECT_EQ(mine->Text(), file->Text()) << "the shared value";
      }
      for (const auto& [key, name] : list) {
        const std::optional<RawValue> a = ReadRaw(key, name);
        const std::optional<RawValue> b = ReadDirect(store.File().string(), key, name);
        ASSERT_EQ(a.has_value(), b.has_value()) << key << " " << name;
        if (a) {
          EXPECT_EQ(a->type, b->type);
          EXPECT_TRUE(a->data == b->data) << key << " " << name;
        }
        ++compared;
      }
    }
  }
  std::printf(
      "kill cycles with a reader kept open: %d, reads during the writes: %llu, answers compared "
      "with the file after the kills: %llu\n",
      cycles, static_cast<unsigned long long>(reads), static_cast<unsigned long long>(compared));
  EXPECT_GT(compared, 0u);
}

}  // namespace
