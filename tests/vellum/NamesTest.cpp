// Composite names, the registry root, and the rule that no key stays open after a call.
#include <string>
#include <vector>

#include "VellumTest.h"

namespace vellum_test {
namespace {

using vcl::regapi::Root;

struct NameRow {
  const char* Title;
  std::string SubKey;
  std::string AName;
  std::string Key;    // where the value must land, from the root
  std::string Ident;  // under this name
};

std::vector<NameRow> NameRows() {
  const std::string long300(300, 'n');
  return {
      {"no backslash, no SubKey: directly under the root", "", "V", "", "V"},
      {"no backslash: directly in the SubKey key", "S", "V", "S", "V"},
      {"empty name: default value of SubKey", "S", "", "S", ""},
      {"empty name, no SubKey: default value of the root", "", "", "", ""},
      {"trailing backslash: default value of the key before it", "S", "A\\", "S\\A", ""},
      {"leading backslash: SubKey and one backslash", "S", "\\V", "S", "V"},
      {"leading backslash, no SubKey: the root", "", "\\V", "", "V"},
      {"SubKey with a trailing backslash: doubled separator passed on", "S\\", "K\\V", "S\\K", "V"},
      {"SubKey of two levels", "S\\T", "V", "S\\T", "V"},
      {"A\\B\\C\\Name below SubKey", "S", "A\\B\\C\\Name", "S\\A\\B\\C", "Name"},
      {"key path without SubKey", "", "A\\B\\Name", "A\\B", "Name"},
      {"300-character value name after a backslash: cut to 255", "S", "K\\" + long300, "S\\K",
       long300.substr(0, 255)},
      {"300-character value name without a backslash: whole", "S", long300, "S", long300},
  };
}

TEST_F(ComponentTest, CompositeNamesResolveToKeyAndValue) {
  int row = 0;
  for (const NameRow& r : NameRows()) {
    SCOPED_TRACE(r.Title);
    // Each row in a key tree of its own, so that rows cannot see each other's values.
    const std::string marker = "value " + std::to_string(++row);
    V.SetSubKey(r.SubKey);
    V.SetString(r.AName, marker);
    EXPECT_FALSE(V.KeyOpen());
    const auto raw = ReadRaw(r.Key, r.Ident);
    ASSERT_TRUE(raw.has_value()) << "nothing at key '" << r.Key << "'";
    EXPECT_EQ(raw->Type, vcl::regapi::REG_SZ);
    EXPECT_EQ(raw->Data, marker);
    EXPECT_EQ(V.GetString(r.AName, "default"), marker);
    EXPECT_FALSE(V.KeyOpen());
    // Clean up the value so that the next row starts from nothing at the same place.
    vcl::regapi::HKEY key = nullptr;
    ASSERT_EQ(vcl::regapi::RegOpenKey(RootOf(), r.Key, vcl::regapi::Access::All, &key), 0);
    EXPECT_EQ(vcl::regapi::RegDeleteValue(key, r.Ident), 0);
    vcl::regapi::RegCloseKey(key);
  }
}

struct ApartRow {
  const char* Title;
  std::string SubKey;
  std::string Key;
  std::string Ident;
  std::string Text;                // GetString's text, with "default" as the default
  std::vector<std::string> Lines;  // GetStrings' lines
};

// Values that no composite name reaches, each beside the lookalike that its composite name
// would find instead.
TEST_F(ComponentTest, KeyAndNameApartReadTheValueItself) {
  using namespace vcl::regapi;
  const std::string long300(300, 'n');
  ASSERT_TRUE(Seed("App\\K", "x\\y", REG_SZ, "own, data"));
  ASSERT_TRUE(Seed("App\\K\\x", "y", REG_SZ, "lookalike"));
  ASSERT_TRUE(Seed("App\\K", "n\\m", REG_DWORD, Dword(42)));
  ASSERT_TRUE(Seed("App\\K\\n", "m", REG_DWORD, Dword(7)));
  ASSERT_TRUE(Seed("App\\K", "dir\\", REG_BINARY, "ab"));
  ASSERT_TRUE(Seed("App\\K\\dir", "", REG_SZ, "lookalike"));
  ASSERT_TRUE(Seed("App\\K", long300, REG_SZ, "long name"));
  ASSERT_TRUE(Seed("App\\K", long300.substr(0, 255), REG_SZ, "lookalike"));
  ASSERT_TRUE(Seed("App\\K", "", REG_SZ, "default value"));
  ASSERT_TRUE(Seed("App", "top", REG_SZ, "in SubKey"));
  const ApartRow rows[] = {
      {"a backslash in the name", "App", "K", "x\\y", "own, data", {"own", "data"}},
      {"an integer whose name holds a backslash", "App", "K", "n\\m", "42", {"42"}},
      {"a name ending in a backslash",
       "App",
       "K",
       "dir\\",
       "<binary L=2>",
       {"0000 6162                                 *ab*"}},
      {"a 300-character name, whole", "App", "K", long300, "long name", {"long name"}},
      {"the empty name: the default value", "App", "K", "", "default value", {"default value"}},
      {"the empty key: SubKey itself", "App", "", "top", "in SubKey", {"in SubKey"}},
      {"no SubKey: the key from the root", "", "App\\K", "x\\y", "own, data", {"own", "data"}},
      {"a missing value", "App", "K", "x\\none", "default", {}},
      {"a missing key", "App", "Nope", "x\\y", "default", {}},
  };
  for (const ApartRow& r : rows) {
    SCOPED_TRACE(r.Title);
    V.SetSubKey(r.SubKey);
    EXPECT_EQ(V.GetString(r.Key, r.Ident, "default"), r.Text);
    EXPECT_FALSE(V.KeyOpen());
    vcl::TStringList lines;
    lines.Add("stale");
    V.GetStrings(r.Key, r.Ident, lines);
    EXPECT_FALSE(V.KeyOpen());
    std::vector<std::string> got;
    for (int i = 0; i < lines.Count(); ++i) got.push_back(lines.Strings(i));
    EXPECT_EQ(got, r.Lines);
  }
  // The composite names keep their rule: the text after the last backslash is the value name.
  V.SetSubKey("App");
  EXPECT_EQ(V.GetString("K\\x\\y", "default"), "lookalike");
  EXPECT_EQ(V.GetInteger("K\\n\\m", 0), 7);
  EXPECT_EQ(V.GetString("K\\" + long300, "default"), "lookalike");
  EXPECT_FALSE(KeyExists("App\\Nope"));
}

TEST_F(ComponentTest, AValueNameKeepsItsSpellingAndOnlyOneValueIsWritten) {
  V.SetSubKey("S");
  V.SetString("A\\B\\Name", "x");
  EXPECT_EQ(ValueNames("S\\A\\B"), std::vector<std::string>{"Name"});
  EXPECT_TRUE(ValueNames("S").empty());
  EXPECT_TRUE(ValueNames("S\\A").empty());
}

TEST_F(ComponentTest, GetOnAMissingKeyCreatesNothing) {
  EXPECT_EQ(V.GetString("Missing\\V", "d"), "d");
  EXPECT_EQ(V.GetInteger("Missing\\V", 7), 7);
  EXPECT_FALSE(KeyExists("App\\Missing"));
  EXPECT_FALSE(KeyExists("App"));
  EXPECT_FALSE(V.KeyOpen());
}

TEST_F(StoreTest, NewInstanceDefaults) {
  TProbe v;
  EXPECT_EQ(v.RootKey(), vellum::RKEY_CURRENT_USER);
  EXPECT_EQ(v.SubKey(), "");
  EXPECT_EQ(v.Registry().RootKey(), RootOf(Root::CurrentUser));
  EXPECT_FALSE(v.KeyOpen());
  EXPECT_EQ(v.StringsRevision(), vellum::srCurrent);
  EXPECT_FALSE(v.OnGetAll());
  EXPECT_EQ(v.Holder().Owner(), &v);
  EXPECT_EQ(v.Holder().Color(), vcl::clBlack);
}

struct RootRow {
  vellum::TRootKey Key;
  Root Handle;
  const char* Name;
};

TEST_F(StoreTest, RootKeySetterMovesTheAccessorAndNamesTheRoot) {
  const RootRow rows[] = {
      {vellum::RKEY_CLASSES_ROOT, Root::ClassesRoot, "HKEY_CLASSES_ROOT"},
      {vellum::RKEY_CURRENT_USER, Root::CurrentUser, "HKEY_CURRENT_USER"},
      {vellum::RKEY_LOCAL_MACHINE, Root::LocalMachine, "HKEY_LOCAL_MACHINE"},
      {vellum::RKEY_USERS, Root::Users, "HKEY_USERS"},
      {vellum::RKEY_CURRENT_CONFIG, Root::CurrentConfig, "HKEY_CURRENT_CONFIG"},
  };
  for (const RootRow& r : rows) {
    SCOPED_TRACE(r.Name);
    TProbe v;
    v.SetRootKey(vellum::RKEY_USERS == r.Key ? vellum::RKEY_CLASSES_ROOT : vellum::RKEY_USERS);
    v.SetRootKey(r.Key);
    EXPECT_EQ(v.RootKey(), r.Key);
    EXPECT_EQ(v.Registry().RootKey(), RootOf(r.Handle));
    // The root's display name is what the walk reports for an empty start key.
    std::string shown;
    v.SetOnGetAllNewLevel(
        [&](vcl::TObject*, const std::string& Key, int32_t, bool&) { shown = Key; });
    v.GetAll("", 0);
    EXPECT_EQ(shown, r.Name);
  }
}

TEST_F(StoreTest, RootKeyWritesLandUnderThatRoot) {
  TProbe v;
  v.SetRootKey(vellum::RKEY_LOCAL_MACHINE);
  v.SetInteger("Vellum\\N", 5);
  EXPECT_TRUE(ReadRaw("Vellum", "N", Root::LocalMachine).has_value());
  EXPECT_FALSE(ReadRaw("Vellum", "N", Root::CurrentUser).has_value());
}

TEST_F(StoreTest, AssigningTheCurrentRootKeyDoesNotTouchTheAccessor) {
  TProbe v;
  // Put the accessor elsewhere behind the component's back; an equal RootKey must not fix it.
  v.Registry().SetRootKey(RootOf(Root::Users));
  v.SetRootKey(vellum::RKEY_CURRENT_USER);
  EXPECT_EQ(v.Registry().RootKey(), RootOf(Root::Users));
}

TEST_F(StoreTest, RootKeyOutsideTheEnumerationIsStoredButLeavesTheAccessor) {
  TProbe v;
  v.SetRootKey(vellum::RKEY_LOCAL_MACHINE);
  const auto none = static_cast<vellum::TRootKey>(255);  // a combo box index of -1
  v.SetRootKey(none);
  EXPECT_EQ(v.RootKey(), none);
  EXPECT_EQ(v.Registry().RootKey(), RootOf(Root::LocalMachine));
  std::string shown = "unset";
  v.SetOnGetAllNewLevel(
      [&](vcl::TObject*, const std::string& Key, int32_t, bool&) { shown = Key; });
  v.GetAll("", 0);
  EXPECT_EQ(shown, "");  // RootKeyName of an ordinal outside 0 to 4
  // Back to a real root: the accessor follows again.
  v.SetRootKey(vellum::RKEY_USERS);
  EXPECT_EQ(v.Registry().RootKey(), RootOf(Root::Users));
}

TEST_F(StoreTest, ConstructMakesAnInstanceOwnedByTheApplication) {
  vellum::TVellum* v = vellum::TVellum::Construct("Made\\Here");
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->SubKey(), "Made\\Here");
  EXPECT_EQ(v->Owner(), vcl::ApplicationOwner());
  v->SetString("V", "x");
  EXPECT_TRUE(ReadRaw("Made\\Here", "V").has_value());
  vcl::FreeComponent(v);  // may be freed at once after use

  TProbe* probe = vellum::TVellum::Construct<TProbe>("P");
  EXPECT_EQ(probe->SubKey(), "P");
  vcl::FreeComponent(probe);
}

TEST_F(StoreTest, AnOwnerFreesTheComponentAndItsHolder) {
  vcl::TComponent owner(nullptr);
  auto* v = new vellum::TVellum(&owner);  // owned by `owner`, freed with it
  EXPECT_EQ(owner.ComponentCount(), 1);
  EXPECT_EQ(v->ComponentCount(), 1);  // the holder
  EXPECT_EQ(v->Components(0), &v->Holder());
}

}  // namespace
}  // namespace vellum_test
