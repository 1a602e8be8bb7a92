/*
 * Turns LF file text into the CR LF text of the buffer and back. The utf8 flag set on the way in
 * has to be handed to the way back, or bytes from 80h return to the file in another form.
 */
#include "editor/interface/unix_text.h"

#include <cstdint>

#include "platform/cp437.h"
#include "platform/utf8.h"

namespace norvile {

bool IsUnixText(std::string_view file) { return file.find("\r\n") == std::string_view::npos; }

std::string UnixTextToBuffer(std::string_view file, bool& utf8) {
  // The characters first: either every one is in code page 437 or the
  // bytes stay exactly as they are.
  std::string chars;
  chars.reserve(file.size());
  utf8 = true;
  for (size_t i = 0; i < file.size() && utf8;) {
    char32_t u = 0;
    const int b = !pc::NextUtf8(file, i, u) ? -1 : u < 0x80 ? static_cast<int>(u) : pc::Cp437FromUnicode(u);
    // The -1 is still appended as a byte, but the loop then ends and chars is replaced by the
    // whole file.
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
    // A CR with no LF behind it is text and stays.
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    if (utf8 && c >= 0x80)
      pc::AppendUtf8(out, pc::kCp437[c]);
    else
      out += static_cast<char>(c);
  }
  if (!out.empty() && out.back() != '\n') out += '\n';
  return out;
}

}  // namespace norvile
