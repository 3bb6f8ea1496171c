#include "Help.h"

#include <map>

namespace vellumreg {

namespace {

const char kKeys[] =
    "KEY begins with a root, short or long, in any letter case: HKCR, HKCU, HKLM, HKU, HKCC or\n"
    "HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS, HKEY_CURRENT_CONFIG.\n"
    "Options may be written with - or / (-v or /v).\n";

const std::map<std::string, std::string>& Texts() {
  static const std::map<std::string, std::string> texts = {
      {"query",
       "vellumreg query KEY [-v NAME | -ve] [-s]\n"
       "\n"
       "Shows the values of KEY, one per line: name, type and data, 4 spaces apart; the\n"
       "default value is shown as (Default). Then the names of its subkeys.\n"
       "  -v NAME  only the value NAME\n"
       "  -ve      only the default value\n"
       "  -s       KEY and every key below it, a blank line between keys; with -v or -ve,\n"
       "           the keys at or below KEY that have that value\n"
       "Data: REG_SZ and REG_EXPAND_SZ as text (a zero byte as \\0), REG_MULTI_SZ items joined\n"
       "by \\0, REG_DWORD and REG_QWORD in hex with 0x, everything else as hex digits.\n"
       "A type without a name is shown as its number in hex (0x1234).\n"
       "Written to a terminal, control characters of names and data are shown escaped\n"
       "(ESC as \\x1b), so that stored text cannot drive the terminal; to a file or a pipe\n"
       "they are written as they are.\n"
       "\n"
       "Example:\n"
       "  vellumreg query HKCU\\Software\\Pelton -s\n"},
      {"add",
       "vellumreg add KEY [-v NAME | -ve] [-t TYPE] [-d DATA] [-f]\n"
       "\n"
       "Creates KEY (and every missing key above it) and, when one is named, sets a value.\n"
       "An existing value is replaced only with -f; without it the tool says so and fails.\n"
       "  -v NAME  the value NAME\n"
       "  -ve      the default value\n"
       "  -t TYPE  REG_SZ (the default), REG_EXPAND_SZ, REG_MULTI_SZ, REG_DWORD, REG_QWORD,\n"
       "           REG_BINARY, REG_NONE, or any type number (decimal or 0x hex)\n"
       "  -d DATA  REG_SZ, REG_EXPAND_SZ: the text as it is; REG_MULTI_SZ: items separated by\n"
       "           \\0; REG_DWORD, REG_QWORD: a decimal or 0x hex number; other types: hex\n"
       "           digits, two per byte. Without -d: empty data, or 0 for a number.\n"
       "  -f       replace an existing value\n"
       "\n"
       "Examples:\n"
       "  vellumreg add HKCU\\Software\\Pelton\\Traffic -v Interval -t REG_DWORD -d 500\n"
       "  vellumreg add HKCU\\Software\\Pelton -v Paths -t REG_MULTI_SZ -d \"C:\\a\\0C:\\b\" -f\n"},
      {"delete",
       "vellumreg delete KEY [-v NAME | -ve | -va] [-f]\n"
       "\n"
       "Deletes a value, all the values of KEY, or KEY itself with everything below it.\n"
       "  -v NAME  the value NAME\n"
       "  -ve      the default value\n"
       "  -va      every value of KEY (its subkeys stay)\n"
       "  -f       needed to delete a key that has subkeys, with everything below it\n"
       "A root cannot be deleted.\n"
       "\n"
       "Examples:\n"
       "  vellumreg delete HKCU\\Software\\Pelton -v Interval\n"
       "  vellumreg delete HKCU\\Software\\Pelton -f\n"},
      {"export",
       "vellumreg export KEY FILE [-y] [--unicode]\n"
       "\n"
       "Writes KEY and every key below it to the .reg file FILE, in a form that import gives\n"
       "back byte for byte: type and data of every value. The whole tree is read from one\n"
       "state of the registry, even while another program writes to it.\n"
       "  -y         replace FILE when it exists (without -y the tool fails)\n"
       "  --unicode  write \"Windows Registry Editor Version 5.00\" (UTF-16LE) instead of\n"
       "             REGEDIT4 (8-bit text); text that does not convert to UTF-16 and back\n"
       "             unchanged is refused\n"
       "FILE - writes to standard output. A regular file is written beside FILE under a\n"
       "temporary name and renamed when complete; a file replaced keeps its mode and owner,\n"
       "a new one gets the umask's mode. A symbolic link is followed: the file it names is\n"
       "replaced and the link stays. A terminal, FIFO or other device is written in place.\n"
       "The registry store's own files are refused.\n"
       "\n"
       "Examples:\n"
       "  vellumreg export HKCU\\Software\\Pelton pelton.reg -y\n"
       "  vellumreg export HKCU\\Software\\Pelton - | less\n"},
      {"import",
       "vellumreg import FILE\n"
       "\n"
       "Reads the .reg file FILE (REGEDIT4 or \"Windows Registry Editor Version 5.00\"; UTF-16LE,\n"
       "UTF-8 or 8-bit text) and writes its keys and values: [KEY] creates a key, [-KEY] deletes\n"
       "one with everything below it, \"name\"=- deletes a value. The whole file is checked\n"
       "first and written as one transaction: a file with an error imports nothing, and the\n"
       "error names the line and what is wrong.\n"
       "FILE - reads standard input. FILE must be a regular file (or standard input) of at\n"
       "most 1 GiB; a device, FIFO or folder is refused.\n"
       "\n"
       "Examples:\n"
       "  vellumreg import pelton.reg\n"
       "  vellumreg export HKCU\\Software\\Pelton - | vellumreg import -\n"},
      {"protect",
       "vellumreg protect KEY\n"
       "\n"
       "Marks KEY read-only in the embedded store: programs can no longer open it for writing,\n"
       "and its values and subkeys cannot be changed. Not available on the Windows registry.\n"
       "\n"
       "Example:\n"
       "  vellumreg protect HKLM\\Software\\Pelton\n"},
      {"unprotect",
       "vellumreg unprotect KEY\n"
       "\n"
       "Clears the read-only mark that protect set on KEY. Not available on the Windows registry.\n"
       "\n"
       "Example:\n"
       "  vellumreg unprotect HKLM\\Software\\Pelton\n"},
      {"check",
       "vellumreg check\n"
       "\n"
       "Runs the full integrity check of the embedded store: every page, index and record of\n"
       "its file, and that every key and value belongs to a key. Prints ok, or the first\n"
       "problems found, one per line (exit status 1). Not available on the Windows registry.\n"
       "\n"
       "Example:\n"
       "  vellumreg check\n"},
  };
  return texts;
}

}  // namespace

const std::string& OverviewHelp() {
  static const std::string text = std::string(
      "vellumreg VERB ARGUMENTS: reads and writes the registry.\n"
      "\n"
      "  query KEY [-v NAME | -ve] [-s]                    show values and keys\n"
      "  add KEY [-v NAME | -ve] [-t TYPE] [-d DATA] [-f]  create a key, set a value\n"
      "  delete KEY [-v NAME | -ve | -va] [-f]             delete a value, values or a key\n"
      "  export KEY FILE [-y] [--unicode]                  write a .reg file\n"
      "  import FILE                                       read a .reg file\n"
      "  protect KEY, unprotect KEY                        set or clear the read-only mark\n"
      "  check                                             check the store file\n"
      "\n") + kKeys +
      "vellumreg VERB --help explains a verb. Exit status: 0 on success, 1 on failure (also\n"
      "when standard output cannot be written).\n";
  return text;
}

const std::string& VerbHelp(const std::string& verb) {
  static const std::string none;
  static const std::map<std::string, std::string> full = [] {
    std::map<std::string, std::string> texts;
    for (const auto& [name, text] : Texts()) texts[name] = text + "\n" + kKeys;
    return texts;
  }();
  const auto it = full.find(verb);
  return it == full.end() ? none : it->second;
}

}  // namespace vellumreg
