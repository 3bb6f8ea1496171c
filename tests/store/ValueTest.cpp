// Value data: any type number and any bytes verbatim, the buffer protocol of RegQueryValue,
// large values, and what RegQueryInfoKey reports.
#include <cstring>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "RegTestUtil.h"
#include "support/Platform.h"
#include "support/TempStore.h"

using namespace store_test;

namespace {

// Checks value data through a key made afresh for each test: bytes go in with a set call and come
// back through the whole-value read, the caller's-buffer query, the key statistics or the one-call
// read. FKey is a member of the derived class, so it is created after the base's store exists and
// destroyed before that store. Several tests open a second handle to the same key by its path, to
// show that results belong to the key and not to one handle.
class ValueTest : public vellum_test::StoreTest {
 protected:
  Key FKey = MustCreate(CurrentUser(), "Software\\Values");
};

TEST_F(ValueTest, TypeAndBytesComeBackVerbatim) {
  const struct {
    const char* name;
    uint32_t type;
    // Data holding zero bytes is built with an explicit length, because the plain literal
    // constructor stops at the first zero: "a\0b" would arrive as one byte instead of three.
    std::string bytes;
  } cases[] = {
      {"string without terminator", REG_SZ, "abc"},
      {"string with terminator", REG_SZ, std::string("abc\0", 4)},
      {"string with embedded zero", REG_SZ, std::string("a\0b", 3)},
      {"empty string", REG_SZ, ""},
      {"expandable string stays unexpanded", REG_EXPAND_SZ, "%HOME%\\x"},
      {"dword of 4 bytes", REG_DWORD, std::string("\x2a\0\0\0", 4)},
      {"dword of 5 bytes", REG_DWORD, std::string("\x01\x02\x03\x04\x05", 5)},
      {"dword of 2 bytes", REG_DWORD, std::string("\x01\x02", 2)},
      {"dword of 0 bytes", REG_DWORD, ""},
      {"binary with every byte", REG_BINARY,
       [] {
         std::string all;
         // The counter is an int because an 8-bit one could never reach 256 and the loop would not
         // end.
         for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
         return all;
       }()},
      {"multi-string", REG_MULTI_SZ, std::string("a\0b\0\0", 5)},
      {"unknown type 0x1234", 0x1234, "x"},
      {"largest type number", 0xFFFFFFFFu, "y"},
      {"type none", REG_NONE, ""},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    // The case's name doubles as the value name, so each row writes a value of its own.
    ASSERT_EQ(SetBytes(FKey.get(), row.name, row.type, row.bytes), ERROR_SUCCESS);
    std::string data;
    uint32_t type = 0;
    ASSERT_EQ(GetBytes(FKey.get(), row.name, &data, &type), ERROR_SUCCESS);
    EXPECT_EQ(type, row.type);
    EXPECT_EQ(data, row.bytes);
    // Both outputs start from values the call has to replace. A null buffer with a size pointer is
    // a pure size query: it succeeds and does not report ERROR_MORE_DATA.
    uint32_t size = 12345;
    type = 0;
    ASSERT_EQ(RegQueryValue(FKey.get(), row.name, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, row.bytes.size());
    EXPECT_EQ(type, row.type);
  }
}

TEST_F(ValueTest, SmallBufferGivesMoreDataAndTheSizeNeeded) {
  ASSERT_EQ(SetBytes(FKey.get(), "v", REG_BINARY, "0123456789"), ERROR_SUCCESS);
  const struct {
    const char* name;
    // Passed in as the size argument, which the call replaces with the stored size. For the ten
    // bytes here, capacities 0, 9, 10 and 64 all come back as 10, and the type is filled in even
    // when the data does not fit.
    uint32_t capacity;
    LONG code;
  } cases[] = {
      {"empty buffer", 0, ERROR_MORE_DATA},
      {"one byte short", 9, ERROR_MORE_DATA},
      {"exact", 10, ERROR_SUCCESS},
      {"larger", 64, ERROR_SUCCESS},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    uint8_t buffer[64];
    // The filler makes any byte written past the data visible.
    std::memset(buffer, 0xEE, sizeof buffer);
    uint32_t size = row.capacity;
    uint32_t type = 0;
    EXPECT_EQ(RegQueryValue(FKey.get(), "v", &type, buffer, &size), row.code);
    EXPECT_EQ(size, 10u);
    EXPECT_EQ(type, REG_BINARY);
    if (row.code == ERROR_SUCCESS) {
      EXPECT_EQ(std::memcmp(buffer, "0123456789", 10), 0);
      // Only the 64-byte row leaves room that the call may write to after the data, so only there
      // could an added terminator show up.
      if (row.capacity > 10) {
        EXPECT_EQ(buffer[10], 0xEE);  // no terminator added
      }
    }
  }
  // With neither buffer nor size the call still tells whether the value exists.
  EXPECT_EQ(RegQueryValue(FKey.get(), "v", nullptr, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(RegQueryValue(FKey.get(), "none", nullptr, nullptr, nullptr), ERROR_FILE_NOT_FOUND);
  uint8_t byte;
  // A buffer without a size gives the call no capacity to respect, so it is refused even though
  // the value exists.
  EXPECT_EQ(RegQueryValue(FKey.get(), "v", nullptr, &byte, nullptr), ERROR_INVALID_PARAMETER);
}

// The store keeps a small value that a size query found, for the read that follows through
// the same handle; whatever happens between the two must show in the read.
TEST_F(ValueTest, ReadAfterASizeQuerySeesWhatHappenedBetween) {
  const struct {
    const char* name;
    // Runs between the size query and the read, with the handle that made the query. It must
    // return ERROR_SUCCESS itself; the outcome expected of the later read is in code.
    std::function<LONG(HKEY)> between;
    LONG code;
    std::string bytes;  // when code is ERROR_SUCCESS
  } cases[] = {
      {"nothing", [](HKEY) { return ERROR_SUCCESS; }, ERROR_SUCCESS, "first"},
      {"rewritten through another handle",
       [](HKEY) {
         Key other;
         if (const LONG code = Open(CurrentUser(), "Software\\Values", &other);
             code != ERROR_SUCCESS)
           return code;
         // "V" and "v" name the same value, so this replaces it. The data grows from 5 to 14 bytes
         // and the type changes, so a read answered from the earlier query would be wrong in both
         // length and content.
         return SetBytes(other.get(), "V", REG_BINARY, "second, longer");
       },
       ERROR_SUCCESS, "second, longer"},
      {"deleted", [](HKEY key) { return RegDeleteValue(key, "v"); }, ERROR_FILE_NOT_FOUND, ""},
      {"another value asked",
       [](HKEY key) {
         // A size query for "w" comes between the two calls on "v"; the read must still return
         // "first" and not "other".
         uint32_t size = 0;
         return RegQueryValue(key, "w", nullptr, nullptr, &size);
       },
       ERROR_SUCCESS, "first"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    // Both values are written again for each row, since earlier rows rewrite or delete "v".
    ASSERT_EQ(SetBytes(FKey.get(), "v", REG_SZ, "first"), ERROR_SUCCESS);
    ASSERT_EQ(SetBytes(FKey.get(), "w", REG_SZ, "other"), ERROR_SUCCESS);
    Key key;
    ASSERT_EQ(Open(CurrentUser(), "Software\\Values", &key), ERROR_SUCCESS);
    uint32_t type = 0, size = 0;
    // This is the query after which the store may hold the value for this handle.
    ASSERT_EQ(RegQueryValue(key.get(), "v", &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 5u);
    ASSERT_EQ(row.between(key.get()), ERROR_SUCCESS);
    std::string bytes;
    // Asked as "V" after a query for "v", so the match must ignore case here too.
    EXPECT_EQ(GetBytes(key.get(), "V", &bytes, &type), row.code);
    if (row.code == ERROR_SUCCESS) {
      EXPECT_EQ(bytes, row.bytes);
      // The buffer form, with a buffer one byte short and then one that fits.
      ASSERT_EQ(RegQueryValue(key.get(), "v", &type, nullptr, &size), ERROR_SUCCESS);
      std::string buffer(row.bytes.size(), '\0');
      // Gives 4 for "first" and 13 for "second, longer". No row that expects success has empty
      // bytes, so the subtraction cannot wrap.
      uint32_t shortSize = static_cast<uint32_t>(buffer.size() - 1);
      EXPECT_EQ(RegQueryValue(key.get(), "v", &type, reinterpret_cast<uint8_t*>(buffer.data()),
                              &shortSize),
                ERROR_MORE_DATA);
      // The failed call has replaced the short capacity with the full size needed.
      EXPECT_EQ(shortSize, buffer.size());
      uint32_t fullSize = static_cast<uint32_t>(buffer.size());
      EXPECT_EQ(RegQueryValue(key.get(), "v", &type, reinterpret_cast<uint8_t*>(buffer.data()),
                              &fullSize),
                ERROR_SUCCESS);
      EXPECT_EQ(buffer, row.bytes);
    }
  }
}

TEST_F(ValueTest, MissingValueIsNotFound) {
  std::string data;
  EXPECT_EQ(GetBytes(FKey.get(), "nothing", &data), ERROR_FILE_NOT_FOUND);
  uint32_t size = 0;
  EXPECT_EQ(RegQueryValue(FKey.get(), "nothing", nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteValue(FKey.get(), "nothing"), ERROR_FILE_NOT_FOUND);
}

TEST_F(ValueTest, ValuesOf64MiBWork) {
  std::string big(64u << 20, '\0');
  // Marks the zero-filled data at 0, 4093, 8186 and so on with the low byte of i * 7, which gives
  // 0, 235, 214. A copy shifted by a few bytes would therefore not compare equal.
  for (size_t i = 0; i < big.size(); i += 4093) big[i] = static_cast<char>(i * 7);
  ASSERT_EQ(SetBytes(FKey.get(), "big", REG_BINARY, big), ERROR_SUCCESS);
  uint32_t size = 0;
  ASSERT_EQ(RegQueryValue(FKey.get(), "big", nullptr, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, big.size());
  std::string back;
  ASSERT_EQ(GetBytes(FKey.get(), "big", &back), ERROR_SUCCESS);
  // Compared with == inside EXPECT_TRUE, because EXPECT_EQ would print both 64 MiB strings on a
  // mismatch.
  EXPECT_TRUE(back == big);
  KeyInfo info;
  ASSERT_EQ(RegQueryInfoKey(FKey.get(), &info), ERROR_SUCCESS);
  EXPECT_EQ(info.maxValueLen, big.size());
}

TEST_F(ValueTest, SetRefusesDataWithoutBytes) {
  // A null pointer is refused only when the length promises bytes; with length 0 it stores an
  // empty value, which the size query below then finds.
  EXPECT_EQ(RegSetValue(FKey.get(), "v", REG_BINARY, nullptr, 3), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegSetValue(FKey.get(), "v", REG_BINARY, nullptr, 0), ERROR_SUCCESS);
  uint32_t size = 99;
  ASSERT_EQ(RegQueryValue(FKey.get(), "v", nullptr, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 0u);
}

TEST_F(ValueTest, InfoKeyCountsAndMeasures) {
  KeyInfo info;
  ASSERT_EQ(RegQueryInfoKey(FKey.get(), &info), ERROR_SUCCESS);
  EXPECT_EQ(info.subKeys, 0u);
  EXPECT_EQ(info.values, 0u);
  EXPECT_EQ(info.maxSubKeyLen, 0u);
  EXPECT_EQ(info.maxValueNameLen, 0u);
  EXPECT_EQ(info.maxValueLen, 0u);
  MustCreate(FKey.get(), "s");
  MustCreate(FKey.get(), "longer");
  MustCreate(FKey.get(), "longer\\below");  // a grandchild is not counted
  // The default value, with its empty name, counts as a value. The name lengths are thus 0 and 4
  // and the data lengths 7 and 2, and each maximum is taken on its own: 4 comes from "name", 7
  // from the default value.
  ASSERT_EQ(SetBytes(FKey.get(), "", REG_SZ, "1234567"), ERROR_SUCCESS);
  ASSERT_EQ(SetBytes(FKey.get(), "name", REG_SZ, "12"), ERROR_SUCCESS);
  ASSERT_EQ(RegQueryInfoKey(FKey.get(), &info), ERROR_SUCCESS);
  EXPECT_EQ(info.subKeys, 2u);
  EXPECT_EQ(info.maxSubKeyLen, 6u);
  EXPECT_EQ(info.values, 2u);
  EXPECT_EQ(info.maxValueNameLen, 4u);
  // Windows counts string data as it keeps it, in UTF-16: twice the 8-bit size.
  EXPECT_EQ(info.maxValueLen, vellum_test::OnWin32Registry ? 14u : 7u);
}

// RegReadValue gives what opening the key, querying the value whole and closing the key give,
// for every outcome of the three, and asked twice (the second time from what the store holds).
TEST_F(ValueTest, ReadInOneCallIsOpenQueryAndClose) {
  ASSERT_EQ(SetBytes(FKey.get(), "v", REG_SZ, "text"), ERROR_SUCCESS);
  ASSERT_EQ(SetBytes(FKey.get(), "zero", REG_SZ, std::string("ab\0cd\0", 6)), ERROR_SUCCESS);
  // Data starting with a zero byte has two bytes but a text length of 0.
  ASSERT_EQ(SetBytes(FKey.get(), "", REG_BINARY, std::string("\0\1", 2)), ERROR_SUCCESS);
  ASSERT_EQ(SetBytes(FKey.get(), "big", REG_BINARY, std::string(size_t{1} << 17, 'b')),
            ERROR_SUCCESS);
  ASSERT_EQ(SetBytes(CurrentUser(), "AtTheRoot", REG_DWORD, std::string("\7\0\0\0", 4)),
            ERROR_SUCCESS);
  {
    // The value is written while the key is still an ordinary one, and this handle's scope ends
    // before the cases run.
    Key locked = MustCreate(CurrentUser(), "Software\\Values\\Locked");
    ASSERT_EQ(SetBytes(locked.get(), "v", REG_SZ, "locked"), ERROR_SUCCESS);
    // The Win32 registry has no read-only mark: there the key is an ordinary one.
    if (!vellum_test::OnWin32Registry) {
      ASSERT_EQ(RegSetKeyReadOnly(locked.get(), true), ERROR_SUCCESS);
    }
  }
  static int somewhere = 0;
  // The address of a local variable is non-null, yet no call ever returned it as a handle.
  const HKEY notAHandle = reinterpret_cast<HKEY>(&somewhere);
  // The rows list no expected codes. Each outcome is taken from the separate open and query calls
  // at run time, so the same table serves both the store and the Win32 registry.
  const struct {
    const char* what;
    HKEY parent;
    std::string path;
    Access access;
    std::string name;
  } cases[] = {
      {"a value", CurrentUser(), "Software\\Values", Access::All, "v"},
      {"a value with zero bytes", CurrentUser(), "Software\\Values", Access::All, "zero"},
      {"its name in other case, the path spelled otherwise", CurrentUser(), "SOFTWARE\\values\\",
       Access::All, "V"},
      {"the default value", CurrentUser(), "Software\\Values", Access::All, ""},
      {"a value larger than what is held in memory", CurrentUser(), "Software\\Values", Access::All,
       "big"},
      {"a value of the root itself", CurrentUser(), "", Access::All, "AtTheRoot"},
      {"below an open key", FKey.get(), "Locked", Access::Read, "v"},
      {"a missing value", CurrentUser(), "Software\\Values", Access::All, "none"},
      {"a missing key", CurrentUser(), "Software\\None", Access::All, "v"},
      {"a read-only key with full access", CurrentUser(), "Software\\Values\\Locked", Access::All,
       "v"},
      {"a read-only key for reading", CurrentUser(), "Software\\Values\\Locked", Access::Read, "v"},
      {"a leading backslash", CurrentUser(), "\\Software", Access::All, "v"},
      {"a name too long", CurrentUser(), "Software\\Values", Access::All, std::string(16384, 'n')},
      {"no handle", notAHandle, "Software", Access::All, "v"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.what);
    Key key;
    // If the open fails, its code is the expected one, and bytes and expectedType stay empty and
    // zero.
    LONG expected = RegOpenKey(row.parent, row.path, row.access, key.out());
    std::vector<uint8_t> bytes;
    uint32_t expectedType = 0;
    if (expected == ERROR_SUCCESS)
      expected = RegQueryValue(key.get(), row.name, &expectedType, &bytes);
    // Closed first, so the one-call read cannot depend on this handle being open.
    key.Reset();
    for (int round = 0; round < 2; ++round) {
      // Reset in each round. On failure bytes is empty, so the call must also clear the old text
      // and bring the text length down from 99 to 0.
      std::string data = "left over";
      uint32_t type = 0;
      size_t textLength = 99;
      EXPECT_EQ(RegReadValue(row.parent, row.path, row.access, row.name, &type, &data, &textLength),
                expected);
      EXPECT_EQ(data, std::string(bytes.begin(), bytes.end()));
      // The text is the data up to its first zero byte.
      EXPECT_EQ(textLength, std::string(data.c_str()).size());
      // The type is compared only on success; after a failure its content is left unchecked.
      if (expected == ERROR_SUCCESS) {
        EXPECT_EQ(type, expectedType);
      }
    }
  }
  // The outputs are optional: with null for type and data and no text length, the call still
  // reports whether the value can be read.
  EXPECT_EQ(RegReadValue(CurrentUser(), "Software\\Values", Access::All, "v", nullptr, nullptr),
            ERROR_SUCCESS);
}

}  // namespace
