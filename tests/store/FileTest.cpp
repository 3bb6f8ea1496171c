// The store file: where it is, the modes it is created with, and what happens to a file that is
// not a sound store (never replaced, never written, a clear error).
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "RegTestUtil.h"
#include "support/Files.h"
#include "support/TempStore.h"

// Drives the registry calls against real files in temporary folders, then looks at the outcome
// through stat, raw bytes and a directory listing. The connection belongs to the process and not
// to a test, so the order is to set the environment or prepare the file, call RegReconnect, and
// only then make the call under test. EnvScope does this for the tests that pick their own path
// and puts the old environment back. The damaged-file test walks a table of makers, and the last
// test hands the work to a child process and checks what it leaves on disk.
extern char** environ;

using namespace store_test;
namespace fs = std::filesystem;

namespace {

using vellum_test::DamagePages;
using vellum_test::ReadFile;
using vellum_test::WriteFile;

// Keeps only the permission bits, so the result compares directly with values such as 0600.
unsigned Mode(const fs::path& path) {
  struct stat st;
  EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 0777;
}

// Sets environment variables for a scope and puts the previous ones back.
class EnvScope {
 public:
  // A null value unsets the variable, while "" sets it to an empty string; the location test needs
  // both cases.
  void Set(const char* name, const char* value) {
    // Only the first Set of a name saves the old value. A later Set in a loop would otherwise save
    // the value of the previous row, and the destructor would restore that.
    if (!FSaved.count(name)) {
      const char* old = std::getenv(name);
      // Copied into a string because setenv may invalidate the pointer that getenv returned.
      // nullopt records that the variable was not set at all, which differs from empty.
      FSaved[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~EnvScope() {
    for (auto& [name, value] : FSaved) {
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
    // Comes after the loop, so that the next call works from the restored environment and not from
    // the scope's path.
    RegReconnect();
  }

 private:
  std::map<std::string, std::optional<std::string>> FSaved;
};

TEST(StoreLocation, EnvironmentChoosesTheFile) {
  vellum_test::TempDir home;
  const std::string homeDir = home.Path().string();
  // In registry and xdg, null stands for a variable that is not set.
  const struct {
    const char* name;
    const char* registry;
    const char* xdg;
    std::string expected;
  } cases[] = {
      {"VELLUM_REGISTRY names the file", "/x/y/store.db", "/cfg", "/x/y/store.db"},
      {"XDG_CONFIG_HOME", nullptr, "/cfg", "/cfg/vellum/registry.db"},
      {"empty VELLUM_REGISTRY is unset", "", "/cfg", "/cfg/vellum/registry.db"},
      {"no XDG_CONFIG_HOME", nullptr, nullptr, homeDir + "/.config/vellum/registry.db"},
      {"relative XDG_CONFIG_HOME is ignored", nullptr, "rel",
       homeDir + "/.config/vellum/registry.db"},
  };
  EnvScope env;
  env.Set("HOME", homeDir.c_str());
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    env.Set("VELLUM_REGISTRY", row.registry);
    env.Set("XDG_CONFIG_HOME", row.xdg);
    RegReconnect();  // re-reads the environment; RegLocation itself opens nothing
    EXPECT_EQ(RegLocation(), row.expected);
  }
  // HOME was the base in the last two rows, so a missing .config shows that asking for the
  // location creates no folder.
  EXPECT_FALSE(fs::exists(home.Path() / ".config"));
}

TEST(StoreFileModes, FolderAndFilesArePrivateWhateverTheUmask) {
  vellum_test::TempDir dir;
  const fs::path file = dir.Path() / "a" / "b" / "registry.db";
  EnvScope env;
  env.Set("VELLUM_REGISTRY", file.c_str());
  RegReconnect();
  // With a umask of 0 nothing is masked out, so a file created with 0666 would show up as 0666.
  // The modes checked below therefore come from the store's own requests.
  const mode_t old = umask(0);
  Key key = MustCreate(CurrentUser(), "k");  // the first call creates it all
  ASSERT_EQ(SetBytes(key.get(), "v", REG_SZ, "1"), ERROR_SUCCESS);
  umask(old);
  EXPECT_EQ(Mode(dir.Path() / "a"), 0700u);
  EXPECT_EQ(Mode(dir.Path() / "a" / "b"), 0700u);
  EXPECT_EQ(Mode(file), 0600u);
  // These files exist only while a connection is open, so they are checked before any reconnect,
  // with key still open.
  for (const char* suffix : {"-wal", "-shm"}) {
    SCOPED_TRACE(suffix);
    const fs::path side = file.string() + suffix;
    ASSERT_TRUE(fs::exists(side));
    EXPECT_EQ(Mode(side), 0600u);
  }
  EXPECT_EQ(RegLocation(), file.string());
}

TEST(StoreFileModes, AnEmptyFileBecomesAStore) {
  vellum_test::TempStore store;
  RegReconnect();
  // Zero bytes hold no data to lose, so this is accepted, unlike the few bytes of text in the
  // damaged cases.
  WriteFile(store.File(), "");
  Key key = MustCreate(CurrentUser(), "k");
  EXPECT_EQ(SetBytes(key.get(), "v", REG_SZ, "1"), ERROR_SUCCESS);
}

// Files that are not a sound store. Each is made, then the store is asked for a key: the call
// fails with the code given, RegErrorText names the file, and the file is unchanged to the byte.
struct BadFile {
  const char* name;
  std::function<void(const fs::path&)> make;
  LONG code;
};

// Fills a store at the path with 200 keys of 500 bytes each, about 100 KB of values, so that
// cutting or damaging it hits real data pages. Each value repeats its own byte, 0 to 199.
void MakeStoreWithData(const fs::path& path) {
  EnvScope env;
  env.Set("VELLUM_REGISTRY", path.c_str());
  RegReconnect();
  for (int i = 0; i < 200; ++i) {
    Key key = MustCreate(CurrentUser(), "Software\\k" + std::to_string(i));
    ASSERT_EQ(SetBytes(key.get(), "v", REG_BINARY, std::string(500, static_cast<char>(i))),
              ERROR_SUCCESS);
  }
  RegReconnect();  // the last connection's close folds the WAL into the file
}

// Runs SQL on the file through a connection of its own.
void RunOn(const fs::path& path, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

// A sound SQLite file with a table that the store does not use, so SQLite opens it without
// complaint and the store itself has to refuse it.
void MakeForeignDatabase(const fs::path& path) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE notes(x); INSERT INTO notes VALUES(1);", nullptr,
                         nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
}

// A caller that only reads (RegAllowStoreCreation(false)) makes no store: a missing one or an
// empty file reads as an empty registry, refuses writes, and is "no store" to the check; once
// creation is allowed again the store is made as before.
TEST(StoreFileModes, ACallerThatOnlyReadsMakesNoStore) {
  vellum_test::TempDir dir;
  const fs::path missing = dir.Path() / "typo" / "registry.db", empty = dir.Path() / "empty.db";
  WriteFile(empty, "");
  for (const fs::path& file : {missing, empty}) {
    SCOPED_TRACE(file.string());
    ASSERT_EQ(RegAllowStoreCreation(false), ERROR_SUCCESS);
    ASSERT_EQ(RegSetLocation(file.string()), ERROR_SUCCESS);
    Key root;
    EXPECT_EQ(Open(CurrentUser(), "", &root, Access::Read), ERROR_SUCCESS) << "a root is there";
    EXPECT_EQ(SubKeyNames(root.get()), std::vector<std::string>{});
    Key key;
    EXPECT_EQ(Open(CurrentUser(), "Software", &key, Access::Read), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegCreateKey(CurrentUser(), "Software", Access::All, key.out()), ERROR_ACCESS_DENIED);
    std::vector<std::string> problems;
    EXPECT_EQ(RegCheckStore(&problems), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(problems, std::vector<std::string>{"no store at " + file.string()});
    EXPECT_EQ(RegOpenStore(), ERROR_FILE_NOT_FOUND);
    if (file == missing)
      EXPECT_FALSE(fs::exists(missing.parent_path())) << "no folder made";
    else
      EXPECT_EQ(fs::file_size(empty), 0u) << "nothing written into the empty file";
    for (const char* suffix : {"-wal", "-shm", "-journal"})
      EXPECT_FALSE(fs::exists(file.string() + suffix)) << suffix;

    root.Reset();
    ASSERT_EQ(RegAllowStoreCreation(true), ERROR_SUCCESS);
    EXPECT_EQ(RegCreateKey(CurrentUser(), "Software", Access::All, key.out()), ERROR_SUCCESS);
    key.Reset();
    EXPECT_EQ(RegOpenStore(), ERROR_SUCCESS);
  }
  ASSERT_EQ(RegSetLocation(""), ERROR_SUCCESS);
  EXPECT_GT(fs::file_size(empty), 0u);
}

TEST(DamagedStore, IsReportedAndNeverWritten) {
  const BadFile cases[] = {
      {"random bytes",
       [](const fs::path& p) {
         std::mt19937 random(42);
         std::string bytes(64 * 1024, '\0');
         for (char& c : bytes) c = static_cast<char>(random());
         WriteFile(p, bytes);
       },
       ERROR_BADDB},
      {"a few bytes", [](const fs::path& p) { WriteFile(p, "SQLite"); }, ERROR_BADDB},
      {"truncated store",
       [](const fs::path& p) {
         MakeStoreWithData(p);
         fs::resize_file(p, fs::file_size(p) / 2);
       },
       ERROR_BADDB},
      {"store cut inside its header",
       [](const fs::path& p) {
         MakeStoreWithData(p);
         fs::resize_file(p, 60);
       },
       ERROR_BADDB},
      {"store with damaged pages",
       [](const fs::path& p) {
         MakeStoreWithData(p);
         DamagePages(p);
       },
       ERROR_BADDB},
      {"another program's database", MakeForeignDatabase, ERROR_BADDB},
      {"a store's marks over the wrong tables",
       [](const fs::path& p) {
         sqlite3* db = nullptr;
         ASSERT_EQ(sqlite3_open(p.c_str(), &db), SQLITE_OK);
         ASSERT_EQ(sqlite3_exec(db,
                                "CREATE TABLE keys(id INTEGER PRIMARY KEY, other BLOB);"
                                "CREATE TABLE vals(key INTEGER, data BLOB);"
                                "PRAGMA application_id = 1448232263; PRAGMA user_version = 2;",
                                nullptr, nullptr, nullptr),
                   SQLITE_OK);
         sqlite3_close(db);
       },
       ERROR_BADDB},
      // The same in WAL mode, as the store's own files are, which the working connection
      // examines itself.
      {"a store's marks over the wrong tables, in WAL mode",
       [](const fs::path& p) {
         RunOn(p,
               "PRAGMA journal_mode = WAL;"
               "CREATE TABLE keys(id INTEGER PRIMARY KEY, other BLOB);"
               "CREATE TABLE vals(key INTEGER, data BLOB);"
               "PRAGMA application_id = 1448232263; PRAGMA user_version = 3;");
       },
       ERROR_BADDB},
      {"a store with another program's trigger on its values",
       [](const fs::path& p) {
         MakeStoreWithData(p);
         RunOn(p,
               "CREATE TRIGGER elsewhere AFTER INSERT ON vals BEGIN"
               " INSERT INTO nowhere VALUES(NEW.key); END;");
       },
       ERROR_BADDB},
      {"a folder", [](const fs::path& p) { fs::create_directory(p); }, ERROR_CANTOPEN},
  };
  for (const BadFile& row : cases) {
    SCOPED_TRACE(row.name);
    vellum_test::TempStore store;
    RegReconnect();
    row.make(store.File());
    const bool isFolder = fs::is_directory(store.File());
    const std::string before = isFolder ? "" : ReadFile(store.File());
    const auto sideFiles = [&] {
      std::vector<std::string> names;
      for (const auto& entry : fs::directory_iterator(store.Dir()))
        names.push_back(entry.path().filename());
      std::sort(names.begin(), names.end());
      return names;
    };
    const auto filesBefore = sideFiles();
    RegReconnect();
    Key key;
    EXPECT_EQ(RegCreateKey(CurrentUser(), "k", Access::All, key.out()), row.code);
    // Every later call fails the same way; nothing is ever written.
    EXPECT_EQ(SetBytes(CurrentUser(), "v", REG_SZ, "x"), row.code);
    const std::string text = RegErrorText(row.code);
    EXPECT_NE(text.find(store.File().string()), std::string::npos) << text;
    if (!isFolder) {
      EXPECT_TRUE(ReadFile(store.File()) == before) << "the file was changed";
    }
    EXPECT_EQ(sideFiles(), filesBefore);
    RegReconnect();
  }
}

// A store short by only its last page still opens in SQLite, which would then write into the
// pages it has and lose the rest for good: it is refused before SQLite sees it, with the reason,
// also for a write to a key whose page is still there.
TEST(DamagedStore, AStoreCutByItsLastPageIsRefusedBeforeAnyWrite) {
  vellum_test::TempStore store;
  RegReconnect();
  MakeStoreWithData(store.File());
  const std::string whole = ReadFile(store.File());
  const size_t pageSize = (static_cast<unsigned char>(whole[16]) << 8) |
                          static_cast<unsigned char>(whole[17]);
  ASSERT_GT(whole.size(), 4 * pageSize);
  const std::string cut = whole.substr(0, whole.size() - pageSize);
  WriteFile(store.File(), cut);
  RegReconnect();
  // The first key made: its rows are on the first pages, which the cut left.
  Key key;
  EXPECT_EQ(RegOpenKey(CurrentUser(), "Software\\k0", Access::All, key.out()), ERROR_BADDB);
  EXPECT_EQ(SetBytes(CurrentUser(), "v", REG_SZ, "x"), ERROR_BADDB);
  const std::string text = RegErrorText(ERROR_BADDB);
  EXPECT_NE(text.find("truncated"), std::string::npos) << text;
  EXPECT_NE(text.find(store.File().string()), std::string::npos) << text;
  EXPECT_TRUE(ReadFile(store.File()) == cut) << "the file was changed";
  RegReconnect();
}

TEST(DamagedStore, ErrorTextExplains) {
  vellum_test::TempStore store;
  RegReconnect();
  MakeForeignDatabase(store.File());
  Key key;
  ASSERT_EQ(Open(CurrentUser(), "", &key), ERROR_BADDB);
  const std::string text = RegErrorText(ERROR_BADDB);
  // The text has to carry both the general message and the particular cause.
  EXPECT_NE(text.find("damaged or is not a registry store"), std::string::npos) << text;
  EXPECT_NE(text.find("another program's database"), std::string::npos) << text;
}

TEST(DamagedStore, ARepairedFileIsUsedAfterReconnect) {
  vellum_test::TempStore store;
  RegReconnect();
  WriteFile(store.File(), "not a database at all, not even close to one");
  Key key;
  ASSERT_EQ(Open(CurrentUser(), "", &key), ERROR_BADDB);
  // The bad file is removed, not mended, so the success below comes from a new store made at the
  // free path.
  fs::remove(store.File());
  RegReconnect();
  EXPECT_EQ(Open(CurrentUser(), "", &key), ERROR_SUCCESS);
}

// A process that leaves closes its connection, so that the last one to leave folds the WAL
// back into the store file and removes the files beside it: the file alone is then the store.
TEST(StoreFileModes, TheLastProcessToLeaveLeavesTheFileAlone) {
  vellum_test::TempStore store;
  // An open connection here would keep the child from being the last to leave, and the side files
  // would stay.
  RegReconnect();  // this process keeps no connection
  // posix_spawn takes an array of non-const char pointers, hence writable arrays in place of
  // literals.
  char create[] = "create";
  char path[] = "k\\sub";
  char* args[] = {const_cast<char*>(STORE_WORKER), create, path, nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, STORE_WORKER, nullptr, nullptr, args, environ), 0);
  int status = 0;
  // The child must have exited before the files are checked, since its exit is what folds the WAL.
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_FALSE(fs::exists(store.File().string() + "-wal"));
  EXPECT_FALSE(fs::exists(store.File().string() + "-shm"));
  Key key;
  // Comes after the existence checks because opening the store can create the side files again.
  // Finding the key proves that the child's write reached the main file.
  EXPECT_EQ(Open(CurrentUser(), "k\\sub", &key), ERROR_SUCCESS);
}

}  // namespace
