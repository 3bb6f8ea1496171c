#include "RealisticExport.h"

#include <cstdio>
#include <set>
#include <vector>

namespace vellumreg {

namespace {

// A small linear congruential generator: the file must not depend on the standard library's
// distributions, which differ between implementations.
class Random {
 public:
  // The product wraps at 32 bits before it is widened to the state. The added 1 gives seed 0 a
  // nonzero start.
  explicit Random(uint32_t seed) : FState(seed * 2654435761u + 1) {}
  uint32_t Next() {
    FState = FState * 6364136223846793005ull + 1442695040888963407ull;
    // The low bits of such a generator repeat after short periods, so the high ones are used. A
    // shift by 33 leaves 31 bits: results stay below 2^31.
    return static_cast<uint32_t>(FState >> 33);
  }
  // n must not be zero, since it is the divisor.
  uint32_t Below(uint32_t n) { return Next() % n; }

 private:
  uint64_t FState;
};

const char* const Roots[5] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE",
                              "HKEY_USERS", "HKEY_CURRENT_CONFIG"};

class Writer {
 public:
  // Keeps a reference to the result, which must outlive the writer.
  explicit Writer(GeneratedExport& out) : FOut(out) { FOut.text = "REGEDIT4\r\n\r\n"; }

  // Starts a key, writing every key above it that is not written yet.
  void Key(int root, const std::string& path) {
    // Each backslash ends a parent path: "a\b\c" tries "a", then "a\b", and the full path after
    // the loop. Parents already written are skipped by Line. The full path should be new too: if
    // it was seen before, no header is written and the next values fall under whichever key came
    // last.
    size_t pos = 0;
    while ((pos = path.find('\\', pos)) != std::string::npos) {
      Line(root, path.substr(0, pos));
      ++pos;
    }
    Line(root, path);
  }

  void Sz(const std::string& name, const std::string& text) {
    Name(name);
    FOut.text += '"' + Escaped(text) + "\"\r\n";
  }
  void Dword(const std::string& name, uint32_t v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "dword:%08x\r\n", static_cast<unsigned>(v));
    Name(name);
    FOut.text += buf;
  }
  void Hex(const std::string& name, uint32_t type, const std::vector<uint8_t>& data) {
    Name(name);
    std::string line;
    if (type == 3) {
      line = "hex:";
    } else {
      char buf[24];
      std::snprintf(buf, sizeof buf, "hex(%x):", static_cast<unsigned>(type));
      line = buf;
    }
    size_t column = name.size() + 3 + line.size();
    static const char Digits[] = "0123456789abcdef";
    for (size_t i = 0; i < data.size(); ++i) {
      line += Digits[data[i] >> 4];
      line += Digits[data[i] & 15];
      if (i + 1 == data.size()) break;
      line += ',';
      column += 3;
      if (column >= 77) {
        line += "\\\r\n  ";
        column = 2;
      }
    }
    FOut.text += line + "\r\n";
  }
  void String(const std::string& name, uint32_t type, const std::string& text, bool list) {
    std::vector<uint8_t> data(text.begin(), text.end());
    if (list) {
      for (uint8_t& b : data)
        if (b == '|') b = 0;
      data.push_back(0);
      data.push_back(0);
    } else {
      data.push_back(0);  // as a Windows program writes it, with its zero
    }
    Hex(name, type, data);
  }

 private:
  void Line(int root, const std::string& path) {
    std::string folded = std::to_string(root) + path;
    for (char& c : folded)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if (!FSeen.insert(folded).second) return;
    if (FOut.keys) FOut.text += "\r\n";
    FOut.text += std::string("[") + Roots[root] + "\\" + path + "]\r\n";
    ++FOut.keys;
    ++FOut.keysPerRoot[root];
  }
  void Name(const std::string& name) {
    ++FOut.values;
    FOut.text += name.empty() ? std::string("@=") : '"' + Escaped(name) + "\"=";
  }
  static std::string Escaped(const std::string& s) {
    std::string out;
    for (char c : s) {
      if (c == '\\' || c == '"') out += '\\';
      out += c;
    }
    return out;
  }

  GeneratedExport& FOut;
  std::set<std::string> FSeen;
};

std::string Guid(Random& r) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%04X-%04X%08X}", r.Next(), r.Next() & 0xFFFF,
                r.Next() & 0xFFFF, r.Next() & 0xFFFF, r.Next() & 0xFFFF, r.Next());
  return buf;
}

std::vector<uint8_t> Blob(Random& r, size_t size) {
  std::vector<uint8_t> data(size);
  for (uint8_t& b : data) b = static_cast<uint8_t>(r.Next());
  return data;
}

const char* const Vendors[] = {"Pelton",       "Harrow Tools",   "Brightwater Labs",
                               "Quillfeather", "Müller & Söhne", "Oakridge Soft"};
const char* const Products[] = {"Editor", "Viewer",      "Sync Agent", "Updater",
                                "Studio", "Image Tools", "Backup"};
const char* const Extensions[] = {"doc", "img", "dat", "log", "cfg", "pkg", "mdl", "txt"};
const char* const Threading[] = {"Apartment", "Both", "Free", "Neutral"};

}  // namespace

GeneratedExport GenerateRealisticExport(size_t minKeys, uint32_t seed) {
  GeneratedExport out;
  Writer w(out);
  Random r(seed);
  out.text.reserve(minKeys * 400);
  enum { HKCR = 0, HKCU = 1, HKLM = 2 };
  size_t group = 0;
  while (out.keys < minKeys) {
    const std::string n = std::to_string(group);
    const std::string vendor = Vendors[group % 6];
    const std::string product = Products[r.Below(7)];
    const std::string progId = "Pelton." + std::string(Extensions[group % 8]) + "File." + n;
    const std::string clsid = Guid(r);
    const std::string install = "C:\\Program Files\\" + vendor + "\\" + product + " " + n;

    // A file extension and its ProgID.
    w.Key(HKCR, "." + std::string(Extensions[group % 8]) + n);
    w.Sz("", progId);
    w.Sz("Content Type", "application/x-pelton-" + n);
    w.Sz("PerceivedType", group % 3 ? "document" : "image");
    w.Key(HKCR, "." + std::string(Extensions[group % 8]) + n + "\\OpenWithProgids");
    w.Hex(progId, 0, {});
    w.Key(HKCR, progId);
    w.Sz("", product + " file number " + n);
    w.Dword("EditFlags", 0x00010000u | r.Below(256));
    w.Key(HKCR, progId + "\\DefaultIcon");
    w.String("", 2, "%ProgramFiles%\\" + vendor + "\\" + product + "\\icons.dll,-" + n, false);
    w.Key(HKCR, progId + "\\shell\\open\\command");
    w.Sz("", "\"" + install + "\\app.exe\" \"%1\"");
    w.Key(HKCR, progId + "\\shell\\print\\command");
    w.Sz("", "\"" + install + "\\app.exe\" /p \"%1\"");
    w.Key(HKCR, progId + "\\CLSID");
    w.Sz("", clsid);

    // The class and its in-process server.
    w.Key(HKCR, "CLSID\\" + clsid);
    w.Sz("", product + " Document Object");
    w.Key(HKCR, "CLSID\\" + clsid + "\\InprocServer32");
    w.String("", 2, "%SystemRoot%\\system32\\pelton" + n + ".dll", false);
    w.Sz("ThreadingModel", Threading[r.Below(4)]);
    w.Key(HKCR, "CLSID\\" + clsid + "\\ProgID");
    w.Sz("", progId);

    // The product's machine-wide settings.
    const std::string soft = "SOFTWARE\\" + vendor + "\\" + product + "\\" + n;
    w.Key(HKLM, soft);
    w.Sz("InstallDir", install);
    w.Sz("Version", std::to_string(1 + r.Below(9)) + "." + std::to_string(r.Below(20)) + "." +
                        std::to_string(r.Below(5000)));
    w.Dword("Installed", 1);
    w.Hex("InstallTime", 11, Blob(r, 8));
    w.String("Features", 7, "core|spelling|plugins|help \"" + n + "\"", true);
    w.Hex("License", 3, Blob(r, 64 + r.Below(512)));
    w.Key(HKLM, soft + "\\Components");
    for (int k = 0; k < 4; ++k) w.Dword("Component" + std::to_string(k), r.Next());
    if (group % 10 == 0) {
      w.Key(HKLM, soft + "\\Cache");
      w.Hex("State", 3, Blob(r, 2048 + r.Below(4096)));  // a long blob, many continuation lines
    }

    // The user's settings and recent files.
    const std::string user = "Software\\" + vendor + "\\" + product + "\\" + n;
    w.Key(HKCU, user + "\\Settings");
    w.Dword("WindowLeft", r.Below(1600));
    w.Dword("WindowTop", r.Below(1000));
    w.Sz("Theme", group % 2 ? "Dark" : "Light");
    w.Sz("Last Path", "C:\\Users\\Zoë\\Documents\\[" + n + "] = \"draft\"");
    w.Hex("Placement", 3, Blob(r, 44));
    w.Key(HKCU, user + "\\Recent File List");
    std::string order;
    for (int k = 0; k < 5; ++k) {
      const char letter = static_cast<char>('a' + k);
      order += letter;
      w.Sz(std::string(1, letter),
           "C:\\Users\\Zoë\\file" + std::to_string(r.Below(100000)) + ".txt");
    }
    w.Sz("MRUList", order);
    ++group;
  }
  return out;
}

}  // namespace vellumreg
