// UTF-8 one character at a time, for the terminal's character set and for
// Unix text files alike.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pc {

inline void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | c >> 6);
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | c >> 12);
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | c >> 18);
    out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The character at s[i] into u, i moved past it; false, i unmoved, when
// the bytes there are not well-formed UTF-8 (overlong forms and
// surrogates included).
inline bool NextUtf8(std::string_view s, size_t& i, char32_t& u) {
  const uint8_t b = static_cast<uint8_t>(s[i]);
  const size_t need = b < 0x80                 ? 1
                      : b >= 0xC2 && b <= 0xDF ? 2
                      : b >= 0xE0 && b <= 0xEF ? 3
                      : b >= 0xF0 && b <= 0xF4 ? 4
                                               : 0;
  if (need == 0 || i + need > s.size()) return false;
  char32_t c = need == 1 ? b : b & (0x7F >> need);
  for (size_t k = 1; k < need; ++k) {
    const uint8_t next = static_cast<uint8_t>(s[i + k]);
    if ((next & 0xC0) != 0x80) return false;
    c = c << 6 | (next & 0x3F);
  }
  constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < kLeast[need] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
  i += need;
  u = c;
  return true;
}

}  // namespace pc
