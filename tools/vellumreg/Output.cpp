#include "Output.h"

#include <cerrno>
#include <cstring>
#include <exception>
#include <new>

#include "Vellumreg.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace vellumreg {

namespace {

#ifdef _WIN32
long WriteFd(int fd, const char* s, size_t n) {
  // _write takes an unsigned count and returns an int, so one call is capped at 1 GiB; WriteRaw's
  // loop sends the rest.
  return ::_write(fd, s, static_cast<unsigned>(n > 0x40000000u ? 0x40000000u : n));
}
bool IsTty(int fd) { return ::_isatty(fd) != 0; }
#else
long WriteFd(int fd, const char* s, size_t n) { return static_cast<long>(::write(fd, s, n)); }
bool IsTty(int fd) { return ::isatty(fd) != 0; }
#endif

}  // namespace

// FEscape is computed from FTerminal, which must therefore stay declared before it in the class.
FdOutBuf::FdOutBuf(int fd, bool escapeControls)
    : FFd(fd), FTerminal(IsTty(fd)), FEscape(escapeControls && FTerminal) {
  setp(FBuffer, FBuffer + sizeof FBuffer);
}

// A failure this late can no longer be asked for through Error(), hence the explicit flushes in
// Main.
FdOutBuf::~FdOutBuf() { Drain(); }

bool FdOutBuf::WriteAll(const char* s, size_t n) {
  if (FError) return false;  // one failure is enough: what follows would be lost anyway
  if (FEscape) {
    std::string shown;
    shown.reserve(n);
    for (size_t i = 0; i < n; ++i) {
      const auto byte = static_cast<unsigned char>(s[i]);
      if ((byte < 0x20 && byte != '\n' && byte != '\t') || byte == 0x7F) {
        static const char Hex[] = "0123456789abcdef";
        shown += "\\x";
        shown += Hex[byte >> 4];
        shown += Hex[byte & 0xF];
      } else {
        shown += static_cast<char>(byte);
      }
    }
    return WriteRaw(shown.data(), shown.size());
  }
  return WriteRaw(s, n);
}

bool FdOutBuf::WriteRaw(const char* s, size_t n) {
  while (n > 0) {
    const long written = WriteFd(FFd, s, n);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      // A write that returns 0 sets no errno; EIO keeps FError from staying 0.
      FError = written < 0 ? errno : EIO;
      return false;
    }
    // The system may take only part of the text; go on from the first byte not yet written.
    s += written;
    n -= static_cast<size_t>(written);
  }
  return true;
}

bool FdOutBuf::Drain() {
  const size_t n = static_cast<size_t>(pptr() - pbase());
  // The count is taken before this reset. The buffer counts as empty even if the write fails, so
  // that text is dropped, not retried.
  setp(FBuffer, FBuffer + sizeof FBuffer);
  return WriteAll(FBuffer, n);
}

FdOutBuf::int_type FdOutBuf::overflow(int_type c) {
  if (!Drain()) return traits_type::eof();
  // An eof argument asks only for the drain; not_eof turns it into a value that means success.
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  return c;
}

std::streamsize FdOutBuf::xsputn(const char* s, std::streamsize n) {
  const size_t size = static_cast<size_t>(n);
  if (size <= static_cast<size_t>(epptr() - pptr())) {
    std::memcpy(pptr(), s, size);
    pbump(static_cast<int>(size));
    return n;
  }
  // Buffered text goes first to keep the order, then the new text is written directly without
  // being copied into the buffer.
  if (!Drain() || !WriteAll(s, size)) return 0;
  return n;
}

int FdOutBuf::sync() { return Drain() ? 0 : -1; }

bool WritesToTerminal(const std::ostream& out) {
  const auto* buf = dynamic_cast<const FdOutBuf*>(out.rdbuf());
  return buf && buf->IsTerminal();
}

void GuardStandardDescriptors() {
#ifndef _WIN32
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // Descriptor 0 gets the write-only side, so reading it fails instead of looking like empty
    // input.
    const int opened = ::open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
    // open returns the lowest free number, normally fd itself; otherwise the descriptor is moved
    // there.
    if (opened >= 0 && opened != fd) {
      ::dup2(opened, fd);
      ::close(opened);
    }
  }
#endif
}

int Main(int argc, char** argv) {
  GuardStandardDescriptors();
#ifdef _WIN32
  // .reg files and exports to standard output are bytes: no CRLF translation.
  ::_setmode(0, _O_BINARY);
  ::_setmode(1, _O_BINARY);
#endif
  FdOutBuf outBuf(1), errBuf(2, /*escapeControls=*/true);
  std::ostream out(&outBuf), err(&errBuf);
  int status = 1;
  try {
    const Args args(argv + 1, argv + argc);
    status = Run(args, out, err);
  } catch (const std::bad_alloc&) {
    err << "vellumreg: not enough memory\n";
    status = 1;
  } catch (const std::exception& e) {
    err << "vellumreg: " << e.what() << "\n";
    status = 1;
  }
  // Text still in the buffer has not met the descriptor yet, so Error() is conclusive only after
  // this flush.
  out.flush();
  if (outBuf.Error() != 0) {
    err << "vellumreg: cannot write standard output: " << std::strerror(outBuf.Error()) << "\n";
    status = 1;
  }
  err.flush();
  return status;
}

}  // namespace vellumreg
