// Names: looked up without regard to ASCII case, kept in their first spelling, 8-bit bytes
// compared exactly; the value-name limit; the order of enumeration.
#include <string>

#include <gtest/gtest.h>

#include "RegTestUtil.h"
#include "support/Platform.h"
#include "support/TempStore.h"

using namespace store_test;

namespace {

using Names = std::vector<std::string>;

// The tests below compare whole lists from SubKeyNames and ValueNames, so each one works beneath a
// key of its own; a name left under a shared key would break the exact comparisons.
class NameTest : public vellum_test::StoreTest {};

TEST_F(NameTest, KeysKeepTheSpellingOfTheirFirstCreation) {
  Key parent = MustCreate(CurrentUser(), "p");
  Key first = MustCreate(parent.get(), "Abc");
  // Starts as true, so the check for false shows that the call itself reported an existing key.
  bool created = true;
  Key second;
  ASSERT_EQ(RegCreateKey(parent.get(), "ABC", Access::All, second.out(), &created), ERROR_SUCCESS);
  EXPECT_FALSE(created);
  Key third;
  EXPECT_EQ(Open(parent.get(), "aBC", &third), ERROR_SUCCESS);
  // One entry proves two things: "ABC" made no second key, and neither the create nor the open
  // under another spelling renamed the first.
  EXPECT_EQ(SubKeyNames(parent.get()), Names{"Abc"});
}

TEST_F(NameTest, ValuesKeepTheSpellingAndPlaceOfTheirFirstCreation) {
  VELLUM_SKIP_ON_WIN32("values in creation order; Wine lists them by name");
  Key key = MustCreate(CurrentUser(), "v");
  ASSERT_EQ(SetBytes(key.get(), "Val", REG_SZ, "one"), ERROR_SUCCESS);
  ASSERT_EQ(SetBytes(key.get(), "Other", REG_SZ, "x"), ERROR_SUCCESS);
  // Replacing under another spelling changes the data and the type, REG_SZ to REG_BINARY, but
  // neither the name nor the position: "Val" still comes before "Other".
  ASSERT_EQ(SetBytes(key.get(), "VAL", REG_BINARY, "two"), ERROR_SUCCESS);
  EXPECT_EQ(ValueNames(key.get()), (Names{"Val", "Other"}));
  std::string data;
  uint32_t type = 0;
  ASSERT_EQ(GetBytes(key.get(), "vAl", &data, &type), ERROR_SUCCESS);
  EXPECT_EQ(data, "two");
  EXPECT_EQ(type, REG_BINARY);
}

// Names fold as Windows folds them, letter by letter, where they are UTF-8; bytes that are no
// UTF-8 compare as they are, but for ASCII letters. (The table of letters that Windows shares
// is in the parity tests.)
TEST_F(NameTest, LettersFoldWhereTheNameIsUtf8) {
  VELLUM_SKIP_ON_WIN32("8-bit names that are no UTF-8 exist only in the store");
  Key key = MustCreate(CurrentUser(), "eight");
  const struct {
    const char* name;
    std::string first, second;
    bool same;
  } cases[] = {
      {"ASCII letters", "name", "NAME", true},
      {"ASCII with digits and signs", "a-1_b", "A-1_B", true},
      {"UTF-8 upper and lower", "\xC3\x84", "\xC3\xA4", true},
      {"Latin-1 bytes, no UTF-8", "\xC4", "\xE4", false},
      {"no UTF-8, ASCII letters around it", "\xFFxy\xC4", "\xFFXY\xC4", true},
      {"a stray continuation byte stays itself", "a\x84", "A\xA4", false},
      {"an overlong form is no letter", "\xC1\xA1", "\xC1\x81", false},
      {"sharp s has no one upper case",
       "stra\xC3\x9F"
       "e",
       "STRASSE", false},
      {"beyond the Basic Multilingual Plane", "\xF0\x90\x90\xA8", "\xF0\x90\x90\x80", false},
      {"bracket and brace", "[", "{", false},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    Key sub = MustCreate(key.get(), row.first);
    Key other;
    EXPECT_EQ(Open(key.get(), row.second, &other), row.same ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(SetBytes(key.get(), row.first, REG_SZ, "v"), ERROR_SUCCESS);
    std::string data;
    EXPECT_EQ(GetBytes(key.get(), row.second, &data),
              row.same ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND);
  }
}

TEST_F(NameTest, ValueNamesUpTo16383Characters) {
  Key key = MustCreate(CurrentUser(), "long");
  // The limit is inclusive: a name of exactly MaxValueNameLength characters is stored and read
  // back, and one character more is refused.
  const std::string longest(MaxValueNameLength, 'n');
  const std::string tooLong(MaxValueNameLength + 1, 'n');
  EXPECT_EQ(SetBytes(key.get(), longest, REG_SZ, "ok"), ERROR_SUCCESS);
  std::string data;
  EXPECT_EQ(GetBytes(key.get(), longest, &data), ERROR_SUCCESS);
  EXPECT_EQ(data, "ok");
  EXPECT_EQ(SetBytes(key.get(), tooLong, REG_SZ, "no"), ERROR_INVALID_PARAMETER);
  // Reading, asking for the size and deleting all refuse the long name as invalid instead of
  // reporting it as not found, the answer for a valid name that is absent.
  EXPECT_EQ(GetBytes(key.get(), tooLong, &data), ERROR_INVALID_PARAMETER);
  uint32_t size = 0;
  EXPECT_EQ(RegQueryValue(key.get(), tooLong, nullptr, nullptr, &size), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegDeleteValue(key.get(), tooLong), ERROR_INVALID_PARAMETER);
  // Never an alias of the default value.
  EXPECT_EQ(GetBytes(key.get(), "", &data), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(ValueNames(key.get()), Names{longest});
}

TEST_F(NameTest, TheDefaultValueHasTheEmptyName) {
  VELLUM_SKIP_ON_WIN32("values in creation order; Wine lists them by name");
  Key key = MustCreate(CurrentUser(), "def");
  ASSERT_EQ(SetBytes(key.get(), "named", REG_SZ, "n"), ERROR_SUCCESS);
  ASSERT_EQ(SetBytes(key.get(), "", REG_SZ, "default"), ERROR_SUCCESS);
  std::string data;
  ASSERT_EQ(GetBytes(key.get(), "", &data), ERROR_SUCCESS);
  EXPECT_EQ(data, "default");
  // The default value gets no special place: written second, it is listed second, as an empty
  // string.
  EXPECT_EQ(ValueNames(key.get()), (Names{"named", ""}));
}

// Store-only: Wine folds subkeys to lower case, so [ \ ] ^ _ ` sort before letters there.
TEST_F(NameTest, SubKeysEnumerateSortedByUpperCasedName) {
  VELLUM_SKIP_ON_WIN32("subkeys sorted folded to upper case; Wine folds them to lower case");
  Key key = MustCreate(CurrentUser(), "order");
  // The set tells several orders apart. "a1" sorts as "A1", before "b" and before '[' (0x5B). The
  // byte 0xE4 must come last, after '~' (0x7E), which holds only if bytes compare as unsigned; as
  // a signed char it would be negative and come first.
  for (const char* name : {"b", "_x", "A", "a1", "[", "Z", "`q", "0", "~", "\xE4"})
    MustCreate(key.get(), name);
  EXPECT_EQ(SubKeyNames(key.get()),
            (Names{"0", "A", "a1", "b", "Z", "[", "_x", "`q", "~", "\xE4"}));
}

// Store-only: Wine lists values sorted by name.
TEST_F(NameTest, ValuesEnumerateInCreationOrder) {
  VELLUM_SKIP_ON_WIN32("values in creation order; Wine lists them by name");
  Key key = MustCreate(CurrentUser(), "vorder");
  for (const char* name : {"z", "a", "m", "B"})
    ASSERT_EQ(SetBytes(key.get(), name, REG_SZ, "1"), ERROR_SUCCESS);
  ASSERT_EQ(SetBytes(key.get(), "A", REG_SZ, "2"), ERROR_SUCCESS);  // replacing keeps its place
  EXPECT_EQ(ValueNames(key.get()), (Names{"z", "a", "m", "B"}));
  // Deleting "z" gives up its spelling as well as its place, so the later write is a first
  // creation and is listed as "Z".
  ASSERT_EQ(RegDeleteValue(key.get(), "z"), ERROR_SUCCESS);
  ASSERT_EQ(SetBytes(key.get(), "Z", REG_SZ, "3"), ERROR_SUCCESS);  // deleted and new: last
  EXPECT_EQ(ValueNames(key.get()), (Names{"a", "m", "B", "Z"}));
}

TEST_F(NameTest, EnumerationReportsTheEndAndTheData) {
  Key key = MustCreate(CurrentUser(), "e");
  // The type is an arbitrary number that must come back unchanged. The explicit length of 3 keeps
  // the zero byte and what follows it; without it the string would end after the first byte.
  ASSERT_EQ(SetBytes(key.get(), "one", 0x1234, std::string("\x01\x00\x02", 3)), ERROR_SUCCESS);
  MustCreate(key.get(), "sub");
  std::string name;
  uint32_t type = 0;
  std::vector<uint8_t> data;
  ASSERT_EQ(RegEnumValue(key.get(), 0, &name, &type, &data), ERROR_SUCCESS);
  EXPECT_EQ(name, "one");
  EXPECT_EQ(type, 0x1234u);
  EXPECT_EQ(data, (std::vector<uint8_t>{1, 0, 2}));
  // Values and subkeys are numbered separately: the key holds one of each, and index 1 is past the
  // end for both.
  EXPECT_EQ(RegEnumValue(key.get(), 1, &name), ERROR_NO_MORE_ITEMS);
  EXPECT_EQ(RegEnumKey(key.get(), 0, &name), ERROR_SUCCESS);
  EXPECT_EQ(name, "sub");
  EXPECT_EQ(RegEnumKey(key.get(), 1, &name), ERROR_NO_MORE_ITEMS);
  // This index is above 2147483647, so it would turn negative if it were narrowed to a signed
  // 32-bit number; it must still count as past the end.
  EXPECT_EQ(RegEnumKey(key.get(), 4000000000u, &name), ERROR_NO_MORE_ITEMS);
}

}  // namespace
