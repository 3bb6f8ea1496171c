// Self-describing data for the reliability tests: every byte of a value follows from a few
// numbers, so that a test can tell a complete value from a torn, stale or foreign one without
// keeping a copy of what was written.
#pragma once

#include <cstdint>
#include <string>

namespace reliability {

// splitmix64: a small, well-mixed generator; the same seed gives the same sequence everywhere.
inline uint64_t Mix(uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

inline uint64_t Seed(uint64_t a, uint64_t b, uint64_t c = 0) { return Mix(Mix(Mix(a) ^ b) ^ c); }

// `size` bytes from `seed`, none of them zero (the values are texts); commas, quotes and every
// other byte from 1 to 255 included.
inline std::string Bytes(uint64_t seed, size_t size) {
  std::string out;
  out.reserve(size);
  uint64_t state = seed;
  while (out.size() < size) {
    state = Mix(state);
    for (int b = 0; b < 8 && out.size() < size; ++b) {
      const auto byte = static_cast<uint8_t>(state >> (8 * b));
      out += static_cast<char>(byte == 0 ? 1 : byte);
    }
  }
  return out;
}

// A size from 1 to `max`, mostly small, sometimes spanning several database pages.
inline size_t SizeFor(uint64_t seed, size_t max) {
  const uint64_t r = Mix(seed ^ 0x51ED);
  if (r % 4 == 0) return 1 + static_cast<size_t>(r >> 8) % max;
  return 1 + static_cast<size_t>(r >> 8) % (max < 200 ? max : 200);
}

// A text that names itself: "<label>#<size>#" and then bytes from the label's seed. Check()
// tells whether a text is exactly such a text for its own label.
inline std::string Labelled(const std::string& label, size_t size) {
  uint64_t seed = 0xC0FFEE;
  for (unsigned char c : label) seed = Mix(seed ^ c);
  return label + "#" + std::to_string(size) + "#" + Bytes(seed, size);
}

inline bool CheckLabelled(const std::string& text, std::string* label) {
  const size_t first = text.find('#');
  if (first == std::string::npos) return false;
  const size_t second = text.find('#', first + 1);
  if (second == std::string::npos || second == first + 1 || second - first > 12) return false;
  size_t size = 0;
  for (size_t i = first + 1; i < second; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    size = size * 10 + static_cast<size_t>(text[i] - '0');
  }
  *label = text.substr(0, first);
  return text == Labelled(*label, size);
}

}  // namespace reliability
