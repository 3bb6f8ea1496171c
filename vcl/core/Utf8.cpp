// Characters of the system's 8-bit text: UTF-8 on Linux, a single-byte code page on Windows.
#include <vcl/regapi/CaseFold.h>
#include <vcl/SysUtils.h>

namespace vcl {
namespace {

// The length of the well-formed UTF-8 sequence that starts at S[At], or 0 when the bytes there
// are not one.
size_t SequenceAt(const std::string& S, size_t At) {
  char32_t c = 0;
  return Utf8SequenceAt(S, At, &c);
}

}  // namespace

int Utf8CompareText(const std::string& S1, const std::string& S2) {
  // The registry's own order of names: their folded bytes (CaseFold.h).
  thread_local std::string a, b;
  FoldCase(S1, &a);
  FoldCase(S2, &b);
  const int order = a.compare(b);
  return order < 0 ? -1 : order > 0 ? 1 : 0;
}

bool Utf8Valid(const std::string& S) {
  for (size_t at = 0; at < S.size();) {
    const size_t length = SequenceAt(S, at);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

int32_t CharLength(const std::string& S) {
#ifdef _WIN32
  return static_cast<int32_t>(S.size());
#else
  int32_t count = 0;
  for (size_t at = 0; at < S.size(); ++count) {
    const size_t length = SequenceAt(S, at);
    at += length == 0 ? 1 : length;
  }
  return count;
#endif
}

size_t CharCut(const std::string& S, size_t Limit) {
  if (Limit >= S.size()) return S.size();
#ifndef _WIN32
  // Walk back over at most three continuation bytes to the sequence's lead byte; cut before it
  // only when that sequence is well-formed and reaches past the cut.
  for (size_t back = 1; back <= 3 && back <= Limit; ++back) {
    const size_t start = Limit - back;
    if ((static_cast<unsigned char>(S[start]) & 0xC0) == 0x80) continue;
    const size_t length = SequenceAt(S, start);
    return length > back ? start : Limit;
  }
#endif
  return Limit;
}

}  // namespace vcl
