#include "Help.h"

#include <map>

#include <vcl/regapi/RegApi.h>

namespace vellumreg {

namespace {

// Where the registry is: what a person needs to find or move the file.
std::string StoreHelp() {
#ifdef _WIN32
  // Asked for on each call and not kept, so the line shows what RegLocation answers at the time
  // the help is printed.
  return "The registry: " + vcl::regapi::RegLocation() + ".\n";
#else
  // The search order is only described here, not carried out: when the lookup of the store
  // changes, this wording has to change with it. The adjacent literals become one before +
  // applies, and the class-type result of RegLocation is what makes + a string concatenation.
  return "The store: the file that the environment variable VELLUM_REGISTRY names, or else\n"
         "$XDG_CONFIG_HOME/vellum/registry.db (~/.config/vellum/registry.db when XDG_CONFIG_HOME\n"
         "is not set). In use now: " +
         vcl::regapi::RegLocation() + "\n";
#endif
}

const char Keys[] =
    "KEY begins with a root, short or long, in any letter case: HKCR, HKCU, HKLM, HKU, HKCC or\n"
    "HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS, HKEY_CURRENT_CONFIG.\n"
    "Options may be written with - or / (-v or /v).\n";

const std::map<std::string, std::string>& Texts() {
  static const std::map<std::string, std::string> texts = {
      {"query",
       "vellumreg query KEY [-v NAME | -ve] [-s] [-t TYPES] [-z] [-se SEP]\n"
       "vellumreg query KEY [-f PATTERN] [-k] [-d] [-c] [-e] [-s] [-t TYPES] [-z] [-se SEP]\n"
       "\n"
       "Shows KEY laid out as reg query lays it out: an empty line, then, when KEY has values,\n"
       "its name and its values, one per line (name, type and data, 4 spaces apart; the\n"
       "default value as (Default)) and an empty line; then the full name of each subkey.\n"
       "  -v NAME  only the value NAME\n"
       "  -ve      only the default value; \"(value not set)\" when KEY has none\n"
       "  -s       every key below KEY too, each with its name, its values and an empty\n"
       "           line; with -v or -ve, the keys at or below KEY that have that value,\n"
       "           then \"End of search: N match(es) found.\"\n"
       "A search lists what matches, then \"End of search: N match(es) found.\" (a search\n"
       "that finds nothing fails, as a missing value does):\n"
       "  -f PATTERN  the text to find in key names, value names and data (as shown here);\n"
       "              * stands for any run of characters, ? for one. Without -f: *\n"
       "  -k          key names only        -d  data only\n"
       "  -c          letter case counts    -e  the whole name or data must match\n"
       "  -t TYPES    only values of these types: names or numbers, separated by commas\n"
       "              (REG_SZ,REG_DWORD); with -t alone, key names are not searched\n"
       "  -z          show each type's number after its name: REG_SZ (1)\n"
       "  -se SEP     the character shown between REG_MULTI_SZ items instead of \\0\n"
       "Data: REG_SZ and REG_EXPAND_SZ as text without the one terminating zero that\n"
       "Windows' tools store (another zero byte as \\0), REG_MULTI_SZ items joined by \\0,\n"
       "REG_DWORD, REG_DWORD_BIG_ENDIAN and REG_QWORD in hex with 0x (each little-endian, as\n"
       "Windows' reg stores them: the type is only a tag), everything else as hex\n"
       "digits. A type without a name is shown as its number in hex (0x1234).\n"
       "Written to a terminal, control characters of names and data are shown escaped\n"
       "(ESC as \\x1b), so that stored text cannot drive the terminal; to a file or a pipe\n"
       "they are written as they are.\n"
       "\n"
       "Examples:\n"
       "  vellumreg query 'HKCU\\Software\\Pelton' -s\n"
       "  vellumreg query 'HKCU\\Software' -f 'pelton*' -k -s\n"
       "  vellumreg query 'HKCU\\Software\\Pelton' -s -t REG_DWORD,REG_QWORD\n"},
      {"add",
       "vellumreg add KEY [-v NAME | -ve] [-t TYPE] [-d DATA] [-s SEP] [-f]\n"
       "\n"
       "Creates KEY (and every missing key above it) and sets a value: the value NAME, or\n"
       "without -v the default value (add KEY alone gives it empty REG_SZ data, as reg does).\n"
       "An existing value is replaced only with -f; without it the tool says so and fails.\n"
       "  -v NAME  the value NAME\n"
       "  -ve      the default value (the same as leaving out -v)\n"
       "  -t TYPE  REG_SZ (the default), REG_EXPAND_SZ, REG_MULTI_SZ, REG_DWORD (also called\n"
       "           REG_DWORD_LITTLE_ENDIAN), REG_DWORD_BIG_ENDIAN, REG_QWORD, REG_BINARY,\n"
       "           REG_NONE, or any type number (decimal or 0x hex)\n"
       "  -d DATA  REG_SZ, REG_EXPAND_SZ, REG_NONE: the text as it is (on Windows, as reg\n"
       "           stores it: with a terminating zero, REG_NONE as UTF-16); REG_MULTI_SZ: items\n"
       "           separated by \\0 (a single \\0 at the end is allowed, an empty item is not);\n"
       "           REG_DWORD, REG_DWORD_BIG_ENDIAN, REG_QWORD: a decimal or 0x hex number,\n"
       "           stored little-endian (a QWORD may be a negative decimal: -1 is all ones;\n"
       "           -0x1 is refused), 0 without -d; other types: hex digits, two per byte (an\n"
       "           odd count starts with a zero nibble). Without -d: empty data.\n"
       "  -s SEP   the character that separates REG_MULTI_SZ items instead of \\0\n"
       "  -f       replace an existing value\n"
       "\n"
       "Examples:\n"
       "  vellumreg add 'HKCU\\Software\\Pelton\\Traffic' -v Interval -t REG_DWORD -d 500\n"
       "  vellumreg add 'HKCU\\Software\\Pelton' -v Paths -t REG_MULTI_SZ -d 'C:\\a\\0C:\\b' -f\n"
       "  vellumreg add 'HKCU\\Software\\Pelton' -v Paths -t REG_MULTI_SZ -d 'C:\\a;C:\\b' -s ';' -f\n"},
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
       "  vellumreg delete 'HKCU\\Software\\Pelton' -v Interval\n"
       "  vellumreg delete 'HKCU\\Software\\Pelton' -f\n"},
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
       "  vellumreg export 'HKCU\\Software\\Pelton' pelton.reg -y\n"
       "  vellumreg export 'HKCU\\Software\\Pelton' - | less\n"},
      {"import",
       "vellumreg import FILE\n"
       "\n"
       "Reads the .reg file FILE (REGEDIT4 or \"Windows Registry Editor Version 5.00\"; UTF-16LE,\n"
       "UTF-8 or 8-bit text) and writes its keys and values: [KEY] creates a key, [-KEY] deletes\n"
       "one with everything below it, \"name\"=- deletes a value. The whole file is checked\n"
       "first and written as one transaction: a file with an error imports nothing, and the\n"
       "error names the line and what is wrong. Value lines below a [-KEY] line change\n"
       "nothing until the next [KEY] line, as on Windows; each is named on standard error.\n"
       "FILE - reads standard input. FILE must be a regular file (or standard input) of at\n"
       "most 1 GiB; a device, FIFO or folder is refused.\n"
       "\n"
       "Examples:\n"
       "  vellumreg import pelton.reg\n"
       "  vellumreg export 'HKCU\\Software\\Pelton' - | vellumreg import -\n"},
      {"protect",
       "vellumreg protect KEY\n"
       "\n"
       "Marks KEY read-only in the embedded store: programs can no longer open it for writing,\n"
       "and its values and subkeys cannot be changed. Not available on the Windows registry.\n"
       "\n"
       "Example:\n"
       "  vellumreg protect 'HKLM\\Software\\Pelton'\n"},
      {"unprotect",
       "vellumreg unprotect KEY\n"
       "\n"
       "Clears the read-only mark that protect set on KEY. Not available on the Windows registry.\n"
       "\n"
       "Example:\n"
       "  vellumreg unprotect 'HKLM\\Software\\Pelton'\n"},
      {"copy",
       "vellumreg copy KEY1 KEY2 [-s] [-f]\n"
       "\n"
       "Copies the values of KEY1 into KEY2, each with its type and its bytes as they are, and\n"
       "creates KEY2 when it is missing. An existing value of KEY2 is replaced only with -f;\n"
       "without it nothing is written when any value would be. A key cannot be copied into\n"
       "itself (with -s, nor into a key below it).\n"
       "  -s  also every key below KEY1, with its values, to the same place below KEY2\n"
       "  -f  replace existing values\n"
       "\n"
       "Example:\n"
       "  vellumreg copy 'HKCU\\Software\\Pelton' 'HKCU\\Software\\Pelton.bak' -s\n"},
      {"compare",
       "vellumreg compare KEY1 KEY2 [-v NAME | -ve] [-s] [-oa | -od | -os | -on]\n"
       "\n"
       "Compares the values of two keys (type and bytes; names without regard to letter case)\n"
       "and the names of their subkeys. Each difference is a line: < for what KEY1 has, > for\n"
       "what KEY2 has, = for what both have alike, then \"Value: KEY  NAME  TYPE  DATA\" or\n"
       "\"Key: KEY\". The last line is \"Result Compared: Identical\" or \"... Different\".\n"
       "  -v NAME  only the value NAME\n"
       "  -ve      only the default value\n"
       "  -s       also every key below them\n"
       "  -oa      show differences and matches\n"
       "  -od      show differences only (the default)\n"
       "  -os      show matches only\n"
       "  -on      show neither, only the result\n"
       "Exit status: 0 when the keys are identical, 2 when they differ, 1 on a failure.\n"
       "\n"
       "Example:\n"
       "  vellumreg compare 'HKCU\\Software\\Pelton' 'HKCU\\Software\\Pelton.bak' -s\n"},
      {"check",
       "vellumreg check\n"
       "\n"
       "Runs the full integrity check of the embedded store: every page, index and record of\n"
       "its file, and that every key and value belongs to a key. Prints ok, or the first\n"
       "problems found, one per line (exit status 1). Not available on the Windows registry.\n"
       "\n"
       "Example:\n"
       "  vellumreg check\n"},
      {"watch",
       "vellumreg watch KEY [-s]\n"
       "\n"
       "Prints each change of KEY's values, by any program, as one line when it happens, until\n"
       "interrupted (Ctrl+C, SIGINT or SIGTERM: exit status 0). A line is the change, the key,\n"
       "and for a value its name, type and data in query's columns, 4 spaces apart:\n"
       "  value added    KEY    NAME    TYPE    DATA\n"
       "  value changed    KEY    NAME    OLDTYPE    OLDDATA    ->    TYPE    DATA\n"
       "  value deleted    KEY    NAME    OLDTYPE    OLDDATA\n"
       "  key added    KEY\n"
       "  key deleted    KEY\n"
       "Writes that follow each other fast may come as one change, with the data at the end.\n"
       "KEY may be missing: its creation is reported, and its deletion; the watch goes on.\n"
       "  -s  every key below KEY too: keys added and deleted, and their values\n"
       "\n"
       "Example:\n"
       "  vellumreg watch 'HKCU\\Software\\Pelton' -s\n"},
  };
  return texts;
}

}  // namespace

std::string OverviewHelp() {
  const std::string text =
      std::string(
          "vellumreg VERB ARGUMENTS: reads and writes the registry.\n"
          "\n"
          "  query KEY [-v NAME | -ve] [-s] [-f PATTERN] [-k] [-d] [-c] [-e] [-t TYPES] [-z]\n"
          "        [-se SEP]                                   show values and keys, search\n"
          "  add KEY [-v NAME | -ve] [-t TYPE] [-d DATA] [-s SEP] [-f]\n"
          "                                                    create a key, set a value\n"
          "  delete KEY [-v NAME | -ve | -va] [-f]             delete a value, values or a key\n"
          "  export KEY FILE [-y] [--unicode]                  write a .reg file\n"
          "  import FILE                                       read a .reg file\n"
          "  copy KEY1 KEY2 [-s] [-f]                          copy values, or a whole tree\n"
          "  compare KEY1 KEY2 [-v NAME | -ve] [-s] [-oa | -od | -os | -on]\n"
          "                                                    compare two keys\n"
          "  protect KEY, unprotect KEY                        set or clear the read-only mark\n"
          "  check                                             check the store file\n"
          "  watch KEY [-s]                                    print changes as they happen\n"
          "\n"
          "vellumreg --store FILE VERB ...: works on the store in FILE instead of the one named\n"
          "below; a new file and its folders are made as the default store's are (mode 0600,\n"
          "folders 0700).\n"
          "\n") +
      Keys +
      "Quote a KEY that holds backslashes in the shell: 'HKCU\\Software\\Pelton'.\n"
      "\n"
      "vellumreg VERB --help explains a verb, vellumreg --version prints the version.\n"
      "Exit status: 0 on success, 1 on failure (also when standard output cannot be\n"
      "written); compare exits with 2 when the keys differ.\n"
      "\n" +
      StoreHelp();
  return text;
}

const std::string& Version() {
  // VELLUMREG_VERSION has to expand to something that + can join to a std::string, such as a
  // quoted literal; a bare 1.2 would not compile. The line break is part of the text, so a caller
  // that prints it adds none.
  static const std::string text = std::string("vellumreg ") + VELLUMREG_VERSION + "\n";
  return text;
}

const std::string& VerbHelp(const std::string& verb) {
  static const std::string none;
  static const std::map<std::string, std::string> full = [] {
    std::map<std::string, std::string> texts;
    for (const auto& [name, text] : Texts()) texts[name] = text + "\n" + Keys;
    return texts;
  }();
  const auto it = full.find(verb);
  return it == full.end() ? none : it->second;
}

}  // namespace vellumreg
