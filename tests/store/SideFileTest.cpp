// The store's file and its side files (-wal, -shm, -journal) under another program and another
// user: a file put at the path while a program holds the old one is never read through, folded
// into or overwritten with the old one's WAL; a -shm deleted under running programs loses no
// write; and the files of another user, or a symbolic link, are refused before anything is
// written.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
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

// The files of `dir` whose names hold ".set-aside-".
std::vector<fs::path> SetAside(const fs::path& dir) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().filename().string().find(".set-aside-") != std::string::npos)
      found.push_back(entry.path());
  return found;
}

// Another program with the store open (store_worker serve): it creates or opens the keys it is
// sent, and keeps its connection open between them, idle.
class Holder {
 public:
  Holder() {
    int toChild[2], fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
    for (int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1]})
      posix_spawn_file_actions_addclose(&actions, fd);
    char* args[] = {const_cast<char*>(STORE_WORKER), const_cast<char*>("serve"), nullptr};
    if (posix_spawn(&FPid, STORE_WORKER, &actions, nullptr, args, environ) != 0) FPid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(toChild[0]);
    close(fromChild[1]);
    FTo = toChild[1];
    FAnswers = fdopen(fromChild[0], "r");
  }
  ~Holder() { Stop(); }
  // The code of creating the key (or with a leading '?', of opening it for reading).
  int Send(const std::string& path) {
    const std::string line = path + "\n";
    if (FTo < 0 || write(FTo, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
      return -1;
    char answer[32];
    return FAnswers && std::fgets(answer, sizeof answer, FAnswers) ? std::atoi(answer) : -1;
  }
  // Ends the program as it ends normally (closing its connection); its exit status.
  int Stop() {
    if (FTo >= 0) close(FTo);
    FTo = -1;
    if (FAnswers) fclose(FAnswers);
    FAnswers = nullptr;
    int status = -1;
    if (FPid > 0) waitpid(FPid, &status, 0);
    FPid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t FPid = -1;
  int FTo = -1;
  FILE* FAnswers = nullptr;
};

// The user puts a file at the path while another program holds the store there, idle after a
// write, its WAL and WAL index beside the file: the next program neither reads the old store
// through them nor folds them into the file when it closes, the holder folds nothing into it
// either, and the file keeps exactly what the user put there. The old WAL files are set aside,
// not deleted. The -shm deleted under both programs: each sees the other's writes (within the
// documented tick) and no acknowledged write is lost.
TEST(SideFilesOfAnotherFile, WhatTheUserPutAtThePathIsKept) {
  const struct {
    const char* name;
    // Puts the user's file at `file`; the bytes it should keep, or "" when the file itself is
    // not replaced.
    std::function<std::string(const fs::path& file, const fs::path& dir)> act;
    bool isStore;  // the file put there is a store (with the key "Restored")
  } rows[] = {
      {"mv restore.db registry.db",
       [](const fs::path& file, const fs::path& dir) {
         MakeStoreAt(dir / "restore.db", "Restored");
         std::string bytes = ReadFile(dir / "restore.db");
         fs::rename(dir / "restore.db", file);
         return bytes;
       },
       true},
      {"rm registry.db; cp backup.db registry.db",
       [](const fs::path& file, const fs::path& dir) {
         MakeStoreAt(dir / "backup.db", "Restored");
         fs::remove(file);
         fs::copy_file(dir / "backup.db", file);
         return ReadFile(dir / "backup.db");
       },
       true},
      {"a file that is no store moved onto the path",
       [](const fs::path& file, const fs::path& dir) {
         std::string text;
         while (text.size() < 20000) text += "[Window]\nLeft=10\nTop=20\n";
         WriteFile(dir / "notes.txt", text);
         fs::rename(dir / "notes.txt", file);
         return text;
       },
       false},
      {"the -shm deleted",
       [](const fs::path& file, const fs::path&) {
         fs::remove(file.string() + "-shm");
         return std::string();
       },
       true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    vellum_test::TempStore store;  // the holder inherits VELLUM_REGISTRY
    RegReconnect();
    Holder holder;
    ASSERT_EQ(holder.Send("Held"), 0) << "the holder made the store; its WAL holds every page";
    const std::string expected = row.act(store.File(), store.Dir());

    // Another program opens the path.
    RegReconnect();
    if (expected.empty()) {
      { Key key = MustCreate(CurrentUser(), "FromOther"); }  // acknowledged
      RegReconnect();
      usleep(5000);  // past the tick within which the holder's reads may show an older state
      EXPECT_EQ(holder.Send("?FromOther"), 0) << "the holder reads the other's write";
      EXPECT_EQ(holder.Send("Held2"), 0);
      EXPECT_TRUE(HasKey("Held2")) << "and the other program the holder's";
      RegReconnect();
      EXPECT_EQ(holder.Stop(), 0);
      for (const char* name : {"Held", "FromOther", "Held2"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(FileHasKeyNamed(store.File(), name));
      }
      continue;
    }
    if (row.isStore) {
      EXPECT_TRUE(HasKey("Restored")) << "the file put there is read";
      EXPECT_FALSE(HasKey("Held")) << "not the old store through its WAL";
    } else {
      EXPECT_EQ(RegOpenStore(), ERROR_BADDB) << RegErrorText(ERROR_BADDB);
    }
    RegReconnect();  // the other program closes
    EXPECT_EQ(holder.Send("Held2"), row.isStore ? ERROR_SUCCESS : ERROR_BADDB)
        << "the holder goes on in the file at the path";
    EXPECT_EQ(holder.Stop(), 0);
    if (row.isStore) {
      // The holder's write went into the file at the path; nothing else changed in it.
      EXPECT_TRUE(FileHasKeyNamed(store.File(), "Restored"));
      EXPECT_TRUE(FileHasKeyNamed(store.File(), "Held2"));
      EXPECT_FALSE(FileHasKeyNamed(store.File(), "Held"));
    } else {
      EXPECT_TRUE(ReadFile(store.File()) == expected) << "the file that is no store is unchanged";
    }
    EXPECT_FALSE(SetAside(store.Dir()).empty()) << "the old WAL files were set aside";
  }
}

// Before any program writes, the file put at the path is exactly the user's: the other
// program's reads and its close leave it so, and so does the holder's close.
TEST(SideFilesOfAnotherFile, ReadingAndClosingChangeNoByte) {
  const struct {
    const char* name;
    bool copy;  // rm + cp rather than mv
  } rows[] = {{"mv restore.db registry.db", false}, {"rm registry.db; cp backup.db", true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    vellum_test::TempStore store;
    RegReconnect();
    MakeStoreAt(store.Dir() / "restore.db", "Restored");
    const std::string expected = ReadFile(store.Dir() / "restore.db");
    Holder holder;
    ASSERT_EQ(holder.Send("Held"), 0);
    if (row.copy) {
      fs::remove(store.File());
      fs::copy_file(store.Dir() / "restore.db", store.File());
    } else {
      fs::rename(store.Dir() / "restore.db", store.File());
    }
    RegReconnect();
    EXPECT_TRUE(HasKey("Restored"));
    EXPECT_FALSE(HasKey("Held"));
    RegReconnect();
    EXPECT_TRUE(ReadFile(store.File()) == expected) << "after the other program closed";
    usleep(5000);  // past the tick within which the holder's reads may show the old file
    EXPECT_EQ(holder.Send("?Restored"), 0) << "the holder moved to the file at the path";
    EXPECT_EQ(holder.Stop(), 0);
    EXPECT_TRUE(ReadFile(store.File()) == expected) << "after the holder closed";
  }
}

// Runs `body` in a child process as the user nobody (the tests run as root), so that the
// files that root makes are another user's. The child's exit status is the body's result.
int AsNobody(const std::function<int()>& body) {
  RegReconnect();  // no connection may cross the fork
  const pid_t pid = fork();
  if (pid == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(90);
    _exit(body());
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
}

// What the child reports: the code of opening the store, and its error text.
struct Opened {
  LONG code = -1;
  std::string text;
};

Opened OpenAsNobody(const fs::path& file) {
  int fds[2];
  EXPECT_EQ(pipe(fds), 0);
  const int status = AsNobody([&] {
    close(fds[0]);
    setenv("VELLUM_REGISTRY", file.c_str(), 1);
    RegReconnect();
    const LONG code = RegOpenStore();
    Key key;
    if (code == ERROR_SUCCESS) {
      if (RegCreateKey(CurrentUser(), "Written", Access::All, key.out()) != ERROR_SUCCESS) return 3;
    } else if (RegCreateKey(CurrentUser(), "Written", Access::All, key.out()) != code) {
      return 2;  // a later call meets the same refusal
    }
    const std::string line = std::to_string(code) + " " + RegErrorText(code);
    return write(fds[1], line.data(), line.size()) == static_cast<ssize_t>(line.size()) ? 0 : 4;
  });
  close(fds[1]);
  std::string line(4096, '\0');
  const ssize_t got = read(fds[0], line.data(), line.size());
  close(fds[0]);
  line.resize(got > 0 ? static_cast<size_t>(got) : 0);
  EXPECT_EQ(status, 0) << "90: setuid, 2: a later call, 3: a write, 4: the pipe";
  Opened opened;
  opened.code = static_cast<LONG>(std::atol(line.c_str()));
  opened.text = line.substr(line.find(' ') + 1);
  return opened;
}

unsigned ModeOf(const fs::path& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// A file made with exactly this mode and owner.
void MakeFile(const fs::path& path, const std::string& bytes, unsigned mode, uid_t owner) {
  WriteFile(path, bytes);
  ASSERT_EQ(chmod(path.c_str(), mode), 0);
  ASSERT_EQ(chown(path.c_str(), owner, owner), 0);
}

// A store path in a shared folder (sticky and writable by everybody, as the system's temporary
// folder is), where another user made files first: the user's program refuses them with one
// line naming the file and what is wrong, and writes nothing; a symbolic link at the path is
// refused as such.
TEST(AnotherUser, CannotGetIn) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to act as two users";
  const uid_t other = 0;  // root made the files; the program runs as nobody
  const struct {
    const char* name;
    // Makes the files in the shared folder; returns the one that is refused.
    std::function<fs::path(const fs::path& file, const fs::path& dir)> make;
    const char* wrong;
  } rows[] = {
      {"a store made by another user",
       [&](const fs::path& file, const fs::path& dir) {
         MakeStoreAt(dir / "made.db", "Theirs");
         fs::rename(dir / "made.db", file);
         chmod(file.c_str(), 0666);
         return file;
       },
       "belongs to another user"},
      {"another user's -wal beside a new store",
       [&](const fs::path& file, const fs::path&) {
         MakeFile(file.string() + "-wal", "", 0666, other);
         return fs::path(file.string() + "-wal");
       },
       "belongs to another user"},
      {"another user's -shm beside a new store",
       [&](const fs::path& file, const fs::path&) {
         MakeFile(file.string() + "-shm", "", 0666, other);
         return fs::path(file.string() + "-shm");
       },
       "belongs to another user"},
      {"another user's -journal beside a new store",
       [&](const fs::path& file, const fs::path&) {
         MakeFile(file.string() + "-journal", "", 0666, other);
         return fs::path(file.string() + "-journal");
       },
       "belongs to another user"},
      {"a symbolic link at the path",
       [&](const fs::path& file, const fs::path& dir) {
         MakeFile(dir / "target.db", "", 0600, 65534);  // the user's own empty file
         fs::create_symlink(dir / "target.db", file);
         return file;
       },
       "is a symbolic link"},
      {"the user's own store that everybody may write",
       [&](const fs::path& file, const fs::path& dir) {
         MakeStoreAt(dir / "own.db", "Mine");
         fs::rename(dir / "own.db", file);
         chown(file.c_str(), 65534, 65534);
         chmod(file.c_str(), 0666);
         return file;
       },
       "can be written by others"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    vellum_test::TempDir dir;
    ASSERT_EQ(chmod(dir.Path().c_str(), 01777), 0);
    const fs::path file = dir.Path() / "registry.db";
    RegReconnect();
    const fs::path refused = row.make(file, dir.Path());
    const auto contents = [&] {
      std::vector<std::pair<fs::path, std::string>> files;
      for (const auto& entry : fs::directory_iterator(dir.Path()))
        files.emplace_back(entry.path(), ReadFile(entry.path()));
      std::sort(files.begin(), files.end());
      return files;
    };
    const auto before = contents();

    const Opened opened = OpenAsNobody(file);
    EXPECT_EQ(opened.code, ERROR_CANTOPEN) << opened.text;
    EXPECT_NE(opened.text.find(refused.string() + " " + row.wrong), std::string::npos)
        << opened.text;
    EXPECT_EQ(opened.text.find('\n'), std::string::npos) << "one line";
    EXPECT_EQ(contents(), before) << "nothing written, made or set aside";
  }
}

// The user's own files: made 0600 in a shared folder, and a store that the user's shell made
// readable by others (umask 022) is taken, with those rights taken away from it and from the
// WAL files that SQLite makes beside it. Root uses another user's store only as private.
TEST(AnotherUser, OwnFilesAreKeptPrivate) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to act as two users";
  vellum_test::TempDir dir;
  ASSERT_EQ(chmod(dir.Path().c_str(), 01777), 0);
  const fs::path fresh = dir.Path() / "fresh.db", readable = dir.Path() / "readable.db";
  MakeStoreAt(readable, "Mine");
  ASSERT_EQ(chown(readable.c_str(), 65534, 65534), 0);
  ASSERT_EQ(chmod(readable.c_str(), 0644), 0);
  for (const fs::path& file : {fresh, readable}) {
    SCOPED_TRACE(file.string());
    EXPECT_EQ(AsNobody([&] {
                setenv("VELLUM_REGISTRY", file.c_str(), 1);
                RegReconnect();
                Key key;
                if (RegCreateKey(CurrentUser(), "Written", Access::All, key.out()) != ERROR_SUCCESS)
                  return 1;
                for (const char* suffix : {"", "-wal", "-shm"})
                  if (ModeOf(file.string() + suffix) != 0600) return 2;
                return 0;
              }),
              0)
        << "1: refused, 2: a file readable by others";
    EXPECT_EQ(ModeOf(file), 0600u);
  }

  // Root, and a store of another user's that others may read: refused; private: used.
  const fs::path theirs = dir.Path() / "theirs.db";
  MakeStoreAt(theirs, "Theirs");
  ASSERT_EQ(chown(theirs.c_str(), 65534, 65534), 0);
  ASSERT_EQ(chmod(theirs.c_str(), 0644), 0);
  ASSERT_EQ(RegSetLocation(theirs.string()), ERROR_SUCCESS);
  EXPECT_EQ(RegOpenStore(), ERROR_CANTOPEN);
  EXPECT_NE(RegErrorText(ERROR_CANTOPEN).find(theirs.string() + " can be read by others"),
            std::string::npos)
      << RegErrorText(ERROR_CANTOPEN);
  EXPECT_EQ(ModeOf(theirs), 0644u) << "another user's file is left as it is";
  ASSERT_EQ(chmod(theirs.c_str(), 0600), 0);
  RegReconnect();
  EXPECT_TRUE(HasKey("Theirs"));
  ASSERT_EQ(RegSetLocation(""), ERROR_SUCCESS);
}

}  // namespace
