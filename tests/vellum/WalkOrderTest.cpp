// The walk over trees that its own fixture in WalkTest.cpp does not reach: values that no
// composite name addresses, and a tree hundreds of levels deep, whose events must come in the
// order of a plain recursive walk, also when the walk stops or raises deep down.
#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "VellumTest.h"

namespace vellum_test {
namespace {

using namespace vcl::regapi;
using Log = std::vector<std::string>;

// Every event of a walk as one line, as WalkTest.cpp writes them; a line equal to StopAt sets
// Continue false, one equal to RaiseAt raises.
struct Recorder {
  Log Events;
  std::string StopAt, RaiseAt;

  void Note(const std::string& line, bool* Continue) {
    Events.push_back(line);
    if (line == RaiseAt) throw std::runtime_error("raised at " + line);
    if (Continue && line == StopAt) *Continue = false;
  }

  void Attach(vellum::TVellum& V) {
    V.SetOnBeforeGetAll([this](vcl::TObject*) { Note("before", nullptr); });
    V.SetOnGetAllNewLevel(
        [this](vcl::TObject*, const std::string& Key, int32_t Level, bool& Continue) {
          Note("key " + std::to_string(Level) + " " + Key, &Continue);
        });
    V.SetOnGetAll([this](vcl::TObject*, const std::string& Key, int32_t Level,
                         const std::string& Ident, const std::string& Value, bool& Continue) {
      Note("value " + std::to_string(Level) + " " + Key + " [" + Ident + "]=" + Value, &Continue);
    });
    V.SetOnAfterGetAll([this](vcl::TObject*) { Note("after", nullptr); });
  }
};

// A descendant whose composite-name GetString marks what it renders.
class TMarking : public TProbe {
 public:
  std::string GetString(const std::string& AName, const std::string& ADef) override {
    return "marked " + TProbe::GetString(AName, ADef);
  }
};

class WalkNames : public ComponentTest {
 protected:
  Recorder R;
  WalkNames() { R.Attach(V); }
};

TEST_F(WalkNames, EveryValueIsReportedWithItsOwnText) {
  const std::string long300(300, 'n');
  // Each value of N has a lookalike where its name, taken as a composite name, would lead.
  // Created in name order, so that both registry implementations list them alike.
  ASSERT_TRUE(Seed("N", "a", REG_SZ, "plain"));
  ASSERT_TRUE(Seed("N", "dir\\", REG_SZ, "trailing backslash"));
  ASSERT_TRUE(Seed("N", long300.substr(0, 255), REG_SZ, "lookalike of the long name"));
  ASSERT_TRUE(Seed("N", long300, REG_SZ, "long name"));
  ASSERT_TRUE(Seed("N", "x\\y", REG_DWORD, Dword(42)));
  ASSERT_TRUE(Seed("N\\dir", "", REG_SZ, "lookalike of dir\\"));
  ASSERT_TRUE(Seed("N\\x", "y", REG_SZ, "lookalike of x\\y"));
  V.SetOnGetAllNewLevel(nullptr);
  V.GetAll("N", 0);
  EXPECT_EQ(R.Events,
            (Log{"before", "value 1 N [a]=plain", "value 1 N [dir\\]=trailing backslash",
                 "value 1 N [" + long300.substr(0, 255) + "]=lookalike of the long name",
                 "value 1 N [" + long300 + "]=long name", "value 1 N [x\\y]=42", "after"}));
  EXPECT_FALSE(V.KeyOpen());
}

TEST_F(StoreTest, ADescendantsGetStringStillRendersEveryPlainName) {
  ASSERT_TRUE(Seed("N", "a", REG_SZ, "plain"));
  ASSERT_TRUE(Seed("N", "x\\y", REG_SZ, "odd"));
  TMarking v;
  Recorder r;
  r.Attach(v);
  v.SetOnGetAllNewLevel(nullptr);
  v.GetAll("N", 0);
  // No composite name reaches x\y, so its text comes from the key-and-name reading.
  EXPECT_EQ(r.Events,
            (Log{"before", "value 1 N [a]=marked plain", "value 1 N [x\\y]=odd", "after"}));
}

// A chain Deep\D\D\...\D of Depth keys below the start key Deep, each with one value, and
// every tenth with a leaf subkey L that sorts after D, so that the walk comes back up through
// every frame and goes on with a sibling there.
constexpr int Depth = 500;

class WalkDeep : public ComponentTest {
 protected:
  Recorder R;

  void SetUp() override {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKey(RootOf(), "Deep", Access::All, &key), ERROR_SUCCESS);
    for (int level = 0; level <= Depth; ++level) {
      SetText(key, "v", "at " + std::to_string(level));
      if (level % 10 == 0) {
        HKEY leaf = nullptr;
        ASSERT_EQ(RegCreateKey(key, "L", Access::All, &leaf), ERROR_SUCCESS);
        SetText(leaf, "w", "leaf " + std::to_string(level));
        RegCloseKey(leaf);
      }
      if (level == Depth) break;
      HKEY child = nullptr;
      ASSERT_EQ(RegCreateKey(key, "D", Access::All, &child), ERROR_SUCCESS) << "at level " << level;
      RegCloseKey(key);
      key = child;
    }
    RegCloseKey(key);
    R.Attach(V);
  }

  static void SetText(HKEY key, const std::string& name, const std::string& text) {
    ASSERT_EQ(RegSetValue(key, name, REG_SZ, reinterpret_cast<const uint8_t*>(text.data()),
                          static_cast<uint32_t>(text.size())),
              ERROR_SUCCESS);
  }

  // The events of a recursive walk of the tree, read through the registry API with handles
  // relative to their parents, down to MaxLevel; StopAt ends it as the continue flag does.
  static Log Expected(int32_t MaxLevel, const std::string& StopAt = "") {
    Log log{"before"};
    bool go = true;
    std::function<void(HKEY, const std::string&, const std::string&, int32_t)> visit =
        [&](HKEY key, const std::string& path, const std::string& shown, int32_t level) {
          if (level > MaxLevel) return;
          log.push_back("key " + std::to_string(level) + " " + shown);
          if (log.back() == StopAt) go = false;
          if (!go) return;
          std::string name;
          for (uint32_t i = 0; RegEnumValue(key, i, &name) == ERROR_SUCCESS; ++i) {
            uint32_t type = 0;
            std::vector<uint8_t> data;
            EXPECT_EQ(RegQueryValue(key, name, &type, &data), ERROR_SUCCESS);
            log.push_back("value " + std::to_string(level + 1) + " " + path + " [" + name +
                          "]=" + std::string(data.begin(), data.end()));
            if (log.back() == StopAt) go = false;
            if (!go) return;
          }
          std::vector<std::string> subkeys;
          for (uint32_t i = 0; RegEnumKey(key, i, &name) == ERROR_SUCCESS; ++i)
            subkeys.push_back(name);
          for (const std::string& subkey : subkeys) {
            HKEY child = nullptr;
            EXPECT_EQ(RegOpenKey(key, subkey, Access::Read, &child), ERROR_SUCCESS);
            visit(child, path + "\\" + subkey, subkey, level + 1);
            RegCloseKey(child);
            if (!go) return;
          }
        };
    HKEY start = nullptr;
    EXPECT_EQ(RegOpenKey(RootOf(), "Deep", Access::Read, &start), ERROR_SUCCESS);
    visit(start, "Deep", "Deep", 0);
    RegCloseKey(start);
    log.push_back("after");
    return log;
  }
};

// "" when both logs are equal, else where they part (the logs are too long to print whole).
std::string FirstDifference(const Log& Seen, const Log& Expected) {
  const size_t n = std::min(Seen.size(), Expected.size());
  for (size_t i = 0; i < n; ++i)
    if (Seen[i] != Expected[i])
      return "event " + std::to_string(i) + ": \"" + Seen[i].substr(0, 120) + "\", expected \"" +
             Expected[i].substr(0, 120) + "\"";
  if (Seen.size() == Expected.size()) return "";
  return std::to_string(Seen.size()) + " events, expected " + std::to_string(Expected.size());
}

struct DeepRow {
  const char* Title;
  int32_t MaxLevel;
  std::string StopAt;
  std::string RaiseAt;
};

TEST_F(WalkDeep, FollowsTheRecursiveOrderAllTheWayDown) {
  const std::string chain400 = [] {
    std::string path = "Deep";
    for (int i = 0; i < 400; ++i) path += "\\D";
    return path;
  }();
  const DeepRow rows[] = {
      {"the whole tree", Depth + 10, "", ""},
      {"cut at level 250", 250, "", ""},
      {"stopped at a leaf deep down", Depth, "key 401 L", ""},
      {"stopped at a value deep down", Depth, "value 401 " + chain400 + " [v]=at 400", ""},
      {"raised deep down", Depth, "", "key 477 D"},
  };
  for (const DeepRow& row : rows) {
    SCOPED_TRACE(row.Title);
    R.Events.clear();
    R.StopAt = row.StopAt;
    R.RaiseAt = row.RaiseAt;
    const Log expected = Expected(row.MaxLevel, row.StopAt.empty() ? row.RaiseAt : row.StopAt);
    if (row.RaiseAt.empty()) {
      V.GetAll("Deep", row.MaxLevel);
    } else {
      EXPECT_THROW(V.GetAll("Deep", row.MaxLevel), std::runtime_error);
    }
    EXPECT_EQ(FirstDifference(R.Events, expected), "");
    EXPECT_FALSE(V.KeyOpen());
    EXPECT_EQ(V.GetString("V", "none"), "none");  // SubKey applies again
  }
  // The whole tree has every level and every leaf.
  EXPECT_EQ(Expected(Depth + 1).size(), 2u + 2 * (Depth + 1) + 2 * (Depth / 10 + 1));
}

}  // namespace
}  // namespace vellum_test
