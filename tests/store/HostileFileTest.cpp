// The store under a careless or hostile user: its file deleted or replaced while a program runs,
// a path that is not a file, trees deeper than the registry allows, damage met by a statement,
// and the texts that say what is wrong with a path.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "OtherConnection.h"
#include "RegTestUtil.h"
#include "support/Files.h"
#include "support/TempStore.h"

extern char** environ;

using namespace store_test;
namespace fs = std::filesystem;

namespace {

using vellum_test::ReadFile;
using vellum_test::WriteFile;

// The store's file deleted, renamed away or replaced under a running program: every write goes
// to the file that the path names at the time of the write, reads see that file, and handles
// opened in the old file find their keys gone.
TEST(StoreFileMoved, WritesAndReadsFollowThePath) {
  const struct {
    const char* name;
    std::function<void(const fs::path& file, const fs::path& dir)> act;
    const char* seenAfter;  // a key that the file at the path holds after the act, or null
  } rows[] = {
      {"deleted", [](const fs::path& file, const fs::path&) { fs::remove(file); }, nullptr},
      {"deleted with its WAL files",
       [](const fs::path& file, const fs::path&) {
         for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(file.string() + suffix);
       },
       nullptr},
      {"renamed away",
       [](const fs::path& file, const fs::path& dir) { fs::rename(file, dir / "away.db"); },
       nullptr},
      {"replaced by another store",
       [](const fs::path& file, const fs::path& dir) { fs::rename(dir / "other.db", file); },
       "FromOther"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    vellum_test::TempStore store;
    MakeStoreAt(store.Dir() / "other.db", "FromOther");
    Key old = MustCreate(CurrentUser(), "Before");
    ASSERT_EQ(SetBytes(old.get(), "v", REG_SZ, "1"), ERROR_SUCCESS);
    row.act(store.File(), store.Dir());
    // Past the read span of the calls before (at most 2 ms), whose reads share one state.
    usleep(5000);

    if (row.seenAfter) {
      EXPECT_TRUE(HasKey(row.seenAfter)) << "reads see the file at the path";
    }
    EXPECT_FALSE(HasKey("Before")) << "reads see the file at the path";
    { Key after = MustCreate(CurrentUser(), "After"); }
    ASSERT_TRUE(fs::exists(store.File()));
    EXPECT_TRUE(FileHasKeyNamed(store.File(), "After")) << "the write reached the path's file";
    EXPECT_EQ(SetBytes(old.get(), "v", REG_SZ, "2"), ERROR_KEY_DELETED);
    std::string bytes;
    EXPECT_EQ(GetBytes(old.get(), "v", &bytes), ERROR_KEY_DELETED);
    EXPECT_EQ(RegCloseKey(old.Release()), ERROR_SUCCESS);
    std::vector<std::string> problems;
    EXPECT_EQ(RegCheckStore(&problems), ERROR_SUCCESS) << (problems.empty() ? "" : problems[0]);
    if (fs::exists(store.Dir() / "away.db")) {
      EXPECT_TRUE(FileHasKeyNamed(store.Dir() / "away.db", "Before")) << "the file keeps its own";
      EXPECT_FALSE(FileHasKeyNamed(store.Dir() / "away.db", "After"));
    }
    RegReconnect();
  }
}

// A batch whose file is replaced before it commits cannot land: its commit says so, and the
// next write goes to the new file.
TEST(StoreFileMoved, ABatchWrittenIntoAMovedFileFailsToCommit) {
  vellum_test::TempStore store;
  { Key key = MustCreate(CurrentUser(), "Before"); }
  ASSERT_EQ(RegBeginTransaction(), ERROR_SUCCESS);
  { Key key = MustCreate(CurrentUser(), "InBatch"); }
  fs::rename(store.File(), store.Dir() / "away.db");
  EXPECT_EQ(RegCommitTransaction(), ERROR_REGISTRY_IO_FAILED);
  EXPECT_NE(RegErrorText(ERROR_REGISTRY_IO_FAILED).find("deleted or replaced"), std::string::npos);
  { Key key = MustCreate(CurrentUser(), "After"); }
  EXPECT_TRUE(FileHasKeyNamed(store.File(), "After"));
  EXPECT_FALSE(FileHasKeyNamed(store.File(), "InBatch"));
  EXPECT_FALSE(HasKey("InBatch"));
}

// Two processes on one store whose file is deleted: each goes on in the new store at the path,
// and neither removes the other's WAL files there, so no write of either is lost.
TEST(StoreFileMoved, TwoProcessesBothGoOnInTheNewFile) {
  vellum_test::TempStore store;
  { Key key = MustCreate(CurrentUser(), "Before"); }
  int toChild[2], fromChild[2];
  ASSERT_EQ(pipe(toChild), 0);
  ASSERT_EQ(pipe(fromChild), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
  posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
  for (int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1]})
    posix_spawn_file_actions_addclose(&actions, fd);
  char* args[] = {const_cast<char*>(STORE_WORKER), const_cast<char*>("serve"), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, STORE_WORKER, &actions, nullptr, args, environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  close(toChild[0]);
  close(fromChild[1]);
  FILE* answers = fdopen(fromChild[0], "r");
  const auto childCreates = [&](const std::string& path) {
    const std::string line = path + "\n";
    if (write(toChild[1], line.data(), line.size()) != static_cast<ssize_t>(line.size())) return -1;
    char answer[32];
    return std::fgets(answer, sizeof answer, answers) ? std::atoi(answer) : -1;
  };

  EXPECT_EQ(childCreates("FromChild1"), 0);  // the child has the store open now
  fs::remove(store.File());
  usleep(5000);                                           // past the read span of the calls before
  { Key key = MustCreate(CurrentUser(), "FromParent"); }  // a new store at the path
  EXPECT_EQ(childCreates("FromChild2"), 0);
  { Key key = MustCreate(CurrentUser(), "FromParent2"); }
  usleep(5000);
  EXPECT_TRUE(HasKey("FromChild2"));
  EXPECT_FALSE(HasKey("FromChild1"));
  close(toChild[1]);
  fclose(answers);
  int status = -1;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  RegReconnect();  // the last connection folds the WAL into the file
  for (const char* name : {"FromParent", "FromChild2", "FromParent2"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(FileHasKeyNamed(store.File(), name));
  }
  EXPECT_FALSE(FileHasKeyNamed(store.File(), "Before"));
  std::vector<std::string> problems;
  EXPECT_EQ(RegCheckStore(&problems), ERROR_SUCCESS) << (problems.empty() ? "" : problems[0]);
}

// Runs `body` in a child process with a time limit, so that a call that blocks fails the test
// instead of hanging it. The child's exit status is the body's result (0 for success).
int RunInChild(const std::function<int()>& body, int seconds, bool* timedOut) {
  *timedOut = false;
  RegReconnect();  // no connection may cross the fork
  const pid_t pid = fork();
  if (pid == 0) _exit(body());
  for (int waited = 0; waited < seconds * 100; ++waited) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
    usleep(10000);
  }
  *timedOut = true;
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return -1;
}

// A path that names something other than a file is refused at once, and left as it is.
TEST(NotARegularFile, IsRefusedAtOnce) {
  const struct {
    const char* name;
    std::function<fs::path(const fs::path& dir)> make;
  } rows[] = {
      {"FIFO",
       [](const fs::path& dir) {
         EXPECT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
         return dir / "fifo";
       }},
      {"symlink to a FIFO",
       [](const fs::path& dir) {
         EXPECT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
         fs::create_symlink(dir / "fifo", dir / "link");
         return dir / "link";
       }},
      {"directory",
       [](const fs::path& dir) {
         fs::create_directory(dir / "folder");
         return dir / "folder";
       }},
      {"socket",
       [](const fs::path& dir) {
         const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         const std::string path = (dir / "socket").string();
         path.copy(address.sun_path, sizeof address.sun_path - 1);
         EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
         close(fd);
         return dir / "socket";
       }},
      {"character device", [](const fs::path&) { return fs::path("/dev/null"); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    vellum_test::TempDir dir;
    const fs::path target = row.make(dir.Path());
    const auto type = fs::symlink_status(target).type();
    bool timedOut = false;
    const int result = RunInChild(
        [&] {
          setenv("VELLUM_REGISTRY", target.c_str(), 1);
          RegReconnect();
          Key key;
          if (RegCreateKey(CurrentUser(), "k", Access::All, key.out()) != ERROR_CANTOPEN) return 1;
          if (RegOpenStore() != ERROR_CANTOPEN) return 2;
          if (RegErrorText(ERROR_CANTOPEN).find("not a regular file") == std::string::npos)
            return 3;
          return 0;
        },
        10, &timedOut);
    EXPECT_FALSE(timedOut) << "the store waited on the path";
    EXPECT_EQ(result, 0) << "1: wrong code, 2: RegOpenStore, 3: text";
    EXPECT_EQ(fs::symlink_status(target).type(), type) << "the path was changed";
    for (const char* suffix : {"-wal", "-shm", "-journal"})
      EXPECT_FALSE(fs::exists(target.string() + suffix)) << suffix;
  }
}

// Keys at most 512 levels below their root, as on Windows, whether made in one call or level
// by level; nothing of a refused path is made.
TEST(KeyDepth, CreationStopsAt512Levels) {
  const auto path = [](size_t levels) {
    std::string text;
    for (size_t i = 0; i < levels; ++i) text += i ? "\\d" : "d";
    return text;
  };
  const struct {
    const char* name;
    size_t existing;  // levels made first
    size_t total;     // then the path of this many levels is created in one call
    LONG code;
  } rows[] = {
      {"512 in one call", 0, 512, ERROR_SUCCESS},
      {"513 in one call", 0, 513, ERROR_INVALID_PARAMETER},
      {"one below 511", 511, 512, ERROR_SUCCESS},
      {"one below 512", 512, 513, ERROR_INVALID_PARAMETER},
      {"several below 500", 500, 520, ERROR_INVALID_PARAMETER},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    vellum_test::TempStore store;
    if (row.existing) MustCreate(CurrentUser(), path(row.existing));
    Key key;
    EXPECT_EQ(RegCreateKey(CurrentUser(), path(row.total), Access::All, key.out()), row.code);
    if (row.code != ERROR_SUCCESS) {
      EXPECT_NE(RegErrorText(row.code).find("512 levels"), std::string::npos);
      EXPECT_FALSE(HasKey(path(row.existing + 1)));
    } else {
      EXPECT_TRUE(HasKey(path(row.total)));
    }
  }
  // Through a handle deep down, one level at a time.
  vellum_test::TempStore store;
  Key deep = MustCreate(CurrentUser(), path(510));
  Key next;
  EXPECT_EQ(RegCreateKey(deep.get(), "a\\b", Access::All, next.out()), ERROR_SUCCESS);
  EXPECT_EQ(RegCreateKey(next.get(), "c", Access::All, deep.out()), ERROR_INVALID_PARAMETER);
}

// A tree far deeper than that (a store written before the limit, or by hand) still reads,
// checks and deletes: no walk in the store recurses as deep as the tree.
TEST(KeyDepth, ATreeFarDeeperStillWorks) {
  vellum_test::TempStore store;
  { Key key = MustCreate(CurrentUser(), "Deep"); }
  RegReconnect();
  constexpr int Levels = 40000;
  // One chain of keys "d", each the parent of the next, below Deep.
  QueryOther(store.File(),
             "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                 std::to_string(Levels) +
                 "), base(b) AS (SELECT id FROM keys WHERE name = CAST('Deep' AS BLOB))"
                 " INSERT INTO keys(id, parent, name, folded) SELECT b + i, b + i - 1, x'64',"
                 " x'44' FROM n, base");
  ASSERT_EQ(QueryOther(store.File(), "SELECT count(*) FROM keys"), std::to_string(Levels + 6));
  std::vector<std::string> problems;
  EXPECT_EQ(RegCheckStore(&problems), ERROR_SUCCESS) << (problems.empty() ? "" : problems[0]);
  std::string path = "Deep";
  for (int i = 0; i < Levels; ++i) path += "\\d";
  Key deep;
  ASSERT_EQ(Open(CurrentUser(), path, &deep), ERROR_SUCCESS);
  Key more;
  EXPECT_EQ(RegCreateKey(deep.get(), "more", Access::All, more.out()), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegCreateKey(CurrentUser(), "Deep\\d\\more", Access::All, more.out()), ERROR_SUCCESS);
  more.Reset();
  deep.Reset();
  EXPECT_EQ(RegDeleteTree(CurrentUser(), "Deep"), ERROR_SUCCESS);
  EXPECT_EQ(QueryOther(store.File(), "SELECT count(*) FROM keys"), "5");
}

// Damage that a statement meets is remembered: nothing more is written into that file in this
// process (after a reconnect too), while a new file at the path is written again.
TEST(DamageMet, StopsEveryLaterWrite) {
  vellum_test::TempStore store;
  const std::string big(300 * 1024, 'Q');
  {
    Key key = MustCreate(CurrentUser(), "Big");
    ASSERT_EQ(SetBytes(key.get(), "blob", REG_BINARY, big), ERROR_SUCCESS);
    key = MustCreate(CurrentUser(), "Small");
    ASSERT_EQ(SetBytes(key.get(), "v", REG_SZ, "sound"), ERROR_SUCCESS);
  }
  RegReconnect();
  // Garbage over the middle of the large value's overflow pages, nowhere else.
  std::string bytes = ReadFile(store.File());
  const size_t start = bytes.find(std::string(4000, 'Q'));
  ASSERT_NE(start, std::string::npos);
  const size_t middle = (start + 100 * 1024) / 4096 * 4096;
  for (size_t i = middle; i < middle + 3 * 4096; ++i) bytes[i] = '\x5a';
  WriteFile(store.File(), bytes);

  RegReconnect();
  Key damaged;
  ASSERT_EQ(Open(CurrentUser(), "Big", &damaged), ERROR_SUCCESS);
  std::string data;
  EXPECT_EQ(GetBytes(damaged.get(), "blob", &data), ERROR_BADDB);

  // Writes that would touch only sound pages (the keys) are refused as well.
  Key made;
  EXPECT_EQ(RegCreateKey(CurrentUser(), "New", Access::All, made.out()), ERROR_BADDB);
  EXPECT_NE(RegErrorText(ERROR_BADDB).find("damaged"), std::string::npos);
  EXPECT_EQ(RegSetKeyReadOnly(damaged.get(), true), ERROR_BADDB);
  EXPECT_EQ(SetBytes(damaged.get(), "w", REG_SZ, "more"), ERROR_BADDB);
  EXPECT_EQ(RegBeginTransaction(), ERROR_BADDB);
  EXPECT_EQ(RegOpenStore(), ERROR_BADDB);
  Key small;
  EXPECT_EQ(Open(CurrentUser(), "Small", &small, Access::Read), ERROR_SUCCESS) << "reads go on";
  small.Reset();
  damaged.Reset();
  RegReconnect();
  EXPECT_EQ(RegCreateKey(CurrentUser(), "New", Access::All, made.out()), ERROR_BADDB)
      << "after a reconnect";
  RegReconnect();
  EXPECT_EQ(QueryOther(store.File(), "SELECT count(*) FROM keys WHERE name = CAST('New' AS BLOB)"),
            "0");
  EXPECT_EQ(QueryOther(store.File(), "SELECT sum(readonly) FROM keys"), "0");

  // A new store in its place is written again.
  fs::remove(store.File());
  RegReconnect();
  EXPECT_EQ(RegCreateKey(CurrentUser(), "New", Access::All, made.out()), ERROR_SUCCESS);
}

// What RegOpenStore and RegErrorText say about a path that cannot be used, and that nothing is
// left behind for it. Runs as nobody when the tests run as root, whom no folder refuses.
TEST(StorePathText, SaysWhatIsWrong) {
  vellum_test::TempDir dir;
  const bool root = geteuid() == 0;
  ASSERT_EQ(chmod(dir.Path().c_str(), 0755), 0);
  const fs::path locked = dir.Path() / "locked";  // exists, cannot be entered
  const fs::path closed = dir.Path() / "closed";  // can be entered, not written
  fs::create_directory(locked);
  fs::create_directory(closed);
  // A store of the user's own in a folder that the user may not write.
  const fs::path own = closed / "own.db";
  ASSERT_EQ(RegSetLocation(own.string()), ERROR_SUCCESS);
  { Key key = MustCreate(CurrentUser(), "k"); }
  ASSERT_EQ(RegSetLocation(""), ERROR_SUCCESS);
  if (root) {
    ASSERT_EQ(chown(own.c_str(), 65534, static_cast<gid_t>(-1)), 0);
  }
  // A store that the user may not read.
  const fs::path unreadable = dir.Path() / "unreadable.db";
  ASSERT_EQ(RegSetLocation(unreadable.string()), ERROR_SUCCESS);
  { Key key = MustCreate(CurrentUser(), "k"); }
  ASSERT_EQ(RegSetLocation(""), ERROR_SUCCESS);
  ASSERT_EQ(chmod(unreadable.c_str(), 0), 0);
  // Root's folders with no rights for others, or the user's own with none for the user.
  ASSERT_EQ(chmod(locked.c_str(), root ? 0700 : 0), 0);
  ASSERT_EQ(chmod(closed.c_str(), root ? 0755 : 0555), 0);
  struct Restore {
    fs::path a, b;
    ~Restore() {
      chmod(a.c_str(), 0700);
      chmod(b.c_str(), 0700);
    }
  } restore{locked, closed};

  std::string longPath = dir.Path().string();
  while (longPath.size() < 600) longPath += "/" + std::string(60, 'p');
  const struct {
    const char* name;
    std::string file;
    LONG code;
    std::string expected;
    std::string unexpected;
  } rows[] = {
      {"longer than SQLite takes", longPath + "/registry.db", ERROR_CANTOPEN, "too long",
       "cannot create"},
      {"in a folder that cannot be entered", (locked / "sub" / "r.db").string(), ERROR_CANTOPEN,
       "the folder " + locked.string() + " cannot be entered", "cannot create the folder"},
      {"directly in a folder that cannot be entered", (locked / "r.db").string(), ERROR_CANTOPEN,
       "the folder " + locked.string() + " cannot be entered", "cannot create"},
      {"a new store in a folder that cannot be written", (closed / "new.db").string(),
       ERROR_CANTOPEN, "the folder " + closed.string() + " cannot be written", "read-only"},
      {"an existing store in a folder that cannot be written", own.string(), ERROR_CANTOPEN,
       "the folder " + closed.string() + " cannot be written", "read-only"},
      // Root's store is another user's to nobody, and refused as such before any open.
      {"a store that cannot be read", unreadable.string(), ERROR_CANTOPEN,
       root ? unreadable.string() + " belongs to another user"
            : "cannot open the file: Permission denied",
       "folder"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    bool timedOut = false;
    const int result = RunInChild(
        [&] {
          close(pipeFds[0]);
          if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return 90;
          setenv("VELLUM_REGISTRY", row.file.c_str(), 1);
          RegReconnect();
          const LONG code = RegOpenStore();
          Key key;
          const LONG later = RegCreateKey(CurrentUser(), "k2", Access::All, key.out());
          const std::string text = RegErrorText(code);
          (void)!write(pipeFds[1], text.data(), text.size());
          return code != row.code ? 1 : later != row.code ? 2 : 0;
        },
        20, &timedOut);
    close(pipeFds[1]);
    std::string text(4096, '\0');
    const ssize_t got = read(pipeFds[0], text.data(), text.size());
    close(pipeFds[0]);
    text.resize(got > 0 ? static_cast<size_t>(got) : 0);
    ASSERT_FALSE(timedOut);
    EXPECT_EQ(result, 0) << "1: RegOpenStore's code, 2: a later call's code; " << text;
    EXPECT_NE(text.find(row.expected), std::string::npos) << text;
    EXPECT_EQ(text.find(row.unexpected), std::string::npos) << text;
  }
  // Nothing was made for the long path, and no file in the folders that refused.
  EXPECT_FALSE(fs::exists(dir.Path() / std::string(60, 'p')));
  EXPECT_FALSE(fs::exists(closed / "new.db"));
  EXPECT_FALSE(fs::exists(locked / "sub"));
}

}  // namespace
