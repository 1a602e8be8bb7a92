#include "editor/interface/unix_text.h"

#include <cstdint>

#include "platform/cp437.h"

namespace norvile {
namespace {

// The next character of UTF-8 text at i, advancing i; -1 for a byte that
// does not begin a well-formed sequence (overlong forms and surrogates
// included).
long NextUtf8(std::string_view s, size_t& i) {
  const auto b = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
  const uint8_t lead = b(i);
  if (lead < 0x80) return s[i++];
  int more;
  long u, least;
  if (lead >= 0xC2 && lead <= 0xDF) {
    more = 1, u = lead & 0x1F, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    more = 2, u = lead & 0x0F, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    more = 3, u = lead & 0x07, least = 0x10000;
  } else {
    return -1;
  }
  if (s.size() - i <= static_cast<size_t>(more)) return -1;
  for (int k = 1; k <= more; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) return -1;
    u = (u << 6) | (b(i + k) & 0x3F);
  }
  if (u < least || u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) return -1;
  i += static_cast<size_t>(more) + 1;
  return u;
}

void AppendUtf8(std::string& out, char32_t u) {
  if (u < 0x800) {
    out += static_cast<char>(0xC0 | (u >> 6));
  } else {
    out += static_cast<char>(0xE0 | (u >> 12));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
  }
  out += static_cast<char>(0x80 | (u & 0x3F));
}

}  // namespace

bool IsUnixText(std::string_view file) { return file.find("\r\n") == std::string_view::npos; }

std::string UnixTextToBuffer(std::string_view file, bool& utf8) {
  // The characters first: either every one is in code page 437 or the
  // bytes stay exactly as they are.
  std::string chars;
  chars.reserve(file.size());
  utf8 = true;
  for (size_t i = 0; i < file.size() && utf8;) {
    const long u = NextUtf8(file, i);
    const int b = u < 0x80 ? static_cast<int>(u) : pc::Cp437FromUnicode(static_cast<char32_t>(u));
    if (b < 0) utf8 = false;
    chars += static_cast<char>(b);
  }
  if (!utf8) chars = file;
  std::string text;
  text.reserve(chars.size() + chars.size() / 8);
  for (char c : chars) {
    if (c == '\n') text += '\r';
    text += c;
  }
  return text;
}

std::string BufferToUnixText(std::string_view text, bool utf8) {
  std::string out;
  out.reserve(text.size() + 1);
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<uint8_t>(text[i]);
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    if (utf8 && c >= 0x80)
      AppendUtf8(out, pc::kCp437[c]);
    else
      out += static_cast<char>(c);
  }
  if (!out.empty() && out.back() != '\n') out += '\n';
  return out;
}

}  // namespace norvile
