// Key paths: separators, the empty path, multi-level creation and the name-part limit, as the
// Win32 registry treats them.
#include <string>

#include <gtest/gtest.h>

#include "RegTestUtil.h"
#include "support/Platform.h"
#include "support/TempStore.h"

using namespace store_test;

namespace {

// Each key of the fixture carries a value "id" holding its own path, so a test can tell which
// key a handle reached.
class PathTest : public vellum_test::StoreTest {
 protected:
  // The paths run from the top down, so each create adds a single level. The root gets an "id"
  // too, which lets the empty-path case recognise it.
  void SetUp() override {
    for (const char* path : {"a", "a\\b", "a\\b\\c"}) {
      Key key = MustCreate(CurrentUser(), path);
      ASSERT_EQ(SetBytes(key.get(), "id", REG_SZ, path), ERROR_SUCCESS);
    }
    ASSERT_EQ(SetBytes(CurrentUser(), "id", REG_SZ, "root"), ERROR_SUCCESS);
  }

  // If the value can't be read, the test is marked as failed and the result is an empty string,
  // because GetBytes fills its output only on success. No key of the fixture has an empty id, so
  // the caller's comparison fails as well.
  std::string IdOf(HKEY key) {
    std::string id;
    EXPECT_EQ(GetBytes(key, "id", &id), ERROR_SUCCESS);
    return id;
  }
};

struct OpenCase {
  const char* name;
  std::string path;
  LONG code;
  const char* reaches;  // the "id" of the key opened, when code is ERROR_SUCCESS
};

TEST_F(PathTest, OpenFollowsTheWin32PathRules) {
  // The two length rows differ only in the code: 255 characters pass the name check and the key is
  // merely absent, while 256 are refused as invalid. Repeated backslashes collapse between parts,
  // yet one at the very start is an error. The "other case" row expects lower case because the id
  // is the text SetUp stored, not the path used to open the key.
  const OpenCase cases[] = {
      {"plain", "a", ERROR_SUCCESS, "a"},
      {"two levels", "a\\b", ERROR_SUCCESS, "a\\b"},
      {"other case", "A\\B\\C", ERROR_SUCCESS, "a\\b\\c"},
      {"trailing backslash ignored", "a\\b\\", ERROR_SUCCESS, "a\\b"},
      {"doubled backslash is one separator", "a\\\\b", ERROR_SUCCESS, "a\\b"},
      {"tripled backslash is one separator", "a\\\\\\b\\\\c", ERROR_SUCCESS, "a\\b\\c"},
      {"empty path opens the key itself", "", ERROR_SUCCESS, "root"},
      {"leading backslash", "\\a", ERROR_BAD_PATHNAME, nullptr},
      {"only a backslash", "\\", ERROR_BAD_PATHNAME, nullptr},
      {"missing key", "nothere", ERROR_FILE_NOT_FOUND, nullptr},
      {"missing below an existing key", "a\\nothere", ERROR_FILE_NOT_FOUND, nullptr},
      {"slash is no separator", "a/b", ERROR_FILE_NOT_FOUND, nullptr},
      {"dot is an ordinary name", "a\\.\\b", ERROR_FILE_NOT_FOUND, nullptr},
      {"dot-dot is an ordinary name", "a\\b\\..", ERROR_FILE_NOT_FOUND, nullptr},
      {"part of 255 characters is valid", "a\\" + std::string(255, 'x'), ERROR_FILE_NOT_FOUND,
       nullptr},
      {"part of 256 characters", "a\\" + std::string(256, 'x'), ERROR_INVALID_PARAMETER, nullptr},
  };
  for (const OpenCase& row : cases) {
    SCOPED_TRACE(row.name);
    Key key;
    EXPECT_EQ(Open(CurrentUser(), row.path, &key), row.code);
    if (row.code == ERROR_SUCCESS) {
      ASSERT_TRUE(key);
      EXPECT_EQ(IdOf(key.get()), row.reaches);
    } else {
      // A refused open must also leave the handle empty, not just return an error.
      EXPECT_FALSE(key);
    }
  }
}

TEST_F(PathTest, PathsAreTakenFromTheHandleGiven) {
  Key a;
  ASSERT_EQ(Open(CurrentUser(), "a", &a), ERROR_SUCCESS);
  Key c;
  // The root has no subkey "b", so this path can only succeed if it is resolved from `a`.
  ASSERT_EQ(Open(a.get(), "B\\c", &c), ERROR_SUCCESS);
  EXPECT_EQ(IdOf(c.get()), "a\\b\\c");
  // The empty path gives a new handle to the same key, which outlives the first.
  Key again;
  ASSERT_EQ(Open(c.get(), "", &again), ERROR_SUCCESS);
  EXPECT_NE(again.get(), c.get());
  c.Reset();
  EXPECT_EQ(IdOf(again.get()), "a\\b\\c");
}

TEST_F(PathTest, EmptyPathOfARootWritesAsTheRootWhateverTheAccess) {
  for (const Access access : {Access::Read, Access::All}) {
    SCOPED_TRACE(access == Access::Read ? "read access" : "full access");
    Key root;
    ASSERT_EQ(Open(CurrentUser(), "", &root, access), ERROR_SUCCESS);
    ASSERT_TRUE(root);
    // The write and the create below must succeed in both passes: asking for Access::Read on the
    // empty path of a root does not narrow what the resulting handle may do.
    ASSERT_EQ(SetBytes(root.get(), "written", REG_SZ, "here"), ERROR_SUCCESS);
    Key made;
    ASSERT_EQ(RegCreateKey(root.get(), "made", Access::All, made.out()), ERROR_SUCCESS);
    root.Reset();  // closing it leaves the root usable
    std::string data;
    EXPECT_EQ(GetBytes(CurrentUser(), "written", &data), ERROR_SUCCESS);
    EXPECT_EQ(data, "here");
    // Removing the value and the key restores the root, so the second pass can't succeed on
    // leftovers of the first.
    EXPECT_EQ(RegDeleteValue(CurrentUser(), "written"), ERROR_SUCCESS);
    made.Reset();
    EXPECT_EQ(RegDeleteKey(CurrentUser(), "made"), ERROR_SUCCESS);
  }
}

TEST_F(PathTest, CreateMakesEveryMissingLevelInOneCall) {
  bool created = false;
  Key z;
  ASSERT_EQ(RegCreateKey(CurrentUser(), "x\\y\\z", Access::All, z.out(), &created), ERROR_SUCCESS);
  EXPECT_TRUE(created);
  Key y;
  EXPECT_EQ(Open(CurrentUser(), "x\\y", &y), ERROR_SUCCESS);
  // The middle level is a real key that can be opened, and it holds just the one child that the
  // path named.
  EXPECT_EQ(SubKeyNames(y.get()), std::vector<std::string>{"z"});
  // Again: nothing new.
  Key z2;
  // `created` is still true from the first call, so the check for false shows that this call wrote
  // it. The upper-case path must find the existing keys at all three levels.
  ASSERT_EQ(RegCreateKey(CurrentUser(), "X\\Y\\Z", Access::All, z2.out(), &created), ERROR_SUCCESS);
  EXPECT_FALSE(created);
}

struct CreateCase {
  const char* name;
  const char* path;
  const char* parent;  // the key whose subkeys are then listed
  std::vector<std::string> subKeys;
};

TEST_F(PathTest, CreateTakesDotsAndSlashesAsNames) {
  const CreateCase cases[] = {
      {"dot-dot creates a key named ..", "k\\..\\d", "k", {".."}},
      {"below the dot-dot key", "k\\..\\d", "k\\..", {"d"}},
      {"dot creates a key named .", "m\\.", "m", {"."}},
      {"slash is part of the name", "n\\p/q", "n", {"p/q"}},
      {"trailing and doubled backslashes", "t\\\\u\\", "t", {"u"}},
  };
  // The first two rows create the same path, so the second merely opens it and lists one level
  // further down. If ".." were resolved, "k\..\d" would put "d" beside "k" and leave "k" without
  // subkeys. Other rows use different top-level names, which keeps each list exact.
  for (const CreateCase& row : cases) {
    SCOPED_TRACE(row.name);
    Key made = MustCreate(CurrentUser(), row.path);
    Key parent;
    ASSERT_EQ(Open(CurrentUser(), row.parent, &parent), ERROR_SUCCESS);
    EXPECT_EQ(SubKeyNames(parent.get()), row.subKeys);
  }
}

// Paths of every depth, below and above the depth that is looked up in one statement.
TEST_F(PathTest, DeepPathsOpenAtEveryLevel) {
  std::string path;
  for (int level = 1; level <= 20; ++level)
    path += (level > 1 ? "\\L" : "L") + std::to_string(level);
  Key deepest = MustCreate(CurrentUser(), path);
  ASSERT_EQ(SetBytes(deepest.get(), "id", REG_SZ, "deepest"), ERROR_SUCCESS);
  std::string prefix;
  // The keys were created as L1\L2\... and are opened here as l1\l2\..., so case folding is
  // exercised at every depth too.
  for (int level = 1; level <= 20; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    prefix += (level > 1 ? "\\l" : "l") + std::to_string(level);
    Key key;
    EXPECT_EQ(Open(CurrentUser(), prefix, &key), ERROR_SUCCESS);
    Key missing;
    // A missing child must be reported at each depth; a lookup done in several steps must not
    // settle for the last key that exists.
    EXPECT_EQ(Open(CurrentUser(), prefix + "\\nothere", &missing), ERROR_FILE_NOT_FOUND);
    // Only the deepest key was given an "id", so IdOf would fail the test at any other level.
    if (level == 20) {
      EXPECT_EQ(IdOf(key.get()), "deepest");
    }
  }
}

TEST_F(PathTest, CreateWithEmptyPathOpensTheKeyItself) {
  Key a;
  ASSERT_EQ(Open(CurrentUser(), "a", &a), ERROR_SUCCESS);
  bool created = true;
  Key same;
  ASSERT_EQ(RegCreateKey(a.get(), "", Access::All, same.out(), &created), ERROR_SUCCESS);
  EXPECT_FALSE(created);
  EXPECT_EQ(IdOf(same.get()), "a");
}

TEST_F(PathTest, RefusedCreateLeavesNothingBehind) {
  Key key;
  // The first part, "new", is valid by itself, so this catches a create that makes the leading
  // levels before the bad part is refused. The probe further down checks it.
  EXPECT_EQ(RegCreateKey(CurrentUser(), "new\\" + std::string(256, 'x'), Access::All, key.out()),
            ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegCreateKey(CurrentUser(), "\\new", Access::All, key.out()), ERROR_BAD_PATHNAME);
  // A registry tree is at most 512 levels deep: a path of more parts can never be made.
  std::string deep = "new";
  // The path starts with one part and the loop adds 512, for levels 2 to 513, which makes 513
  // parts: one more than the limit.
  for (int level = 2; level <= 513; ++level) deep += "\\d";
  EXPECT_EQ(RegCreateKey(CurrentUser(), deep, Access::All, key.out()), ERROR_INVALID_PARAMETER);
  Key probe;
  // The probe has to come before the last create, which really does make "new".
  EXPECT_EQ(Open(CurrentUser(), "new", &probe), ERROR_FILE_NOT_FOUND);
  // Each "\d" is two characters, so dropping 13 of them takes 513 parts down to 500.
  deep.resize(deep.size() - 13 * 2);  // 500 levels
  EXPECT_EQ(RegCreateKey(CurrentUser(), deep, Access::All, key.out()), ERROR_SUCCESS);
}

// The depth limit counts from the root, whether the path starts at the root or at a key below
// it, whether part of the path exists already, and inside a batch as outside one.
TEST_F(PathTest, TheDepthLimitHoldsFromEveryStart) {
  VELLUM_SKIP_ON_WIN32("Wine counts the levels below the handle given, not below the root");
  auto levels = [](int from, int to) {
    std::string path;
    for (int level = from; level <= to; ++level)
      path += (level > from ? "\\d" : "d") + std::to_string(level);
    return path;
  };
  for (const bool batch : {false, true}) {
    SCOPED_TRACE(batch ? "in a batch" : "alone");
    const std::string top = batch ? "b" : "a";
    if (batch) {
      ASSERT_EQ(RegBeginTransaction(), ERROR_SUCCESS);
    }
    Key mid = MustCreate(CurrentUser(), top + "\\" + levels(2, 500));  // 500 levels deep
    Key key;
    // From the root, below the 500 levels that exist: 512 in all is the most.
    EXPECT_EQ(RegCreateKey(CurrentUser(), top + "\\" + levels(2, 513), Access::All, key.out()),
              ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegCreateKey(CurrentUser(), top + "\\" + levels(2, 512), Access::All, key.out()),
              ERROR_SUCCESS);
    // From the key 500 levels down, by the handle that made it, by one that opened it, by one
    // that "created" it again, and by one of a key made below it: the same limit.
    Key opened;
    ASSERT_EQ(Open(CurrentUser(), top + "\\" + levels(2, 500), &opened), ERROR_SUCCESS);
    Key existing = MustCreate(CurrentUser(), top + "\\" + levels(2, 500));  // made before
    Key below = MustCreate(mid.get(), "y");                                 // 501 levels deep
    const struct {
      HKEY start;
      std::string sub;  // below the start, to level 512
    } starts[] = {{mid.get(), "x\\" + levels(502, 512)},
                  {opened.get(), "z\\" + levels(502, 512)},
                  {existing.get(), "w\\" + levels(502, 512)},
                  {below.get(), levels(502, 512)}};
    for (const auto& from : starts) {
      EXPECT_EQ(RegCreateKey(from.start, from.sub + "\\over", Access::All, key.out()),
                ERROR_INVALID_PARAMETER);
      EXPECT_EQ(RegCreateKey(from.start, from.sub, Access::All, key.out()), ERROR_SUCCESS);
      Key again;  // made, and 512 levels deep: one more is refused below it too
      EXPECT_EQ(RegCreateKey(key.get(), "over", Access::All, again.out()), ERROR_INVALID_PARAMETER);
    }
    Key probe;
    EXPECT_EQ(Open(CurrentUser(), top + "\\" + levels(2, 500) + "\\x\\" + levels(502, 512), &probe),
              ERROR_SUCCESS);
    if (batch) {
      ASSERT_EQ(RegCommitTransaction(), ERROR_SUCCESS);
    }
  }
}

// Inside a batch, a key below keys that exist is made once, below the right parent, at any
// depth of the path (the lookups of the existing part differ by depth).
TEST_F(PathTest, CreatingInABatchMakesOnlyTheMissingLevels) {
  ASSERT_EQ(RegBeginTransaction(), ERROR_SUCCESS);
  std::string path = "Batch";
  for (int level = 1; level <= 12; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    bool created = false;
    Key key;
    ASSERT_EQ(RegCreateKey(CurrentUser(), path, Access::All, key.out(), &created), ERROR_SUCCESS);
    EXPECT_TRUE(created);
    ASSERT_EQ(SetBytes(key.get(), "id", REG_SZ, path), ERROR_SUCCESS);
    Key again;
    ASSERT_EQ(RegCreateKey(CurrentUser(), path, Access::All, again.out(), &created), ERROR_SUCCESS);
    EXPECT_FALSE(created);
    EXPECT_EQ(IdOf(again.get()), path);
    path += "\\L" + std::to_string(level);
  }
  ASSERT_EQ(RegCommitTransaction(), ERROR_SUCCESS);
  Key parent;
  ASSERT_EQ(Open(CurrentUser(), "Batch\\L1\\L2", &parent), ERROR_SUCCESS);
  EXPECT_EQ(SubKeyNames(parent.get()), std::vector<std::string>{"L3"});
}

TEST_F(PathTest, RootsAreSeparateTrees) {
  Key user = MustCreate(RootHandle(Root::CurrentUser), "Software\\Shared");
  ASSERT_EQ(SetBytes(user.get(), "v", REG_SZ, "user"), ERROR_SUCCESS);
  // In each other root the path is first absent, then created there, and still has no "v". The
  // reads after the loop check that those creates left the user's value alone.
  for (Root root : {Root::ClassesRoot, Root::LocalMachine, Root::Users, Root::CurrentConfig}) {
    SCOPED_TRACE(RootName(root));
    Key other;
    EXPECT_EQ(Open(RootHandle(root), "Software\\Shared", &other), ERROR_FILE_NOT_FOUND);
    Key made = MustCreate(RootHandle(root), "Software\\Shared");
    std::string data;
    EXPECT_EQ(GetBytes(made.get(), "v", &data), ERROR_FILE_NOT_FOUND);
  }
  std::string data;
  EXPECT_EQ(GetBytes(user.get(), "v", &data), ERROR_SUCCESS);
  EXPECT_EQ(data, "user");
}

TEST(RootHandles, AreTheWin32SentinelsAndNamed) {
  // The values are 32-bit numbers widened with their sign: -2147483647 is 0x80000001, which
  // becomes 0xFFFFFFFF80000001 where pointers have 64 bits. The lowest one is written as a
  // subtraction because 2147483648 does not fit a 32-bit int. The sequence has a gap: Users is
  // 0x80000003 and CurrentConfig is 0x80000005.
  const struct {
    Root root;
    uintptr_t value;
    const char* name;
  } roots[] = {
      {Root::ClassesRoot, static_cast<uintptr_t>(static_cast<intptr_t>(INT32_C(-2147483647) - 1)),
       "HKEY_CLASSES_ROOT"},
      {Root::CurrentUser, static_cast<uintptr_t>(static_cast<intptr_t>(INT32_C(-2147483647))),
       "HKEY_CURRENT_USER"},
      {Root::LocalMachine, static_cast<uintptr_t>(static_cast<intptr_t>(INT32_C(-2147483646))),
       "HKEY_LOCAL_MACHINE"},
      {Root::Users, static_cast<uintptr_t>(static_cast<intptr_t>(INT32_C(-2147483645))),
       "HKEY_USERS"},
      {Root::CurrentConfig, static_cast<uintptr_t>(static_cast<intptr_t>(INT32_C(-2147483643))),
       "HKEY_CURRENT_CONFIG"},
  };
  for (const auto& row : roots) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(RootHandle(row.root)), row.value);
    Root back;
    // The mapping is checked in both directions: root to handle above, and handle back to root
    // here.
    EXPECT_TRUE(IsRootHandle(RootHandle(row.root), &back));
    EXPECT_EQ(back, row.root);
    EXPECT_STREQ(RootName(row.root), row.name);
    EXPECT_EQ(RegCloseKey(RootHandle(row.root)), ERROR_SUCCESS);  // closing a root does nothing
  }
  EXPECT_FALSE(IsRootHandle(nullptr));
}

}  // namespace
