// The registry rules that both implementations of the registry API must give alike: this
// program runs against the embedded store on Linux and against Wine's registry in the Windows
// build. Expectations that differ by implementation are marked where they stand.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vcl/regapi/RegApi.h>

#include "support/Platform.h"
#include "RegApiTest.h"

namespace vellum_test {
namespace {

using namespace vcl::regapi;

class RegApiParity : public RegApiTest {};

TEST_F(RegApiParity, RootsAreFixedAndNamed) {
  const struct {
    Root root;
    const char* name;
  } rows[] = {{Root::ClassesRoot, "HKEY_CLASSES_ROOT"},
              {Root::CurrentUser, "HKEY_CURRENT_USER"},
              {Root::LocalMachine, "HKEY_LOCAL_MACHINE"},
              {Root::Users, "HKEY_USERS"},
              {Root::CurrentConfig, "HKEY_CURRENT_CONFIG"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    HKEY handle = RootHandle(row.root);
    Root found{};
    ASSERT_TRUE(IsRootHandle(handle, &found));
    EXPECT_EQ(found, row.root);
    EXPECT_STREQ(RootName(row.root), row.name);
    // The handle is a fixed one that the caller does not own, so an extra close must not make
    // later calls on it fail.
    EXPECT_EQ(RegCloseKey(handle), ERROR_SUCCESS);  // closing a root does nothing
    // The root still works after that.
    UniqueKey key;
    EXPECT_EQ(RegCreateKey(handle, "ParityRoot", Access::All, key.out()), ERROR_SUCCESS);
  }
}

TEST_F(RegApiParity, DataComesBackVerbatim) {
  UniqueKey key;
  Create("Data", key);
  // The type is a label kept beside the bytes and not checked against them, so a dword of five,
  // two or no bytes is accepted as it is. Explicit lengths keep the zeros that belong to the data:
  // "one\0two\0\0" is 3 + 1 + 3 + 1 + 1 = 9 bytes, without the literal's own terminator.
  const struct {
    const char* name;
    uint32_t type;
    std::vector<uint8_t> data;
  } rows[] = {
      {"plain string", REG_SZ, Bytes("abc")},
      {"string with its terminator", REG_SZ, Bytes(std::string_view("abc\0", 4))},
      {"string with an embedded zero", REG_SZ, Bytes(std::string_view("a\0b", 3))},
      {"empty string", REG_SZ, {}},
      {"expandable string, never expanded", REG_EXPAND_SZ, Bytes("%PATH%;x")},
      {"multi-string", REG_MULTI_SZ, Bytes(std::string_view("one\0two\0\0", 9))},
      {"dword of four bytes", REG_DWORD, {0x2a, 0, 0, 0}},
      {"dword of five bytes", REG_DWORD, {1, 2, 3, 4, 5}},
      {"dword of two bytes", REG_DWORD, {1, 2}},
      {"dword of no bytes", REG_DWORD, {}},
      {"binary with zeros", REG_BINARY, {0, 0, 0xff, 0}},
      {"qword", REG_QWORD, {1, 2, 3, 4, 5, 6, 7, 8}},
      {"type none", REG_NONE, {9}},
      {"unknown type number", 0x1234, {1, 2, 3}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // The row's name is also the name of the value, so the rows do not overwrite one another.
    Set(key.get(), row.name, row.type, row.data);
    // No row has this type, so the check below proves that the call filled it in.
    uint32_t type = 0xdead;
    uint32_t size = 0;
    // Without a buffer the call succeeds and reports type and size; the data is fetched by the
    // second call.
    ASSERT_EQ(RegQueryValue(key.get(), row.name, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, row.type);
    EXPECT_EQ(size, row.data.size());
    std::vector<uint8_t> data;
    ASSERT_EQ(RegQueryValue(key.get(), row.name, &type, &data), ERROR_SUCCESS);
    EXPECT_EQ(data, row.data);
  }
}

// A string passed from a std::string has a zero byte after its data; it is not stored.
TEST_F(RegApiParity, ByteAfterTheDataIsNotStored) {
  UniqueKey key;
  Create("Data", key);
  const std::string text = "settings";
  // The size passed is 8, although c_str() has a ninth byte, the zero. Exactly 8 bytes must come
  // back, so the size decides and the string is not searched for its end.
  ASSERT_EQ(RegSetValue(key.get(), "s", REG_SZ, reinterpret_cast<const uint8_t*>(text.c_str()),
                        static_cast<uint32_t>(text.size())),
            ERROR_SUCCESS);
  std::vector<uint8_t> data;
  ASSERT_EQ(RegQueryValue(key.get(), "s", nullptr, &data), ERROR_SUCCESS);
  EXPECT_EQ(data, Bytes(text));
}

// 8-bit text: every byte value survives a string write and read. (On Windows the ANSI calls
// convert to UTF-16 and back through the ANSI code page; in the single-byte code pages every
// byte has a character of its own.)
TEST_F(RegApiParity, EveryByteOfAStringSurvives) {
  UniqueKey key;
  Create("Data", key);
  std::vector<uint8_t> all;
  // The first byte is zero, so code that treated the data as a C string would store nothing at
  // all.
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<uint8_t>(b));
  for (uint32_t type : {REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ}) {
    SCOPED_TRACE(type);
    // The same value is written again on each turn, so this also covers replacing a value by one
    // of another type.
    Set(key.get(), "bytes", type, all);
    std::vector<uint8_t> data;
    ASSERT_EQ(RegQueryValue(key.get(), "bytes", nullptr, &data), ERROR_SUCCESS);
    EXPECT_EQ(data, all);
  }
}

TEST_F(RegApiParity, LargeValues) {
  UniqueKey key;
  Create("Large", key);
  // 64 MiB, that is 67,108,864 bytes.
  std::vector<uint8_t> big(64u << 20);
  // i * 7 alone repeats after 256 bytes; the second term adds 1 for each further 4096 bytes. Byte
  // 0 is 0 and byte 4096 is 1, so neighbouring blocks differ, and one that is swapped or read
  // twice shows up.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 7 + (i >> 12));
  Set(key.get(), "big", REG_BINARY, big);
  std::vector<uint8_t> data;
  ASSERT_EQ(RegQueryValue(key.get(), "big", nullptr, &data), ERROR_SUCCESS);
  EXPECT_TRUE(data == big);
  std::string name;
  uint32_t type = 0;
  // Emptied so that the comparison below cannot pass on the data left by the query before it.
  data.clear();
  ASSERT_EQ(RegEnumValue(key.get(), 0, &name, &type, &data), ERROR_SUCCESS);
  EXPECT_EQ(name, "big");
  EXPECT_TRUE(data == big);
}

TEST_F(RegApiParity, SmallBufferReportsTheSizeNeeded) {
  UniqueKey key;
  Create("Data", key);
  Set(key.get(), "b", REG_BINARY, {1, 2, 3, 4, 5, 6});
  Set(key.get(), "s", REG_SZ, Bytes("sixsix"));
  for (const char* name : {"b", "s"}) {
    SCOPED_TRACE(name);
    uint8_t buffer[3] = {};
    uint32_t size = sizeof buffer;
    // A buffer of 3 for 6 bytes fails, but size then holds the full length, so a caller can make
    // room and ask again. For the string it is 6 and not 7: no terminator is counted.
    EXPECT_EQ(RegQueryValue(key.get(), name, nullptr, buffer, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 6u);
  }
}

// What a call writes into its outputs, as Windows writes it: the size of a missing value asked
// without a buffer is 0; the type and the size may be one variable, the room being read before
// either is written; a failed open clears the result, unless there was no parent key at all.
// Each asked twice: the second answer may come from what the first one left remembered.
TEST_F(RegApiParity, OutputsAreWrittenAsWindowsWritesThem) {
  UniqueKey key;
  Create("Outputs", key);
  Set(key.get(), "BIN32", REG_BINARY, {1, 2, 3, 4});
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    uint32_t size = 0xdeadbeef, type = 0xdeadbeef;
    EXPECT_EQ(RegQueryValue(key.get(), "missing", &type, nullptr, &size), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(size, 0u) << "a missing value's size, asked without a buffer";

    uint8_t buffer[8] = {};
    uint32_t both = sizeof buffer;
    EXPECT_EQ(RegQueryValue(key.get(), "BIN32", &both, buffer, &both), ERROR_SUCCESS);
    EXPECT_EQ(both, 4u) << "the size, written after the type into the same variable";
    EXPECT_EQ(std::memcmp(buffer, "\1\2\3\4", 4), 0);

    const HKEY untouched = reinterpret_cast<HKEY>(static_cast<intptr_t>(0x1234));
    HKEY opened = untouched;
    EXPECT_EQ(RegOpenKey(nullptr, "Outputs", Access::Read, &opened), ERROR_INVALID_HANDLE);
    EXPECT_EQ(opened, untouched) << "no parent key: the result is left as it was";
    EXPECT_EQ(RegOpenKey(User(), "Outputs\\missing", Access::Read, &opened), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(opened, nullptr) << "any other failure clears the result";
  }
}

TEST_F(RegApiParity, NamesIgnoreCaseAndKeepTheirFirstSpelling) {
  UniqueKey key;
  Create("Abc", key);
  Set(key.get(), "Val", REG_SZ, Bytes("one"));
  // Replaces the data of "Val" but not its name; the checks below find "two" under the first
  // spelling.
  Set(key.get(), "VAL", REG_SZ, Bytes("two"));

  UniqueKey again;
  ASSERT_EQ(RegOpenKey(User(), "aBC", Access::All, again.out()), ERROR_SUCCESS);
  std::vector<uint8_t> data;
  ASSERT_EQ(RegQueryValue(again.get(), "vAl", nullptr, &data), ERROR_SUCCESS);
  EXPECT_EQ(data, Bytes("two"));

  std::string name;
  ASSERT_EQ(RegEnumValue(again.get(), 0, &name), ERROR_SUCCESS);
  EXPECT_EQ(name, "Val");
  // One value, not two: a second spelling must not create a value of its own.
  EXPECT_EQ(RegEnumValue(again.get(), 1, &name), ERROR_NO_MORE_ITEMS);
  // Index 0 is this key because the store starts empty and nothing else was created below the
  // root.
  ASSERT_EQ(RegEnumKey(User(), 0, &name), ERROR_SUCCESS);
  EXPECT_EQ(name, "Abc");
}

TEST_F(RegApiParity, KeyPaths) {
  UniqueKey base;
  Create("Paths", base);
  // A leading backslash is refused, a trailing one ignored, and a doubled one counts as one. The
  // slash and the dots are ordinary characters of a name.
  const struct {
    const char* path;
    LONG create;
    const char* created;  // the key that then exists below Paths, or null
  } rows[] = {
      {"\\lead", ERROR_BAD_PATHNAME, nullptr},
      {"trail\\", ERROR_SUCCESS, "trail"},
      {"a\\\\b", ERROR_SUCCESS, "a\\b"},
      {"k\\..\\d", ERROR_SUCCESS, "k\\..\\d"},
      {"dot\\.", ERROR_SUCCESS, "dot\\."},
      {"x/y", ERROR_SUCCESS, "x/y"},
      {"one\\two\\three", ERROR_SUCCESS, "one\\two\\three"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.path);
    UniqueKey key;
    EXPECT_EQ(RegCreateKey(base.get(), row.path, Access::All, key.out()), row.create);
    // Opening the key by its plain spelling shows which key the path led to: after "a\\b" with its
    // doubled separator, "b" is found directly below "a".
    if (row.created) {
      UniqueKey check;
      EXPECT_EQ(RegOpenKey(base.get(), row.created, Access::Read, check.out()), ERROR_SUCCESS);
    }
  }
  // ".." stayed a name: "k" has the subkey "..", which has "d".
  UniqueKey dots;
  EXPECT_EQ(RegOpenKey(base.get(), "k\\..", Access::Read, dots.out()), ERROR_SUCCESS);
  UniqueKey missing;
  // Had ".." meant the parent, "k\..\d" would have created "d" here, directly below "Paths".
  EXPECT_EQ(RegOpenKey(base.get(), "d", Access::Read, missing.out()), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegOpenKey(base.get(), "\\trail", Access::Read, missing.out()), ERROR_BAD_PATHNAME);
}

TEST_F(RegApiParity, EmptyPathOpensTheKeyItself) {
  UniqueKey key;
  Create("Self", key);
  Set(key.get(), "v", REG_DWORD, {7, 0, 0, 0});
  UniqueKey same;
  // Gives a second handle to the same key, so the value set through the first one is found through
  // it. The same holds for a root, below.
  ASSERT_EQ(RegOpenKey(key.get(), "", Access::All, same.out()), ERROR_SUCCESS);
  std::vector<uint8_t> data;
  EXPECT_EQ(RegQueryValue(same.get(), "v", nullptr, &data), ERROR_SUCCESS);
  UniqueKey root;
  ASSERT_EQ(RegOpenKey(User(), "", Access::All, root.out()), ERROR_SUCCESS);
  std::string name;
  ASSERT_EQ(RegEnumKey(root.get(), 0, &name), ERROR_SUCCESS);
  EXPECT_EQ(name, "Self");
}

TEST_F(RegApiParity, CreateTellsWhetherTheKeyIsNew) {
  bool created = false;
  UniqueKey first;
  ASSERT_EQ(RegCreateKey(User(), "New\\Deep", Access::All, first.out(), &created), ERROR_SUCCESS);
  EXPECT_TRUE(created);
  UniqueKey second;
  // The other spelling finds the existing key, and the flag, still true from the call above, has
  // to be set to false.
  ASSERT_EQ(RegCreateKey(User(), "new\\deep", Access::All, second.out(), &created), ERROR_SUCCESS);
  EXPECT_FALSE(created);
  // The empty path opens the key itself, which is not new.
  created = true;
  UniqueKey self;
  ASSERT_EQ(RegCreateKey(second.get(), "", Access::All, self.out(), &created), ERROR_SUCCESS);
  EXPECT_FALSE(created);
  // Set back to true, so that the false below must come from the call and is not a leftover.
  created = true;
  UniqueKey root;
  ASSERT_EQ(RegCreateKey(User(), "", Access::All, root.out(), &created), ERROR_SUCCESS);
  EXPECT_FALSE(created);
}

TEST_F(RegApiParity, NameLengthLimits) {
  UniqueKey key;
  Create("Limits", key);
  // The longest name allowed; one more character is refused. The limit holds for each part of a
  // path, as the call with "short\" in front shows.
  const std::string keyPart(MaxKeyNameLength, 'k');
  UniqueKey ok;
  EXPECT_EQ(RegCreateKey(key.get(), keyPart, Access::All, ok.out()), ERROR_SUCCESS);
  UniqueKey tooLong;
  EXPECT_EQ(RegCreateKey(key.get(), keyPart + "k", Access::All, tooLong.out()),
            ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegCreateKey(key.get(), "short\\" + keyPart + "k", Access::All, tooLong.out()),
            ERROR_INVALID_PARAMETER);

  const std::string valueName(MaxValueNameLength, 'v');
  const std::vector<uint8_t> data = {1};
  EXPECT_EQ(RegSetValue(key.get(), valueName, REG_BINARY, data.data(), 1), ERROR_SUCCESS);
  std::string name;
  // Reading the name back shows that it was stored whole and not cut.
  ASSERT_EQ(RegEnumValue(key.get(), 0, &name), ERROR_SUCCESS);
  EXPECT_EQ(name, valueName);
  // Wine takes a name of 65536 characters for the default value; it must fail instead.
  for (size_t length : {MaxValueNameLength + 1, size_t{65536}}) {
    SCOPED_TRACE(length);
    const std::string longName(length, 'v');
    // Writing and reading refuse such a name with the same code, so a lookup does not pass it off
    // as a value that is merely absent.
    EXPECT_EQ(RegSetValue(key.get(), longName, REG_BINARY, data.data(), 1),
              ERROR_INVALID_PARAMETER);
    uint32_t size = 0;
    EXPECT_EQ(RegQueryValue(key.get(), longName, nullptr, nullptr, &size), ERROR_INVALID_PARAMETER);
  }
  uint32_t size = 0;
  // Proves that none of the long names was taken for the default value: a write that had landed
  // there would be found now.
  EXPECT_EQ(RegQueryValue(key.get(), "", nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegApiParity, Deleting) {
  UniqueKey key;
  Create("Del\\Child\\Leaf", key);
  UniqueKey del;
  ASSERT_EQ(RegOpenKey(User(), "Del", Access::All, del.out()), ERROR_SUCCESS);
  Set(del.get(), "v", REG_SZ, Bytes("x"));

  EXPECT_EQ(RegDeleteKey(del.get(), "Child"), ERROR_ACCESS_DENIED);  // has a subkey
  EXPECT_EQ(RegDeleteKey(del.get(), "Missing"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteValue(del.get(), "missing"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteValue(del.get(), "V"), ERROR_SUCCESS);
  // Removes the leaf alone; "Child" stays and is used again below.
  EXPECT_EQ(RegDeleteKey(del.get(), "Child\\Leaf"), ERROR_SUCCESS);

  // The open handle of a deleted key fails from then on.
  EXPECT_EQ(RegSetValue(key.get(), "v", REG_SZ, nullptr, 0), ERROR_KEY_DELETED);
  std::string name;
  EXPECT_EQ(RegEnumValue(key.get(), 0, &name), ERROR_KEY_DELETED);

  // "Child" now has two levels below it, which RegDeleteKey would refuse; RegDeleteTree removes it
  // with all of them.
  Create("Del\\Child\\Leaf2\\Deeper", key);
  EXPECT_EQ(RegDeleteTree(del.get(), "child"), ERROR_SUCCESS);
  UniqueKey gone;
  EXPECT_EQ(RegOpenKey(User(), "Del\\Child", Access::Read, gone.out()), ERROR_FILE_NOT_FOUND);
  // A tree that is already gone is an error and not a silent success.
  EXPECT_EQ(RegDeleteTree(del.get(), "child"), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegApiParity, DeleteTreeOfTheEmptyPathEmptiesTheKey) {
  UniqueKey key;
  Create("Tree\\A\\B", key);
  UniqueKey tree;
  ASSERT_EQ(RegOpenKey(User(), "Tree", Access::All, tree.out()), ERROR_SUCCESS);
  Set(tree.get(), "v", REG_SZ, Bytes("x"));
  // With a name the tree's top key goes too; with the empty path just its content does. The handle
  // therefore stays usable, and the key can still be opened by name.
  ASSERT_EQ(RegDeleteTree(tree.get(), ""), ERROR_SUCCESS);
  KeyInfo info;
  ASSERT_EQ(RegQueryInfoKey(tree.get(), &info), ERROR_SUCCESS);
  EXPECT_EQ(info.subKeys, 0u);
  EXPECT_EQ(info.values, 0u);
  UniqueKey still;
  EXPECT_EQ(RegOpenKey(User(), "Tree", Access::Read, still.out()), ERROR_SUCCESS);
}

TEST_F(RegApiParity, QueryInfoCountsAndBoundsNames) {
  UniqueKey key;
  Create("Info\\ShortName", key);
  UniqueKey info;
  ASSERT_EQ(RegOpenKey(User(), "Info", Access::All, info.out()), ERROR_SUCCESS);
  UniqueKey other;
  ASSERT_EQ(RegCreateKey(info.get(), "A_Longer_Name", Access::All, other.out()), ERROR_SUCCESS);
  Set(info.get(), "", REG_SZ, Bytes("default"));
  Set(info.get(), "seven77", REG_BINARY, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  KeyInfo result;
  ASSERT_EQ(RegQueryInfoKey(info.get(), &result), ERROR_SUCCESS);
  EXPECT_EQ(result.subKeys, 2u);
  // The longer of "ShortName" with 9 characters and "A_Longer_Name" with 13; no terminator is
  // counted.
  EXPECT_EQ(result.maxSubKeyLen, 13u);
  EXPECT_EQ(result.values, 2u);
  // The default value counts as one of the two values but has a name of length 0, so "seven77"
  // sets the maximum.
  EXPECT_EQ(result.maxValueNameLen, 7u);
  // At least the longest data; Windows counts string data as stored (UTF-16), so only a bound.
  EXPECT_GE(result.maxValueLen, 10u);
}

TEST_F(RegApiParity, EnumerationGivesNamesTypesAndData) {
  UniqueKey key;
  Create("Enum", key);
  // Names already in the same order under both implementations' orders.
  Set(key.get(), "", REG_SZ, Bytes("default"));
  Set(key.get(), "alpha", REG_DWORD, {1, 0, 0, 0});
  Set(key.get(), "beta", REG_BINARY, {});
  std::vector<std::string> names;
  std::string name;
  uint32_t type = 0;
  std::vector<uint8_t> data;
  // Any code but success ends the loop, so an early failure shows up as a short list in the
  // comparison of names below.
  for (uint32_t i = 0; RegEnumValue(key.get(), i, &name, &type, &data) == ERROR_SUCCESS; ++i) {
    names.push_back(name);
    // These checks cannot be skipped unnoticed: if the default value or "beta" did not appear, the
    // list of names would differ.
    if (name.empty()) {
      EXPECT_EQ(type, REG_SZ);
      EXPECT_EQ(data, Bytes("default"));
    }
    if (name == "beta") {
      // The vector held the four bytes of "alpha" one turn earlier, so the call has to empty it
      // for a value without data.
      EXPECT_TRUE(data.empty());
    }
  }
  EXPECT_EQ(names, (std::vector<std::string>{"", "alpha", "beta"}));
  // Values do not count as subkeys: the key has three values, and its list of keys ends at once.
  EXPECT_EQ(RegEnumKey(key.get(), 0, &name), ERROR_NO_MORE_ITEMS);
}

// Enumerated with the data into one vector kept from value to value, as a walk reads a key:
// sizes around the room a vector starts with and around the room the one before left, strings
// with and without their terminator, each given back exactly.
TEST_F(RegApiParity, EnumerationIntoOneVectorGivesEachValueExactly) {
  UniqueKey key;
  Create("EnumSizes", key);
  std::vector<std::vector<uint8_t>> written;
  const size_t sizes[] = {300, 255, 256, 257, 0, 1, 4096, 4095, 4097, 255};
  for (size_t i = 0; i < std::size(sizes); ++i) {
    std::vector<uint8_t> data(sizes[i]);
    for (size_t b = 0; b < data.size(); ++b) data[b] = static_cast<uint8_t>('a' + (b + i) % 26);
    const bool text = i % 2 == 0;
    if (text && !data.empty()) data.back() = 0;  // every other text ends in its terminator
    // Names in the same order under both implementations' orders.
    Set(key.get(), "v" + std::to_string(10 + i), text ? REG_SZ : REG_BINARY, data);
    written.push_back(data);
  }
  std::string name;
  uint32_t type = 0;
  std::vector<uint8_t> data;
  for (size_t i = 0; i < written.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(RegEnumValue(key.get(), static_cast<uint32_t>(i), &name, &type, &data),
              ERROR_SUCCESS);
    EXPECT_EQ(name, "v" + std::to_string(10 + i));
    EXPECT_EQ(type, i % 2 == 0 ? REG_SZ : REG_BINARY);
    EXPECT_EQ(data, written[i]);
  }
  EXPECT_EQ(RegEnumValue(key.get(), static_cast<uint32_t>(written.size()), &name, &type, &data),
            ERROR_NO_MORE_ITEMS);
}

TEST_F(RegApiParity, StoreOnlyCallsAndLocation) {
  UniqueKey key;
  Create("Ro", key);
  // Starts as true, so that the false expected of a new key must be written by the call.
  bool readOnly = true;
  if (OnWin32Registry) {
    EXPECT_EQ(RegSetKeyReadOnly(key.get(), true), ERROR_NOT_SUPPORTED);
    EXPECT_EQ(RegGetKeyReadOnly(key.get(), &readOnly), ERROR_NOT_SUPPORTED);
    EXPECT_EQ(RegLocation(), "Windows registry");
  } else {
    EXPECT_EQ(RegGetKeyReadOnly(key.get(), &readOnly), ERROR_SUCCESS);
    EXPECT_FALSE(readOnly);
    EXPECT_NE(RegLocation(), "Windows registry");
  }
  // Transactions: on the Win32 registry the calls succeed and writes land at once.
  ASSERT_EQ(RegBeginTransaction(), ERROR_SUCCESS);
  Set(key.get(), "t", REG_SZ, Bytes("x"));
  // The value is read after the commit, so the check holds both where the write waits for the
  // commit and where it lands at once.
  ASSERT_EQ(RegCommitTransaction(), ERROR_SUCCESS);
  uint32_t size = 0;
  EXPECT_EQ(RegQueryValue(key.get(), "t", nullptr, nullptr, &size), ERROR_SUCCESS);
  // The wording is left open; there just has to be some text for the code.
  EXPECT_FALSE(RegErrorText(ERROR_FILE_NOT_FOUND).empty());
}

// Each TempStore starts empty, and what a test writes is gone after it.
TEST(RegApiIsolation, EachTempStoreIsFreshAndNested) {
  // A plain TEST without the fixture, because it starts and ends the stores itself and the fixture
  // would add one of its own around them.
  const std::vector<uint8_t> data = {1};
  {
    TempStore outer;
    {
      // Closed before the inner store starts: on the embedded store that reconnects, and open
      // handles end there.
      UniqueKey key;
      ASSERT_EQ(RegCreateKey(RootHandle(Root::LocalMachine), "Outer", Access::All, key.out()),
                ERROR_SUCCESS);
      ASSERT_EQ(RegSetValue(key.get(), "v", REG_BINARY, data.data(), 1), ERROR_SUCCESS);
    }
    {
      TempStore inner;
      // Casting 0 to RootCount - 1 needs the enumerators of Root to be consecutive from 0; a new
      // root has to keep that and raise RootCount.
      for (int i = 0; i < RootCount; ++i) {
        SCOPED_TRACE(RootName(static_cast<Root>(i)));
        KeyInfo info;
        ASSERT_EQ(RegQueryInfoKey(RootHandle(static_cast<Root>(i)), &info), ERROR_SUCCESS);
        EXPECT_EQ(info.subKeys, 0u);
        EXPECT_EQ(info.values, 0u);
      }
      // Declared after the inner store, so it is destroyed, and its key closed, before that store
      // ends.
      UniqueKey innerKey;
      ASSERT_EQ(RegCreateKey(RootHandle(Root::LocalMachine), "Inner", Access::All, innerKey.out()),
                ERROR_SUCCESS);
    }
    // The outer store is back, as it was.
    UniqueKey back;
    // Runs after the inner store's scope has ended, and opens by name, since the first handle was
    // closed long before.
    EXPECT_EQ(RegOpenKey(RootHandle(Root::LocalMachine), "Outer", Access::Read, back.out()),
              ERROR_SUCCESS);
    UniqueKey gone;
    EXPECT_EQ(RegOpenKey(RootHandle(Root::LocalMachine), "Inner", Access::Read, gone.out()),
              ERROR_FILE_NOT_FOUND);
  }
  // Starts after the outer store has ended too, so finding "Outer" here would mean that a store
  // leaves its keys behind.
  TempStore after;
  UniqueKey gone;
  EXPECT_EQ(RegOpenKey(RootHandle(Root::LocalMachine), "Outer", Access::Read, gone.out()),
            ERROR_FILE_NOT_FOUND);
}

}  // namespace
}  // namespace vellum_test
