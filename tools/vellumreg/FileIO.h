// The few file operations vellumreg needs, in binary mode: a .reg file is read whole, and an
// export is written to a temporary file beside the target and renamed over it only when it is
// complete, so that a failed export never leaves a half file.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace vellumreg {

bool ReadFileBytes(const std::string& path, std::string* bytes, std::string* error);
bool FileExists(const std::string& path);

class AtomicFile {
 public:
  AtomicFile() = default;
  ~AtomicFile();  // removes the temporary file unless Commit() succeeded
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Creates the temporary file beside `target`.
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

}  // namespace vellumreg
