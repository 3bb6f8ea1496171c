// A child process for the store's tests, with VELLUM_REGISTRY naming the shared store.
//   store_worker create PATH      creates the key PATH below HKEY_CURRENT_USER
//   store_worker setvalue PATH NAME   writes the string value NAME = NAME into that key
//   store_worker deletevalue PATH NAME   deletes the value NAME of that key
//   store_worker setdata PATH NAME DATA   writes the string value NAME = DATA into that key
//   store_worker deletetree PATH   deletes the key PATH with everything below it
//   store_worker serve            keeps its connection open and, for each line PATH read from
//                                 standard input, creates that key and answers with a line
//                                 holding the error code (0 for success); a line ?PATH opens
//                                 the key for reading instead (2: it does not exist)
//   store_worker INDEX COUNT      one of the processes of the multi-process test. Writes COUNT
//   values into a key of its own and COUNT
// into a key that every worker writes, reads its own values back as it goes, and reads the
// others' values. Exits 0 only when every call succeeded and every value read back was right.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <vcl/regapi/RegApi.h>

using namespace vcl::regapi;

namespace {

int Failures = 0;

void Check(LONG code, const char* what, const std::string& name) {
  if (code == ERROR_SUCCESS) return;
  ++Failures;
  std::fprintf(stderr, "worker: %s %s failed: %d %s\n", what, name.c_str(), static_cast<int>(code),
               RegErrorText(code).c_str());
}

LONG Set(HKEY key, const std::string& name, const std::string& data) {
  return RegSetValue(key, name, REG_SZ, reinterpret_cast<const uint8_t*>(data.data()),
                     static_cast<uint32_t>(data.size()));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "create") {
    HKEY key = nullptr;
    const LONG code = RegCreateKey(RootHandle(Root::CurrentUser), argv[2], Access::All, &key);
    RegCloseKey(key);
    return code == ERROR_SUCCESS ? 0 : 1;
  }
  if (argc == 4 && std::string(argv[1]) == "setvalue") {
    HKEY key = nullptr;
    LONG code = RegCreateKey(RootHandle(Root::CurrentUser), argv[2], Access::All, &key);
    if (code == ERROR_SUCCESS) code = Set(key, argv[3], argv[3]);
    RegCloseKey(key);
    return code == ERROR_SUCCESS ? 0 : 1;
  }
  if (argc == 5 && std::string(argv[1]) == "setdata") {
    HKEY key = nullptr;
    LONG code = RegCreateKey(RootHandle(Root::CurrentUser), argv[2], Access::All, &key);
    if (code == ERROR_SUCCESS) code = Set(key, argv[3], argv[4]);
    RegCloseKey(key);
    return code == ERROR_SUCCESS ? 0 : 1;
  }
  if (argc == 3 && std::string(argv[1]) == "deletetree") {
    return RegDeleteTree(RootHandle(Root::CurrentUser), argv[2]) == ERROR_SUCCESS ? 0 : 1;
  }
  if (argc == 4 && std::string(argv[1]) == "deletevalue") {
    HKEY key = nullptr;
    LONG code = RegOpenKey(RootHandle(Root::CurrentUser), argv[2], Access::All, &key);
    if (code == ERROR_SUCCESS) code = RegDeleteValue(key, argv[3]);
    RegCloseKey(key);
    return code == ERROR_SUCCESS ? 0 : 1;
  }
  if (argc == 2 && std::string(argv[1]) == "serve") {
    char line[4096];
    while (std::fgets(line, sizeof line, stdin)) {
      std::string path = line;
      while (!path.empty() && (path.back() == '\n' || path.back() == '\r')) path.pop_back();
      HKEY key = nullptr;
      const LONG code =
          !path.empty() && path[0] == '?'
              ? RegOpenKey(RootHandle(Root::CurrentUser), path.substr(1), Access::Read, &key)
              : RegCreateKey(RootHandle(Root::CurrentUser), path, Access::All, &key);
      RegCloseKey(key);
      std::printf("%d\n", static_cast<int>(code));
      std::fflush(stdout);
    }
    return 0;
  }
  if (argc != 3) return 2;
  const std::string me = argv[1];
  const int count = std::atoi(argv[2]);
  const HKEY user = RootHandle(Root::CurrentUser);
  for (int i = 0; i < count; ++i) {
    const std::string name = "v" + std::to_string(i);
    const std::string data = me + "-" + std::to_string(i);
    // Keys created as the component creates them: a whole path per call.
    HKEY own = nullptr;
    const std::string path = "Workers\\W" + me + "\\K" + std::to_string(i % 50);
    LONG code = RegCreateKey(user, path, Access::All, &own);
    Check(code, "create", path);
    if (code == ERROR_SUCCESS) {
      Check(Set(own, name, data), "set", path + "\\" + name);
      std::vector<uint8_t> back;
      uint32_t type = 0;
      code = RegQueryValue(own, name, &type, &back);
      Check(code, "query", path + "\\" + name);
      if (code == ERROR_SUCCESS && std::string(back.begin(), back.end()) != data) {
        ++Failures;
        std::fprintf(stderr, "worker: %s read back wrong data\n", name.c_str());
      }
      RegCloseKey(own);
    }
    HKEY common = nullptr;
    code = RegCreateKey(user, "Common", Access::All, &common);
    Check(code, "create", "Common");
    if (code == ERROR_SUCCESS) {
      Check(Set(common, "w" + me + "-" + name, data), "set", "Common\\" + name);
      // Another worker's value of the same number: present or not yet, never an error.
      uint32_t size = 0;
      code = RegQueryValue(common, "w0-" + name, nullptr, nullptr, &size);
      if (code != ERROR_FILE_NOT_FOUND) Check(code, "query", "Common\\w0-" + name);
      RegCloseKey(common);
    }
  }
  return Failures == 0 ? 0 : 1;
}
