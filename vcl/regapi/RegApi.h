// The registry API: a small key-handle interface shaped like the Win32 registry calls that
// TRegistry, the component and vellumreg rely on.
//
// There are two implementations behind this one header, beside it in this folder, chosen by the
// build and never by #ifdef in callers:
//   - Windows: the Win32 registry itself, through the ANSI entry points (win32/).
//   - elsewhere: the embedded store, one SQLite database holding the five roots (store/).
// The rules both share are written once here too: the limits below, the key-path grammar
// (KeyPath.h), the folding of names (CaseFold.h), the roots' names and the common error texts
// (RegNames.h).
//
// Every function returns a Win32 error code (ERROR_SUCCESS on success) and never throws.
// Names and data are 8-bit text and raw bytes, exactly as the caller passes them. Key and value
// names are looked up without regard to letter case and keep the spelling of their first
// creation. A handle stays valid until RegCloseKey; the five root handles are predefined and
// never need closing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vcl::regapi {

// A result of the registry calls: ERROR_SUCCESS or one of the error codes below.
using LONG = int32_t;

// Win32 error codes, with the meaning they have here.
constexpr LONG ERROR_SUCCESS = 0;
constexpr LONG ERROR_FILE_NOT_FOUND = 2;  // missing key or value
constexpr LONG ERROR_ACCESS_DENIED = 5;   // read-only key or store; delete of a key with subkeys
constexpr LONG ERROR_INVALID_HANDLE = 6;  // not an open handle
constexpr LONG ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr LONG ERROR_NOT_SUPPORTED = 50;      // a store-only call on the Win32 registry
constexpr LONG ERROR_INVALID_PARAMETER = 87;  // a key name part over 255, a value name over 16383
constexpr LONG ERROR_DISK_FULL = 112;
constexpr LONG ERROR_BAD_PATHNAME = 161;   // a path starting with a backslash
constexpr LONG ERROR_BUSY = 170;           // the store stayed locked past its timeout
constexpr LONG ERROR_MORE_DATA = 234;      // buffer too small; the size needed is reported
constexpr LONG ERROR_NO_MORE_ITEMS = 259;  // enumeration index past the end
constexpr LONG ERROR_BADDB = 1009;         // the store file is damaged or not a store
constexpr LONG ERROR_CANTOPEN = 1011;      // the store file cannot be opened or created
constexpr LONG ERROR_REGISTRY_IO_FAILED = 1016;
constexpr LONG ERROR_KEY_DELETED = 1018;  // the handle's key was deleted meanwhile

// Value types (any other 32-bit number is kept as it is).
constexpr uint32_t REG_NONE = 0;
constexpr uint32_t REG_SZ = 1;
constexpr uint32_t REG_EXPAND_SZ = 2;
constexpr uint32_t REG_BINARY = 3;
constexpr uint32_t REG_DWORD = 4;
constexpr uint32_t REG_DWORD_BIG_ENDIAN = 5;
constexpr uint32_t REG_LINK = 6;
constexpr uint32_t REG_MULTI_SZ = 7;
constexpr uint32_t REG_RESOURCE_LIST = 8;
constexpr uint32_t REG_FULL_RESOURCE_DESCRIPTOR = 9;
constexpr uint32_t REG_RESOURCE_REQUIREMENTS_LIST = 10;
constexpr uint32_t REG_QWORD = 11;

// Name limits, as on Windows.
constexpr size_t MaxKeyNameLength = 255;  // one part of a key path
constexpr size_t MaxValueNameLength = 16383;
// How deep a key may be: this many names below its root, as in the Win32 registry, whose trees
// are at most 512 levels deep. Creating a deeper key fails with ERROR_INVALID_PARAMETER.
constexpr size_t MaxKeyDepth = 512;

// The access a handle is opened with. TRegistry always asks for All (KEY_ALL_ACCESS), so a
// key that may be read but not written cannot be opened by it at all.
enum class Access : uint8_t { Read, All };

// An opaque key handle. The five roots are fixed sentinel values, the same on both
// implementations.
struct KeyObject;
using HKEY = KeyObject*;  // a key handle, null for none

// The five roots, in the order of their predefined handles.
enum class Root : uint8_t { ClassesRoot, CurrentUser, LocalMachine, Users, CurrentConfig };
// How many roots there are.
constexpr int RootCount = 5;

// The predefined handle of a root.
HKEY RootHandle(Root root);
// The root that a handle stands for, when it is one of the five sentinels.
bool IsRootHandle(HKEY key, Root* root = nullptr);
// "HKEY_CURRENT_USER" and so on.
const char* RootName(Root root);
// "HKCU" and so on.
const char* RootShortName(Root root);

// Opens an existing key. An empty path opens a new handle to `parent` itself. A path starting
// with a backslash fails with ERROR_BAD_PATHNAME; a trailing backslash is ignored and a doubled
// one is a single separator; "." and ".." are ordinary names.
LONG RegOpenKey(HKEY parent, std::string_view subKey, Access access, HKEY* result);

// Opens a key, creating it and every missing key above it in one atomic step. `created`, when
// given, tells whether the last level was new.
LONG RegCreateKey(HKEY parent, std::string_view subKey, Access access, HKEY* result,
                  bool* created = nullptr);

// Closing a root handle is allowed and does nothing; closing any other handle releases it.
LONG RegCloseKey(HKEY key);

// Reads a value of an open key. With `data` null only the type and the size are reported.
// With a buffer of *size bytes that is too small, fails with ERROR_MORE_DATA and sets *size to
// the size needed. The empty name is the key's default value. Data comes back verbatim: no
// terminator added or removed, REG_EXPAND_SZ never expanded.
LONG RegQueryValue(HKEY key, std::string_view name, uint32_t* type, uint8_t* data, uint32_t* size);

// Convenience form of RegQueryValue that reads the whole value into a byte vector.
LONG RegQueryValue(HKEY key, std::string_view name, uint32_t* type, std::vector<uint8_t>* data);
// Convenience form of RegQueryValue that reads the whole value into a string.
LONG RegQueryValue(HKEY key, std::string_view name, uint32_t* type, std::string* data);

// Opens the key `subKey` below `parent` with `access`, reads its value `name` whole into
// `data` (only its type when `data` is null) and closes the key again, in one call: the results
// and errors of RegOpenKey, RegQueryValue and RegCloseKey in a row, all seen in one state of
// the registry. Nothing is left open. `data` is empty on failure. `textLength`, when given
// with `data`, is where the data's first zero byte is, or its size when it has none: how much
// of it a text is, found without reading back the copy just made.
LONG RegReadValue(HKEY parent, std::string_view subKey, Access access, std::string_view name,
                  uint32_t* type, std::string* data, size_t* textLength = nullptr);

// Writes a value (creating or replacing it); any type number and any bytes are kept as given.
// Replacing a value keeps the spelling of its name and its place in the enumeration order.
LONG RegSetValue(HKEY key, std::string_view name, uint32_t type, const uint8_t* data,
                 uint32_t size);

// What RegQueryInfoKey tells of a key: how many subkeys and values it has, and the longest of
// their names and data.
struct KeyInfo {
  uint32_t subKeys = 0;          // the number of subkeys
  uint32_t maxSubKeyLen = 0;     // characters, without a terminator
  uint32_t values = 0;           // the number of values
  uint32_t maxValueNameLen = 0;  // characters, without a terminator
  uint32_t maxValueLen = 0;      // bytes
};
// Fills info for an open key.
LONG RegQueryInfoKey(HKEY key, KeyInfo* info);

// Subkeys come sorted by name without regard to case (names folded to upper case); values in
// the order they were created. ERROR_NO_MORE_ITEMS past the end.
LONG RegEnumKey(HKEY key, uint32_t index, std::string* name);
// The name of value number `index`, and its type and data where asked for.
LONG RegEnumValue(HKEY key, uint32_t index, std::string* name, uint32_t* type = nullptr,
                  std::vector<uint8_t>* data = nullptr);
// Every subkey name, or every value name, in the order of the enumerations above, read in one
// call and so from one state of the registry: what enumerating index by index until
// ERROR_NO_MORE_ITEMS would give when nothing changes meanwhile. `names` is empty on failure.
LONG RegEnumKeyNames(HKEY key, std::vector<std::string>* names);
// Every value name, as RegEnumKeyNames gives the subkeys'.
LONG RegEnumValueNames(HKEY key, std::vector<std::string>* names);

// Deletes one value of an open key; ERROR_FILE_NOT_FOUND when there is none of that name.
LONG RegDeleteValue(HKEY key, std::string_view name);
// Deletes one key below `key`; fails with ERROR_ACCESS_DENIED when it has subkeys.
LONG RegDeleteKey(HKEY key, std::string_view subKey);
// Deletes a key with everything below it. An empty `subKey` deletes all the values and
// subkeys of `key` itself and keeps the key.
LONG RegDeleteTree(HKEY key, std::string_view subKey);

// Store only: marks a key read-only, or clears the mark. On Windows: ERROR_NOT_SUPPORTED.
// The key is opened with Read access for this; the mark applies to that key alone.
LONG RegSetKeyReadOnly(HKEY key, bool readOnly);
// Store only: whether the key carries the read-only mark. On Windows: ERROR_NOT_SUPPORTED.
LONG RegGetKeyReadOnly(HKEY key, bool* readOnly);

// Change notification, as Windows has it. An event is set when something it was registered
// for changes, and stays set until it is reset: on Windows a real event object (manual reset);
// elsewhere a small event of the store's own, whose descriptor (RegEventDescriptor) is
// readable while it is set, so that a program's main loop can poll it beside its others.
struct EventObject;
using HEVENT = EventObject*;  // an event handle, null for none
// A new event, not set. ERROR_NOT_ENOUGH_MEMORY or the system's failure otherwise.
LONG RegCreateEvent(HEVENT* event);
// Closes an event; a registration that would still signal it is dropped first.
void RegCloseEvent(HEVENT event);
// Sets the event, as a change it was registered for does.
void RegSetEvent(HEVENT event);
// Resets the event, so that the next change sets it again.
void RegResetEvent(HEVENT event);
constexpr LONG WAIT_TIMEOUT = 258;  // RegWaitEvent's answer when the time ran out
// Waits until the event is set: ERROR_SUCCESS, or WAIT_TIMEOUT after `milliseconds` (negative:
// no limit). The event stays set.
LONG RegWaitEvent(HEVENT event, int milliseconds);
// What a loop waits on: the event's file descriptor, readable while set (elsewhere), or its
// HANDLE (Windows).
intptr_t RegEventDescriptor(HEVENT event);

// What a registration watches for.
constexpr uint32_t REG_NOTIFY_CHANGE_NAME = 0x1;        // a subkey added or deleted
constexpr uint32_t REG_NOTIFY_CHANGE_ATTRIBUTES = 0x2;  // a key's read-only mark (store only)
constexpr uint32_t REG_NOTIFY_CHANGE_LAST_SET = 0x4;    // a value set or deleted
constexpr uint32_t REG_NOTIFY_CHANGE_SECURITY = 0x8;    // Windows only; never signalled here
constexpr uint32_t REG_LEGAL_CHANGE_FILTER = 0xF;
// Registers for one signal of `event` when the key of `key`, or with `watchSubtree` any key
// below it, changes in a way that `filter` names, by this process or any other. A registration
// is signalled once and is then gone: a program that goes on watching registers again (and
// compares, since what changed in between is not named). Deleting the watched key, and
// closing its handle, signal it too. With `asynchronous` false the call itself waits for the
// change and `event` may be null. ERROR_INVALID_PARAMETER for a filter outside
// REG_LEGAL_CHANGE_FILTER or an asynchronous call without an event; ERROR_INVALID_HANDLE
// for anything but an open key (a root handle is one).
LONG RegNotifyChangeKeyValue(HKEY key, bool watchSubtree, uint32_t filter, HEVENT event,
                             bool asynchronous);

// Groups the writes between Begin and Commit into one atomic transaction of the store, so that
// a batch (a .reg import) lands whole or not at all. Rollback undoes everything since Begin.
// Transactions do not nest. On Windows these calls succeed and do nothing: there, callers
// validate the whole batch before they begin writing it.
// In the store, Begin while a batch is open and Commit or Rollback without one fail with
// ERROR_INVALID_PARAMETER; a call refused inside a batch (a read-only key, a missing key)
// leaves the batch as it was, but a failure of the store itself (a full disk, an I/O error)
// dooms the batch: Commit then rolls everything back and returns that failure.
LONG RegBeginTransaction();
// Ends the batch, keeping its writes (see RegBeginTransaction).
LONG RegCommitTransaction();
// Ends the batch, undoing its writes (see RegBeginTransaction).
LONG RegRollbackTransaction();

// One state of the store for every read between Begin and End: the reads share one SQLite read
// transaction, so that a tool that walks a whole tree (an export, a listing of every key below
// one) shows a state that the store really had while another process writes. Snapshots nest:
// the outermost Begin takes the state, the matching End lets it go. While a snapshot is held
// every write is refused with ERROR_INVALID_PARAMETER (it would have to leave the snapshot or
// change what it shows), and so is RegBeginTransaction; inside a batch a snapshot shows the
// batch's own state. End without Begin fails with ERROR_INVALID_PARAMETER.
// On Windows both succeed and do nothing: the Win32 registry has no snapshot of its own.
LONG RegBeginSnapshot();
// Lets go of one RegBeginSnapshot (see there).
LONG RegEndSnapshot();

// Store only: SQLite's full integrity check of the store file, and the store's own rules (every
// key below an existing key, every value in an existing key). ERROR_SUCCESS with `problems`
// empty, or ERROR_BADDB with the first problems found (at most a few dozen), one line each; a
// store that cannot be opened at all answers as RegOpenStore does, with its reason as the one
// problem. On Windows: ERROR_NOT_SUPPORTED.
LONG RegCheckStore(std::vector<std::string>* problems);

// Opens the registry now if it is not open yet, and tells whether it can be used: ERROR_SUCCESS,
// or the error that every later call would meet (a damaged file, not a store, unreadable, a
// folder that cannot be written, ...), with RegErrorText(code) giving the detail. Programs call
// it at start to tell the user once. On Windows: ERROR_SUCCESS.
LONG RegOpenStore();

// Store only: the store file that this process uses from now on, instead of VELLUM_REGISTRY or
// the default path (an empty path goes back to those). The file and the folders above it are
// made and checked as the default path is (folders 0700, the file 0600, the same refusals), on
// first use; when a connection is open already it is closed and the next call opens the new
// file (open handles become invalid, as with RegReconnect). Refused with
// ERROR_INVALID_PARAMETER while a batch or a snapshot is open, or for a path with a zero byte.
// On Windows: ERROR_NOT_SUPPORTED. RegLocation() names the file.
LONG RegSetLocation(std::string_view path);

// Store only: whether opening the store may make it. Allowed (the default), a missing store is
// made on first use, as RegSetLocation says. Not allowed, for a caller that only reads, nothing
// is made or written for a missing file (nor its missing folders) or an empty one: the store
// reads as an empty registry (its roots, no keys: every key is missing, ERROR_FILE_NOT_FOUND),
// every write is refused, and RegOpenStore and RegCheckStore fail with ERROR_FILE_NOT_FOUND,
// RegErrorText saying "no store at PATH". Takes effect at the next open (RegReconnect,
// RegSetLocation, or a first call); allowing creation again ends that empty registry, whose
// handles become invalid. On Windows: ERROR_SUCCESS, and nothing changes, since the registry
// always exists.
LONG RegAllowStoreCreation(bool allowed);

// Releases the process's connection to the registry; the next call opens it again, reading
// VELLUM_REGISTRY anew (a file chosen with RegSetLocation stays chosen). Open handles become
// invalid. Tests use it to move to a fresh store.
void RegReconnect();

// Where values live: the store's database file, or "Windows registry".
std::string RegLocation();

// A short English text for an error code ("the key does not exist", ...), for messages that a
// person reads. When the store reported more detail for the last failure (a damaged file, an
// I/O error), that detail follows.
std::string RegErrorText(LONG code);


// A key handle that closes itself when it goes out of scope. Moves, never copies:
//   UniqueKey key;
//   if (RegOpenKey(parent, path, Access::Read, key.out()) == ERROR_SUCCESS) use(key.get());
class UniqueKey {
 public:
  // Holds no handle.
  UniqueKey() = default;
  // Takes over the handle key, which it closes.
  explicit UniqueKey(HKEY key) : FKey(key) {}
  // Closes the handle held.
  ~UniqueKey() { Reset(); }
  UniqueKey(const UniqueKey&) = delete;
  UniqueKey& operator=(const UniqueKey&) = delete;
  // Takes over other's handle; other holds none afterwards.
  UniqueKey(UniqueKey&& other) noexcept : FKey(other.Release()) {}
  // Closes the handle held and takes over other's.
  UniqueKey& operator=(UniqueKey&& other) noexcept {
    if (this != &other) {
      Reset();
      FKey = other.Release();
    }
    return *this;
  }

  // The handle held, or null.
  HKEY get() const { return FKey; }
  // Whether a handle is held.
  explicit operator bool() const { return FKey != nullptr; }
  // Closes the handle held so far and hands out the place for a new one, for the calls that
  // return a handle through an HKEY*.
  HKEY* out() {
    Reset();
    return &FKey;
  }
  // Closes the handle held, if any.
  void Reset() {
    if (FKey) RegCloseKey(FKey);
    FKey = nullptr;
  }
  // Gives the handle up without closing it.
  HKEY Release() {
    HKEY key = FKey;
    FKey = nullptr;
    return key;
  }

 private:
  HKEY FKey = nullptr;
};

}  // namespace vcl::regapi
