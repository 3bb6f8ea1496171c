// The store's file modes whatever the umask; names and data that look like SQL, which must
// round-trip exactly and leave the schema as it was; and hostile .reg files given to vellumreg
// import, which must stay within memory bounded by the file's size and fail cleanly where the
// format is broken.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vcl/Classes.h>
#include <vcl/regapi/RegApi.h>
#include <vellum/Tvellum.h>

#include "Child.h"
#include "StoreProbe.h"
#include "support/Platform.h"
#include "support/TempStore.h"
#include "support/Text.h"

namespace {

namespace fs = std::filesystem;
namespace regapi = vcl::regapi;
using vellum_test::Repeat;
using vellum_test::Utf16Le;

unsigned ModeOf(const fs::path& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return 0xFFFF;
  return st.st_mode & 07777;
}

// Points VELLUM_REGISTRY at a file of our choosing for the scope.
class StoreAt {
 public:
  explicit StoreAt(const fs::path& file) {
    const char* old = std::getenv("VELLUM_REGISTRY");
    FOld = old ? old : "";
    setenv("VELLUM_REGISTRY", file.c_str(), 1);
    regapi::RegReconnect();
  }
  ~StoreAt() {
    regapi::RegReconnect();
    setenv("VELLUM_REGISTRY", FOld.c_str(), 1);
  }

 private:
  std::string FOld;
};

TEST(StoreFiles, FolderIsPrivateAndFilesTooWhateverTheUmask) {
  VELLUM_SKIP_ON_WIN32("file modes of the embedded store");
  for (const mode_t mask : {0000, 0022, 0002, 0077}) {
    SCOPED_TRACE("umask " + std::to_string(mask));
    vellum_test::TempDir dir;
    const fs::path folder = dir.Path() / "config" / "vellum";
    const fs::path file = folder / "registry.db";
    const mode_t previous = umask(mask);
    {
      StoreAt at(file);
      vellum::TVellum component(nullptr);
      component.SetString("Modes\\Name", "value");  // the connection stays open: WAL and shm exist
      ASSERT_EQ(component.GetString("Modes\\Name", ""), "value");
      EXPECT_EQ(ModeOf(dir.Path() / "config"), 0700u);
      EXPECT_EQ(ModeOf(folder), 0700u);
      for (const char* suffix : {"", "-wal", "-shm"}) {
        SCOPED_TRACE(std::string("file") + suffix);
        EXPECT_EQ(ModeOf(fs::path(file.string() + suffix)), 0600u);
      }
    }
    umask(previous);
  }
}

// Names and data full of quotes, semicolons, comment marks and SQL keywords.
const char* const HostileTexts[] = {
    "'",
    "''",
    "\"",
    "'; DROP TABLE keys; --",
    "\"; DELETE FROM values_; --",
    "x' OR '1'='1",
    "Robert'); DROP TABLE sqlite_master;--",
    "/* comment */ SELECT * FROM sqlite_master",
    "%s %d %n ?1 :name @name $name",
    "; ATTACH DATABASE '/tmp/evil.db' AS evil; --",
    "\x01\x02\x7f\x80\xff'\"",
    "PRAGMA writable_schema = 1; UPDATE sqlite_master SET sql = ''",
};

TEST(SqlLookingText, RoundTripsExactlyAndLeavesTheSchemaAlone) {
  VELLUM_SKIP_ON_WIN32("the embedded store's schema");
  vellum_test::TempStore store;
  {
    vellum::TVellum component(nullptr);
    component.SetString("Plain\\Start", "x");
  }
  const std::vector<std::string> schemaBefore = reliability::Schema(store.File().string());
  ASSERT_FALSE(schemaBefore.empty());

  vellum::TVellum component(nullptr);
  component.SetSubKey("Hostile");
  for (size_t row = 0; row < std::size(HostileTexts); ++row) {
    const std::string text = HostileTexts[row];
    SCOPED_TRACE("row " + std::to_string(row) + ": " + text);
    // The text as a key, as a value name, and as the data; through the component and the API.
    component.SetString(text + "\\" + text, text + "|data \\ \\\\ '\\'");
    EXPECT_EQ(component.GetString(text + "\\" + text, "<missing>"), text + "|data \\ \\\\ '\\'");
    vcl::TStringList list;
    list.Add(text);
    list.Add(text + "," + text);
    component.SetStrings(text + "\\list", list);
    vcl::TStringList back;
    component.GetStrings(text + "\\list", back);
    EXPECT_EQ(back.CommaText(), list.CommaText());
    regapi::HKEY key = nullptr;
    ASSERT_EQ(regapi::RegCreateKey(regapi::RootHandle(regapi::Root::CurrentUser),
                                   "Hostile\\api\\" + text, regapi::Access::All, &key),
              regapi::ERROR_SUCCESS);
    ASSERT_EQ(regapi::RegSetValue(key, text, regapi::REG_BINARY,
                                  reinterpret_cast<const uint8_t*>(text.data()),
                                  static_cast<uint32_t>(text.size())),
              regapi::ERROR_SUCCESS);
    std::string name;
    EXPECT_EQ(regapi::RegEnumValue(key, 0, &name), regapi::ERROR_SUCCESS);
    EXPECT_EQ(name, text);
    regapi::RegCloseKey(key);
    const std::optional<reliability::RawValue> raw =
        reliability::ReadRaw("Hostile\\api\\" + text, text);
    ASSERT_TRUE(raw.has_value());
    EXPECT_EQ(raw->Text(), text);
  }
  // Every key came back under its own name, and nothing else appeared.
  vcl::TStringList keys;
  component.SetOnGetAllNewLevel([&](vcl::TObject*, const std::string& Key, int32_t Level, bool&) {
    if (Level == 1) keys.Add(Key);
  });
  component.GetAll("Hostile", 1);
  EXPECT_EQ(keys.Count(), static_cast<int>(std::size(HostileTexts)) + 1);  // and "api"
  for (const char* text : HostileTexts) EXPECT_GE(keys.IndexOf(text), 0) << text;
  vellum::TVellum plain(nullptr);
  EXPECT_EQ(plain.GetString("Plain\\Start", "<missing>"), "x");

  regapi::RegReconnect();
  EXPECT_EQ(reliability::Schema(store.File().string()), schemaBefore);
  EXPECT_EQ(reliability::IntegrityCheck(store.File().string()), "ok");
  EXPECT_FALSE(fs::exists("/tmp/evil.db"));
}

// ---- hostile .reg files ----

struct Hostile {
  std::string name;
  std::function<std::string()> make;
  bool imports;           // a well-formed file, however big
  std::string errorPart;  // for a broken one: what the one error line says
  // Peak RSS may grow by at most this many times the file's size (and 16 MiB). The file is
  // read whole and checked to its end before anything is written; then, one line at a time,
  // the line's text, its decoded data, and SQLite's copies of it while it binds and writes the
  // value. A UTF-16 file's text turns into up to 1.5 times as many bytes of UTF-8.
  int maxFactor = 8;
};

std::vector<Hostile> HostileFiles() {
  std::vector<Hostile> files;
  const std::string head = "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Hostile]\r\n";
  files.push_back({"a 48 MiB line",
                   [=] { return head + "\"big\"=\"" + std::string(48u << 20, 'a') + "\"\r\n"; },
                   true, ""});
  files.push_back({"a 48 MiB line without its end",
                   [=] { return head + "\"big\"=\"" + std::string(48u << 20, 'a'); }, false,
                   "line 4: an unterminated string"});
  files.push_back(
      {"a 32 MiB hex line",
       [=] { return head + "\"bin\"=hex:" + Repeat("ab,", (32u << 20) / 3) + "cd\r\n"; }, true,
       ""});
  files.push_back({"keys 100000 levels deep",
                   [] {
                     return "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER" + Repeat("\\k", 100000) +
                            "]\r\n\"v\"=\"x\"\r\n";
                   },
                   false, "line 3: "});
  files.push_back(
      {"a key name of a million characters",
       [] { return "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\" + std::string(1u << 20, 'n') + "]\r\n"; },
       false, "line 3: "});
  files.push_back({"a value name of a million characters",
                   [=] { return head + "\"" + std::string(1u << 20, 'n') + "\"=\"x\"\r\n"; }, false,
                   "line 4: "});
  files.push_back({"a million values",
                   [=] {
                     std::string many = head;
                     many.reserve(32u << 20);
                     for (int i = 0; i < 1000000; ++i)
                       many += "\"v" + std::to_string(i) + "\"=dword:0000002a\r\n";
                     return many;
                   },
                   true, "", 3});
  const std::u16string surrogates =
      u"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Hostile\xD800]\r\n\"a\xDC00\"=\"\xDFFF\xD800x\"\r\n";
  files.push_back({"UTF-16 with lone surrogates", [=] { return Utf16Le(surrogates); }, false,
                   "line 3: a lone UTF-16 surrogate 0xD800 in the key name"});
  files.push_back(
      {"UTF-16 cut in the middle of a character",
       [] {
         return Utf16Le(
                    u"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Hostile]\r\n") +
                "\x41";
       },
       false, "the file ends in the middle of a UTF-16 character"});
  files.push_back(
      {"UTF-16 in a file of a million unpaired surrogates",
       [] {
         return Utf16Le(
             u"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Hostile]\r\n\"s\"=\"" +
             std::u16string(1u << 20, u'\xDBFF') + u"\"\r\n");
       },
       false, "line 4: a lone UTF-16 surrogate 0xDBFF in the string", 14});
  files.push_back(
      {"binary noise after the header",
       [] { return "REGEDIT4\r\n" + Repeat(std::string("\x00\xff\x5b\x22\x3d", 5), 200000); },
       false, "line 2: "});
  return files;
}

TEST(HostileImport, MemoryStaysBoundedByTheFileAndBrokenFilesFailCleanly) {
  VELLUM_SKIP_ON_WIN32("runs the vellumreg program on the embedded store");
  vellum_test::TempDir dir;
  const fs::path small = dir.Path() / "small.reg";
  std::ofstream(small, std::ios::binary)
      << "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Small]\r\n\"v\"=\"x\"\r\n";
  regapi::RegReconnect();  // vellumreg writes the file from its own process
  const auto Import = [&](const fs::path& file) {
    // Through the small writer program: see its "measure" mode.
    const std::string result = (dir.Path() / "measure.txt").string();
    reliability::RunResult run =
        reliability::RunToEnd(WRITER_PROGRAM,
                              {"measure", result, VELLUMREG_PROGRAM, "import", file.string()});
    std::ifstream in(result);
    in >> run.status >> run.maxRssKiB;
    return run;
  };
  // Each import in a fresh store of its own: what an earlier file left must not count.
  std::unique_ptr<vellum_test::TempStore> store = std::make_unique<vellum_test::TempStore>();
  const reliability::RunResult base = Import(small);
  ASSERT_EQ(base.status, 0) << base.err;

  for (const Hostile& h : HostileFiles()) {
    SCOPED_TRACE(h.name);
    const fs::path file = dir.Path() / "hostile.reg";
    store.reset();
    store = std::make_unique<vellum_test::TempStore>();
    size_t size = 0;
    {
      const std::string bytes = h.make();
      size = bytes.size();
      std::ofstream out(file, std::ios::binary);
      out << bytes;
    }
    const reliability::RunResult run = Import(file);
    const long fileKiB = static_cast<long>(size / 1024);
    const long grownKiB = run.maxRssKiB - base.maxRssKiB;
    std::printf(
        "%s: file %ld KiB, exit %d, peak RSS %ld KiB (%+ld KiB over a tiny import, %.2f x the file)\n",
        h.name.c_str(), fileKiB, run.status, run.maxRssKiB, grownKiB,
        fileKiB ? static_cast<double>(grownKiB) / static_cast<double>(fileKiB) : 0.0);
#if !defined(__SANITIZE_ADDRESS__)
    // The file is read whole; then one line's decoded data and SQLite's copy of it. A
    // reader that kept every line, or built a tree of the file, would go far past this.
    EXPECT_LE(grownKiB, h.maxFactor * fileKiB + 16 * 1024)
        << "peak RSS " << run.maxRssKiB << " KiB";
#endif
    if (h.imports) {
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_EQ(run.err, "");
    } else {
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.err.rfind("vellumreg: ", 0), 0u) << run.err.substr(0, 300);
      EXPECT_EQ(run.err.find('\n'), run.err.size() - 1)
          << "not one line: " << run.err.substr(0, 300);
      EXPECT_NE(run.err.find(h.errorPart), std::string::npos) << run.err.substr(0, 300);
      EXPECT_NE(run.err.find("(nothing imported)"), std::string::npos) << run.err.substr(0, 300);
      EXPECT_LT(run.err.size(), 1000u) << "the error line repeats the hostile input";
    }
    if (std::filesystem::exists(store->File())) {
      EXPECT_EQ(reliability::IntegrityCheck(store->File().string()), "ok");
    }
  }
}

}  // namespace
