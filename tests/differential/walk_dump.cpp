// walk_dump: seeds a fixture tree into a registry of its own (a TempStore: a fresh store file on
// Linux, a fresh key tree on Windows), walks it with TVellum::GetAll in several ways and prints
// every event, one line each. The same program is built for Linux and for Windows; run under
// Wine, its output must equal the native one byte for byte (tests/differential/walk_dump.expected).
//
// The fixture avoids the two places where the embedded store and the Win32 registry may order
// differently: subkey names sort the same folded to upper or to lower case (no characters
// between the two alphabets, such as '_' or '['), and values are created in the order of their
// names, default value first, so that creation order (the store) and name order (Wine) agree.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <vcl/RegApi.h>
#include <vellum/Tvellum.h>

#include "support/TempStore.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

using namespace vcl::regapi;

struct Value {
  std::string name;
  uint32_t type;
  std::string data;
};

struct FixtureKey {
  Root root;
  const char* path;
  std::vector<Value> values;  // in name order, default first
};

std::string Dword(int32_t value) {
  const auto bits = static_cast<uint32_t>(value);
  return {static_cast<char>(bits & 0xff), static_cast<char>((bits >> 8) & 0xff),
          static_cast<char>((bits >> 16) & 0xff), static_cast<char>((bits >> 24) & 0xff)};
}

std::vector<FixtureKey> Fixture() {
  using namespace std::string_literals;
  return {
      {Root::CurrentUser,
       "Software\\VellumWalk",
       {{"", REG_SZ, "walk root"},
        {"Alpha", REG_DWORD, Dword(42)},
        {"beta", REG_BINARY, "\x01\x02\x00\x04\x05"s},
        {"Gamma", REG_SZ, "with, comma and \"quotes\""},
        {"Long", REG_SZ, std::string(300, 'L')},
        {"Multi", REG_MULTI_SZ, "one\0two\0\0"s},
        {"Negative", REG_DWORD, Dword(-5)},
        {"Qword", REG_QWORD, "\x01\x00\x00\x00\x00\x00\x00\x00"s},
        {"Xpand", REG_EXPAND_SZ, "%TEMP%\\x"},
        {"Zero", REG_SZ, ""}}},
      {Root::CurrentUser, "Software\\VellumWalk\\Apple", {{"a", REG_SZ, "1"}, {"B", REG_SZ, "2"}}},
      {Root::CurrentUser, "Software\\VellumWalk\\Apple\\Deep", {{"Level", REG_DWORD, Dword(2)}}},
      {Root::CurrentUser, "Software\\VellumWalk\\Apple\\Deep\\Deeper", {}},
      {Root::CurrentUser,
       "Software\\VellumWalk\\Apple\\Deep\\Deeper\\Deepest",
       {{"Bottom", REG_SZ, "end"}}},
      {Root::CurrentUser, "Software\\VellumWalk\\banana", {}},
      // A value name with a backslash, and one longer than the 255 characters that a composite
      // name keeps: both address no value, so their text is empty.
      {Root::CurrentUser,
       "Software\\VellumWalk\\Cherry 2",
       {{"path\\part", REG_SZ, "hidden"}, {"Tail", REG_BINARY, ""}}},
      {Root::CurrentUser,
       "Software\\VellumWalk\\cherry10",
       {{std::string(300, 'n'), REG_SZ, "long name"}}},
      {Root::LocalMachine, "", {{"RootValue", REG_SZ, "at the root"}}},
      {Root::LocalMachine, "Top\\Middle", {{"m", REG_DWORD, Dword(7)}}},
  };
}

bool Seed() {
  for (const FixtureKey& key : Fixture()) {
    HKEY handle = nullptr;
    if (RegCreateKey(RootHandle(key.root), key.path, Access::All, &handle) != ERROR_SUCCESS) {
      std::fprintf(stderr, "cannot create %s\n", key.path);
      return false;
    }
    for (const Value& value : key.values) {
      const LONG rc = RegSetValue(handle, value.name, value.type,
                                  reinterpret_cast<const uint8_t*>(value.data.data()),
                                  static_cast<uint32_t>(value.data.size()));
      if (rc != ERROR_SUCCESS) {
        std::fprintf(stderr, "cannot set %s in %s: %d\n", value.name.c_str(), key.path,
                     static_cast<int>(rc));
        RegCloseKey(handle);
        return false;
      }
    }
    RegCloseKey(handle);
  }
  return true;
}

// Bytes as they are, except the ones that would not show: those as \xNN, and the backslash
// doubled so that the form reads back unambiguously.
std::string Shown(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if (c == '\\') {
      out += "\\\\";
    } else if (c < 0x20 || c >= 0x7f) {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// Runs one walk and prints its events; `stopAfter` events, when positive, end the walk through
// the continue flag.
void Walk(const char* title, vellum::TRootKey root, const std::string& start, int32_t maxlevel,
          int stopAfter = 0) {
  std::printf("## %s: GetAll(\"%s\", %d)\n", title, Shown(start).c_str(), maxlevel);
  vellum::TVellum vellum(nullptr);
  vellum.SetRootKey(root);
  vellum.SetSubKey("Ignored\\By\\GetAll");
  int events = 0;
  auto count = [&](bool& Continue) {
    if (stopAfter > 0 && ++events >= stopAfter) Continue = false;
  };
  vellum.SetOnBeforeGetAll([](vcl::TObject*) { std::printf("before\n"); });
  vellum.SetOnGetAllNewLevel([&](vcl::TObject*, const std::string& Key, int32_t Level,
                                 bool& Continue) {
    std::printf("key %d %s\n", Level, Shown(Key).c_str());
    count(Continue);
  });
  vellum.SetOnGetAll([&](vcl::TObject*, const std::string& Key, int32_t Level,
                         const std::string& Ident, const std::string& Value, bool& Continue) {
    std::printf("value %d %s | %s = %s\n", Level, Shown(Key).c_str(), Shown(Ident).c_str(),
                Shown(Value).c_str());
    count(Continue);
  });
  vellum.SetOnAfterGetAll([](vcl::TObject*) { std::printf("after\n"); });
  vellum.GetAll(start, maxlevel);
}

}  // namespace

int main() {
#ifdef _WIN32
  // Line ends as "\n" on both systems, so that the two outputs compare byte for byte.
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  try {
    vellum_test::TempStore store;  // never the user's registry
    if (!Seed()) return 1;
    Walk("the whole fixture", vellum::RKEY_CURRENT_USER, "Software\\VellumWalk", 10);
    Walk("two levels", vellum::RKEY_CURRENT_USER, "Software\\VellumWalk", 1);
    Walk("from the root", vellum::RKEY_CURRENT_USER, "", 3);
    Walk("stopped after six events", vellum::RKEY_CURRENT_USER, "Software\\VellumWalk", 10, 6);
    Walk("another root", vellum::RKEY_LOCAL_MACHINE, "", 5);
    Walk("a missing start key", vellum::RKEY_CURRENT_USER, "Software\\Missing", 5);
    Walk("a negative depth", vellum::RKEY_CURRENT_USER, "Software\\VellumWalk", -1);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "walk_dump: %s\n", e.what());
    return 1;
  }
  return 0;
}
