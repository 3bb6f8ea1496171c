// Key names on the command line and in .reg files: a root, short or long, in any letter case.
#include "KeyName.h"
#include "VellumregTest.h"

namespace vellumreg_test {
namespace {

using namespace vellumreg;

TEST(KeyNameTest, RootsAndPaths) {
  struct Row {
    std::string text;
    regapi::Root root;
    std::string path;
  };
  const Row rows[] = {
      {"HKCR\\.txt", regapi::Root::ClassesRoot, ".txt"},
      {"hkey_classes_root", regapi::Root::ClassesRoot, ""},
      {"HkCu\\a\\\\b\\", regapi::Root::CurrentUser, "a\\b"},
      {"HKEY_LOCAL_MACHINE\\x", regapi::Root::LocalMachine, "x"},
      {"hku\\.DEFAULT", regapi::Root::Users, ".DEFAULT"},
      {"HKEY_USERS", regapi::Root::Users, ""},
      {"hkcc\\System", regapi::Root::CurrentConfig, "System"},
      {"HKEY_CURRENT_CONFIG\\..\\.", regapi::Root::CurrentConfig, "..\\."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    KeyName key;
    std::string error;
    ASSERT_TRUE(ParseKeyName(row.text, &key, &error)) << error;
    EXPECT_EQ(key.root, row.root);
    EXPECT_EQ(key.path, row.path);
  }
  // A trailing backslash is accepted once after a path, but not right after the root, and two or
  // more at the end are refused. A mere beginning of a root's name does not count as the root.
  for (const char* bad : {"", "\\HKCU", "HKCUX\\a", "HKEY_CURRENT", "Software", "HKCU\\",
                          "HKCU\\\\", "HKCU\\a\\\\", "hklm\\Software\\\\\\"}) {
    SCOPED_TRACE(bad);
    KeyName key;
    std::string error;
    EXPECT_FALSE(ParseKeyName(bad, &key, &error));
    EXPECT_FALSE(error.empty());
  }
}

TEST(KeyNameTest, Display) {
  EXPECT_EQ((KeyName{regapi::Root::Users, ""}).Display(), "HKEY_USERS");
  EXPECT_EQ((KeyName{regapi::Root::ClassesRoot, "a\\b"}).Display(), "HKEY_CLASSES_ROOT\\a\\b");
  size_t parts = 0;
  EXPECT_EQ(regapi::NormalisedKeyPath("\\\\a\\\\b\\", &parts), "a\\b");
  EXPECT_EQ(parts, 2u);
  EXPECT_EQ((KeyName{regapi::Root::Users, "a\\b\\c"}).Levels(), 3u);
}

}  // namespace
}  // namespace vellumreg_test
