// Standard output and standard error of the vellumreg program, written with write(2) through a
// stream buffer that remembers the first failure (a full disk, a closed descriptor), so that the
// program can report it at the end instead of exiting 0 over lost output. It also knows whether
// the descriptor is a terminal, which decides how `query` shows control characters.
#pragma once

#include <ostream>
#include <streambuf>
#include <string>

namespace vellumreg {

class FdOutBuf : public std::streambuf {
 public:
  // With `escapeControls`, a terminal gets every control character but the line break and the
  // tab as \xNN: error lines name keys and values, which may hold any byte.
  explicit FdOutBuf(int fd, bool escapeControls = false);
  ~FdOutBuf() override;
  FdOutBuf(const FdOutBuf&) = delete;
  FdOutBuf& operator=(const FdOutBuf&) = delete;

  bool IsTerminal() const { return FTerminal; }
  // errno of the first write that failed, or 0.
  int Error() const { return FError; }

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;
  int sync() override;

 private:
  bool WriteAll(const char* s, size_t n);
  bool WriteRaw(const char* s, size_t n);
  bool Drain();

  int FFd;
  bool FTerminal;
  bool FEscape;
  int FError = 0;
  char FBuffer[65536];
};

// Whether text written to `out` reaches a terminal: only a stream over an FdOutBuf can.
bool WritesToTerminal(const std::ostream& out);

// Makes sure descriptors 0, 1 and 2 are open, opening the null device in their place where one
// is closed (read-only for 1 and 2, so that writing them still fails): no file the program opens
// later can then take the place of standard output.
void GuardStandardDescriptors();

// The whole program: runs the command line on descriptors 1 and 2, checks at the end that
// standard output took everything ("cannot write standard output: REASON", status 1), and turns
// an allocation failure or any other exception into one line and status 1.
int Main(int argc, char** argv);

}  // namespace vellumreg
