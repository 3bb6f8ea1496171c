// Deleting keys, trees and values; handles to deleted keys; handles that are not handles.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RegTestUtil.h"
#include "support/Platform.h"
#include "support/TempStore.h"

using namespace store_test;

namespace {

using Names = std::vector<std::string>;

// Builds a small tree under "t" for each DeleteTest: "a" with subkeys "x" and "y" and a value "v",
// and an empty "b", with FTop open on "t". The tests delete parts of it by path or through a
// handle, then list what remains and check the code that handles to deleted keys return. The
// Handles tests do without the fixture: each makes its own TempStore and works with raw handles,
// to see what closed, invented or disconnected ones are answered.
class DeleteTest : public vellum_test::StoreTest {
 protected:
  void SetUp() override {
    // Only the leaves are named: "t" and "t\a" are created on the way to them.
    for (const char* path : {"t\\a\\x", "t\\a\\y", "t\\b"}) MustCreate(CurrentUser(), path);
    Key a;
    ASSERT_EQ(Open(CurrentUser(), "t\\a", &a), ERROR_SUCCESS);
    ASSERT_EQ(SetBytes(a.get(), "v", REG_SZ, "1"), ERROR_SUCCESS);
    ASSERT_EQ(Open(CurrentUser(), "t", &FTop), ERROR_SUCCESS);
  }
  Key FTop;
};

TEST_F(DeleteTest, KeyWithSubKeysIsNotDeleted) {
  EXPECT_EQ(RegDeleteKey(FTop.get(), "a"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(SubKeyNames(FTop.get()), (Names{"a", "b"}));
  // The path is spelled in upper case but finds "a\x", since names are looked up without regard to
  // case. Both subkeys have to go before "a" itself can be deleted.
  EXPECT_EQ(RegDeleteKey(FTop.get(), "A\\X"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKey(FTop.get(), "a\\y"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKey(FTop.get(), "a"), ERROR_SUCCESS);  // values go with the key
  EXPECT_EQ(SubKeyNames(FTop.get()), Names{"b"});
}

TEST_F(DeleteTest, MissingKeyOrValueIsNotFound) {
  EXPECT_EQ(RegDeleteKey(FTop.get(), "nothere"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteKey(FTop.get(), "a\\nothere"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteTree(FTop.get(), "nothere"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteValue(FTop.get(), "v"), ERROR_FILE_NOT_FOUND);  // it is in t\a, not t
  // A leading backslash makes the path itself invalid, which is told apart from a key that is
  // missing.
  EXPECT_EQ(RegDeleteKey(FTop.get(), "\\a"), ERROR_BAD_PATHNAME);
}

TEST_F(DeleteTest, DeleteTreeRemovesEverythingBelow) {
  EXPECT_EQ(RegDeleteTree(FTop.get(), "a"), ERROR_SUCCESS);
  EXPECT_EQ(SubKeyNames(FTop.get()), Names{"b"});
  // A new key of the same name starts empty.
  Key a = MustCreate(FTop.get(), "a");
  // If the delete had left "x", "y" or "v" behind, they would show up again here under the new
  // key.
  EXPECT_TRUE(SubKeyNames(a.get()).empty());
  EXPECT_TRUE(ValueNames(a.get()).empty());
}

TEST_F(DeleteTest, DeleteTreeWithEmptyPathEmptiesTheKeyAndKeepsIt) {
  Key a;
  ASSERT_EQ(Open(FTop.get(), "a", &a), ERROR_SUCCESS);
  // An empty path means the handle's own key. Its contents go but the key stays, so the same
  // handle can still write below.
  EXPECT_EQ(RegDeleteTree(a.get(), ""), ERROR_SUCCESS);
  EXPECT_TRUE(SubKeyNames(a.get()).empty());
  EXPECT_TRUE(ValueNames(a.get()).empty());
  EXPECT_EQ(SetBytes(a.get(), "still", REG_SZ, "here"), ERROR_SUCCESS);
}

TEST_F(DeleteTest, EmptyingTheKeyOfAReadHandleIsRefused) {
  Key reader;
  ASSERT_EQ(Open(FTop.get(), "a", &reader, Access::Read), ERROR_SUCCESS);
  // With an empty path the delete works through the handle itself, so the handle's Read access
  // decides.
  EXPECT_EQ(RegDeleteTree(reader.get(), ""), ERROR_ACCESS_DENIED);
  // The values stay on both implementations. Windows and Wine have deleted the subkeys by the
  // time they refuse; the store refuses before it changes anything, so they stay there too.
  EXPECT_EQ(ValueNames(reader.get()), Names{"v"});
  if (!vellum_test::OnWin32Registry) {
    EXPECT_EQ(SubKeyNames(reader.get()), (Names{"x", "y"}));
  }
  // A path below the handle is opened anew, so the handle's own access does not matter.
  Key top;
  ASSERT_EQ(Open(CurrentUser(), "t", &top, Access::Read), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteTree(top.get(), "b"), ERROR_SUCCESS);
  EXPECT_EQ(SubKeyNames(FTop.get()), Names{"a"});
}

// No way of naming a root deletes it, whether it still has keys or has none left: an empty root
// is the one a plain check of "no subkeys" would let go. Every root stays usable afterwards.
TEST_F(DeleteTest, RootsAreNeverDeleted) {
  for (int r = 0; r < RootCount; ++r) {
    const HKEY root = RootHandle(static_cast<Root>(r));
    SCOPED_TRACE(RootName(static_cast<Root>(r)));
    MustCreate(root, "child");
    for (const bool emptied : {false, true}) {
      // The Windows build's tests stand a key of their own in for each root, which Windows
      // lets a program delete like any other once it is empty: the rule is the store's.
      if (emptied && vellum_test::OnWin32Registry) continue;
      if (emptied) {
        ASSERT_EQ(RegDeleteTree(root, ""), ERROR_SUCCESS);  // empties the root, keeps it
        ASSERT_TRUE(SubKeyNames(root).empty());
      }
      Key itself;
      ASSERT_EQ(Open(root, "", &itself), ERROR_SUCCESS);
      EXPECT_EQ(RegDeleteKey(root, ""), ERROR_ACCESS_DENIED) << "emptied: " << emptied;
      EXPECT_EQ(RegDeleteKey(itself.get(), ""), ERROR_ACCESS_DENIED) << "emptied: " << emptied;
    }
    Key again = MustCreate(root, "again");
    ASSERT_EQ(SetBytes(again.get(), "v", REG_SZ, "here"), ERROR_SUCCESS);
    std::string data;
    ASSERT_EQ(GetBytes(again.get(), "v", &data), ERROR_SUCCESS);
    EXPECT_EQ(data, "here");
  }
  for (int r = 0; r < RootCount; ++r) {
    const Names names = SubKeyNames(RootHandle(static_cast<Root>(r)));
    if (vellum_test::OnWin32Registry)  // not emptied there
      EXPECT_NE(std::find(names.begin(), names.end(), "again"), names.end());
    else
      EXPECT_EQ(names, Names{"again"});
  }
}

TEST_F(DeleteTest, HandleToADeletedKeyFailsWithKeyDeleted) {
  Key a;
  ASSERT_EQ(Open(FTop.get(), "a", &a), ERROR_SUCCESS);
  ASSERT_EQ(RegDeleteTree(FTop.get(), "a"), ERROR_SUCCESS);
  MustCreate(FTop.get(), "a");  // a new key of the same name is another key
  std::string data, name;
  uint32_t size = 0;
  KeyInfo info;
  bool readOnly = false;
  Key sub;
  // The calls are made while this table is initialised, from top to bottom, and the loop below
  // only compares their codes. A new "a" exists by then, so a handle that found its key again by
  // name would let calls such as "set value" succeed.
  const struct {
    const char* name;
    LONG code;
  } calls[] = {
      {"query value", GetBytes(a.get(), "v", &data)},
      {"query size", RegQueryValue(a.get(), "v", nullptr, nullptr, &size)},
      {"set value", SetBytes(a.get(), "v", REG_SZ, "2")},
      {"delete value", RegDeleteValue(a.get(), "v")},
      {"query info", RegQueryInfoKey(a.get(), &info)},
      {"enumerate keys", RegEnumKey(a.get(), 0, &name)},
      {"enumerate values", RegEnumValue(a.get(), 0, &name)},
      {"open below", Open(a.get(), "x", &sub)},
      {"open itself", Open(a.get(), "", &sub)},
      {"create below", RegCreateKey(a.get(), "new", Access::All, sub.out())},
      {"delete below", RegDeleteKey(a.get(), "x")},
      {"delete tree", RegDeleteTree(a.get(), "")},
      {"read-only mark", RegGetKeyReadOnly(a.get(), &readOnly)},
      {"set read-only mark", RegSetKeyReadOnly(a.get(), true)},
  };
  for (const auto& row : calls) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.code, ERROR_KEY_DELETED);
  }
  // Closing is the one call that still succeeds: the key is gone, but the handle stays open until
  // it is closed. Release hands over the raw handle so that the code can be checked.
  EXPECT_EQ(RegCloseKey(a.Release()), ERROR_SUCCESS);
}

TEST_F(DeleteTest, DeletingTheKeyOfAHandle) {
  Key b;
  ASSERT_EQ(Open(FTop.get(), "b", &b), ERROR_SUCCESS);
  // The empty path names the key of the handle, and "b" has no subkeys, so the delete is allowed.
  EXPECT_EQ(RegDeleteKey(b.get(), ""), ERROR_SUCCESS);
  std::string data;
  // "b" never had a value "v", so a live key would answer ERROR_FILE_NOT_FOUND; the deleted key is
  // reported first.
  EXPECT_EQ(GetBytes(b.get(), "v", &data), ERROR_KEY_DELETED);
  EXPECT_EQ(SubKeyNames(FTop.get()), Names{"a"});
}

TEST(Handles, WhatIsNotAnOpenHandleIsRefused) {
  vellum_test::TempStore store;
  Key key = MustCreate(CurrentUser(), "h");
  // The raw value is kept after the close, so that the loop can pass a handle that was once valid.
  HKEY raw = key.Release();
  ASSERT_EQ(RegCloseKey(raw), ERROR_SUCCESS);
  int local = 0;
  // This is a readable address that no open call returned, so being a valid pointer is not enough
  // to pass as a handle.
  HKEY bogus = reinterpret_cast<HKEY>(&local);
  std::string data;
  for (HKEY handle : {raw, bogus, static_cast<HKEY>(nullptr)}) {
    SCOPED_TRACE(handle == nullptr ? "null" : handle == raw ? "closed" : "never opened");
    EXPECT_EQ(RegCloseKey(handle), ERROR_INVALID_HANDLE);
    EXPECT_EQ(GetBytes(handle, "v", &data), ERROR_INVALID_HANDLE);
    EXPECT_EQ(SetBytes(handle, "v", REG_SZ, "x"), ERROR_INVALID_HANDLE);
    Key sub;
    EXPECT_EQ(Open(handle, "x", &sub), ERROR_INVALID_HANDLE);
  }
}

// More handles open at once than the first block of them holds: each reads its own key, a
// pointer into one is no handle, and once all are closed (and the extra blocks freed) every one
// is refused.
TEST(Handles, ManyOpenAtOnceEachReadTheirOwnKeyAndAreRefusedOnceClosed) {
  VELLUM_SKIP_ON_WIN32("how the store keeps its handles");
  vellum_test::TempStore store;
  constexpr int Count = 100;
  std::vector<HKEY> handles;
  for (int i = 0; i < Count; ++i) {
    Key made = MustCreate(CurrentUser(), "many\\k" + std::to_string(i));
    ASSERT_EQ(SetBytes(made.get(), "v", REG_SZ, std::to_string(i)), ERROR_SUCCESS);
  }
  for (int i = 0; i < Count; ++i) {
    HKEY raw = nullptr;
    // Raw handles are collected so that all 100 are open together and their values can still be
    // passed in after closing.
    ASSERT_EQ(RegOpenKey(CurrentUser(), "many\\k" + std::to_string(i), Access::All, &raw),
              ERROR_SUCCESS);
    handles.push_back(raw);
  }
  std::string data;
  for (int i = 0; i < Count; ++i) {
    ASSERT_EQ(GetBytes(handles[i], "v", &data), ERROR_SUCCESS);
    // Each key holds its own number, "40" in k40 for example, so a handle that led to another key
    // would show.
    EXPECT_EQ(data, std::to_string(i));
  }
  // The cast to char* moves the pointer by a single byte, to an address just past the start of
  // handle 40 while that handle is still open.
  EXPECT_EQ(GetBytes(reinterpret_cast<HKEY>(reinterpret_cast<char*>(handles[40]) + 1), "v", &data),
            ERROR_INVALID_HANDLE);
  for (HKEY handle : handles) ASSERT_EQ(RegCloseKey(handle), ERROR_SUCCESS);
  // A separate loop, so that every handle is tried only after all of them are closed.
  for (HKEY handle : handles) {
    EXPECT_EQ(GetBytes(handle, "v", &data), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(handle), ERROR_INVALID_HANDLE);
  }
  // Opening a key after all that closing shows that new handles can still be made and that the
  // data was not touched.
  Key again;
  ASSERT_EQ(Open(CurrentUser(), "many\\k99", &again), ERROR_SUCCESS);
  ASSERT_EQ(GetBytes(again.get(), "v", &data), ERROR_SUCCESS);
  EXPECT_EQ(data, "99");
}

TEST(Handles, ReconnectInvalidatesOpenHandles) {
  VELLUM_SKIP_ON_WIN32("no connection to release there: handles outlive RegReconnect");
  vellum_test::TempStore store;
  HKEY raw = nullptr;
  ASSERT_EQ(RegCreateKey(CurrentUser(), "r", Access::All, &raw), ERROR_SUCCESS);
  RegReconnect();
  std::string data;
  EXPECT_EQ(GetBytes(raw, "v", &data), ERROR_INVALID_HANDLE);
  // The reconnect has already ended this handle, so closing it afterwards is refused like any
  // other use.
  EXPECT_EQ(RegCloseKey(raw), ERROR_INVALID_HANDLE);
  Key again;
  EXPECT_EQ(Open(CurrentUser(), "r", &again), ERROR_SUCCESS);  // the store itself is intact
}

}  // namespace
