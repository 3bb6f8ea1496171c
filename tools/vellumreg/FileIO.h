// The few file operations vellumreg needs, in binary mode.
//
// Input: a .reg file is read whole, from a regular file or from standard input ("-"), up to
// MaxInputSize bytes; anything else (a device, a FIFO, a folder) is refused, so that an endless
// source cannot exhaust memory.
//
// Output: an export to a regular file is written to a temporary file beside it and renamed over
// it only when it is complete, so that a failed or interrupted export never leaves a half file.
// The temporary file is the user's alone (0600) while it is written; once complete it takes the
// replaced file's mode and owner, or for a new file what the umask leaves of 0666, and is
// flushed to the disk before the rename. A symbolic link is followed (the file it names is
// replaced, the link stays). A target that exists and is not a regular file (a terminal, a FIFO,
// a character device) and standard output ("-") are written in place.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

namespace vellumreg {

// The largest .reg file that import reads: 1 GiB, more than any registry export that the store
// can take (a value holds less than that) and small enough to be read into memory.
constexpr uint64_t MaxInputSize = uint64_t{1} << 30;
constexpr const char* MaxInputSizeText = "1 GiB";

// Reads `path` whole, or standard input for "-" (or for a path that names standard input, such
// as /dev/stdin). Fails with a reason for anything that is not a regular file or standard
// input, and for more than `limit` bytes.
bool ReadFileBytes(const std::string& path, std::string* bytes, std::string* error,
                   uint64_t limit = MaxInputSize);
// The same over an open descriptor, which stays open; for tests of the limit on a pipe.
bool ReadDescriptor(int fd, std::string* bytes, std::string* error, uint64_t limit);
bool FileExists(const std::string& path);

// What a path names once symbolic links are followed.
struct PathTarget {
  std::string path;  // the final name, with no link left to follow (it may not exist)
  bool exists = false;
  bool regular = false;
  bool directory = false;
  bool blockDevice = false;
  uint64_t device = 0, inode = 0;
};
// Fails with a reason for a loop of links or a name that cannot be looked at.
bool ResolvePath(const std::string& path, PathTarget* target, std::string* error);
// Whether two existing paths are the same file (same device and inode: hard links too).
bool SameFile(const PathTarget& a, const std::string& other);
// Whether the target is the file that standard output is (/dev/stdout, /proc/self/fd/1).
bool IsStandardOutput(const PathTarget& target);

class AtomicFile {
 public:
  AtomicFile() = default;
  ~AtomicFile();  // removes the temporary file unless Commit() succeeded
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Creates the temporary file beside `target`, readable and writable by the user alone. Until
  // Commit or destruction, every signal that would end the program and that it does not ignore
  // (SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGALRM, SIGUSR1, ...) removes the temporary file first
  // and then ends it as it would have.
  bool Open(const std::string& target, std::string* error);
  bool Write(std::string_view bytes, std::string* error);
  // Gives the file its final mode and owner, flushes it to the disk and renames it to the
  // target, replacing a file there.
  bool Commit(std::string* error);

 private:
  std::string FTarget;
  std::string FTemp;
  std::FILE* FFile = nullptr;
  bool FCommitted = false;
  bool FReplacing = false;           // a regular file was there: its mode and owner carry over
  unsigned FMode = 0;                // the mode the file takes when complete
  int64_t FOwner = -1, FGroup = -1;  // the replaced file's owner and group
};

// What a test can see of the steps of an AtomicFile, in their order: the temporary file made
// (with the permission bits it has on the disk right then), flushed to the disk (with its
// permission bits then), and renamed to the target.
namespace fileseam {

enum class Step { Created, Synced, Renamed };
struct Event {
  Step step;
  std::string path;   // the temporary file
  unsigned mode = 0;  // Created and Synced: the file's permission bits, read from the file
};
using Observer = std::function<void(const Event&)>;
// Receives every step from now on; an empty observer (the default) stops that.
void SetObserver(Observer observer);

}  // namespace fileseam

// Where an export goes: a regular file (through an AtomicFile), or written in place.
class OutputFile {
 public:
  OutputFile();
  ~OutputFile();
  // `target` is what ResolvePath found; "-" is `standardOutput`.
  bool Open(const std::string& path, const PathTarget& target, std::ostream& standardOutput,
            std::string* error);
  // Written as it is produced, with no temporary file: a failure leaves what was written.
  bool InPlace() const { return !FAtomic; }
  bool Write(std::string_view bytes, std::string* error);
  bool Commit(std::string* error);

 private:
  std::unique_ptr<AtomicFile> FAtomic;
  std::ostream* FStream = nullptr;  // standard output
  std::FILE* FFile = nullptr;       // a device or FIFO
  std::string FName;
};

}  // namespace vellumreg
