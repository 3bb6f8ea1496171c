// Enumeration by index while the key changes: each index means the same as counting from the
// start at that moment, whether this process or another one changed the key.
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "RegTestUtil.h"
#include "support/TempStore.h"

extern char** environ;

using namespace store_test;

namespace {

// Runs store_worker with the arguments given and waits for it; then waits a little longer
// than the store keeps one read transaction for an open handle, so that the next call reads
// the state that the worker left.
int RunWorker(std::vector<std::string> args) {
  args.insert(args.begin(), STORE_WORKER);
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, STORE_WORKER, nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class EnumTest : public vellum_test::StoreTest {
 protected:
  void SetUp() override {
    FKey = MustCreate(CurrentUser(), "list");
    for (const char* name : {"a", "b", "c", "d"}) {
      MustCreate(FKey.get(), name);
      ASSERT_EQ(SetBytes(FKey.get(), name, REG_SZ, name), ERROR_SUCCESS);
    }
  }
  std::string SubKeyAt(uint32_t index) {
    std::string name;
    const LONG code = RegEnumKey(FKey.get(), index, &name);
    return code == ERROR_SUCCESS ? name : "<" + std::to_string(code) + ">";
  }
  std::string ValueAt(uint32_t index) {
    std::string name;
    const LONG code = RegEnumValue(FKey.get(), index, &name);
    return code == ERROR_SUCCESS ? name : "<" + std::to_string(code) + ">";
  }
  Key FKey;
};

TEST_F(EnumTest, IndexesInAnyOrder) {
  EXPECT_EQ(SubKeyAt(3), "d");
  EXPECT_EQ(SubKeyAt(1), "b");
  EXPECT_EQ(SubKeyAt(2), "c");
  EXPECT_EQ(SubKeyAt(0), "a");
  EXPECT_EQ(SubKeyAt(4), "<259>");
  EXPECT_EQ(ValueAt(2), "c");
  EXPECT_EQ(ValueAt(3), "d");
  EXPECT_EQ(ValueAt(0), "a");
  EXPECT_EQ(ValueAt(1), "b");
}

TEST_F(EnumTest, DeletingBetweenCallsShiftsTheIndexes) {
  EXPECT_EQ(SubKeyAt(0), "a");
  ASSERT_EQ(RegDeleteKey(FKey.get(), "a"), ERROR_SUCCESS);
  EXPECT_EQ(SubKeyAt(1), "c");  // the list is now b, c, d
  EXPECT_EQ(ValueAt(0), "a");
  ASSERT_EQ(RegDeleteValue(FKey.get(), "a"), ERROR_SUCCESS);
  EXPECT_EQ(ValueAt(1), "c");
}

// Each change lands before the place where the enumeration stands, so that continuing from
// the last name would give another answer than counting.
TEST_F(EnumTest, AnotherHandleChangingTheKeyIsSeen) {
  EXPECT_EQ(SubKeyAt(0), "a");
  EXPECT_EQ(SubKeyAt(1), "b");
  EXPECT_EQ(ValueAt(0), "a");
  EXPECT_EQ(ValueAt(1), "b");
  Key other;
  ASSERT_EQ(Open(CurrentUser(), "list", &other), ERROR_SUCCESS);
  MustCreate(other.get(), "A1");  // now a, A1, b, c, d
  EXPECT_EQ(SubKeyAt(2), "b");
  ASSERT_EQ(RegDeleteValue(other.get(), "a"), ERROR_SUCCESS);  // now b, c, d
  EXPECT_EQ(ValueAt(2), "d");
}

TEST_F(EnumTest, AnotherProcessChangingTheKeyIsSeen) {
  EXPECT_EQ(SubKeyAt(0), "a");
  EXPECT_EQ(SubKeyAt(1), "b");
  ASSERT_EQ(RunWorker({"create", "list\\A1"}), 0);  // now a, A1, b, c, d
  EXPECT_EQ(SubKeyAt(2), "b");
  EXPECT_EQ(ValueAt(0), "a");
  EXPECT_EQ(ValueAt(1), "b");
  ASSERT_EQ(RunWorker({"deletevalue", "list", "a"}), 0);  // now b, c, d
  EXPECT_EQ(ValueAt(2), "d");
}

TEST_F(EnumTest, ManyItemsEnumerateInOrder) {
  Key big = MustCreate(CurrentUser(), "big");
  ASSERT_EQ(RegBeginTransaction(), ERROR_SUCCESS);
  constexpr int Count = 3000;
  for (int i = 0; i < Count; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "K%05d", i);
    MustCreate(big.get(), name);
    ASSERT_EQ(SetBytes(big.get(), name, REG_SZ, "x"), ERROR_SUCCESS);
  }
  ASSERT_EQ(RegCommitTransaction(), ERROR_SUCCESS);
  const std::vector<std::string> keys = SubKeyNames(big.get());
  const std::vector<std::string> values = ValueNames(big.get());
  ASSERT_EQ(keys.size(), static_cast<size_t>(Count));
  ASSERT_EQ(values.size(), static_cast<size_t>(Count));
  for (int i = 0; i < Count; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "K%05d", i);
    ASSERT_EQ(keys[i], name);
    ASSERT_EQ(values[i], name);
  }
}

// The names in one call are what counting through the indexes gives: from the database, from
// the cache, and for a key with more names than the cache lists.
TEST_F(EnumTest, AllNamesInOneCallAreTheEnumeration) {
  Key empty = MustCreate(CurrentUser(), "empty");
  Key big = MustCreate(CurrentUser(), "big");
  ASSERT_EQ(RegBeginTransaction(), ERROR_SUCCESS);
  for (int i = 0; i < 5000; ++i) {
    const std::string name = "N" + std::to_string((i * 7919) % 5000);  // not in creation order
    MustCreate(big.get(), name);
    ASSERT_EQ(SetBytes(big.get(), name, REG_SZ, "x"), ERROR_SUCCESS);
  }
  ASSERT_EQ(RegCommitTransaction(), ERROR_SUCCESS);
  for (HKEY key : {FKey.get(), empty.get(), big.get()}) {
    for (int round = 0; round < 2; ++round) {  // the second from what the first kept
      SCOPED_TRACE(testing::Message() << "key " << key << ", round " << round);
      std::vector<std::string> names{"stale"};
      ASSERT_EQ(RegEnumKeyNames(key, &names), ERROR_SUCCESS);
      EXPECT_EQ(names, SubKeyNames(key));
      names = {"stale"};
      ASSERT_EQ(RegEnumValueNames(key, &names), ERROR_SUCCESS);
      EXPECT_EQ(names, ValueNames(key));
    }
  }
  std::vector<std::string> names;
  ASSERT_EQ(RegEnumValueNames(big.get(), &names), ERROR_SUCCESS);
  EXPECT_EQ(names.size(), 5000u);
  EXPECT_EQ(names.front(), "N0");
  EXPECT_EQ(names[1], "N2919");
}

TEST_F(EnumTest, AllNamesOfAKeyThatIsGoneOrNoHandleAreAnErrorAndNothing) {
  Key doomed = MustCreate(FKey.get(), "doomed");
  ASSERT_EQ(SetBytes(doomed.get(), "v", REG_SZ, "x"), ERROR_SUCCESS);
  std::vector<std::string> names;
  ASSERT_EQ(RegEnumValueNames(doomed.get(), &names), ERROR_SUCCESS);  // listed in the cache
  ASSERT_EQ(RegDeleteKey(FKey.get(), "doomed"), ERROR_SUCCESS);
  names = {"stale"};
  EXPECT_EQ(RegEnumValueNames(doomed.get(), &names), ERROR_KEY_DELETED);
  EXPECT_TRUE(names.empty());
  names = {"stale"};
  EXPECT_EQ(RegEnumKeyNames(doomed.get(), &names), ERROR_KEY_DELETED);
  EXPECT_TRUE(names.empty());
  EXPECT_EQ(RegEnumKeyNames(reinterpret_cast<HKEY>(&names), &names), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegEnumValueNames(FKey.get(), nullptr), ERROR_INVALID_PARAMETER);
}

TEST_F(EnumTest, AllNamesInOneCallSeeAnotherProcessesChange) {
  std::vector<std::string> names;
  ASSERT_EQ(RegEnumKeyNames(FKey.get(), &names), ERROR_SUCCESS);
  ASSERT_EQ(RunWorker({"create", "list\\A1"}), 0);
  ASSERT_EQ(RegEnumKeyNames(FKey.get(), &names), ERROR_SUCCESS);
  EXPECT_EQ(names, (std::vector<std::string>{"a", "A1", "b", "c", "d"}));
  ASSERT_EQ(RegEnumValueNames(FKey.get(), &names), ERROR_SUCCESS);
  ASSERT_EQ(RunWorker({"deletevalue", "list", "a"}), 0);
  ASSERT_EQ(RegEnumValueNames(FKey.get(), &names), ERROR_SUCCESS);
  EXPECT_EQ(names, (std::vector<std::string>{"b", "c", "d"}));
}

}  // namespace
