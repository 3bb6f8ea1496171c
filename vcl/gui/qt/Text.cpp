// 8-bit text in the system's code page (Windows-1252) to and from Qt's UTF-16 strings. The
// bytes 0x80 to 0x9F are the code page's own; the five that it leaves undefined map to the C1
// control characters of the same number, as Windows maps them, so every byte survives a round
// trip.
#include "QtImpl.h"

#include <array>

namespace vcl {
namespace {

constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

char ToByte(char16_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
  for (size_t i = 0; i < kHighControls.size(); ++i) {
    if (kHighControls[i] == c) return static_cast<char>(0x80 + i);
  }
  return '?';
}

}  // namespace

QString ToQString(const std::string& S) {
  QString result;
  result.reserve(static_cast<qsizetype>(S.size()));
  for (char ch : S) {
    const auto byte = static_cast<unsigned char>(ch);
    if (byte >= 0x80 && byte < 0xA0) {
      result.append(QChar(kHighControls[byte - 0x80]));
    } else {
      result.append(QChar(static_cast<char16_t>(byte)));
    }
  }
  return result;
}

std::string FromQString(const QString& S) {
  std::string result;
  result.reserve(static_cast<size_t>(S.size()));
  for (QChar ch : S) result.push_back(ToByte(ch.unicode()));
  return result;
}

}  // namespace vcl
