// Less travelled corners of the registry API, checked alike on the embedded store and on the
// Win32 registry: handles below a deleted tree, enumeration while deleting, values at a root,
// empty values, and paths that pass through odd names.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vcl/regapi/RegApi.h>

#include "RegApiTest.h"

namespace vellum_test {
namespace {

using namespace vcl::regapi;

class RegApiEdge : public RegApiTest {
 protected:
  // Stores exactly the bytes of the view, with no terminating zero: "x" becomes one byte. The
  // result code is returned rather than asserted, so that a test can also expect a failure.
  LONG Put(HKEY key, std::string_view name, std::string_view data, uint32_t type = REG_SZ) {
    return RegSetValue(key, name, type, reinterpret_cast<const uint8_t*>(data.data()),
                       static_cast<uint32_t>(data.size()));
  }

  // Stops at the first code other than success, so an error gives the same short or empty list as
  // the normal end of the keys.
  std::vector<std::string> SubKeys(HKEY key) {
    std::vector<std::string> names;
    std::string name;
    for (uint32_t i = 0; RegEnumKey(key, i, &name) == ERROR_SUCCESS; ++i) names.push_back(name);
    return names;
  }
};

TEST_F(RegApiEdge, HandlesBelowADeletedTreeAreDeletedToo) {
  UniqueKey child;
  ASSERT_EQ(RegCreateKey(User(), "Top\\Mid\\Leaf", Access::All, child.out()), ERROR_SUCCESS);
  ASSERT_EQ(Put(child.get(), "v", "x"), ERROR_SUCCESS);
  // The handle is two levels below the key named here, so its death has to follow from the
  // deletion of an ancestor, not of the key it was opened on.
  ASSERT_EQ(RegDeleteTree(User(), "Top"), ERROR_SUCCESS);
  std::vector<uint8_t> data;
  EXPECT_EQ(RegQueryValue(child.get(), "v", nullptr, &data), ERROR_KEY_DELETED);
  EXPECT_EQ(Put(child.get(), "v", "y"), ERROR_KEY_DELETED);
  UniqueKey again;
  EXPECT_EQ(RegCreateKey(child.get(), "below", Access::All, again.out()), ERROR_KEY_DELETED);
  // A new key of the same name is another key: the old handle stays dead.
  UniqueKey fresh;
  ASSERT_EQ(RegCreateKey(User(), "Top\\Mid\\Leaf", Access::All, fresh.out()), ERROR_SUCCESS);
  EXPECT_EQ(RegQueryValue(child.get(), "v", nullptr, &data), ERROR_KEY_DELETED);
  // File not found, not key deleted: the new key is alive, but it did not inherit the value "v" of
  // the old one.
  EXPECT_EQ(RegQueryValue(fresh.get(), "v", nullptr, &data), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegApiEdge, DeletingAKeyWithValuesButNoSubkeys) {
  UniqueKey key;
  ASSERT_EQ(RegCreateKey(User(), "Full", Access::All, key.out()), ERROR_SUCCESS);
  ASSERT_EQ(Put(key.get(), "a", "1"), ERROR_SUCCESS);
  ASSERT_EQ(Put(key.get(), "", "default"), ERROR_SUCCESS);
  // Values do not hold a deletion back, unlike subkeys, and "full" finds "Full" because names
  // ignore case.
  EXPECT_EQ(RegDeleteKey(User(), "full"), ERROR_SUCCESS);
  UniqueKey gone;
  EXPECT_EQ(RegOpenKey(User(), "Full", Access::Read, gone.out()), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegApiEdge, DeletePathsFollowTheSameRules) {
  UniqueKey key;
  ASSERT_EQ(RegCreateKey(User(), "D\\a\\b", Access::All, key.out()), ERROR_SUCCESS);
  UniqueKey d;
  ASSERT_EQ(RegOpenKey(User(), "D", Access::All, d.out()), ERROR_SUCCESS);
  // The last part of the path alone is deleted: "b" goes and its parent "a" stays, as the list
  // below shows.
  EXPECT_EQ(RegDeleteKey(d.get(), "A\\B\\"), ERROR_SUCCESS);  // trailing backslash ignored
  EXPECT_EQ(SubKeys(d.get()), std::vector<std::string>{"a"});
  EXPECT_EQ(RegDeleteKey(d.get(), "\\a"), ERROR_BAD_PATHNAME);
  EXPECT_EQ(RegDeleteTree(d.get(), "\\a"), ERROR_BAD_PATHNAME);
  // "a" exists but has had no subkeys since "b" went, so it is the last part that is not found.
  EXPECT_EQ(RegDeleteKey(d.get(), "a\\\\missing"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteTree(d.get(), "a\\"), ERROR_SUCCESS);
  EXPECT_TRUE(SubKeys(d.get()).empty());
}

TEST_F(RegApiEdge, EnumerationAfterDeletingFromTheFront) {
  UniqueKey key;
  ASSERT_EQ(RegCreateKey(User(), "E", Access::All, key.out()), ERROR_SUCCESS);
  for (const char* name : {"k1", "k2", "k3"}) {
    UniqueKey sub;
    ASSERT_EQ(RegCreateKey(key.get(), name, Access::All, sub.out()), ERROR_SUCCESS);
  }
  for (const char* name : {"v1", "v2", "v3"}) ASSERT_EQ(Put(key.get(), name, "x"), ERROR_SUCCESS);
  // Deleting index 0 again and again empties the key: indices are positions, not names.
  std::string name;
  int deleted = 0;
  // The limit of 10 ends the loop even if a deletion reports success and leaves the key in place;
  // the count of 3 then fails instead of the test hanging.
  while (RegEnumKey(key.get(), 0, &name) == ERROR_SUCCESS && deleted < 10) {
    ASSERT_EQ(RegDeleteKey(key.get(), name), ERROR_SUCCESS);
    ++deleted;
  }
  EXPECT_EQ(deleted, 3);
  deleted = 0;
  while (RegEnumValue(key.get(), 0, &name) == ERROR_SUCCESS && deleted < 10) {
    ASSERT_EQ(RegDeleteValue(key.get(), name), ERROR_SUCCESS);
    ++deleted;
  }
  EXPECT_EQ(deleted, 3);
  KeyInfo info;
  ASSERT_EQ(RegQueryInfoKey(key.get(), &info), ERROR_SUCCESS);
  EXPECT_EQ(info.subKeys, 0u);
  EXPECT_EQ(info.values, 0u);
  // The maxima describe what is there now. A maximum remembered from before the deletions would
  // still be 2 here, the length of "k1" and "v1".
  EXPECT_EQ(info.maxSubKeyLen, 0u);
  EXPECT_EQ(info.maxValueNameLen, 0u);
  EXPECT_EQ(info.maxValueLen, 0u);
}

TEST_F(RegApiEdge, ValuesAtARootAndTheDefaultValue) {
  // Root handles are fixed and not owned by the caller, so this one is held as a plain HKEY and
  // not closed.
  HKEY root = RootHandle(Root::CurrentConfig);
  ASSERT_EQ(Put(root, "AtRoot", "r"), ERROR_SUCCESS);
  ASSERT_EQ(Put(root, "", "d"), ERROR_SUCCESS);
  std::vector<uint8_t> data;
  ASSERT_EQ(RegQueryValue(root, "atroot", nullptr, &data), ERROR_SUCCESS);
  EXPECT_EQ(data, (std::vector<uint8_t>{'r'}));
  EXPECT_EQ(RegDeleteValue(root, ""), ERROR_SUCCESS);
  // The default value is an ordinary value with an empty name: once deleted it is absent, and does
  // not read as an empty one.
  EXPECT_EQ(RegDeleteValue(root, ""), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegQueryValue(root, "", nullptr, &data), ERROR_FILE_NOT_FOUND);
  // Another root does not see it.
  EXPECT_EQ(RegQueryValue(RootHandle(Root::CurrentUser), "AtRoot", nullptr, &data),
            ERROR_FILE_NOT_FOUND);
}

TEST_F(RegApiEdge, EmptyValuesReadWithAndWithoutABuffer) {
  UniqueKey key;
  ASSERT_EQ(RegCreateKey(User(), "Empty", Access::All, key.out()), ERROR_SUCCESS);
  for (uint32_t type : {REG_SZ, REG_BINARY, REG_DWORD, REG_NONE}) {
    SCOPED_TRACE(type);
    ASSERT_EQ(RegSetValue(key.get(), "e", type, nullptr, 0), ERROR_SUCCESS);
    // Neither start value is a right answer, so the checks below prove that the call wrote both
    // the type and the size.
    uint32_t got = 0xffff;
    uint32_t size = 77;
    EXPECT_EQ(RegQueryValue(key.get(), "e", &got, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(got, type);
    EXPECT_EQ(size, 0u);
    uint8_t buffer[4] = {9, 9, 9, 9};
    size = 0;
    // A real buffer with room for nothing still succeeds, because zero bytes fit into it; data of
    // one byte or more would need more room.
    EXPECT_EQ(RegQueryValue(key.get(), "e", &got, buffer, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 0u);
    size = sizeof buffer;
    EXPECT_EQ(RegQueryValue(key.get(), "e", &got, buffer, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 0u);
    // For REG_SZ the content of the buffer is left unchecked, so this test sets no rule for it.
    if (type != REG_SZ) {
      EXPECT_EQ(buffer[0], 9);  // nothing written
    }
  }
}

TEST_F(RegApiEdge, ValueNamesMayHoldAnyByteButZero) {
  UniqueKey key;
  ASSERT_EQ(RegCreateKey(User(), "Odd", Access::All, key.out()), ERROR_SUCCESS);
  // The fourth name is two control bytes. In the last one the escape ends before "t", which is no
  // hex digit, so the name is the three bytes e9 74 e9.
  const std::vector<std::string> names = {"a\\b", "with space", "%PATH%", "\x01\x7f", "\xe9t\xe9"};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    ASSERT_EQ(Put(key.get(), name, name), ERROR_SUCCESS);
    std::vector<uint8_t> data;
    ASSERT_EQ(RegQueryValue(key.get(), name, nullptr, &data), ERROR_SUCCESS);
    EXPECT_EQ(std::string(data.begin(), data.end()), name);
  }
  KeyInfo info;
  ASSERT_EQ(RegQueryInfoKey(key.get(), &info), ERROR_SUCCESS);
  // Five names give five values, so no two of them were folded into one, and "a\b" was not split
  // at its backslash.
  EXPECT_EQ(info.values, names.size());
  // A key named like a value name with a backslash is a path of two keys.
  UniqueKey sub;
  ASSERT_EQ(RegCreateKey(key.get(), "a\\b", Access::All, sub.out()), ERROR_SUCCESS);
  EXPECT_EQ(SubKeys(key.get()), std::vector<std::string>{"a"});
}

TEST_F(RegApiEdge, ReadAccessHandlesStillRead) {
  UniqueKey writer;
  ASSERT_EQ(RegCreateKey(User(), "R", Access::All, writer.out()), ERROR_SUCCESS);
  ASSERT_EQ(Put(writer.get(), "v", "x"), ERROR_SUCCESS);
  UniqueKey reader;
  // A second handle on the same key, opened for reading while the writing one is still open.
  ASSERT_EQ(RegOpenKey(User(), "R", Access::Read, reader.out()), ERROR_SUCCESS);
  std::vector<uint8_t> data;
  EXPECT_EQ(RegQueryValue(reader.get(), "v", nullptr, &data), ERROR_SUCCESS);
  std::string name;
  EXPECT_EQ(RegEnumValue(reader.get(), 0, &name), ERROR_SUCCESS);
  KeyInfo info;
  EXPECT_EQ(RegQueryInfoKey(reader.get(), &info), ERROR_SUCCESS);
}

// Paths of many parts, far longer than 260 characters, each part within the 255 of a key name.
TEST_F(RegApiEdge, LongPathsWork) {
  std::string path;
  // Each turn adds 200 letters and a backslash, 201 characters, so with "end" the whole path has 5
  // * 201 + 3 = 1008.
  for (char c : {'a', 'b', 'c', 'd', 'e'}) path += std::string(200, c) + "\\";
  path += "end";
  UniqueKey key;
  bool created = false;
  ASSERT_EQ(RegCreateKey(User(), path, Access::All, key.out(), &created), ERROR_SUCCESS);
  EXPECT_TRUE(created);
  ASSERT_EQ(Put(key.get(), "v", "deep"), ERROR_SUCCESS);
  UniqueKey again;
  // The trailing backslash is ignored, so this finds the existing key and has to turn the flag
  // from true to false.
  ASSERT_EQ(RegCreateKey(User(), path + "\\", Access::All, again.out(), &created), ERROR_SUCCESS);
  EXPECT_FALSE(created);
  UniqueKey opened;
  ASSERT_EQ(RegOpenKey(User(), path, Access::Read, opened.out()), ERROR_SUCCESS);
  std::vector<uint8_t> data;
  EXPECT_EQ(RegQueryValue(opened.get(), "v", nullptr, &data), ERROR_SUCCESS);
  UniqueKey missing;
  EXPECT_EQ(RegOpenKey(User(), path + "\\nothing", Access::Read, missing.out()),
            ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteKey(User(), path + "\\nothing"), ERROR_FILE_NOT_FOUND);
  // Cutting 4 characters removes "\end" and names the key of 200 "e"s, which is refused because it
  // still has "end" below it.
  EXPECT_EQ(RegDeleteKey(User(), path.substr(0, path.size() - 4)), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteKey(User(), path + "\\"), ERROR_SUCCESS);
  EXPECT_EQ(RegQueryValue(key.get(), "v", nullptr, &data), ERROR_KEY_DELETED);
  // The first three parts without their last backslash: 3 * 201 - 1 = 602 characters, ending in
  // the "c"s. Deleting that tree takes the "d" and "e" keys along.
  const std::string third = path.substr(0, 3 * 201 - 1);
  EXPECT_EQ(RegDeleteTree(User(), third), ERROR_SUCCESS);
  UniqueKey gone;
  EXPECT_EQ(RegOpenKey(User(), third, Access::Read, gone.out()), ERROR_FILE_NOT_FOUND);
  UniqueKey kept;
  // The first two parts, 401 characters, lie above the deleted tree and must have survived.
  EXPECT_EQ(RegOpenKey(User(), path.substr(0, 2 * 201 - 1), Access::Read, kept.out()),
            ERROR_SUCCESS);
}

// A path that starts with a backslash is refused before the key of the handle is looked at.
TEST_F(RegApiEdge, ALeadingSeparatorIsRefusedFirst) {
  UniqueKey key;
  ASSERT_EQ(RegCreateKey(User(), "Doomed", Access::All, key.out()), ERROR_SUCCESS);
  ASSERT_EQ(RegDeleteKey(User(), "Doomed"), ERROR_SUCCESS);
  UniqueKey sub;
  EXPECT_EQ(RegOpenKey(key.get(), "\\x", Access::Read, sub.out()), ERROR_BAD_PATHNAME);
  EXPECT_EQ(RegCreateKey(key.get(), "\\x", Access::All, sub.out()), ERROR_BAD_PATHNAME);
  EXPECT_EQ(RegDeleteKey(key.get(), "\\x"), ERROR_BAD_PATHNAME);
  // With an acceptable path the deleted key is what gets reported, which shows that the three
  // calls above had two reasons to fail and named the path.
  EXPECT_EQ(RegCreateKey(key.get(), "x", Access::All, sub.out()), ERROR_KEY_DELETED);
  // This name is also longer than a key name may be, which alone would give
  // ERROR_INVALID_PARAMETER; the leading backslash is reported before the length.
  EXPECT_EQ(RegCreateKey(User(), "\\" + std::string(300, 'p'), Access::All, sub.out()),
            ERROR_BAD_PATHNAME);
  // A handle that is not open at all is refused before the path is.
  HKEY closed = nullptr;
  // A plain HKEY instead of a UniqueKey, because the test closes it by hand and then goes on using
  // the stale handle.
  ASSERT_EQ(RegCreateKey(User(), "Closed", Access::All, &closed), ERROR_SUCCESS);
  ASSERT_EQ(RegCloseKey(closed), ERROR_SUCCESS);
  // Together with the calls above this fixes the order of the checks: an open handle first, then
  // the leading backslash, then whether the key was deleted.
  EXPECT_EQ(RegOpenKey(closed, "\\x", Access::Read, sub.out()), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegDeleteTree(closed, "\\x"), ERROR_INVALID_HANDLE);
}

}  // namespace
}  // namespace vellum_test
