// regapi_trace [SEED] [STEPS]: a long pseudo-random sequence of registry API calls (create,
// open, close, set, query, delete, enumerate, over handles that come and go, keys deleted under
// open handles, odd paths), each printed with its result, in a registry of its own (TempStore).
// Built for Linux and for Windows: scripts/test-windows runs both and their outputs must be
// identical, so that every disagreement between the embedded store and the Win32 registry in
// these calls shows up as a line that differs.
//
// What is printed avoids the differences that are nobody's bug: enumerations are printed sorted
// by name (the store and Wine order them differently), names are ASCII (Windows folds every
// letter of the code page, the store only ASCII ones), and the longest data size of a key is
// left out (Windows counts string data in UTF-16).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <vcl/regapi/RegApi.h>

#include "support/TempStore.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

using namespace vcl::regapi;

// A small generator of our own, so that both systems draw the same numbers.
class Random {
 public:
  explicit Random(uint64_t seed) : FState(seed * 2654435761u + 1) {}
  uint32_t Next() {
    FState ^= FState << 13;
    FState ^= FState >> 7;
    FState ^= FState << 17;
    return static_cast<uint32_t>(FState >> 11);
  }
  uint32_t Below(uint32_t n) { return Next() % n; }
  bool Chance(uint32_t percent) { return Below(100) < percent; }

 private:
  uint64_t FState;
};

std::string Hex(const std::vector<uint8_t>& data) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (uint8_t b : data) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out.empty() ? "-" : out;
}

std::string Shown(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c < 0x20 || c >= 0x7f || c == '"') {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  if (out.size() > 40) out = out.substr(0, 30) + "...(" + std::to_string(text.size()) + ")";
  return out + "\"";
}

class Trace {
 public:
  explicit Trace(uint64_t seed) : R(seed) {}

  void Step(int n) {
    std::printf("%d ", n);
    switch (R.Below(12)) {
      case 0:
      case 1: Create(); break;
      case 2: Open(); break;
      case 3: Close(); break;
      case 4:
      case 5: Set(); break;
      case 6: Query(); break;
      case 7: DeleteValue(); break;
      case 8: DeleteKey(); break;
      case 9: Info(); break;
      case 10: List(); break;
      default: QuerySmall(); break;
    }
  }

  void CloseAll() {
    for (const Held& held : FHandles) RegCloseKey(held.key);
    FHandles.clear();
  }

 private:
  struct Held {
    HKEY key;
    bool readOnly;  // opened with Access::Read
    bool root;      // a root, or the empty path opened on one
  };

  // A handle to work on: one of the open ones, or a root.
  HKEY Pick(std::string* label, Held* what = nullptr) {
    if (!FHandles.empty() && R.Chance(70)) {
      const uint32_t i = R.Below(static_cast<uint32_t>(FHandles.size()));
      *label = "h" + std::to_string(i);
      if (what) *what = FHandles[i];
      return FHandles[i].key;
    }
    const Root root = R.Chance(80) ? Root::CurrentUser : Root::LocalMachine;
    *label = RootName(root);
    if (what) *what = {RootHandle(root), false, true};
    return RootHandle(root);
  }

  std::string Part() {
    static const char* const parts[] = {"a",  "A", "b",   "Key", "KEY",  "key two",
                                        "..", ".", "x-y", "Z9",  "deep", "Deep"};
    if (R.Chance(2)) return std::string(255 + R.Below(2), 'p');  // at and over the limit
    return parts[R.Below(sizeof parts / sizeof parts[0])];
  }

  std::string Path() {
    if (R.Chance(5)) return "";
    std::string path = Part();
    while (R.Chance(35)) path += (R.Chance(10) ? "\\\\" : "\\") + Part();
    if (R.Chance(5)) path += "\\";
    if (R.Chance(3)) path = "\\" + path;
    return path;
  }

  std::string ValueName() {
    static const char* const names[] = {"", "v", "V", "value", "Value", "x y", "a\\b", "%s", "n1"};
    if (R.Chance(2)) return std::string(16383 + R.Below(2), 'n');
    return names[R.Below(sizeof names / sizeof names[0])];
  }

  void Keep(HKEY key, bool readOnly, bool root) {
    if (FHandles.size() < 8) {
      FHandles.push_back({key, readOnly, root});
      std::printf(" -> h%zu", FHandles.size() - 1);
    } else {
      RegCloseKey(key);
    }
  }

  void Create() {
    std::string on;
    Held from{};
    HKEY parent = Pick(&on, &from);
    const std::string path = Path();
    HKEY key = nullptr;
    bool created = false;
    const LONG rc = RegCreateKey(parent, path, Access::All, &key, &created);
    std::printf("create %s %s: %d", on.c_str(), Shown(path).c_str(), static_cast<int>(rc));
    if (rc == ERROR_SUCCESS) {
      std::printf(created ? " new" : " existing");
      Keep(key, false, from.root && path.empty());
    }
    std::printf("\n");
  }

  void Open() {
    std::string on;
    Held from{};
    HKEY parent = Pick(&on, &from);
    const std::string path = Path();
    HKEY key = nullptr;
    const Access access = R.Chance(50) ? Access::All : Access::Read;
    // The empty path on a root gives the root's own handle, which writes whatever the access.
    const bool rootItself = from.root && path.empty();
    const LONG rc = RegOpenKey(parent, path, access, &key);
    std::printf("open %s %s: %d", on.c_str(), Shown(path).c_str(), static_cast<int>(rc));
    if (rc == ERROR_SUCCESS) Keep(key, access == Access::Read, rootItself);
    std::printf("\n");
  }

  void Close() {
    if (FHandles.empty()) {
      std::printf("close none\n");
      return;
    }
    const uint32_t i = R.Below(static_cast<uint32_t>(FHandles.size()));
    std::printf("close h%u: %d\n", i, static_cast<int>(RegCloseKey(FHandles[i].key)));
    FHandles.erase(FHandles.begin() + i);
  }

  std::vector<uint8_t> Data(uint32_t type) {
    std::vector<uint8_t> data(R.Below(type == REG_DWORD ? 7 : 24));
    for (uint8_t& b : data) b = static_cast<uint8_t>(R.Chance(20) ? 0 : 1 + R.Below(255));
    return data;
  }

  void Set() {
    std::string on;
    HKEY key = Pick(&on);
    static const uint32_t types[] = {REG_SZ,    REG_EXPAND_SZ, REG_MULTI_SZ, REG_BINARY,
                                     REG_DWORD, REG_QWORD,     REG_NONE,     0x1234};
    const uint32_t type = types[R.Below(sizeof types / sizeof types[0])];
    const std::string name = ValueName();
    const std::vector<uint8_t> data = Data(type);
    const LONG rc = RegSetValue(key, name, type, data.data(), static_cast<uint32_t>(data.size()));
    std::printf("set %s %s type %u %s: %d\n", on.c_str(), Shown(name).c_str(), type,
                Hex(data).c_str(), static_cast<int>(rc));
  }

  void Query() {
    std::string on;
    HKEY key = Pick(&on);
    const std::string name = ValueName();
    uint32_t type = 0;
    std::vector<uint8_t> data;
    const LONG rc = RegQueryValue(key, name, &type, &data);
    std::printf("query %s %s: %d", on.c_str(), Shown(name).c_str(), static_cast<int>(rc));
    if (rc == ERROR_SUCCESS) std::printf(" type %u %s", type, Hex(data).c_str());
    std::printf("\n");
  }

  void QuerySmall() {
    std::string on;
    HKEY key = Pick(&on);
    const std::string name = ValueName();
    uint8_t buffer[4] = {};
    uint32_t size = R.Below(5);
    uint32_t type = 0;
    const LONG rc = RegQueryValue(key, name, &type, buffer, &size);
    std::printf("query-small %s %s: %d", on.c_str(), Shown(name).c_str(), static_cast<int>(rc));
    if (rc == ERROR_SUCCESS || rc == ERROR_MORE_DATA) std::printf(" type %u size %u", type, size);
    std::printf("\n");
  }

  void DeleteValue() {
    std::string on;
    HKEY key = Pick(&on);
    const std::string name = ValueName();
    std::printf("delete-value %s %s: %d\n", on.c_str(), Shown(name).c_str(),
                static_cast<int>(RegDeleteValue(key, name)));
  }

  void DeleteKey() {
    std::string on;
    Held what{};
    HKEY key = Pick(&on, &what);
    std::string path = Path();
    const bool tree = R.Chance(40);
    // The empty path deletes the handle's own key: never a root.
    if (path.empty() && what.root) path = "a";
    // Known difference: emptying a key through a handle opened for reading fails with
    // ERROR_ACCESS_DENIED on both, but Windows and Wine have deleted its subkeys by then and
    // the store has changed nothing.
    if (path.empty() && tree && what.readOnly) path = "a";
    const LONG rc = tree ? RegDeleteTree(key, path) : RegDeleteKey(key, path);
    std::printf("%s %s %s: %d\n", tree ? "delete-tree" : "delete-key", on.c_str(),
                Shown(path).c_str(), static_cast<int>(rc));
  }

  void Info() {
    std::string on;
    HKEY key = Pick(&on);
    KeyInfo info;
    const LONG rc = RegQueryInfoKey(key, &info);
    std::printf("info %s: %d", on.c_str(), static_cast<int>(rc));
    if (rc == ERROR_SUCCESS)
      std::printf(" keys %u/%u values %u/%u", info.subKeys, info.maxSubKeyLen, info.values,
                  info.maxValueNameLen);
    std::printf("\n");
  }

  void List() {
    std::string on;
    HKEY key = Pick(&on);
    std::vector<std::string> keys, values;
    std::string name;
    LONG rc = ERROR_SUCCESS;
    for (uint32_t i = 0; (rc = RegEnumKey(key, i, &name)) == ERROR_SUCCESS; ++i)
      keys.push_back(Shown(name));
    const LONG keysEnd = rc;
    uint32_t type = 0;
    std::vector<uint8_t> data;
    for (uint32_t i = 0; (rc = RegEnumValue(key, i, &name, &type, &data)) == ERROR_SUCCESS; ++i)
      values.push_back(Shown(name) + "=" + std::to_string(type) + ":" + Hex(data));
    std::sort(keys.begin(), keys.end());
    std::sort(values.begin(), values.end());
    std::printf("list %s: %d %d keys", on.c_str(), static_cast<int>(keysEnd), static_cast<int>(rc));
    for (const std::string& k : keys) std::printf(" %s", k.c_str());
    std::printf(" values");
    for (const std::string& v : values) std::printf(" %s", v.c_str());
    std::printf("\n");
  }

  Random R;
  std::vector<Held> FHandles;
};

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  _setmode(_fileno(stdout), _O_BINARY);  // "\n" line ends on both systems
#endif
  const uint64_t seed = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1;
  const int steps = argc > 2 ? std::atoi(argv[2]) : 3000;
  try {
    vellum_test::TempStore store;  // never the user's registry
    Trace trace(seed);
    for (int n = 0; n < steps; ++n) trace.Step(n);
    trace.CloseAll();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "regapi_trace: %s\n", e.what());
    return 1;
  }
  return 0;
}
