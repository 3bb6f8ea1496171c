#include "KeyName.h"

#include <algorithm>

#include <vcl/regapi/CaseFold.h>

namespace vellumreg {

std::string KeyName::Display() const {
  std::string name = regapi::RootName(root);
  if (!path.empty()) name += "\\" + path;
  return name;
}

size_t KeyName::Levels() const { return regapi::KeyPathDepth(path); }

bool ParseRootName(std::string_view text, regapi::Root* root) {
  // Leaves *root untouched when no name matches.
  for (int i = 0; i < regapi::RootCount; ++i) {
    const auto r = static_cast<regapi::Root>(i);
    if (SameFolded(text, regapi::RootShortName(r)) || SameFolded(text, regapi::RootName(r))) {
      *root = r;
      return true;
    }
  }
  return false;
}

regapi::LONG OpenKey(const KeyName& key, regapi::Access access, KeyHandle* handle) {
  return regapi::RegOpenKey(regapi::RootHandle(key.root), key.path, access, handle->out());
}

regapi::LONG CreateKey(const KeyName& key, KeyHandle* handle, bool* created) {
  return regapi::RegCreateKey(regapi::RootHandle(key.root), key.path, regapi::Access::All,
                              handle->out(), created);
}

bool SameFolded(std::string_view a, std::string_view b) {
  return vcl::FoldedCase(a) == vcl::FoldedCase(b);
}

std::string LowerAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return s;
}

bool ParseKeyName(std::string_view text, KeyName* key, std::string* error) {
  const size_t sep = text.find('\\');
  const std::string_view rootText = text.substr(0, sep);
  if (rootText.empty()) {
    *error = "the key name must begin with a root (HKCR, HKCU, HKLM, HKU, HKCC)";
    return false;
  }
  if (!ParseRootName(rootText, &key->root)) {
    *error = "unknown root \"" + std::string(rootText) +
             "\" (use HKCR, HKCU, HKLM, HKU, HKCC or their long names)";
    return false;
  }
  if (sep != std::string_view::npos) {
    const std::string_view path = text.substr(sep + 1);
    // "HKCU\" and "HKCU\a\\" are refused as reg refuses them; one trailing backslash after a
    // key name is only the separator it seems to be.
    if (path.find_first_not_of('\\') == std::string_view::npos) {
      *error = "a backslash after the root must be followed by a key name";
      return false;
    }
    if (path.size() >= 2 && path.substr(path.size() - 2) == "\\\\") {
      *error = "the key name ends with two backslashes";
      return false;
    }
  }
  key->path = sep == std::string_view::npos ? std::string()
                                            : regapi::NormalisedKeyPath(text.substr(sep + 1));
  return true;
}

std::string ChildName(const std::string& parent, const std::string& child) {
  return parent + "\\" + child;
}

regapi::LONG ListSubKeys(regapi::HKEY key, std::vector<std::string>* names) {
  for (uint32_t i = 0;; ++i) {
    // Names read before a failure stay in the list.
    std::string name;
    const regapi::LONG rc = regapi::RegEnumKey(key, i, &name);
    if (rc == regapi::ERROR_NO_MORE_ITEMS) return regapi::ERROR_SUCCESS;
    if (rc != regapi::ERROR_SUCCESS) return rc;
    names->push_back(std::move(name));
  }
}

}  // namespace vellumreg
