// The few file operations vellumreg needs, in binary mode.
//
// Input: a .reg file is read whole, from a regular file or from standard input ("-"), up to
// kMaxInputSize bytes; anything else (a device, a FIFO, a folder) is refused, so that an endless
// source cannot exhaust memory.
//
// Output: an export to a regular file is written to a temporary file beside it and renamed over
// it only when it is complete, so that a failed or interrupted export never leaves a half file;
// the replaced file's mode and owner carry over to the new one. A symbolic link is followed (the
// file it names is replaced, the link stays). A target that exists and is not a regular file (a
// terminal, a FIFO, a character device) and standard output ("-") are written in place.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

namespace vellumreg {

// The largest .reg file that import reads: 1 GiB, more than any registry export that the store
// can take (a value holds less than that) and small enough to be read into memory.
constexpr uint64_t kMaxInputSize = uint64_t{1} << 30;
constexpr const char* kMaxInputSizeText = "1 GiB";

// Reads `path` whole, or standard input for "-" (or for a path that names standard input, such
// as /dev/stdin). Fails with a reason for anything that is not a regular file or standard
// input, and for more than `limit` bytes.
bool ReadFileBytes(const std::string& path, std::string* bytes, std::string* error,
                   uint64_t limit = kMaxInputSize);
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

  // Creates the temporary file beside `target`, with the mode and owner of the file there, or
  // as the umask gives a new file. Until Commit or destruction, SIGINT, SIGTERM and SIGHUP
  // remove the temporary file before they end the program.
  bool Open(const std::string& target, std::string* error);
  bool Write(std::string_view bytes, std::string* error);
  // Flushes the file to the disk and renames it to the target, replacing a file there.
  bool Commit(std::string* error);

 private:
  std::string FTarget;
  std::string FTemp;
  std::FILE* FFile = nullptr;
  bool FCommitted = false;
};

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
