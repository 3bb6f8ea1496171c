#include "TextCodec.h"

#include <cstdint>

#ifdef _WIN32
#include <windows.h>
#endif

namespace vellumreg {

namespace {

#ifndef _WIN32
// Appends cp in one to four bytes and checks nothing, so the caller must keep surrogates out;
// Utf16ToStoreText replaces them first. U+00E9 becomes C3 A9: 0xC0 | 3, then 0x80 | 0x29.
void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

void AppendUtf16(std::u16string& out, uint32_t cp) {
  if (cp < 0x10000) {
    out += static_cast<char16_t>(cp);
  } else {
    // What is left after the subtraction fits 20 bits, ten for each half. U+1F600 leaves 0xF600,
    // which gives D83D and DE00.
    cp -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (cp >> 10));
    out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
  }
}

// Windows-1252 for 0x80..0x9F; the five bytes it leaves undefined map to the C1 control of the
// same number, as Windows' own conversion does. Every other byte is its Latin-1 character.
constexpr char16_t Cp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020,
                                     0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D,
                                     0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D,
                                     0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A,
                                     0x0153, 0x009D, 0x017E, 0x0178};

char16_t Cp1252(uint8_t b) { return (b >= 0x80 && b < 0xA0) ? Cp1252High[b - 0x80] : b; }

// Length of the valid UTF-8 sequence starting at s[i] (strict: no overlong forms, no encoded
// surrogates, nothing past U+10FFFF), or 0 when there is none.
size_t Utf8Sequence(std::string_view s, size_t i, uint32_t* cp) {
  const auto b = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
  const uint8_t c = b(i);
  size_t len = 0;
  uint32_t v = 0, min = 0;
  if (c < 0x80) {
    *cp = c;
    return 1;
  } else if (c >= 0xC2 && c <= 0xDF) {
    len = 2, v = c & 0x1F, min = 0x80;
  } else if (c >= 0xE0 && c <= 0xEF) {
    len = 3, v = c & 0x0F, min = 0x800;
  } else if (c >= 0xF0 && c <= 0xF4) {
    len = 4, v = c & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is refused here, before the loop reads its later
  // bytes.
  if (i + len > s.size()) return 0;
  for (size_t k = 1; k < len; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) return 0;
    v = (v << 6) | (b(i + k) & 0x3F);
  }
  // These cases have well-formed bytes but a forbidden value: E0 80 AF gives 0x2F, under the
  // three-byte minimum of 0x800, and ED A0 80 gives the surrogate D800.
  if (v < min || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return 0;
  *cp = v;
  return len;
}
#endif

}  // namespace

#ifdef _WIN32

std::u16string StoreTextToUtf16(std::string_view text) {
  // The conversion call treats a length of zero as an error, so empty text never reaches it.
  if (text.empty()) return {};
  // The first call, with no output buffer, returns the units needed; the second fills a string of
  // exactly that size. The length is passed explicitly, so no terminating zero is counted or
  // added.
  const int n =
      ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::u16string out(static_cast<size_t>(n), u'\0');
  ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()),
                        reinterpret_cast<wchar_t*>(out.data()), n);
  return out;
}

std::string Utf16ToStoreText(std::u16string_view text) {
  if (text.empty()) return {};
  const auto* w = reinterpret_cast<const wchar_t*>(text.data());
  const int n = ::WideCharToMultiByte(CP_ACP, 0, w, static_cast<int>(text.size()), nullptr, 0,
                                      nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  ::WideCharToMultiByte(CP_ACP, 0, w, static_cast<int>(text.size()), out.data(), n, nullptr,
                        nullptr);
  return out;
}

// There is no direct call from UTF-8 to the ANSI code page, so the text goes by way of UTF-16.
std::string Utf8ToStoreText(std::string_view text) {
  if (text.empty()) return {};
  const int n =
      ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::u16string wide(static_cast<size_t>(n), u'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                        reinterpret_cast<wchar_t*>(wide.data()), n);
  return Utf16ToStoreText(wide);
}

#else

std::u16string StoreTextToUtf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    uint32_t cp = 0;
    const size_t len = Utf8Sequence(text, i, &cp);
    // Only one byte is consumed on failure, so decoding resumes at the very next one. In "\xE9t"
    // the E9 announces three bytes that are not there; it becomes U+00E9 and the "t" is read
    // normally.
    if (len == 0) {
      out += Cp1252(static_cast<uint8_t>(text[i]));
      ++i;
    } else {
      AppendUtf16(out, cp);
      i += len;
    }
  }
  return out;
}

std::string Utf16ToStoreText(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t cp = text[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      // Undoes the split made by AppendUtf16: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      // The extra step of i then passes the low half, which would otherwise be taken as a lone
      // surrogate.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;
    }
    AppendUtf8(out, cp);
  }
  return out;
}

std::string Utf8ToStoreText(std::string_view text) { return std::string(text); }

#endif

// A high half is accepted only with a low half right after it, and both are then skipped. A high
// half at the end, or a low half with nothing before it, is reported.
size_t FindLoneSurrogate(std::u16string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      return i;
    }
  }
  return std::u16string_view::npos;
}

size_t CharacterCount(std::string_view text) {
#ifdef _WIN32
  if (text.empty()) return 0;
  return static_cast<size_t>(
      ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0));
#else
  size_t count = 0;
  for (size_t i = 0; i < text.size(); ++count) {
    uint32_t cp = 0;
    const size_t len = Utf8Sequence(text, i, &cp);
    // A byte outside any valid sequence counts as one character, in step with StoreTextToUtf16,
    // which makes one character of it.
    i += len == 0 ? 1 : len;
  }
  return count;
#endif
}

std::string NameLengthProblem(std::string_view name, size_t limit, std::string_view what) {
  if (name.size() <= limit) return {};
  const size_t characters = CharacterCount(name);
  const std::string max = std::to_string(limit);
  if (characters > limit) return std::string(what) + " longer than " + max + " characters";
#ifdef _WIN32
  return {};  // the Windows registry counts the characters alone
#else
  return std::string(what) + " that takes " + std::to_string(name.size()) +
         " bytes of the registry's 8-bit text (" + std::to_string(characters) +
         " characters), more than its " + max;
#endif
}

bool SurvivesUtf16(std::string_view text) {
  // The first byte outside ASCII decides: the whole text is converted there and back once and
  // compared, and the loop ends.
  for (unsigned char c : text)
    if (c >= 0x80) return Utf16ToStoreText(StoreTextToUtf16(text)) == text;
  return true;  // ASCII always does
}

std::string Utf16LeBytes(std::u16string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (char16_t c : text) {
    // Low byte first, whatever the machine's own byte order: U+20AC becomes AC 20.
    out += static_cast<char>(c & 0xFF);
    out += static_cast<char>(c >> 8);
  }
  return out;
}

std::u16string FromUtf16LeBytes(std::string_view bytes, std::string* oddTail) {
  std::u16string out;
  out.reserve(bytes.size() / 2);
  // The bound i + 1 leaves an odd last byte unread. The casts to uint8_t matter where char is
  // signed: without them a low byte such as 0xAC would extend its sign over the high byte.
  for (size_t i = 0; i + 1 < bytes.size(); i += 2)
    out += static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) |
                                 (static_cast<uint8_t>(bytes[i + 1]) << 8));
  // Set to empty for an even length, so the caller's string never keeps an earlier tail. The
  // pointer may be null.
  if (oddTail) *oddTail = (bytes.size() % 2) ? std::string(1, bytes.back()) : std::string();
  return out;
}

}  // namespace vellumreg
