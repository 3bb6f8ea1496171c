#include "FileIO.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <random>
#include <utility>
#include <sys/stat.h>
#include <sys/types.h>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace vellumreg {

namespace {

std::string SystemError() { return std::strerror(errno); }

std::string SizeText(uint64_t limit) {
  return limit == MaxInputSize ? std::string(MaxInputSizeText) : std::to_string(limit) + " bytes";
}

std::string TooLarge(uint64_t limit) {
  return "more than " + SizeText(limit) + ", the most that import reads";
}

#ifdef _WIN32
long ReadFd(int fd, char* buf, size_t n) { return ::_read(fd, buf, static_cast<unsigned>(n)); }
#else
long ReadFd(int fd, char* buf, size_t n) { return static_cast<long>(::read(fd, buf, n)); }
#endif

// Opens a new file for writing, failing when the name exists already.
std::FILE* CreateNew(const std::string& path, int mode) {
#ifdef _WIN32
  static_cast<void>(mode);
  ::HANDLE h = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    errno = ::GetLastError() == ERROR_FILE_EXISTS ? EEXIST : EACCES;
    return nullptr;
  }
  const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(h), 0);
  if (fd < 0) {
    ::CloseHandle(h);
    return nullptr;
  }
  return ::_fdopen(fd, "wb");
#else
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (fd < 0) return nullptr;
  std::FILE* f = ::fdopen(fd, "wb");
  if (!f) ::close(fd);
  return f;
#endif
}

bool ReplaceFile(const std::string& from, const std::string& to) {
#ifdef _WIN32
  if (::MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return true;
  errno = EACCES;
  return false;
#else
  return std::rename(from.c_str(), to.c_str()) == 0;
#endif
}

// The temporary file of the export under way, removed by a signal that ends the program before
// the export is complete. Only async-signal-safe calls in the handler: unlink and raise.
#ifndef _WIN32
// Every signal whose default action ends the program, and that a handler can catch (SIGKILL
// and SIGSTOP cannot be caught): those sent by others (SIGTERM, SIGHUP, SIGUSR1, SIGALRM, the
// real-time signals...) and those of a fault (SIGSEGV, SIGABRT...), which end the program all
// the same.
constexpr int FixedCleanupSignals[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGTRAP,   SIGABRT, SIGBUS,  SIGFPE,  SIGUSR1, SIGSEGV,
    SIGUSR2,   SIGPIPE, SIGALRM, SIGTERM, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGSYS,
#ifdef SIGPOLL
    SIGPOLL,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGEMT
    SIGEMT,
#endif
#ifdef SIGLOST
    SIGLOST,
#endif
};
constexpr size_t MaxCleanupSignals = std::size(FixedCleanupSignals) + 64;

struct CleanupSignals {
  int signals[MaxCleanupSignals];
  size_t count = 0;
  sigset_t set;
};

// The list with the real-time signals, whose range the C library tells only at run time.
const CleanupSignals& TheCleanupSignals() {
  static const CleanupSignals list = [] {
    CleanupSignals l;
    sigemptyset(&l.set);
    auto add = [&l](int sig) {
      if (l.count < MaxCleanupSignals && !sigismember(&l.set, sig)) {
        l.signals[l.count++] = sig;
        sigaddset(&l.set, sig);
      }
    };
    for (const int sig : FixedCleanupSignals) add(sig);
#ifdef SIGRTMIN
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) add(sig);
#endif
    return l;
  }();
  return list;
}

char TempPath[4096];
volatile std::sig_atomic_t TempArmed = 0;
struct sigaction Previous[MaxCleanupSignals];
bool Handled[MaxCleanupSignals];  // whether the handler was put in place of Previous

extern "C" void RemoveTempAndDie(int sig) {
  if (TempArmed) ::unlink(TempPath);
  // SA_RESETHAND put the default action back: the signal, held back until the handler returns,
  // ends the program as it would have, and its status tells the same signal.
  ::raise(sig);
}

void ArmTempCleanup(const std::string& path) {
  if (path.size() >= sizeof TempPath) return;
  std::memcpy(TempPath, path.c_str(), path.size() + 1);
  TempArmed = 1;
  const CleanupSignals& list = TheCleanupSignals();
  struct sigaction action {};
  action.sa_handler = RemoveTempAndDie;
  action.sa_flags = SA_RESETHAND;
  action.sa_mask = list.set;  // one handler at a time
  for (size_t i = 0; i < list.count; ++i) {
    Handled[i] = false;
    if (::sigaction(list.signals[i], nullptr, &Previous[i]) != 0) continue;
    // A signal that the program ignores (as under nohup) stays ignored, and one that it
    // handles itself stays its own.
    if (Previous[i].sa_handler != SIG_DFL || (Previous[i].sa_flags & SA_SIGINFO)) continue;
    Handled[i] = ::sigaction(list.signals[i], &action, nullptr) == 0;
  }
}

// Holds the cleanup signals back while the temporary file is made and its name armed, so that
// none comes between the two; one that came meanwhile is delivered when this goes.
class HoldCleanupSignals {
 public:
  HoldCleanupSignals() { ::sigprocmask(SIG_BLOCK, &TheCleanupSignals().set, &FPrevious); }
  ~HoldCleanupSignals() { ::sigprocmask(SIG_SETMASK, &FPrevious, nullptr); }
  HoldCleanupSignals(const HoldCleanupSignals&) = delete;
  HoldCleanupSignals& operator=(const HoldCleanupSignals&) = delete;

 private:
  sigset_t FPrevious;
};

void DisarmTempCleanup() {
  if (!TempArmed) return;
  const CleanupSignals& list = TheCleanupSignals();
  for (size_t i = 0; i < list.count; ++i)
    if (Handled[i]) ::sigaction(list.signals[i], &Previous[i], nullptr);
  TempArmed = 0;
}

unsigned CurrentUmask() {
  const mode_t mask = ::umask(077);
  ::umask(mask);
  return mask;
}
#else
void ArmTempCleanup(const std::string&) {}
void DisarmTempCleanup() {}
struct HoldCleanupSignals {
  HoldCleanupSignals() {}
};
unsigned CurrentUmask() { return 0; }
#endif

fileseam::Observer& TheObserver() {
  static fileseam::Observer observer;
  return observer;
}

void Observe(fileseam::Step step, const std::string& path, std::FILE* file) {
  if (!TheObserver()) return;
  fileseam::Event event{step, path, 0};
  struct stat st {};
#ifdef _WIN32
  const int fd = file ? ::_fileno(file) : -1;
#else
  const int fd = file ? ::fileno(file) : -1;
#endif
  if (fd >= 0 && ::fstat(fd, &st) == 0) event.mode = st.st_mode & 07777;
  TheObserver()(event);
}

// Flushes the file's data and metadata to the disk; a test sees each flush.
bool SyncFile(std::FILE* f, const std::string& path) {
#ifdef _WIN32
  const bool synced = ::_commit(::_fileno(f)) == 0;
#else
  const bool synced = ::fsync(::fileno(f)) == 0;
#endif
  if (synced) Observe(fileseam::Step::Synced, path, f);
  return synced;
}

}  // namespace

bool ReadDescriptor(int fd, std::string* bytes, std::string* error, uint64_t limit) {
  bytes->clear();
  char buf[65536];
  for (;;) {
    const long n = ReadFd(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *error = "cannot read: " + SystemError();
      return false;
    }
    if (n == 0) return true;
    if (bytes->size() + static_cast<size_t>(n) > limit) {
      bytes->clear();
      *error = TooLarge(limit);
      return false;
    }
    bytes->append(buf, static_cast<size_t>(n));
  }
}

bool ReadFileBytes(const std::string& path, std::string* bytes, std::string* error,
                   uint64_t limit) {
  if (path == "-") return ReadDescriptor(0, bytes, error, limit);
#ifdef _WIN32
  const int fd = ::_open(path.c_str(), _O_RDONLY | _O_BINARY);
#else
  // Non-blocking, so that a FIFO without a writer is refused below instead of waiting.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
#endif
  if (fd < 0) {
    *error = SystemError();
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    *error = SystemError();
#ifdef _WIN32
    ::_close(fd);
#else
    ::close(fd);
#endif
    return false;
  }
  bool ok = false;
  if ((st.st_mode & S_IFMT) != S_IFREG) {
#ifndef _WIN32
    // A name of standard input (/dev/stdin, /proc/self/fd/0) reads it like "-".
    struct stat in {};
    if (::fstat(0, &in) == 0 && in.st_dev == st.st_dev && in.st_ino == st.st_ino) {
      ::close(fd);
      return ReadDescriptor(0, bytes, error, limit);
    }
#endif
    const unsigned kind = st.st_mode & S_IFMT;
    *error = std::string("not a regular file (") +
             (kind == S_IFDIR   ? "a folder"
              : kind == S_IFCHR ? "a device"
              :
#ifndef _WIN32
              kind == S_IFIFO   ? "a FIFO"
              : kind == S_IFBLK ? "a block device"
                                :
#endif
                                "not a file") +
             "); give - to read standard input";
  } else if (static_cast<uint64_t>(st.st_size) > limit) {
    *error = "the file is " + std::to_string(static_cast<uint64_t>(st.st_size)) + " bytes, " +
             TooLarge(limit);
  } else {
#ifndef _WIN32
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
#endif
    bytes->reserve(static_cast<size_t>(st.st_size));
    ok = ReadDescriptor(fd, bytes, error, limit);
  }
#ifdef _WIN32
  ::_close(fd);
#else
  ::close(fd);
#endif
  return ok;
}

bool FileExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

namespace {

// The name at the end of a chain of symbolic links, which need not exist (a dangling link names
// the file to create). False for a loop.
bool FollowLinks(const std::string& path, std::string* name, std::string* error) {
  *name = path;
#ifndef _WIN32
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(name->c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
    std::string link(4096, '\0');
    const ssize_t n = ::readlink(name->c_str(), link.data(), link.size());
    if (n <= 0 || static_cast<size_t>(n) >= link.size()) {
      *error = "cannot follow the link: " + (n < 0 ? SystemError() : std::string("too long"));
      return false;
    }
    link.resize(static_cast<size_t>(n));
    const size_t slash = name->rfind('/');
    *name = (link[0] == '/' || slash == std::string::npos) ? link
                                                           : name->substr(0, slash + 1) + link;
  }
  *error = "too many levels of symbolic links";
  return false;
#else
  static_cast<void>(error);
  return true;
#endif
}

}  // namespace

bool ResolvePath(const std::string& path, PathTarget* target, std::string* error) {
  *target = PathTarget();
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    // Nothing there, or a link to nothing: the file to create is the one the links end at. A
    // name that cannot be looked at is left to the create that follows, whose error says why.
    return FollowLinks(path, &target->path, error);
  }
  target->exists = true;
  target->regular = (st.st_mode & S_IFMT) == S_IFREG;
  target->directory = (st.st_mode & S_IFMT) == S_IFDIR;
#ifndef _WIN32
  target->blockDevice = S_ISBLK(st.st_mode);
#endif
  target->device = static_cast<uint64_t>(st.st_dev);
  target->inode = static_cast<uint64_t>(st.st_ino);
  if (!target->regular) {
    // Opened where it is, through whatever links lead to it (/dev/stdout names a descriptor
    // whose link text is no path).
    target->path = path;
    return true;
  }
  // A regular file is replaced by renaming beside it: beside the file itself, not the link.
  if (!FollowLinks(path, &target->path, error)) return false;
#ifndef _WIN32
  struct stat found {};
  if (::stat(target->path.c_str(), &found) != 0 || found.st_dev != st.st_dev ||
      found.st_ino != st.st_ino) {
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real) {
      *error = "cannot find the file that the link names: " + SystemError();
      return false;
    }
    target->path = real;
    std::free(real);
  }
#endif
  return true;
}

bool SameFile(const PathTarget& a, const std::string& other) {
#ifdef _WIN32
  // The Windows C runtime has no inode numbers; the store is not a file there anyway.
  static_cast<void>(a);
  static_cast<void>(other);
  return false;
#else
  struct stat st {};
  return a.exists && ::stat(other.c_str(), &st) == 0 &&
         static_cast<uint64_t>(st.st_dev) == a.device &&
         static_cast<uint64_t>(st.st_ino) == a.inode;
#endif
}

bool IsStandardOutput(const PathTarget& target) {
#ifdef _WIN32
  static_cast<void>(target);
  return false;
#else
  struct stat st {};
  return target.exists && ::fstat(1, &st) == 0 &&
         static_cast<uint64_t>(st.st_dev) == target.device &&
         static_cast<uint64_t>(st.st_ino) == target.inode;
#endif
}

AtomicFile::~AtomicFile() {
  if (FFile) std::fclose(FFile);
  if (!FCommitted && !FTemp.empty()) std::remove(FTemp.c_str());
  DisarmTempCleanup();
}

bool AtomicFile::Open(const std::string& target, std::string* error) {
  FTarget = target;
  struct stat old {};
  FReplacing = ::stat(target.c_str(), &old) == 0 && (old.st_mode & S_IFMT) == S_IFREG;
  if (FReplacing) {
    FMode = old.st_mode & 07777;
    FOwner = old.st_uid;
    FGroup = old.st_gid;
  } else {
    FMode = 0666 & ~CurrentUmask();  // what any new file gets
  }
  std::random_device random;
  HoldCleanupSignals hold;
  for (int attempt = 0; attempt < 100; ++attempt) {
    FTemp = target + ".tmp-" + std::to_string(random() % 1000000000u);
    // Private from the start, whatever the umask and the replaced file's mode: nobody else can
    // open it, and so keep it open, before it is complete. Commit gives it its final mode.
    FFile = CreateNew(FTemp, 0600);
    if (FFile) break;
    if (errno != EEXIST) break;
  }
  if (!FFile) {
    *error = "cannot create " + FTemp + ": " + SystemError();
    FTemp.clear();
    return false;
  }
  ArmTempCleanup(FTemp);
  Observe(fileseam::Step::Created, FTemp, FFile);
  return true;
}

bool AtomicFile::Write(std::string_view bytes, std::string* error) {
  if (bytes.empty()) return true;
  if (std::fwrite(bytes.data(), 1, bytes.size(), FFile) != bytes.size()) {
    *error = "cannot write " + FTemp + ": " + SystemError();
    return false;
  }
  return true;
}

bool AtomicFile::Commit(std::string* error) {
  bool written = std::fflush(FFile) == 0;
#ifndef _WIN32
  if (written) {
    const int fd = ::fileno(FFile);
    struct stat now {};
    if (FReplacing && ::fstat(fd, &now) == 0 &&
        (static_cast<int64_t>(now.st_uid) != FOwner ||
         static_cast<int64_t>(now.st_gid) != FGroup)) {
      // The owner can be kept only by the owner or root; the group at least where the user
      // belongs to it.
      if (::fchown(fd, static_cast<uid_t>(FOwner), static_cast<gid_t>(FGroup)) != 0)
        static_cast<void>(::fchown(fd, static_cast<uid_t>(-1), static_cast<gid_t>(FGroup)));
    }
    // After fchown, which clears the set-id bits.
    static_cast<void>(::fchmod(fd, static_cast<mode_t>(FMode)));
  }
#endif
  written = written && SyncFile(FFile, FTemp);
  const bool closed = std::fclose(FFile) == 0;
  FFile = nullptr;
  if (!written || !closed) {
    *error = "cannot write " + FTemp + ": " + SystemError();
    return false;
  }
  if (!ReplaceFile(FTemp, FTarget)) {
    *error = "cannot rename " + FTemp + " to " + FTarget + ": " + SystemError();
    return false;
  }
  FCommitted = true;
  DisarmTempCleanup();
  Observe(fileseam::Step::Renamed, FTemp, nullptr);
  return true;
}

namespace fileseam {

void SetObserver(Observer observer) { TheObserver() = std::move(observer); }

}  // namespace fileseam

OutputFile::OutputFile() = default;

OutputFile::~OutputFile() {
  if (FFile) std::fclose(FFile);
}

bool OutputFile::Open(const std::string& path, const PathTarget& target,
                      std::ostream& standardOutput, std::string* error) {
  if (path == "-") {
    FStream = &standardOutput;
    FName = "standard output";
    return true;
  }
  if (target.exists && !target.regular) {
    FName = target.path;
#ifdef _WIN32
    FFile = std::fopen(target.path.c_str(), "wb");
#else
    // Written where it is: a FIFO or a terminal renamed over would stop being one.
    const int fd = ::open(target.path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    FFile = fd < 0 ? nullptr : ::fdopen(fd, "wb");
    if (fd >= 0 && !FFile) ::close(fd);
#endif
    if (!FFile) {
      *error = "cannot open " + target.path + ": " + SystemError();
      return false;
    }
    return true;
  }
  FAtomic = std::make_unique<AtomicFile>();
  return FAtomic->Open(target.path, error);
}

bool OutputFile::Write(std::string_view bytes, std::string* error) {
  if (FAtomic) return FAtomic->Write(bytes, error);
  if (bytes.empty()) return true;
  if (FStream) {
    // The reason of a failure is the program's to report, once, when it ends.
    FStream->write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!FStream->good()) error->clear();
    return FStream->good();
  }
  if (std::fwrite(bytes.data(), 1, bytes.size(), FFile) != bytes.size()) {
    *error = "cannot write " + FName + ": " + SystemError();
    return false;
  }
  return true;
}

bool OutputFile::Commit(std::string* error) {
  if (FAtomic) return FAtomic->Commit(error);
  if (FStream) {
    FStream->flush();
    if (!FStream->good()) error->clear();
    return FStream->good();
  }
  const bool written = std::fflush(FFile) == 0;
  const bool closed = std::fclose(FFile) == 0;
  FFile = nullptr;
  if (!written || !closed) {
    *error = "cannot write " + FName + ": " + SystemError();
    return false;
  }
  return true;
}

}  // namespace vellumreg
