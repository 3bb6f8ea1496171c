// The registry walk: the order, levels, keys, names and texts of its events, the continue
// flag, exceptions from every handler, and SubKey in force again afterwards.
//
// The fixture tree is built so that both registry implementations enumerate it alike: values
// are created in name order with the default value first (the store lists values in creation
// order, Wine sorted by name with the default first), and key names are plain letters (the
// store folds subkeys to upper case for sorting, Wine to lower case).
#include <stdexcept>
#include <string>
#include <vector>

#include "VellumTest.h"

namespace vellum_test {
namespace {

using namespace vcl::regapi;
using Log = std::vector<std::string>;

class Walk : public ComponentTest {
 protected:
  Log Events;
  // Per event: what to do (set Continue false, raise) when the log line matches.
  std::string StopAt, RaiseAt;

  void SetUp() override {
    // W:          (default) "dflt", a "one", b 7
    // W\K1:       x <binary L=3>
    // W\K1\Deep:  y "deep"
    // W\K2:       nothing
    ASSERT_TRUE(Seed("W", "", REG_SZ, "dflt"));
    ASSERT_TRUE(Seed("W", "a", REG_SZ, "one"));
    ASSERT_TRUE(Seed("W", "b", REG_DWORD, Dword(7)));
    ASSERT_TRUE(Seed("W\\K1", "x", REG_BINARY, "abc"));
    ASSERT_TRUE(Seed("W\\K1\\Deep", "y", REG_SZ, "deep"));
    ASSERT_TRUE(SeedKey("W\\K2"));
    ASSERT_TRUE(Seed("App", "V", REG_SZ, "under SubKey"));
    ASSERT_TRUE(Seed("", "V", REG_SZ, "under the root"));
    AttachAll();
  }

  void Note(const std::string& line, bool* Continue) {
    Events.push_back(line);
    if (line == RaiseAt) throw std::runtime_error("raised at " + line);
    if (Continue && line == StopAt) *Continue = false;
  }

  void AttachAll() {
    V.SetOnBeforeGetAll([this](vcl::TObject* Sender) {
      EXPECT_EQ(Sender, &V);
      EXPECT_FALSE(V.KeyOpen());
      Note("before", nullptr);
    });
    V.SetOnGetAllNewLevel(
        [this](vcl::TObject* Sender, const std::string& Key, int32_t Level, bool& Continue) {
          EXPECT_EQ(Sender, &V);
          EXPECT_TRUE(Continue);
          EXPECT_FALSE(V.KeyOpen());
          Note("key " + std::to_string(Level) + " " + Key, &Continue);
        });
    V.SetOnGetAll([this](vcl::TObject* Sender, const std::string& Key, int32_t Level,
                         const std::string& Ident, const std::string& Value, bool& Continue) {
      EXPECT_EQ(Sender, &V);
      EXPECT_TRUE(Continue);
      EXPECT_FALSE(V.KeyOpen());
      Note("value " + std::to_string(Level) + " " + Key + " [" + Ident + "]=" + Value, &Continue);
    });
    V.SetOnAfterGetAll([this](vcl::TObject* Sender) {
      EXPECT_EQ(Sender, &V);
      EXPECT_FALSE(V.KeyOpen());
      Note("after", nullptr);
    });
  }

  // SubKey applies to names without a backslash again.
  void ExpectSubKeyInForce() {
    EXPECT_EQ(V.GetString("V", ""), "under SubKey");
    EXPECT_FALSE(V.KeyOpen());
  }

  static Log FullWalk() {
    return {"before",
            "key 0 W",
            "value 1 W []=dflt",
            "value 1 W [a]=one",
            "value 1 W [b]=7",
            "key 1 K1",
            "value 2 W\\K1 [x]=<binary L=3>",
            "key 2 Deep",
            "value 3 W\\K1\\Deep [y]=deep",
            "key 1 K2",
            "after"};
  }
};

TEST_F(Walk, DepthFirstEachKeyBeforeItsContents) {
  V.GetAll("W", 10);
  EXPECT_EQ(Events, FullWalk());
  ExpectSubKeyInForce();
}

TEST_F(Walk, TheStartKeyIsReportedAsGiven) {
  V.GetAll("W\\K1", 10);
  EXPECT_EQ(Events, (Log{"before", "key 0 W\\K1", "value 1 W\\K1 [x]=<binary L=3>", "key 1 Deep",
                         "value 2 W\\K1\\Deep [y]=deep", "after"}));
}

TEST_F(Walk, LevelLimits) {
  V.GetAll("W", 0);
  EXPECT_EQ(Events, (Log{"before", "key 0 W", "value 1 W []=dflt", "value 1 W [a]=one",
                         "value 1 W [b]=7", "after"}));
  Events.clear();
  V.GetAll("W", 1);
  EXPECT_EQ(Events,
            (Log{"before", "key 0 W", "value 1 W []=dflt", "value 1 W [a]=one", "value 1 W [b]=7",
                 "key 1 K1", "value 2 W\\K1 [x]=<binary L=3>", "key 1 K2", "after"}));
  Events.clear();
  V.GetAll("W", -1);
  EXPECT_EQ(Events, (Log{"before", "after"}));
  Events.clear();
  V.GetAll("W", INT32_MIN);
  EXPECT_EQ(Events, (Log{"before", "after"}));
  ExpectSubKeyInForce();
}

TEST_F(Walk, AMissingStartKeyIsStillReported) {
  V.GetAll("Nope\\Never", 5);
  EXPECT_EQ(Events, (Log{"before", "key 0 Nope\\Never", "after"}));
  EXPECT_FALSE(KeyExists("Nope"));
}

TEST_F(Walk, WithoutOnGetAllNoValueIsRead) {
  // A value whose reading would raise proves that nothing is read.
  ASSERT_TRUE(Seed("W\\K2", "bad", REG_DWORD, "12345"));
  V.SetOnGetAll(nullptr);
  V.GetAll("W", 10);
  EXPECT_EQ(Events, (Log{"before", "key 0 W", "key 1 K1", "key 2 Deep", "key 1 K2", "after"}));
}

TEST_F(Walk, NoHandlersAtAll) {
  V.SetOnBeforeGetAll(nullptr);
  V.SetOnGetAllNewLevel(nullptr);
  V.SetOnGetAll(nullptr);
  V.SetOnAfterGetAll(nullptr);
  EXPECT_NO_THROW(V.GetAll("W", 10));
  EXPECT_TRUE(Events.empty());
  ExpectSubKeyInForce();
}

TEST_F(Walk, AnEmptyStartKeyWalksTheRoot) {
  RegDeleteTree(RootOf(), "App");  // keep the root small: "" = V, W
  V.GetAll("", 1);
  EXPECT_EQ(Events,
            (Log{"before", "key 0 HKEY_CURRENT_USER", "value 1  [V]=under the root", "key 1 W",
                 "value 2 \\W []=dflt", "value 2 \\W [a]=one", "value 2 \\W [b]=7", "after"}));
}

TEST_F(Walk, ValueTextsAreGetStringTexts) {
  // Created in name order: the store lists values in creation order, Wine in name order.
  ASSERT_TRUE(Seed("T", "empty", REG_BINARY, ""));
  ASSERT_TRUE(Seed("T", "long", REG_SZ, std::string(300, 'L')));
  ASSERT_TRUE(Seed("T", "multi", REG_MULTI_SZ, Bytes({'a', 0, 0})));
  ASSERT_TRUE(Seed("T", "neg", REG_DWORD, Dword(-5)));
  V.GetAll("T", 0);
  EXPECT_EQ(Events, (Log{"before", "key 0 T", "value 1 T [empty]=<binary L=0>",
                         "value 1 T [long]=" + std::string(252, 'L') + "...",
                         "value 1 T [multi]=<unknown>", "value 1 T [neg]=-5", "after"}));
}

// Values too large to be kept from the key's enumeration, and more bytes in one key than are
// kept, are read when they are reported and come out as GetString renders them.
TEST_F(Walk, LargeValuesAndLargeKeysAreRenderedAsGetStringRendersThem) {
  ASSERT_TRUE(Seed("L", "a_big_binary", REG_BINARY, std::string(100 * 1024, 'b')));
  ASSERT_TRUE(Seed("L", "b_big_text", REG_SZ, std::string(70 * 1024, 't')));
  Log expected{"before", "key 0 L", "value 1 L [a_big_binary]=<binary L=102400>",
               "value 1 L [b_big_text]=" + std::string(252, 't') + "..."};
  // Twenty texts of 60 KiB: more than a key's worth of kept bytes.
  for (int i = 0; i < 20; ++i) {
    const std::string name = "c" + std::to_string(10 + i);
    const std::string text = std::to_string(i) + std::string(60 * 1024, 'x');
    ASSERT_TRUE(Seed("L", name, REG_SZ, text));
    expected.push_back("value 1 L [" + name + "]=" + text.substr(0, 252) + "...");
  }
  expected.push_back("after");
  V.GetAll("L", 0);
  EXPECT_EQ(Events, expected);
}

// What the walk read of a value serves only the rendering of that value for its event: a
// handler that writes the value and reads it back gets what it wrote.
TEST_F(Walk, AHandlerReadsWhatItWroteToTheValueReported) {
  std::vector<std::string> readBack;
  V.SetOnGetAll([&](vcl::TObject*, const std::string& Key, int32_t, const std::string& Ident,
                    const std::string&, bool&) {
    if (Key != "W" || Ident.empty()) return;
    V.SetString(Key + "\\" + Ident, "new " + Ident);
    readBack.push_back(V.GetString(Key + "\\" + Ident, "missing"));
  });
  V.GetAll("W", 0);
  EXPECT_EQ(readBack, (std::vector<std::string>{"new a", "new b"}));
}

struct StopRow {
  const char* Title;
  std::string StopAt;
  Log Expected;
};

TEST_F(Walk, ContinueFalseStopsTheWholeWalk) {
  const StopRow rows[] = {
      {"at the start key", "key 0 W", {"before", "key 0 W", "after"}},
      {"at the first value",
       "value 1 W []=dflt",
       {"before", "key 0 W", "value 1 W []=dflt", "after"}},
      {"at the last value of a key",
       "value 1 W [b]=7",
       {"before", "key 0 W", "value 1 W []=dflt", "value 1 W [a]=one", "value 1 W [b]=7", "after"}},
      {"at a subkey",
       "key 1 K1",
       {"before", "key 0 W", "value 1 W []=dflt", "value 1 W [a]=one", "value 1 W [b]=7",
        "key 1 K1", "after"}},
      {"deep down",
       "value 3 W\\K1\\Deep [y]=deep",
       {"before", "key 0 W", "value 1 W []=dflt", "value 1 W [a]=one", "value 1 W [b]=7",
        "key 1 K1", "value 2 W\\K1 [x]=<binary L=3>", "key 2 Deep", "value 3 W\\K1\\Deep [y]=deep",
        "after"}},
  };
  for (const StopRow& r : rows) {
    SCOPED_TRACE(r.Title);
    Events.clear();
    StopAt = r.StopAt;
    V.GetAll("W", 10);
    EXPECT_EQ(Events, r.Expected);
    ExpectSubKeyInForce();
    // The next walk starts with Continue true again.
    StopAt.clear();
    Events.clear();
    V.GetAll("W", 10);
    EXPECT_EQ(Events, FullWalk());
  }
}

struct RaiseRow {
  const char* Title;
  std::string RaiseAt;
  Log Expected;
};

TEST_F(Walk, AnExceptionFromAHandlerEndsTheWalkAfterOnAfterGetAll) {
  const RaiseRow rows[] = {
      {"OnBeforeGetAll", "before", {"before", "after"}},
      {"OnGetAllNewLevel at the start", "key 0 W", {"before", "key 0 W", "after"}},
      {"OnGetAllNewLevel deep down",
       "key 2 Deep",
       {"before", "key 0 W", "value 1 W []=dflt", "value 1 W [a]=one", "value 1 W [b]=7",
        "key 1 K1", "value 2 W\\K1 [x]=<binary L=3>", "key 2 Deep", "after"}},
      {"OnGetAll",
       "value 1 W [a]=one",
       {"before", "key 0 W", "value 1 W []=dflt", "value 1 W [a]=one", "after"}},
      {"OnAfterGetAll", "after", FullWalk()},
  };
  for (const RaiseRow& r : rows) {
    SCOPED_TRACE(r.Title);
    Events.clear();
    RaiseAt = r.RaiseAt;
    EXPECT_EQ(
        [&] {
          try {
            V.GetAll("W", 10);
          } catch (const std::runtime_error& e) {
            return std::string(e.what());
          }
          return std::string("<no exception>");
        }(),
        "raised at " + r.RaiseAt);
    EXPECT_EQ(Events, r.Expected);
    EXPECT_FALSE(V.KeyOpen());
    // SubKey applies again, also after OnAfterGetAll itself raised.
    ExpectSubKeyInForce();
  }
}

TEST_F(Walk, AnExceptionFromGetStringEndsTheWalk) {
  // After x in creation order (the store) and in name order (Wine); cannot be read as an integer.
  ASSERT_TRUE(Seed("W\\K1", "zbad", REG_DWORD, "12345"));
  EXPECT_EQ(MessageOf([&] { V.GetAll("W", 10); }), "Failed to get data for 'zbad'");
  EXPECT_EQ(Events,
            (Log{"before", "key 0 W", "value 1 W []=dflt", "value 1 W [a]=one", "value 1 W [b]=7",
                 "key 1 K1", "value 2 W\\K1 [x]=<binary L=3>", "after"}));
  EXPECT_FALSE(V.KeyOpen());
  ExpectSubKeyInForce();
}

TEST_F(Walk, DuringTheWalkNamesResolveFromTheRoot) {
  std::vector<std::string> seen;
  V.SetOnGetAllNewLevel([&](vcl::TObject*, const std::string&, int32_t, bool&) {
    seen.push_back(V.GetString("V", "none"));
  });
  V.GetAll("W\\K2", 0);
  EXPECT_EQ(seen, std::vector<std::string>{"under the root"});
  ExpectSubKeyInForce();
}

// A walk started from a handler of another walk leaves SubKey off for the rest of the outer
// walk, and on once the outer walk is done.
TEST_F(Walk, ANestedWalkLeavesTheOuterWalkResolvingFromTheRoot) {
  std::vector<std::string> seen;
  Log inner;
  V.SetOnGetAllNewLevel([&](vcl::TObject*, const std::string& Key, int32_t Level, bool&) {
    if (Level == 0 && Key == "W") {
      TProbe& v = V;
      auto outerAfter = v.OnAfterGetAll();
      v.SetOnAfterGetAll([&](vcl::TObject*) { inner.push_back("inner after"); });
      auto outerLevel = v.OnGetAllNewLevel();
      v.SetOnGetAllNewLevel(
          [&](vcl::TObject*, const std::string& K, int32_t, bool&) { inner.push_back(K); });
      v.GetAll("W\\K2", 0);
      v.SetOnAfterGetAll(outerAfter);
      v.SetOnGetAllNewLevel(outerLevel);
    }
    seen.push_back(V.GetString("V", "none"));
  });
  V.SetOnAfterGetAll([&](vcl::TObject*) { seen.push_back("after: " + V.GetString("V", "none")); });
  V.GetAll("W", 1);
  EXPECT_EQ(inner, (Log{"W\\K2", "inner after"}));
  // The start key's handler reassigned the event while running; later keys still call it.
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0], "under the root");
  EXPECT_EQ(seen[1], "under the root");  // K1, after the nested walk
  EXPECT_EQ(seen[2], "under the root");  // K2
  EXPECT_EQ(seen[3], "after: under the root");
  ExpectSubKeyInForce();
}

TEST_F(Walk, AHandlerMayUnassignItsOwnEvent) {
  V.SetOnGetAll([&](vcl::TObject*, const std::string&, int32_t, const std::string& Ident,
                    const std::string&, bool&) {
    Events.push_back("value " + Ident);
    V.SetOnGetAll(nullptr);
  });
  V.GetAll("W", 0);
  EXPECT_EQ(Events, (Log{"before", "key 0 W", "value ", "after"}));
}

}  // namespace
}  // namespace vellum_test
