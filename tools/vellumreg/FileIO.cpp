#include "FileIO.h"

#include <cerrno>
#include <cstring>
#include <random>
#include <sys/stat.h>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace vellumreg {

namespace {

std::string SystemError() { return std::strerror(errno); }

// Opens a new file for writing, failing when the name exists already.
std::FILE* CreateNew(const std::string& path) {
#ifdef _WIN32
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
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  std::FILE* f = ::fdopen(fd, "wb");
  if (!f) ::close(fd);
  return f;
#endif
}

bool SyncFile(std::FILE* f) {
#ifdef _WIN32
  return ::_commit(::_fileno(f)) == 0;
#else
  return ::fsync(::fileno(f)) == 0;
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

}  // namespace

bool ReadFileBytes(const std::string& path, std::string* bytes, std::string* error) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    *error = SystemError();
    return false;
  }
  bytes->clear();
  char buf[65536];
  size_t n = 0;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes->append(buf, n);
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) *error = "cannot read the file";
  return !failed;
}

bool FileExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

AtomicFile::~AtomicFile() {
  if (FFile) std::fclose(FFile);
  if (!FCommitted && !FTemp.empty()) std::remove(FTemp.c_str());
}

bool AtomicFile::Open(const std::string& target, std::string* error) {
  FTarget = target;
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    FTemp = target + ".tmp-" + std::to_string(random() % 1000000000u);
    FFile = CreateNew(FTemp);
    if (FFile) return true;
    if (errno != EEXIST) break;
  }
  *error = "cannot create " + FTemp + ": " + SystemError();
  FTemp.clear();
  return false;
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
  const bool written = std::fflush(FFile) == 0 && SyncFile(FFile);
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
  return true;
}

}  // namespace vellumreg
