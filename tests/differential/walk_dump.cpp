// walk_dump FIXTURE.reg: imports a .reg file with vellumreg's import into a registry of its own
// (a TempStore: a fresh store file on Linux, a fresh key tree on Windows), walks it with
// TVellum::GetAll in several ways and prints every event, one line each. The same program is
// built for Linux and for Windows; run under Wine, its output must equal the native one byte for
// byte (tests/differential/walk_dump.expected).
//
// The fixture (walk_fixture.reg) avoids the two places where the embedded store and the Win32
// registry may order differently: subkey names sort the same folded to upper or to lower case
// (no characters between the two alphabets, such as '_' or '['), and values stand in the order
// of their names, default value first, so that creation order (the store) and name order (Wine)
// agree.
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <string>

#include "Vellumreg.h"
#include <vellum/Tvellum.h>

#include "support/TempStore.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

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
  vellum.SetOnGetAllNewLevel(
      [&](vcl::TObject*, const std::string& Key, int32_t Level, bool& Continue) {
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

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: walk_dump FIXTURE.reg\n");
    return 2;
  }
#ifdef _WIN32
  // Line ends as "\n" on both systems, so that the two outputs compare byte for byte.
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  try {
    vellum_test::TempStore store;  // never the user's registry
    if (vellumreg::Import({argv[1]}, std::cerr, std::cerr) != 0) return 1;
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
