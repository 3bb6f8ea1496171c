// Where an export goes: never into the store's own files; through symbolic links; in place into
// FIFOs, devices and standard output; a replaced file's mode and owner; a temporary file that is
// private, synced before its rename, and left behind by no signal that ends the program.
#include <algorithm>
#include <filesystem>
#include <thread>

#include "FileIO.h"
#include "Fixture.h"
#include "ProgramRun.h"

#ifndef _WIN32
#include <csignal>
#include <fcntl.h>
#include <cstring>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vellumreg_test {
namespace {

namespace fs = std::filesystem;
const auto CU = regapi::Root::CurrentUser;

[[maybe_unused]] std::vector<std::string> TemporaryFiles(const fs::path& dir) {
  std::vector<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(dir))
    if (entry.path().filename().string().find(".tmp-") != std::string::npos)
      found.push_back(entry.path().string());
  return found;
}

class ExportTargetTest : public VellumregTest {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(SeedFixture()); }
  // The fixture's export, as each platform's registry gives its strings back.
  std::string Golden() const {
    return ReadFile(GoldenPath(vellum_test::OnWin32Registry ? "export_fixture_win32.reg"
                                                            : "export_fixture.reg"));
  }
};

TEST_F(ExportTargetTest, TheStoresOwnFilesAreRefusedUnderAnyName) {
  VELLUM_SKIP_ON_WIN32("the registry is no file there");
#ifndef _WIN32
  const std::string store = regapi::RegLocation();
  ASSERT_EQ(store, Store.File().string());
  ASSERT_EQ(::link(store.c_str(), File("hard-link.db").c_str()), 0);
  ASSERT_EQ(::symlink(store.c_str(), File("sym-link.db").c_str()), 0);
  struct Row {
    std::string target, named;
  };
  const Row rows[] = {
      {store, store},
      {store + "-wal", store + "-wal"},
      {store + "-shm", store + "-shm"},
      {File("hard-link.db"), store},
      {File("sym-link.db"), store},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.target);
    ASSERT_TRUE(fs::exists(row.target));
    const ToolRun run = Tool({"export", "HKCU\\Software\\Fixture", row.target, "-y"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "vellumreg: " + row.target + ": this is the registry store's own file (" +
                           row.named + "); export to another file (nothing written)\n");
    EXPECT_TRUE(TemporaryFiles(Store.Dir()).empty());
    EXPECT_TRUE(TemporaryFiles(Dir.Path()).empty());
    // Every root is still there, read from the file anew.
    regapi::RegReconnect();
    EXPECT_EQ(Stored(CU, "Software\\Fixture", "Number").data, (std::vector<uint8_t>{42, 0, 0, 0}));
  }
#endif
}

TEST_F(ExportTargetTest, TargetsThatAreNotPlainFiles) {
  VELLUM_SKIP_ON_WIN32("links, FIFOs and devices of the POSIX file system");
#ifndef _WIN32
  fs::create_directories(Dir.Path() / "sub");
  WriteFile(File("real.reg"), "old");
  ASSERT_EQ(::symlink(File("real.reg").c_str(), File("link.reg").c_str()), 0);
  ASSERT_EQ(::symlink("../real.reg", File("sub/relative.reg").c_str()), 0);
  ASSERT_EQ(::symlink("sub/made.reg", File("dangling.reg").c_str()), 0);
  ASSERT_EQ(::mkfifo(File("fifo").c_str(), 0600), 0);

  // A link is followed: the file it names is replaced, the link stays a link.
  struct LinkRow {
    std::string link, file;
    vellumreg::Args extra;
  };
  const LinkRow links[] = {
      {File("link.reg"), File("real.reg"), {"-y"}},
      {File("sub/relative.reg"), File("real.reg"), {"-y"}},
      {File("dangling.reg"), File("sub/made.reg"), {}},
  };
  for (const LinkRow& row : links) {
    SCOPED_TRACE(row.link);
    WriteFile(File("real.reg"), "old");
    vellumreg::Args words = {"export", "HKCU\\Software\\Fixture", row.link};
    words.insert(words.end(), row.extra.begin(), row.extra.end());
    const ToolRun run = Tool(words);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::is_symlink(row.link));
    EXPECT_EQ(ReadFile(row.file), Golden());
  }
  // Without -y a link to an existing file is refused like the file.
  EXPECT_EQ(Tool({"export", "HKCU\\Software\\Fixture", File("link.reg")}).status, 1);

  // A FIFO is written to, not renamed over.
  std::string fromFifo;
  std::thread reader([&] { fromFifo = ReadFile(File("fifo")); });
  ToolRun run = Tool({"export", "HKCU\\Software\\Fixture", File("fifo")});
  // Should the export not have opened the FIFO, a writer that comes and goes ends the reader.
  const int unblock = ::open(File("fifo").c_str(), O_WRONLY | O_NONBLOCK);
  if (unblock >= 0) ::close(unblock);
  reader.join();
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(fromFifo, Golden());
  EXPECT_TRUE(fs::is_fifo(File("fifo")));

  // A device too, and standard output by its name or by -.
  run = Tool({"export", "HKCU\\Software\\Fixture", "/dev/null"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  for (const char* name : {"-", "/dev/stdout"}) {
    SCOPED_TRACE(name);
    run = Tool({"export", "HKCU\\Software\\Fixture", name});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, Golden());
  }
  EXPECT_TRUE(fs::is_symlink("/dev/stdout"));

  run = Tool({"export", "HKCU\\Software\\Fixture", File("sub"), "-y"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "vellumreg: " + File("sub") + ": this is a folder; name a file to export to\n");
  EXPECT_TRUE(TemporaryFiles(Dir.Path()).empty());
#endif
}

TEST_F(ExportTargetTest, NothingIsWrittenInPlaceWhenAValueCannotBeExported) {
  VELLUM_SKIP_ON_WIN32("8-bit text is the ANSI code page there, in which these bytes convert");
  ASSERT_TRUE(Seed(CU, "Software\\Fixture\\Beta", "Latin", regapi::REG_SZ, Bytes("caf\xE9")));
  const ToolRun run = Tool({"export", "HKCU\\Software\\Fixture", "-", "--unicode"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("(nothing written to standard output)"), std::string::npos) << run.err;
}

TEST_F(ExportTargetTest, AReplacedFileKeepsItsModeAndOwnerAndANewOneFollowsTheUmask) {
  VELLUM_SKIP_ON_WIN32("POSIX modes and owners");
#ifndef _WIN32
  for (const mode_t mode : {mode_t{0600}, mode_t{0640}, mode_t{0604}, mode_t{0444}}) {
    SCOPED_TRACE(mode);
    const std::string path = File("mode.reg");
    WriteFile(path, "old");
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
    const mode_t mask = ::umask(022);
    const ToolRun run = Tool({"export", "HKCU\\Software\\Fixture", path, "-y"});
    ::umask(mask);
    EXPECT_EQ(run.status, 0) << run.err;
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode);
    EXPECT_EQ(ReadFile(path), Golden());
  }

  // Another owner (only root may give one) or another of the user's groups carries over.
  uid_t uid = ::geteuid();
  gid_t gid = ::getegid();
  if (uid == 0) {
    uid = 1, gid = 1;
  } else {
    gid_t groups[64];
    const int n = ::getgroups(64, groups);
    for (int i = 0; i < n; ++i)
      if (groups[i] != gid) gid = groups[i];
  }
  const std::string owned = File("owned.reg");
  WriteFile(owned, "old");
  if (uid != ::geteuid() || gid != ::getegid()) {
    ASSERT_EQ(::chown(owned.c_str(), uid, gid), 0);
    EXPECT_EQ(Tool({"export", "HKCU\\Software\\Fixture", owned, "-y"}).status, 0);
    struct stat st {};
    ASSERT_EQ(::stat(owned.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, uid);
    EXPECT_EQ(st.st_gid, gid);
  }

  for (const mode_t mask : {mode_t{077}, mode_t{022}, mode_t{002}}) {
    SCOPED_TRACE(mask);
    const std::string path = File("new-" + std::to_string(mask) + ".reg");
    const mode_t previous = ::umask(mask);
    const ToolRun run = Tool({"export", "HKCU\\Software\\Fixture", path});
    ::umask(previous);
    EXPECT_EQ(run.status, 0) << run.err;
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0666 & ~mask);
  }
#endif
}

#ifndef _WIN32
// What an export of the large key into `target` did when `sig` came while it wrote its
// temporary file (once the file held a first part of the export). `ignored` starts the program
// with the signal ignored, as nohup and a shell's background jobs do.
struct SignalledExport {
  bool caught = false;  // false: the export was over before the signal came
  int status = 0;       // as waitpid gives it
};

SignalledExport ExportUntilSignalled(const fs::path& dir, const std::string& target, int sig,
                                     bool ignored) {
  SignalledExport result;
  const pid_t pid = ::fork();
  if (pid == 0) {
    // No core file from the signals whose default action writes one.
    const struct rlimit noCore {};
    ::setrlimit(RLIMIT_CORE, &noCore);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::signal(sig, ignored ? SIG_IGN : SIG_DFL);
    ::execl(VELLUMREG_EXE, VELLUMREG_EXE, "export", "HKCU\\Software\\Large", target.c_str(), "-y",
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  if (pid < 0) return result;
  for (;;) {
    bool writing = false;
    for (const std::string& temp : TemporaryFiles(dir)) {
      std::error_code ec;
      writing = writing || fs::file_size(temp, ec) > 0;
    }
    if (writing) {
      ::kill(pid, sig);
      result.caught = true;
      break;
    }
    if (::waitpid(pid, &result.status, WNOHANG) == pid) return result;
    ::usleep(200);
  }
  ::waitpid(pid, &result.status, 0);
  return result;
}
#endif

TEST_F(ExportTargetTest, ASignalThatEndsTheExportRemovesItsTemporaryFile) {
  VELLUM_SKIP_ON_WIN32("POSIX signals");
#ifndef _WIN32
  // Enough data that the export takes a while: the signal comes while it writes.
  ASSERT_TRUE(
      Seed(CU, "Software\\Large", "v", regapi::REG_BINARY, std::vector<uint8_t>(24 << 20, 0xAB)));
  regapi::RegReconnect();
  struct Row {
    int sig;
    bool ignored;  // then the export goes on and completes
  };
  std::vector<int> ending = {SIGHUP,  SIGINT,   SIGQUIT,      SIGILL,  SIGTRAP, SIGABRT,
                             SIGBUS,  SIGFPE,   SIGUSR1,      SIGSEGV, SIGUSR2, SIGPIPE,
                             SIGALRM, SIGTERM,  SIGVTALRM,    SIGPROF, SIGXCPU, SIGXFSZ,
                             SIGSYS,  SIGRTMIN, SIGRTMIN + 3, SIGRTMAX};
#ifdef SIGPOLL
  ending.push_back(SIGPOLL);
#endif
#ifdef SIGSTKFLT
  ending.push_back(SIGSTKFLT);
#endif
#ifdef SIGPWR
  ending.push_back(SIGPWR);
#endif
#if defined(__SANITIZE_ADDRESS__)
  // The address sanitizer takes these for a crash of its own and ends the program before the
  // program's handler runs: a build for finding faults, not one a user runs.
  for (const int taken : {SIGBUS, SIGFPE, SIGSEGV})
    ending.erase(std::remove(ending.begin(), ending.end(), taken), ending.end());
#endif
  std::vector<Row> rows;
  for (const int sig : ending) rows.push_back({sig, false});
  for (const int sig : {SIGHUP, SIGINT, SIGPIPE}) rows.push_back({sig, true});

  const std::string target = File("large.reg");
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.ignored ? "ignored " : "") + "signal " + std::to_string(row.sig) +
                 " (" + ::strsignal(row.sig) + ")");
    SignalledExport run;
    for (int attempt = 0; attempt < 10; ++attempt) {
      WriteFile(target, "keep me");
      run = ExportUntilSignalled(Dir.Path(), target, row.sig, row.ignored);
      // An export that completed between the look and the signal does not count.
      if (run.caught && (row.ignored || ReadFile(target) == "keep me")) break;
      run.caught = false;
    }
    ASSERT_TRUE(run.caught) << "the export never ran long enough to be interrupted";
    const std::vector<std::string> left = TemporaryFiles(Dir.Path());
    EXPECT_EQ(left, std::vector<std::string>());
    for (const std::string& temp : left) fs::remove(temp);  // the next row starts clean
    if (row.ignored) {
      EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.status;
      EXPECT_EQ(ReadFile(target).rfind("REGEDIT4\r\n", 0), 0u);
      continue;
    }
    // The signal still ends the program, as it would have.
    EXPECT_TRUE(WIFSIGNALED(run.status) && WTERMSIG(run.status) == row.sig) << run.status;
    EXPECT_EQ(ReadFile(target), "keep me");
  }
#endif
}

// Records the steps of every AtomicFile while it lives.
struct ObservedSteps {
  ObservedSteps() {
    vellumreg::fileseam::SetObserver(
        [this](const vellumreg::fileseam::Event& e) { events.push_back(e); });
  }
  ~ObservedSteps() { vellumreg::fileseam::SetObserver({}); }
  ObservedSteps(const ObservedSteps&) = delete;
  ObservedSteps& operator=(const ObservedSteps&) = delete;
  std::vector<vellumreg::fileseam::Event> events;
};

// The steps of an export to a file, through the file seam: the temporary file is the user's
// alone from the moment it exists, whatever the umask and the mode of the file it replaces,
// takes its final mode before it goes to the disk, and reaches the disk before the rename.
TEST_F(ExportTargetTest, TheTemporaryFileIsPrivateAndOnTheDiskBeforeTheRename) {
  struct Row {
    const char* name;
    int replacedMode;  // -1: a new file
    unsigned umask;
    unsigned finalMode;
  };
  const Row rows[] = {
      {"new, umask 022", -1, 022, 0644},   {"new, umask 002", -1, 002, 0664},
      {"new, umask 000", -1, 000, 0666},   {"new, umask 077", -1, 077, 0600},
      {"replacing 0644", 0644, 022, 0644}, {"replacing 0666", 0666, 077, 0666},
  };
  ObservedSteps observed;
  std::vector<vellumreg::fileseam::Event>& events = observed.events;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    events.clear();
    const std::string path = File("steps.reg");
    fs::remove(path);
    if (row.replacedMode >= 0) {
      WriteFile(path, "old");
#ifndef _WIN32
      ASSERT_EQ(::chmod(path.c_str(), static_cast<mode_t>(row.replacedMode)), 0);
#endif
    }
#ifndef _WIN32
    const mode_t previous = ::umask(row.umask);
#endif
    const ToolRun run = Tool({"export", "HKCU\\Software\\Fixture", path, "-y"});
#ifndef _WIN32
    ::umask(previous);
#endif
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadFile(path), Golden());
    using vellumreg::fileseam::Step;
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].step, Step::Created);
    EXPECT_EQ(events[1].step, Step::Synced);
    EXPECT_EQ(events[2].step, Step::Renamed);
    const std::string temp = events[0].path;
    EXPECT_EQ(temp.rfind(path + ".tmp-", 0), 0u) << temp;
    for (const auto& e : events) EXPECT_EQ(e.path, temp);
#ifndef _WIN32
    EXPECT_EQ(events[0].mode, 0600u) << std::oct << events[0].mode;
    EXPECT_EQ(events[1].mode, row.finalMode) << std::oct << events[1].mode;
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, row.finalMode);
#endif
  }
  // Standard output and other targets written in place have no temporary file.
  events.clear();
  EXPECT_EQ(Tool({"export", "HKCU\\Software\\Fixture", "-"}).status, 0);
  EXPECT_TRUE(events.empty());
}

}  // namespace
}  // namespace vellumreg_test
