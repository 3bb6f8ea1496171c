// The registry accessor over the registry API, each test on a store of its own. Values are
// seeded and inspected through the registry API only, so the same tests run on the Win32
// registry.
#include <vcl/Registry.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/Platform.h"
#include "support/TempStore.h"

namespace {

using namespace vcl::regapi;
using vcl::ERegistryException;
using vcl::TRegistry;
using Bytes = std::vector<uint8_t>;
using Lns = std::vector<std::string>;

// Root of nearly all the keys these tests make; a test that writes elsewhere removes its value or
// key itself.
const char* const Base = "Software\\VellumTest\\Registry";

HKEY HKCU() { return RootHandle(Root::CurrentUser); }

// Takes one byte per character and adds no terminator. Data with zero bytes inside needs a
// std::string built with an explicit length, since a bare literal would end at its first zero.
Bytes B(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Gives each test an accessor, Reg, and helpers that go past it to the registry API. Tests seed
// with Seed and inspect with Raw or KeyExists, so a mistake in the accessor's writing cannot hide
// behind the same mistake in its reading. Paths given to Seed and Open are relative to Base, while
// Raw and KeyExists take a root and a full path.
class TRegistryTest : public vellum_test::StoreTest {
 protected:
  // Writes a value under Base\path of the current user, through the registry API.
  // The caller asserts the result, so that a failure names the caller's line.
  [[nodiscard]] static ::testing::AssertionResult Seed(const std::string& path,
                                                       const std::string& name, uint32_t type,
                                                       const Bytes& data) {
    HKEY key = nullptr;
    // Also makes the missing levels above the key, so a test may seed "Sub" before Base exists. On
    // failure there is no handle to close, hence the early return.
    const LONG created = RegCreateKey(HKCU(), Full(path), Access::All, &key);
    if (created != ERROR_SUCCESS)
      return ::testing::AssertionFailure() << "creating " << path << ": error " << created;
    const LONG written =
        RegSetValue(key, name, type, data.data(), static_cast<uint32_t>(data.size()));
    // Closed before the result is looked at, so that a failed write does not leave the handle
    // open.
    RegCloseKey(key);
    if (written != ERROR_SUCCESS)
      return ::testing::AssertionFailure()
             << "writing " << path << ", value \"" << name << "\": error " << written;
    return ::testing::AssertionSuccess();
  }

  // Reads a value back through the registry API: false when it does not exist.
  static bool Raw(HKEY root, const std::string& path, const std::string& name, uint32_t& type,
                  Bytes& data) {
    HKEY key = nullptr;
    // A key that cannot be opened for reading gives the same false as a value that is not there.
    if (RegOpenKey(root, path, Access::Read, &key) != ERROR_SUCCESS) return false;
    const bool found = RegQueryValue(key, name, &type, &data) == ERROR_SUCCESS;
    RegCloseKey(key);
    return found;
  }

  // True when the key opens for reading; the handle is closed again at once, so the check holds
  // nothing open.
  static bool KeyExists(HKEY root, const std::string& path) {
    HKEY key = nullptr;
    if (RegOpenKey(root, path, Access::Read, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
  }

  // The empty path gives Base without a trailing backslash; "Sub" gives Base, a backslash and Sub.
  static std::string Full(const std::string& path) {
    return path.empty() ? std::string(Base) : std::string(Base) + "\\" + path;
  }

  // Opens Base\path in the accessor (creating it), asserting success.
  void Open(const std::string& path = "") { ASSERT_TRUE(Reg.OpenKey(Full(path), true)); }

  // Begins each test with no key open, because the test framework builds a new fixture object for
  // each test.
  TRegistry Reg;
};

// Joins the strings with brackets around each, so that an empty entry still shows: "" and "alpha"
// become "[][alpha]".
std::string Lines(const vcl::TStrings& s) {
  std::string out;
  for (int i = 0; i < s.Count(); ++i) out += "[" + s.Strings(i) + "]";
  return out;
}

// Runs f and requires an ERegistryException with exactly this message. A missing exception or a
// different text is recorded as a failure and the test goes on; an exception of another type
// passes through and ends the test.
template <typename F>
void ExpectRegistryError(F&& f, const std::string& message) {
  try {
    f();
    ADD_FAILURE() << "no exception, expected \"" << message << "\"";
  } catch (const ERegistryException& e) {
    EXPECT_EQ(e.Message(), message);
  }
}

// ---- creation, root, opening and closing ----

TEST_F(TRegistryTest, StartsAtTheCurrentUserWithNoKeyOpen) {
  EXPECT_EQ(Reg.RootKey(), HKCU());
  EXPECT_EQ(Reg.CurrentKey(), nullptr);
  EXPECT_EQ(Reg.CurrentPath(), "");
}

// The refused open must leave no trace, not even the topmost level A, which is why A is looked for
// and not the full path.
TEST_F(TRegistryTest, OpenKeyCreatesOnlyWhenAllowed) {
  EXPECT_FALSE(Reg.OpenKey(Full("A\\B\\C"), false));
  EXPECT_EQ(Reg.CurrentKey(), nullptr);
  EXPECT_FALSE(KeyExists(HKCU(), Full("A")));

  ASSERT_TRUE(Reg.OpenKey(Full("A\\B\\C"), true));  // every missing level above it too
  EXPECT_NE(Reg.CurrentKey(), nullptr);
  EXPECT_EQ(Reg.CurrentPath(), Full("A\\B\\C"));
  EXPECT_TRUE(KeyExists(HKCU(), Full("A\\B\\C")));
  // Needed before the next open: with a key still open, the path from Full would be taken as
  // relative to that key.
  Reg.CloseKey();
  EXPECT_EQ(Reg.CurrentKey(), nullptr);
  EXPECT_TRUE(Reg.OpenKey(Full("a\\b\\c"), false));  // names ignore case
}

// Both keys hold a value called "where" with different text, so reading it tells which key is
// really open, independently of what CurrentPath reports.
TEST_F(TRegistryTest, PathsAreRelativeToTheOpenKeyUnlessTheyStartWithABackslash) {
  ASSERT_TRUE(Seed("Sub", "where", REG_SZ, B("below")));
  ASSERT_TRUE(Seed("", "where", REG_SZ, B("base")));
  Open();
  ASSERT_TRUE(Reg.OpenKey("Sub", false));  // from the open key
  EXPECT_EQ(Reg.ReadString("where"), "below");
  EXPECT_EQ(Reg.CurrentPath(), Full("Sub"));

  // Without the leading backslash this would look for the whole Base path beneath Sub, the key now
  // open.
  ASSERT_TRUE(Reg.OpenKey("\\" + Full(""), false));  // from the root
  EXPECT_EQ(Reg.ReadString("where"), "base");
  EXPECT_EQ(Reg.CurrentPath(), Full(""));

  ASSERT_TRUE(Reg.OpenKey("Sub", true));  // relative also when creating
  EXPECT_EQ(Reg.ReadString("where"), "below");
  EXPECT_EQ(Reg.CurrentPath(), Full("Sub"));

  ASSERT_TRUE(Reg.OpenKey("", false));  // the empty relative path: the open key again
  EXPECT_EQ(Reg.CurrentPath(), Full("Sub"));
  // The failed open leaves Sub open, path included.
  EXPECT_FALSE(Reg.OpenKey("Missing", false));
  EXPECT_EQ(Reg.CurrentPath(), Full("Sub"));
}

TEST_F(TRegistryTest, AFailedOpenChangesNothingAndRaisesNothing) {
  ASSERT_TRUE(Seed("", "v", REG_SZ, B("kept")));
  Open();
  // The handle itself is compared later, so closing the key and opening it again would not pass
  // for leaving it alone.
  HKEY before = Reg.CurrentKey();
  EXPECT_FALSE(Reg.OpenKey("Missing", false));
  EXPECT_FALSE(Reg.OpenKey("\\" + Full("Missing"), false));
  // Creation is allowed here, so it is the length of 300 that makes the call fail.
  EXPECT_FALSE(Reg.OpenKey(std::string(300, 'k'), true));  // a key name over 255 characters
  EXPECT_EQ(Reg.CurrentKey(), before);
  EXPECT_EQ(Reg.CurrentPath(), Full(""));
  EXPECT_EQ(Reg.ReadString("v"), "kept");
}

TEST_F(TRegistryTest, TheEmptyPathOpensTheRoot) {
  HKEY key = nullptr;
  // The value goes directly into the user's root, where the empty path has to lead.
  ASSERT_EQ(RegOpenKey(HKCU(), "", Access::All, &key), ERROR_SUCCESS);
  const uint8_t one[] = {'1'};
  ASSERT_EQ(RegSetValue(key, "VellumTestAtRoot", REG_SZ, one, 1), ERROR_SUCCESS);
  RegCloseKey(key);

  for (bool canCreate : {false, true}) {
    SCOPED_TRACE(canCreate ? "may create" : "open only");
    // A new accessor for each pass, because with a key open the empty path would mean that key and
    // not the root.
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("", canCreate));
    EXPECT_EQ(reg.ReadString("VellumTestAtRoot"), "1");
  }
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("\\", false));  // a lone backslash is the empty path from the root
  EXPECT_EQ(reg.ReadString("VellumTestAtRoot"), "1");
  // The value lies outside Base, so the test removes it, using the root handle itself as the key.
  EXPECT_EQ(RegDeleteValue(HKCU(), "VellumTestAtRoot"), ERROR_SUCCESS);
}

TEST_F(TRegistryTest, AKeyThatMayNotBeWrittenCountsAsMissing) {
  VELLUM_SKIP_ON_WIN32("read-only keys are a feature of the embedded store");
  ASSERT_TRUE(Seed("Locked", "v", REG_SZ, B("x")));
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKey(HKCU(), Full("Locked"), Access::Read, &key), ERROR_SUCCESS);
  // The mark is set through a handle opened for reading only.
  ASSERT_EQ(RegSetKeyReadOnly(key, true), ERROR_SUCCESS);
  RegCloseKey(key);
  // Even an open that creates nothing is refused, although the key exists and can be read;
  // permission to create does not help either.
  EXPECT_FALSE(Reg.OpenKey(Full("Locked"), false));
  EXPECT_FALSE(Reg.OpenKey(Full("Locked"), true));
  EXPECT_EQ(Reg.CurrentKey(), nullptr);
}

// Setting a root closes the open key just when the root differs, since a key under the old root
// would no longer fit RootKey.
TEST_F(TRegistryTest, SetRootKeyClosesTheOpenKeyOnlyWhenTheRootChanges) {
  Open();
  HKEY open = Reg.CurrentKey();
  Reg.SetRootKey(HKCU());  // the same root: nothing happens
  EXPECT_EQ(Reg.CurrentKey(), open);

  Reg.SetRootKey(RootHandle(Root::LocalMachine));
  EXPECT_EQ(Reg.RootKey(), RootHandle(Root::LocalMachine));
  EXPECT_EQ(Reg.CurrentKey(), nullptr);
  // Resolved against the new root: no key is open after the switch.
  ASSERT_TRUE(Reg.OpenKey("Software\\VellumTestMachine", true));
  Reg.WriteString("where", "machine");
  Reg.CloseKey();

  uint32_t type = 0;
  Bytes data;
  // Looks under both roots, since a path that was still resolved against the current user would
  // put the key in the wrong one.
  EXPECT_TRUE(
      Raw(RootHandle(Root::LocalMachine), "Software\\VellumTestMachine", "where", type, data));
  EXPECT_EQ(data, B("machine"));
  EXPECT_FALSE(KeyExists(HKCU(), "Software\\VellumTestMachine"));
  // This key lies outside Base and is removed by hand. RegDeleteTree takes the parent's handle and
  // the child's name, so Software is opened here.
  HKEY machine = nullptr;
  ASSERT_EQ(RegOpenKey(RootHandle(Root::LocalMachine), "Software", Access::All, &machine),
            ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteTree(machine, "VellumTestMachine"), ERROR_SUCCESS);
  RegCloseKey(machine);
}

// ---- value type and size ----

TEST_F(TRegistryTest, GetDataInfoClassifiesEveryType) {
  // One value to seed and the class it must be reported as. The name doubles as the value's name
  // in the registry and as the trace text.
  struct Row {
    const char* name;
    uint32_t type;
    Bytes data;
    vcl::TRegDataType kind;
  };
  // The class follows from the type number alone: a REG_DWORD of 5 bytes is still rdInteger, and
  // an empty REG_SZ is rdString with size 0. Types without a class of their own are rdUnknown but
  // still report their true size.
  const Row rows[] = {
      {"sz", REG_SZ, B("abc"), vcl::rdString},
      {"sz empty", REG_SZ, {}, vcl::rdString},
      {"expand", REG_EXPAND_SZ, B("%HOME%"), vcl::rdExpandString},
      {"dword", REG_DWORD, {1, 0, 0, 0}, vcl::rdInteger},
      {"dword of 5 bytes", REG_DWORD, {1, 2, 3, 4, 5}, vcl::rdInteger},
      {"binary", REG_BINARY, {9, 8}, vcl::rdBinary},
      {"none", REG_NONE, {1}, vcl::rdUnknown},
      {"multi", REG_MULTI_SZ, B(std::string("a\0b\0\0", 5)), vcl::rdUnknown},
      {"big endian", REG_DWORD_BIG_ENDIAN, {0, 0, 0, 1}, vcl::rdUnknown},
      {"link", REG_LINK, {1, 2}, vcl::rdUnknown},
      {"resource list", REG_RESOURCE_LIST, {1}, vcl::rdUnknown},
      {"qword", REG_QWORD, {1, 0, 0, 0, 0, 0, 0, 0}, vcl::rdUnknown},
      {"odd type", 0x1234, {7}, vcl::rdUnknown},
  };
  for (const Row& row : rows) ASSERT_TRUE(Seed("", row.name, row.type, row.data));
  Open();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const vcl::TRegDataInfo info = Reg.GetDataInfo(row.name);
    EXPECT_EQ(info.RegData, row.kind);
    EXPECT_EQ(info.DataSize, static_cast<int32_t>(row.data.size()));
    // The one-query read classifies alike and brings the bytes and the type number with it.
    const vcl::TRegDataInfo read = Reg.ReadValue(row.name);
    EXPECT_EQ(read.RegData, row.kind);
    EXPECT_EQ(read.DataSize, static_cast<int32_t>(row.data.size()));
    EXPECT_EQ(Reg.ValueData(), std::string(row.data.begin(), row.data.end()));
    EXPECT_EQ(Reg.ValueType(), row.type);
    // Read with its path in one call by an accessor with no key open: the same, and no key
    // open afterwards.
    TRegistry other;
    // With no key open, Base is resolved from the current user's root.
    const vcl::TRegDataInfo at = other.ReadValueAt(Base, row.name);
    EXPECT_EQ(at.RegData, row.kind);
    EXPECT_EQ(at.DataSize, static_cast<int32_t>(row.data.size()));
    EXPECT_EQ(other.ValueData(), Reg.ValueData());
    EXPECT_EQ(other.ValueType(), row.type);
    EXPECT_EQ(other.CurrentKey(), nullptr);
  }
  // Both a missing value and an odd type are rdUnknown; the size of -1 is what tells them apart,
  // since an existing empty value has size 0.
  const vcl::TRegDataInfo missing = Reg.GetDataInfo("missing");
  EXPECT_EQ(missing.RegData, vcl::rdUnknown);
  EXPECT_EQ(missing.DataSize, -1);
  EXPECT_EQ(Reg.ReadValue("missing").DataSize, -1);
  EXPECT_TRUE(Reg.ValueData().empty());  // nothing left of the value read before
  Reg.CloseKey();
  // The value still exists, but with no key open there is nowhere to look, and the answer is the
  // same as for a missing value.
  EXPECT_EQ(Reg.GetDataInfo("sz").DataSize, -1);  // no key open
  EXPECT_EQ(Reg.ReadValue("sz").DataSize, -1);
}

// The texts differ in length, "below" 5 bytes and "base" 4, so the size alone shows which key was
// read. The first half has no key open, the second half does, which changes where "Sub" and the
// empty path lead.
TEST_F(TRegistryTest, ReadValueAtTakesThePathAsOpenKeyWouldAndLeavesTheOpenKeyAsItWas) {
  ASSERT_TRUE(Seed("Sub", "v", REG_SZ, B("below")));
  ASSERT_TRUE(Seed("", "v", REG_SZ, B("base")));
  EXPECT_EQ(Reg.ReadValueAt(std::string("\\") + Base + "\\Sub", "v").DataSize, 5);
  EXPECT_EQ(Reg.ValueData(), "below");
  EXPECT_EQ(Reg.ReadValueAt(Full("Missing"), "v").DataSize, -1);
  // A failed read empties the data, so the "below" of the previous call cannot be mistaken for its
  // result.
  EXPECT_TRUE(Reg.ValueData().empty());
  EXPECT_EQ(Reg.ReadValueAt(Base, "missing").DataSize, -1);
  EXPECT_EQ(Reg.CurrentKey(), nullptr);

  Open();
  const HKEY open = Reg.CurrentKey();
  EXPECT_EQ(Reg.ReadValueAt("Sub", "v").DataSize, 5);  // from the open key
  EXPECT_EQ(Reg.ReadValueAt("", "v").DataSize, 4);     // the open key itself
  EXPECT_EQ(Reg.ValueData(), "base");
  EXPECT_EQ(Reg.ReadValueAt("\\" + Full("Sub"), "v").DataSize, 5);  // from the root
  // The path-taking reads went to three places, and the accessor must still hold the very same
  // handle.
  EXPECT_EQ(Reg.CurrentKey(), open);
  EXPECT_EQ(Reg.CurrentPath(), Base);
  EXPECT_EQ(Reg.ReadString("v"), "base");
}

// ---- reads ----

TEST_F(TRegistryTest, ReadString) {
  struct Row {
    const char* name;
    uint32_t type;
    Bytes data;
    std::string result;  // or the exception's message when error is set
    bool error;
  };
  // Text ends at its first zero byte: "ab", zero, "cd" reads as "ab", and a leading zero gives an
  // empty string. Bytes from 0x80 up come through unchanged. Types other than the two string types
  // raise, provided there is data.
  const Row rows[] = {
      {"plain", REG_SZ, B("hello"), "hello", false},
      {"terminated", REG_SZ, B(std::string("hello\0", 6)), "hello", false},
      {"inner zero", REG_SZ, B(std::string("ab\0cd", 5)), "ab", false},
      {"leading zero", REG_SZ, B(std::string("\0ab", 3)), "", false},
      {"empty", REG_SZ, {}, "", false},
      {"high bytes", REG_SZ, B("\xC9t\xE9 \x80\xFF"), "\xC9t\xE9 \x80\xFF", false},
      {"expand kept unexpanded", REG_EXPAND_SZ, B("%HOME%\\x"), "%HOME%\\x", false},
      {"dword", REG_DWORD, {5, 0, 0, 0}, "Invalid data type for 'dword'", true},
      {"binary", REG_BINARY, {1, 2}, "Invalid data type for 'binary'", true},
      {"multi", REG_MULTI_SZ, B(std::string("a\0\0", 3)), "Invalid data type for 'multi'", true},
      {"empty binary", REG_BINARY, {}, "", false},  // no data: no read, no type check
  };
  for (const Row& row : rows) ASSERT_TRUE(Seed("", row.name, row.type, row.data));
  Open();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.error)
      ExpectRegistryError([&] { Reg.ReadString(row.name); }, row.result);
    else
      EXPECT_EQ(Reg.ReadString(row.name), row.result);
  }
  // A missing string reads as empty without raising, unlike ReadInteger, which raises for a
  // missing value.
  EXPECT_EQ(Reg.ReadString("missing"), "");
  const std::string long_text(100000, 'q');
  // Seeded through a second handle while the accessor has the key open; the read must see it, and
  // return all 100000 characters in one piece.
  ASSERT_TRUE(Seed("", "long", REG_SZ, B(long_text)));
  EXPECT_EQ(Reg.ReadString("long"), long_text);
}

TEST_F(TRegistryTest, ReadInteger) {
  struct Row {
    const char* name;
    uint32_t type;
    Bytes data;
    int32_t value;
    const char* error;  // null when the read succeeds
  };
  // The size is judged before the type. A string of five bytes does not fit into the 4-byte
  // integer and fails to be read, while strings of two and four bytes fit and then fail for their
  // type. An empty string is also refused for its type, whereas ReadString lets an empty binary
  // pass. Bytes go from the lowest up: FB FF FF FF is 0xFFFFFFFB, or -5.
  const Row rows[] = {
      {"one", REG_DWORD, {1, 0, 0, 0}, 1, nullptr},
      {"minus five", REG_DWORD, {0xFB, 0xFF, 0xFF, 0xFF}, -5, nullptr},
      {"least significant first", REG_DWORD, {0x78, 0x56, 0x34, 0x12}, 0x12345678, nullptr},
      {"min", REG_DWORD, {0, 0, 0, 0x80}, INT32_MIN, nullptr},
      // A REG_DWORD shorter than 4 bytes reads as its bytes with the missing high bytes zero.
      {"two bytes", REG_DWORD, {0x34, 0x12}, 0x1234, nullptr},
      {"one byte", REG_DWORD, {0xFF}, 0xFF, nullptr},
      {"no bytes", REG_DWORD, {}, 0, nullptr},
      {"five bytes", REG_DWORD, {1, 0, 0, 0, 0}, 0, "Failed to get data for 'five bytes'"},
      {"string of two", REG_SZ, B("12"), 0, "Invalid data type for 'string of two'"},
      {"string of four", REG_SZ, B("1234"), 0, "Invalid data type for 'string of four'"},
      {"string of five", REG_SZ, B("12345"), 0, "Failed to get data for 'string of five'"},
      {"binary of four", REG_BINARY, {1, 0, 0, 0}, 0, "Invalid data type for 'binary of four'"},
      {"big endian", REG_DWORD_BIG_ENDIAN, {0, 0, 0, 1}, 0, "Invalid data type for 'big endian'"},
      {"empty string", REG_SZ, {}, 0, "Invalid data type for 'empty string'"},
  };
  for (const Row& row : rows) ASSERT_TRUE(Seed("", row.name, row.type, row.data));
  Open();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.error)
      ExpectRegistryError([&] { Reg.ReadInteger(row.name); }, row.error);
    else
      EXPECT_EQ(Reg.ReadInteger(row.name), row.value);
  }
  ExpectRegistryError([&] { Reg.ReadInteger("missing"); }, "Failed to get data for 'missing'");
}

TEST_F(TRegistryTest, ReadBinaryData) {
  ASSERT_TRUE(Seed("", "bin", REG_BINARY, {1, 2, 3}));
  ASSERT_TRUE(Seed("", "empty", REG_BINARY, {}));
  ASSERT_TRUE(Seed("", "text", REG_SZ, B("abc")));
  ASSERT_TRUE(Seed("", "dword", REG_DWORD, {1, 0, 0, 0}));
  Open();
  struct Row {
    const char* name;
    int32_t capacity;
    int32_t result;
    Bytes buffer;       // the buffer after the call; it starts as eight 0xEE bytes
    const char* error;  // null when the read succeeds
  };
  // Filler that does not occur in the seeded data, so an untouched byte can be told from a copied
  // one.
  const uint8_t E = 0xEE;
  // A buffer smaller than the value raises the same message as a wrong type, and nothing is
  // copied: 3 bytes into 2 leave all the filler in place. An empty and a missing value both return
  // 0, so the result does not tell them apart.
  const Row rows[] = {
      {"bin", 3, 3, {1, 2, 3, E, E, E, E, E}, nullptr},
      {"bin", 8, 3, {1, 2, 3, E, E, E, E, E}, nullptr},  // bytes beyond it are left as they were
      {"bin", 2, 0, {E, E, E, E, E, E, E, E}, "Invalid data type for 'bin'"},
      {"bin", 0, 0, {E, E, E, E, E, E, E, E}, "Invalid data type for 'bin'"},
      {"empty", 8, 0, {E, E, E, E, E, E, E, E}, nullptr},
      {"missing", 8, 0, {E, E, E, E, E, E, E, E}, nullptr},
      {"text", 8, 0, {E, E, E, E, E, E, E, E}, "Invalid data type for 'text'"},
      {"dword", 8, 0, {E, E, E, E, E, E, E, E}, "Invalid data type for 'dword'"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.name) + " into " + std::to_string(row.capacity));
    // Filled afresh for each row, so bytes copied by one row cannot satisfy the next.
    Bytes buffer(8, E);
    if (row.error)
      ExpectRegistryError([&] { Reg.ReadBinaryData(row.name, buffer.data(), row.capacity); },
                          row.error);
    else
      EXPECT_EQ(Reg.ReadBinaryData(row.name, buffer.data(), row.capacity), row.result);
    // Compared after failures as well, because a call that raises must leave the caller's buffer
    // alone.
    EXPECT_EQ(buffer, row.buffer);
  }
}

// ---- writes ----

TEST_F(TRegistryTest, WritesStoreTheirExactLayouts) {
  // Writes through the accessor and afterwards reads back through the API, so the stored bytes are
  // compared and not the accessor's own view of them.
  Open();
  Reg.WriteString("text", "abc");
  Reg.WriteString("empty", "");
  // The length of 3 is given because the text has a zero byte inside; all three bytes must be
  // stored.
  Reg.WriteString("bytes", std::string("a\0\xFF", 3));
  Reg.WriteInteger("int", -2);
  Reg.WriteInteger("big", 0x12345678);
  const uint8_t blob[] = {0, 1, 2, 0xFF, 0};
  Reg.WriteBinaryData("blob", blob, sizeof blob);
  // A null pointer is accepted together with size 0 and stores an empty value.
  Reg.WriteBinaryData("noblob", nullptr, 0);
  Reg.CloseKey();

  struct Row {
    const char* name;
    uint32_t type;
    Bytes data;
  };
  // Integers are stored lowest byte first: -2 is 0xFFFFFFFE and becomes FE FF FF FF.
  const Row rows[] = {
      {"text", REG_SZ, B("abc")},  // no terminating zero byte
      {"empty", REG_SZ, {}},
      {"bytes", REG_SZ, B(std::string("a\0\xFF", 3))},
      {"int", REG_DWORD, {0xFE, 0xFF, 0xFF, 0xFF}},
      {"big", REG_DWORD, {0x78, 0x56, 0x34, 0x12}},
      {"blob", REG_BINARY, {0, 1, 2, 0xFF, 0}},
      {"noblob", REG_BINARY, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    uint32_t type = 0;
    Bytes data;
    ASSERT_TRUE(Raw(HKCU(), Full(""), row.name, type, data));
    EXPECT_EQ(type, row.type);
    EXPECT_EQ(data, row.data);
  }
}

TEST_F(TRegistryTest, WritesReplaceValueAndType) {
  Open();
  // Begins as a 4-byte integer. The string written next must replace the type as well as the data,
  // leaving size 5; if the old type stayed, ReadString would raise.
  Reg.WriteInteger("v", 7);
  Reg.WriteString("V", "seven");  // the same value: names ignore case
  EXPECT_EQ(Reg.GetDataInfo("v").RegData, vcl::rdString);
  EXPECT_EQ(Reg.ReadString("v"), "seven");
  EXPECT_EQ(Reg.GetDataInfo("v").DataSize, 5);
}

TEST_F(TRegistryTest, ARefusedWriteRaisesFailedToSetData) {
  Open("Doomed");
  // Another handle deletes the open key; writes through the accessor's handle are refused.
  HKEY base = nullptr;
  // Opens the parent, since RegDeleteKey takes the parent's handle and the name of the child.
  ASSERT_EQ(RegOpenKey(HKCU(), Full(""), Access::All, &base), ERROR_SUCCESS);
  ASSERT_EQ(RegDeleteKey(base, "Doomed"), ERROR_SUCCESS);
  RegCloseKey(base);
  ExpectRegistryError([&] { Reg.WriteString("s", "x"); }, "Failed to set data for 's'");
  ExpectRegistryError([&] { Reg.WriteInteger("i", 1); }, "Failed to set data for 'i'");
  const uint8_t b = 1;
  ExpectRegistryError([&] { Reg.WriteBinaryData("b", &b, 1); }, "Failed to set data for 'b'");
  // The refused writes must not have brought the deleted key back.
  EXPECT_FALSE(KeyExists(HKCU(), Full("Doomed")));
}

// Three different causes share one message that names the value: a name one character over the
// limit, a negative size, and no open key.
TEST_F(TRegistryTest, WritesThatCannotBeMadeRaiseWithTheValueName) {
  Open();
  const std::string too_long(MaxValueNameLength + 1, 'n');
  ExpectRegistryError([&] { Reg.WriteString(too_long, "x"); },
                      "Failed to set data for '" + too_long + "'");
  const uint8_t b = 1;
  ExpectRegistryError([&] { Reg.WriteBinaryData("neg", &b, -1); }, "Failed to set data for 'neg'");
  Reg.CloseKey();
  ExpectRegistryError([&] { Reg.WriteInteger("nokey", 1); }, "Failed to set data for 'nokey'");
}

// ---- names ----

TEST_F(TRegistryTest, KeyAndValueNamesInIndexOrder) {
  // The default value first, then names in ascending order, and subkey names of letters only:
  // both the store's order and Wine's agree on these.
  ASSERT_TRUE(Seed("", "", REG_SZ, B("default")));
  // Index order ignores case here: Beta stands between alpha and gamma, although its capital
  // letter has a lower byte value.
  ASSERT_TRUE(Seed("", "alpha", REG_SZ, B("1")));
  ASSERT_TRUE(Seed("", "Beta", REG_DWORD, {1, 0, 0, 0}));
  ASSERT_TRUE(Seed("", "gamma", REG_BINARY, {}));
  // Created out of order, so the sorted result below cannot come from the order of creation.
  for (const char* sub : {"Charlie", "alpha", "Bravo"}) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKey(HKCU(), Full(sub), Access::All, &key), ERROR_SUCCESS);
    RegCloseKey(key);
  }
  Open();
  vcl::TStringList values;
  // Already in the list so that the test shows the names replace its contents and are not
  // appended.
  values.Add("stale");
  Reg.GetValueNames(values);
  // The first pair of brackets is the default value, whose name is empty.
  EXPECT_EQ(Lines(values), "[][alpha][Beta][gamma]");

  vcl::TStringList keys;
  keys.Add("stale");
  Reg.GetKeyNames(keys);
  EXPECT_EQ(Lines(keys), "[alpha][Bravo][Charlie]");  // the spelling of their creation

  ASSERT_TRUE(Reg.OpenKey("alpha", false));
  // Both lists still hold the names of the parent key, so a count of 0 means the call emptied them
  // although it had nothing to add.
  Reg.GetKeyNames(keys);
  EXPECT_EQ(keys.Count(), 0);
  Reg.GetValueNames(values);
  EXPECT_EQ(values.Count(), 0);
}

// Covers two reasons for a failed query: no key open, and an open key that has been deleted. In
// both cases the list is emptied and nothing is raised, so a caller cannot tell them from a key
// without names.
TEST_F(TRegistryTest, NamesOfAKeyThatCannotBeQueriedStayEmpty) {
  vcl::TStringList list;
  list.Add("stale");
  Reg.GetKeyNames(list);  // no key open
  EXPECT_EQ(list.Count(), 0);
  list.Add("stale");
  Reg.GetValueNames(list);
  EXPECT_EQ(list.Count(), 0);

  ASSERT_TRUE(Seed("Gone", "v", REG_SZ, B("x")));
  Open("Gone");
  HKEY base = nullptr;
  ASSERT_EQ(RegOpenKey(HKCU(), Full(""), Access::All, &base), ERROR_SUCCESS);
  // Deletes the key through its parent while the accessor still holds its own handle to it.
  ASSERT_EQ(RegDeleteTree(base, "Gone"), ERROR_SUCCESS);
  RegCloseKey(base);
  list.Add("stale");
  Reg.GetValueNames(list);
  EXPECT_EQ(list.Count(), 0);
}

// ---- whether the registry can be used ----

TEST_F(TRegistryTest, RegistryProblemIsEmptyUnlessTheStoreCannotBeUsed) {
  EXPECT_EQ(vcl::RegistryProblem(), "");
  VELLUM_SKIP_ON_WIN32("a damaged file of the embedded store");
  // Comes before the file is overwritten; the next registry call is then RegistryProblem, which
  // has to notice the damage.
  RegReconnect();
  {
    // Truncates the store's file and replaces it with plain text. The inner scope closes the
    // stream, so the text is written out before the registry is used again.
    std::ofstream out(Store.File(), std::ios::binary | std::ios::trunc);
    out << "settings typed by hand, not a store";
  }
  const std::string problem = vcl::RegistryProblem();
  // Searching backwards from position 0 can match at the start alone, so this asks whether the
  // message begins with that text.
  EXPECT_EQ(problem.rfind("The registry store is damaged or is not a registry store", 0), 0u)
      << problem;
  // The message must also name the file, so that a user can find what is damaged.
  EXPECT_NE(problem.find(Store.File().string()), std::string::npos) << problem;
  EXPECT_FALSE(Reg.OpenKey(Base, true));  // what every later call meets
  // The failed open in between must neither repair the store nor alter the reported problem.
  EXPECT_EQ(vcl::RegistryProblem(), problem);
}

}  // namespace
