// keyscope_seed: fills the registry store named by VELLUM_REGISTRY with a small section for
// showing KeyScope at work (the screenshot script uses it when vellumreg is not built).
// Writes below HKEY_CURRENT_USER\Software\Pelton\TVellum only; existing values are replaced.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <vcl/regapi/RegApi.h>

namespace {

using namespace vcl::regapi;

// One registry value as WriteKey stores it: the raw bytes in data go out unchanged, so they must
// already have the layout that type calls for.
struct Value {
  std::string name;
  uint32_t type;
  std::vector<uint8_t> data;
};

// The closing zero byte is part of the data and of its length, so an empty string still gives one
// byte.
std::vector<uint8_t> Text(const std::string& s) {
  std::vector<uint8_t> bytes(s.begin(), s.end());
  bytes.push_back(0);
  return bytes;
}

// Lays the number out low byte first by shifting, whatever the byte order of the machine. Going
// through uint32_t keeps the bit pattern of a negative number: -5 becomes FB FF FF FF, 42 becomes
// 2A 00 00 00.
std::vector<uint8_t> Dword(int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  return {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u >> 16),
          static_cast<uint8_t>(u >> 24)};
}

// Always 40 bytes: 17 characters, a zero, then 22 filler bytes counting up from 0xC0 to 0xD5.
std::vector<uint8_t> Signature() {
  const std::string head = "Vellum demo store";
  std::vector<uint8_t> bytes(head.begin(), head.end());
  bytes.push_back(0);
  for (int i = 0; bytes.size() < 40; ++i) bytes.push_back(static_cast<uint8_t>(0xC0 + i));
  return bytes;
}

// Returns true only if the key was created and each value was written; failures are reported on
// stderr.
bool WriteKey(const std::string& path, const std::vector<Value>& values) {
  HKEY key = nullptr;
  LONG rc = RegCreateKey(RootHandle(Root::CurrentUser), path, Access::All, &key);
  if (rc != ERROR_SUCCESS) {
    std::fprintf(stderr, "keyscope_seed: cannot create %s: %s\n", path.c_str(),
                 RegErrorText(rc).c_str());
    return false;
  }
  bool ok = true;
  for (const Value& v : values) {
    rc = RegSetValue(key, v.name, v.type, v.data.data(), static_cast<uint32_t>(v.data.size()));
    if (rc != ERROR_SUCCESS) {
      std::fprintf(stderr, "keyscope_seed: cannot write %s\\%s: %s\n", path.c_str(), v.name.c_str(),
                   RegErrorText(rc).c_str());
      // No early return here: the remaining values are still tried, and the key is closed below.
      ok = false;
    }
  }
  RegCloseKey(key);
  return ok;
}

}  // namespace

int main() {
  const std::string base = "Software\\Pelton\\TVellum";
  bool ok = true;
  // Unlike &&, &= always evaluates its right side, so a key that fails does not keep the later
  // ones from being written.
  ok &= WriteKey(base + "\\Demo", {{"Description", REG_SZ, Text("Sample values for the viewer")}});
  ok &= WriteKey(base + "\\Demo\\Samples",
                 {{"Greeting", REG_SZ, Text("Hello from the demo store")},
                  {"Counter", REG_DWORD, Dword(42)},
                  {"Offset", REG_DWORD, Dword(-5)},
                  {"Signature", REG_BINARY, Signature()},
                  {"Colours", REG_SZ, Text("clRed,clYellow,clLime,clAqua")},
                  {"LongText", REG_SZ,
                   Text("A text of more than thirty-five characters shows its length")},
                  {"DataPath", REG_EXPAND_SZ, Text("%HOME%\\vellum\\data")}});
  // With an empty list the loop in WriteKey does nothing, which leaves a key without values.
  ok &= WriteKey(base + "\\Demo\\Samples\\Empty", {});
  // Names and texts in UTF-8, the system's text on Linux.
  ok &= WriteKey(base +
                     "\\Gr\xC3\xBC\xC3\x9F"
                     "e",  // Grüße
                 {{"Stra\xC3\x9F"
                   "e",
                   REG_SZ,
                   Text("Gr\xC3\xBC\xC3\x9F"
                        "e aus K\xC3\xB6ln \xE2\x80\x93 20 \xE2\x82\xAC")},
                  {"Gr\xC3\xB6\xC3\x9F"
                   "e",
                   REG_DWORD, Dword(180)},
                  {"Gedicht", REG_SZ,
                   Text("\xC3\x9C"
                        "ber allen Gipfeln ist Ruh \xE2\x80\x93 in allen Wipfeln sp\xC3\xBC"
                        "rest du kaum einen Hauch")}});
  // The escaped quotes are stored as part of the text.
  ok &=
      WriteKey(base + "\\TRAFFIC", {{"TRAFFIC_LIST", REG_SZ,
                                     Text("\"1000 clRed clBlack clBlack clBlack clBlack clLime\"")},
                                    {"LIST_INDEX", REG_DWORD, Dword(0)}});
  // Printed after a failure too; only the exit code tells the outcome.
  std::printf("keyscope_seed: %s\n", RegLocation().c_str());
  return ok ? 0 : 1;
}
