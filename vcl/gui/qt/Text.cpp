// 8-bit text in the system's code page to and from Qt's UTF-16 strings.
//
// On Linux the system's 8-bit text is UTF-8, as the locale, the window system and the store's
// other clients (vellumreg) take it. Bytes that are not valid UTF-8 show as U+FFFD, one for
// each byte; a control that shows such a text keeps the bytes beside it (RawTextOf) and gives
// them back for as long as the shown text is unchanged, so that a value read, shown and saved
// again is saved as it was read.
//
// On Windows the code page is Windows-1252. Its bytes 0x80 to 0x9F are the code page's own;
// the five that it leaves undefined map to the C1 control characters of the same number, as
// Windows maps them, so every byte survives a round trip.
#include "QtImpl.h"

#include <QByteArray>

#include <array>

namespace vcl {
namespace {

#ifdef _WIN32
constexpr std::array<char16_t, 32> HighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

char ToByte(char16_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
  for (size_t i = 0; i < HighControls.size(); ++i) {
    if (HighControls[i] == c) return static_cast<char>(0x80 + i);
  }
  return '?';
}
#endif

}  // namespace

#ifdef _WIN32

QString ToQString(const std::string& S) {
  QString result;
  result.reserve(static_cast<qsizetype>(S.size()));
  for (char ch : S) {
    const auto byte = static_cast<unsigned char>(ch);
    if (byte >= 0x80 && byte < 0xA0) {
      result.append(QChar(HighControls[byte - 0x80]));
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

QVariant RawTextOf(const std::string& /*S*/) { return {}; }  // every byte round-trips

#else

QString ToQString(const std::string& S) {
  return QString::fromUtf8(S.data(), static_cast<qsizetype>(S.size()));
}

std::string FromQString(const QString& S) {
  const QByteArray bytes = S.toUtf8();
  return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

QVariant RawTextOf(const std::string& S) {
  if (Utf8Valid(S)) return {};
  return QByteArray(S.data(), static_cast<qsizetype>(S.size()));
}

#endif

std::string FromQString(const QString& Shown, const QVariant& Raw) {
  if (Raw.isValid()) {
    const QByteArray bytes = Raw.toByteArray();
    std::string raw(bytes.constData(), static_cast<size_t>(bytes.size()));
    if (ToQString(raw) == Shown) return raw;
  }
  return FromQString(Shown);
}

}  // namespace vcl
