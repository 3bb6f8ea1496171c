// The registry API over the Win32 registry: roots, opening, creating, enumerating and deleting
// keys.
//
// Every call goes to advapi32's ANSI entry points and hands back their error code as it is. Our
// programs run with UTF-8 as their ANSI code page (cmake/Utf8CodePage.cmake), so those calls
// reach every key whatever its name; a program with another code page reaches only the names
// that its code page can spell. The
// additions make Wine answer as Windows does, and so as the embedded store does: the checks of
// a path that Windows makes before it looks at a key (a leading separator, a part over 255
// characters), long paths walked in pieces, the empty path never reported as a created key. The
// calls that exist only for the embedded store answer ERROR_NOT_SUPPORTED or succeed without
// doing anything.
#include "Win32.h"

#include <vector>

#include <vcl/regapi/KeyPath.h>

namespace vcl::regapi {

using win32::FromWin;
using win32::ToWin;

namespace {

HKEY Handle(Root root) { return FromWin(VellumPredefinedKey(static_cast<int>(root))); }

REGSAM Sam(Access access) { return access == Access::All ? KEY_ALL_ACCESS : KEY_READ; }

// Wine's ANSI key calls convert the subkey path into a fixed buffer of 260 characters and fail
// with ERROR_MORE_DATA beyond it; Windows takes any path within the registry's limits. A longer
// path is therefore walked in pieces of at most that length, split at separators, each piece
// opened or created with the same ANSI call relative to the one before.
constexpr size_t MaxAnsiPathPiece = 260;

std::vector<std::string> PathPieces(std::string_view path) {
  std::vector<std::string> pieces;
  while (path.size() > MaxAnsiPathPiece) {
    const size_t cut = path.rfind('\\', MaxAnsiPathPiece);
    if (cut == std::string_view::npos || cut == 0) break;  // the call refuses it as it stands
    pieces.emplace_back(path.substr(0, cut));
    path.remove_prefix(cut + 1);
    while (!path.empty() && path.front() == '\\') path.remove_prefix(1);  // a doubled separator
  }
  if (pieces.empty() || !path.empty()) pieces.emplace_back(path);
  return pieces;
}

// What the handle itself is worth: ERROR_SUCCESS for an open key, otherwise the platform's
// complaint about it (ERROR_INVALID_HANDLE, ERROR_KEY_DELETED).
LONG HandleState(::HKEY key) {
  return ::RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr, nullptr, nullptr);
}

// A relative path may not start with a separator. Windows' object manager refuses such a name
// (ERROR_BAD_PATHNAME) once it has the handle, before it looks at the key the handle names;
// Wine looks at the key first (a deleted key) or at the name's length. Only HKEY_CLASSES_ROOT
// itself takes one leading backslash, on Windows as on Wine, so that one is left to the
// platform. ERROR_SUCCESS when the path may go to the platform.
LONG LeadingSeparator(::HKEY parent, std::string_view path) {
  if (path.empty() || path.front() != '\\' ||
      parent == VellumPredefinedKey(static_cast<int>(Root::ClassesRoot)))
    return ERROR_SUCCESS;
  return HandleState(parent) == ERROR_INVALID_HANDLE ? ERROR_INVALID_HANDLE : ERROR_BAD_PATHNAME;
}

// Opens (or with `create`, creates) `path` below `parent`, piece by piece when it is long.
LONG OpenPath(::HKEY parent, std::string_view path, REGSAM sam, bool create, ::HKEY* result,
              DWORD* disposition) {
  ::HKEY current = parent;
  LONG rc = ERROR_SUCCESS;
  for (const std::string& piece : PathPieces(path)) {
    ::HKEY next = nullptr;
    rc = create ? ::RegCreateKeyExA(current, piece.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                    sam, nullptr, &next, disposition)
                : ::RegOpenKeyExA(current, piece.c_str(), 0, sam, &next);
    if (current != parent) ::RegCloseKey(current);
    if (rc != ERROR_SUCCESS) return rc;
    current = next;
  }
  *result = current;
  return rc;
}

// Deletes `subKey` below `key` with `erase` (RegDeleteKeyA or RegDeleteTreeA); a long path is
// split into the key above the last part, opened piece by piece, and that last part.
template <class Erase>
LONG DeletePath(::HKEY key, std::string_view subKey, Erase erase) {
  std::string_view path = subKey;
  while (path.size() > 1 && path.back() == '\\') path.remove_suffix(1);  // ignored, as Windows does
  const size_t last = path.rfind('\\');
  if (subKey.size() <= MaxAnsiPathPiece || last == std::string_view::npos || last == 0)
    return erase(key, std::string(subKey).c_str());
  std::string_view above = path.substr(0, last);
  while (!above.empty() && above.back() == '\\') above.remove_suffix(1);
  ::HKEY parent = nullptr;
  const LONG rc = OpenPath(key, above, KEY_READ, false, &parent, nullptr);
  if (rc != ERROR_SUCCESS) return rc;
  const LONG erased = erase(parent, std::string(path.substr(last + 1)).c_str());
  ::RegCloseKey(parent);
  return erased;
}

}  // namespace

namespace win32 {

// A key name may have at most 255 characters in each of its parts (UTF-16 characters, which in
// the 8-bit text may take up to three bytes each). Windows refuses a longer part with
// ERROR_INVALID_PARAMETER.
bool KeyPathTooLong(std::string_view path) {
  size_t partStart = 0;
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i < path.size() && path[i] != '\\') continue;
    if (TooManyCharacters(path.substr(partStart, i - partStart), MaxKeyNameLength)) return true;
    partStart = i + 1;
  }
  return false;
}

// The registry counts UTF-16 characters; 8-bit text has at least as many bytes as it has those,
// so only a name with more bytes than the limit needs counting.
bool TooManyCharacters(std::string_view name, size_t limit) {
  if (name.size() <= limit) return false;
  const int units =
      ::MultiByteToWideChar(CP_ACP, 0, name.data(), static_cast<int>(name.size()), nullptr, 0);
  return units <= 0 || static_cast<size_t>(units) > limit;
}

// A registry tree is at most 512 levels deep, and Windows refuses to create a key below that
// with ERROR_INVALID_PARAMETER. Wine has no such limit; the parts of the path are counted here
// so that a path that can never exist is refused on both. (Only the path's own parts: how deep
// the parent handle is, the platform alone knows.)
bool KeyPathTooDeep(std::string_view path) { return KeyPathDepth(path) > MaxKeyDepth; }

}  // namespace win32

HKEY RootHandle(Root root) { return Handle(root); }

bool IsRootHandle(HKEY key, Root* root) {
  for (int i = 0; i < RootCount; ++i) {
    if (Handle(static_cast<Root>(i)) == key) {
      if (root) *root = static_cast<Root>(i);
      return true;
    }
  }
  return false;
}

LONG RegOpenKey(HKEY parent, std::string_view subKey, Access access, HKEY* result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  // Windows leaves the result as it was when there is no parent key at all.
  if (!parent) return ERROR_INVALID_HANDLE;
  *result = nullptr;
  if (const LONG rc = LeadingSeparator(ToWin(parent), subKey)) return rc;
  if (win32::KeyPathTooLong(subKey)) return ERROR_INVALID_PARAMETER;
  ::HKEY opened = nullptr;
  const LONG rc = OpenPath(ToWin(parent), subKey, Sam(access), false, &opened, nullptr);
  if (rc == ERROR_SUCCESS) *result = FromWin(opened);
  return rc;
}

LONG RegCreateKey(HKEY parent, std::string_view subKey, Access access, HKEY* result,
                  bool* created) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  if (created) *created = false;
  if (const LONG rc = LeadingSeparator(ToWin(parent), subKey)) return rc;
  if (win32::KeyPathTooLong(subKey) || win32::KeyPathTooDeep(subKey))
    return ERROR_INVALID_PARAMETER;
  ::HKEY opened = nullptr;
  DWORD disposition = 0;
  const LONG rc = OpenPath(ToWin(parent), subKey, Sam(access), true, &opened, &disposition);
  if (rc != ERROR_SUCCESS) return rc;
  *result = FromWin(opened);
  // The empty path names the key itself, which exists; Wine reports it as newly created all
  // the same, Windows as opened.
  if (created) *created = !subKey.empty() && disposition == REG_CREATED_NEW_KEY;
  return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key) {
  if (IsRootHandle(key)) return ERROR_SUCCESS;
  if (!key) return ERROR_INVALID_HANDLE;
  win32::EndRegistrations(ToWin(key));
  return ::RegCloseKey(ToWin(key));
}

LONG RegQueryInfoKey(HKEY key, KeyInfo* info) {
  if (!info) return ERROR_INVALID_PARAMETER;
  DWORD subKeys = 0, maxSubKeyLen = 0, values = 0, maxValueNameLen = 0, maxValueLen = 0;
  const LONG rc = ::RegQueryInfoKeyA(ToWin(key), nullptr, nullptr, nullptr, &subKeys, &maxSubKeyLen,
                                     nullptr, &values, &maxValueNameLen, &maxValueLen, nullptr,
                                     nullptr);
  if (rc != ERROR_SUCCESS) return rc;
  info->subKeys = subKeys;
  info->maxSubKeyLen = maxSubKeyLen;
  info->values = values;
  info->maxValueNameLen = maxValueNameLen;
  // Windows keeps string data as UTF-16 and reports that size here, so for a key with string
  // values this is an upper bound of what an ANSI read returns, not the exact size.
  info->maxValueLen = maxValueLen;
  return ERROR_SUCCESS;
}

LONG RegEnumKey(HKEY key, uint32_t index, std::string* name) {
  if (!name) return ERROR_INVALID_PARAMETER;
  // 255 characters; three bytes for each is room for them in UTF-8, the programs' code page.
  std::vector<char> buffer(3 * MaxKeyNameLength + 1);
  for (;;) {
    DWORD length = static_cast<DWORD>(buffer.size());
    const LONG rc = ::RegEnumKeyExA(ToWin(key), index, buffer.data(), &length, nullptr, nullptr,
                                    nullptr, nullptr);
    if (rc == ERROR_MORE_DATA && buffer.size() < (1u << 20)) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    if (rc == ERROR_SUCCESS) name->assign(buffer.data(), length);
    return rc;
  }
}

LONG RegEnumKeyNames(HKEY key, std::vector<std::string>* names) {
  return win32::AllNames(key, names,
                         [](HKEY k, uint32_t i, std::string* n) { return RegEnumKey(k, i, n); });
}

LONG RegDeleteKey(HKEY key, std::string_view subKey) {
  if (const LONG rc = LeadingSeparator(ToWin(key), subKey)) return rc;
  if (win32::KeyPathTooLong(subKey)) return ERROR_INVALID_PARAMETER;
  return DeletePath(ToWin(key), subKey,
                    [](::HKEY parent, const char* name) { return ::RegDeleteKeyA(parent, name); });
}

LONG RegDeleteTree(HKEY key, std::string_view subKey) {
  if (const LONG rc = LeadingSeparator(ToWin(key), subKey)) return rc;
  if (win32::KeyPathTooLong(subKey)) return ERROR_INVALID_PARAMETER;
  // A null subkey empties the key itself; the platform would take "" as the key itself and
  // delete it too.
  if (subKey.empty()) return ::RegDeleteTreeA(ToWin(key), nullptr);
  return DeletePath(ToWin(key), subKey,
                    [](::HKEY parent, const char* name) { return ::RegDeleteTreeA(parent, name); });
}

// Read-only marks are a feature of the embedded store; on Windows access rights decide. A bad
// or deleted handle is reported as such first, as every other call does.
LONG RegSetKeyReadOnly(HKEY key, bool) {
  const LONG rc = HandleState(ToWin(key));
  return rc == ERROR_SUCCESS ? ERROR_NOT_SUPPORTED : rc;
}

LONG RegGetKeyReadOnly(HKEY key, bool*) {
  const LONG rc = HandleState(ToWin(key));
  return rc == ERROR_SUCCESS ? ERROR_NOT_SUPPORTED : rc;
}

// The Win32 registry has no transactions of this kind (the kernel's transacted registry is
// another API); callers validate a batch completely before they start writing it.
LONG RegBeginTransaction() { return ERROR_SUCCESS; }
LONG RegCommitTransaction() { return ERROR_SUCCESS; }
LONG RegRollbackTransaction() { return ERROR_SUCCESS; }

// The Win32 registry has no snapshot: each call sees the registry as it is at that call.
LONG RegBeginSnapshot() { return ERROR_SUCCESS; }
LONG RegEndSnapshot() { return ERROR_SUCCESS; }

LONG RegCheckStore(std::vector<std::string>* problems) {
  if (problems) problems->clear();
  return ERROR_NOT_SUPPORTED;
}

LONG RegOpenStore() { return ERROR_SUCCESS; }

LONG RegSetLocation(std::string_view) { return ERROR_NOT_SUPPORTED; }

LONG RegAllowStoreCreation(bool) { return ERROR_SUCCESS; }

// The process holds no connection of its own to the Win32 registry: nothing to release, and
// open handles stay valid.
void RegReconnect() {}

std::string RegLocation() { return "Windows registry"; }

}  // namespace vcl::regapi
