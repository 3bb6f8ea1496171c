// What the processes of the stress test do to the keys Stress\K0 ... Stress\K5: writers set
// values in batches and one by one, delete values and whole keys and import keys again from .reg
// files; readers read the keys in every way a program does while that goes on. Every value names
// itself and the place it belongs to ("K<key>V<value>G<round>W<writer>", Payload.h), so a reader
// can tell a value read whole and in its place from a torn one or one joined to another's name.
#pragma once

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <vcl/regapi/RegApi.h>

#include "Payload.h"
#include "../../tools/vellumreg/Vellumreg.h"

namespace reliability {

constexpr int StressKeys = 6;
constexpr int StressValues = 200;

inline std::string StressKey(uint64_t k) { return "Stress\\K" + std::to_string(k); }
inline std::string StressName(uint64_t v) { return "V" + std::to_string(v); }
inline std::string StressData(int writer, uint64_t round, uint64_t k, uint64_t v) {
  const std::string label = "K" + std::to_string(k) + "V" + std::to_string(v) + "G" +
                            std::to_string(round) + "W" + std::to_string(writer);
  return Labelled(label, SizeFor(Seed(writer, round, v), 900));
}

// Whether `data`, read as the value `name` of Stress\K<k>, is a whole value written there.
inline bool StressValueFits(uint64_t k, const std::string& name, const std::string& data) {
  std::string label;
  if (!CheckLabelled(data, &label)) return false;
  const std::string place = "K" + std::to_string(k) + name + "G";
  return label.compare(0, place.size(), place) == 0;
}

inline vcl::regapi::LONG StressSet(vcl::regapi::HKEY key, const std::string& name,
                                   const std::string& data) {
  using namespace vcl::regapi;
  return RegSetValue(key, name, REG_SZ, reinterpret_cast<const uint8_t*>(data.data()),
                     static_cast<uint32_t>(data.size()));
}

// One round of a writer; empty when every call did what it must, else what failed.
inline std::string StressRound(int writer, uint64_t round, const std::string& tmpdir) {
  using namespace vcl::regapi;
  const HKEY user = RootHandle(Root::CurrentUser);
  const uint64_t k = Seed(writer, round, 7) % StressKeys;
  const uint64_t op = Seed(writer, round, 8) % 10;
  const auto failed = [&](const char* what, LONG code) {
    return std::string(what) + " " + StressKey(k) + ": " + std::to_string(code) + " " +
           RegErrorText(code);
  };
  if (op == 7) {
    const LONG code = RegDeleteTree(user, StressKey(k));
    return code == ERROR_SUCCESS || code == ERROR_FILE_NOT_FOUND ? "" : failed("delete tree", code);
  }
  if (op == 8) {
    // The key deleted and imported again whole, in the import's one transaction.
    std::string file = "Windows Registry Editor Version 5.00\r\n\r\n[-HKEY_CURRENT_USER\\" +
                       StressKey(k) + "]\r\n\r\n[HKEY_CURRENT_USER\\" + StressKey(k) + "]\r\n";
    for (uint64_t i = 0; i < 60; ++i) {
      const uint64_t v = Seed(writer, round, 100 + i) % StressValues;
      const std::string data = StressData(writer, round, k, v);
      file += "\"" + StressName(v) + "\"=hex:";
      char hex[4];
      for (size_t b = 0; b < data.size(); ++b) {
        std::snprintf(hex, sizeof hex, b ? ",%02x" : "%02x", static_cast<unsigned char>(data[b]));
        file += hex;
      }
      file += "\r\n";
    }
    const std::string path = tmpdir + "/stress-" + std::to_string(writer) + ".reg";
    std::ofstream(path, std::ios::binary) << file;
    std::ostringstream out, err;
    const int status = vellumreg::Import({path}, out, err);
    std::remove(path.c_str());
    return status == 0 ? "" : "import " + StressKey(k) + ": " + err.str();
  }
  HKEY key = nullptr;
  if (const LONG code = RegCreateKey(user, StressKey(k), Access::All, &key); code != ERROR_SUCCESS)
    return failed("create", code);
  std::string result;
  const uint64_t v = Seed(writer, round, 9) % StressValues;
  if (op == 6) {
    const LONG code = RegDeleteValue(key, StressName(v));
    // The key may have been deleted by another writer since this one created it.
    if (code != ERROR_SUCCESS && code != ERROR_FILE_NOT_FOUND && code != ERROR_KEY_DELETED)
      result = failed("delete value", code);
  } else if (op == 5) {
    const LONG code = StressSet(key, StressName(v), StressData(writer, round, k, v));
    if (code != ERROR_SUCCESS && code != ERROR_KEY_DELETED) result = failed("set", code);
  } else {
    LONG code = RegBeginTransaction();
    for (uint64_t i = 0; code == ERROR_SUCCESS && i < 25; ++i) {
      const uint64_t w = Seed(writer, round, 200 + i) % StressValues;
      code = StressSet(key, StressName(w), StressData(writer, round, k, w));
    }
    if (code == ERROR_SUCCESS) {
      code = RegCommitTransaction();
      if (code != ERROR_SUCCESS && code != ERROR_KEY_DELETED) result = failed("commit", code);
    } else {
      RegRollbackTransaction();
      if (code != ERROR_KEY_DELETED) result = failed("set in a batch", code);
    }
  }
  RegCloseKey(key);
  return result;
}

// One round of a reader: one key read by enumeration with and without data, by name, and in the
// one-call read; `values` counts the values checked. Empty when everything read was right.
inline std::string StressReadRound(int reader, uint64_t round, uint64_t* values) {
  using namespace vcl::regapi;
  const HKEY user = RootHandle(Root::CurrentUser);
  const uint64_t k = Seed(reader, round, 11) % StressKeys;
  HKEY key = nullptr;
  LONG code = RegOpenKey(user, StressKey(k), Access::Read, &key);
  if (code == ERROR_FILE_NOT_FOUND) return "";
  if (code != ERROR_SUCCESS) return "open " + StressKey(k) + ": " + std::to_string(code);
  std::string problem;
  const auto wrong = [&](const std::string& how, const std::string& name) {
    if (problem.empty()) problem = how + " " + StressKey(k) + "\\" + name;
  };
  // The end of an enumeration: no more values, or the key deleted under it.
  const auto ended = [](LONG rc) { return rc == ERROR_NO_MORE_ITEMS || rc == ERROR_KEY_DELETED; };
  std::string name;
  std::vector<uint8_t> bytes;
  uint32_t type = 0;
  for (uint32_t i = 0; problem.empty(); ++i) {
    code = RegEnumValue(key, i, &name, &type, &bytes);
    if (ended(code)) break;
    if (code != ERROR_SUCCESS) {
      wrong("enumerate with data: " + std::to_string(code), std::to_string(i));
      break;
    }
    ++*values;
    if (!StressValueFits(k, name, std::string(bytes.begin(), bytes.end())))
      wrong("enumerated with data not its own", name);
  }
  std::vector<std::string> names;
  for (uint32_t i = 0; problem.empty(); ++i) {
    code = RegEnumValue(key, i, &name, &type, nullptr);
    if (ended(code)) break;
    if (code != ERROR_SUCCESS) {
      wrong("enumerate: " + std::to_string(code), std::to_string(i));
      break;
    }
    names.push_back(name);
  }
  if (problem.empty()) {
    code = RegEnumValueNames(key, &names);
    if (code != ERROR_SUCCESS && code != ERROR_KEY_DELETED)
      wrong("value names: " + std::to_string(code), "");
  }
  for (const std::string& each : names) {
    if (!problem.empty()) break;
    std::string data;
    code = (Seed(reader, round, each.size()) & 1)
               ? RegQueryValue(key, each, &type, &data)
               : RegReadValue(user, StressKey(k), Access::Read, each, &type, &data);
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_KEY_DELETED) continue;
    ++*values;
    if (code != ERROR_SUCCESS)
      wrong("read: " + std::to_string(code), each);
    else if (!StressValueFits(k, each, data))
      wrong("read not its own", each);
  }
  RegCloseKey(key);
  return problem;
}

}  // namespace reliability
