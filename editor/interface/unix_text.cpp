#include "editor/interface/unix_text.h"

#include <cstdint>

#include "platform/cp437.h"
#include "platform/text_chars.h"
#include "platform/utf8.h"

namespace norvile {
namespace {

bool IsUtf8(std::string_view file) {
  char32_t u = 0;
  for (size_t i = 0; i < file.size();)
    if (!pc::NextUtf8(file, i, u)) return false;
  return true;
}

// Whether more lines end in LF alone than in CR LF.
bool MostlyLf(std::string_view file) {
  size_t lf = 0, crlf = 0;
  for (size_t i = 0; i < file.size(); ++i)
    if (file[i] == '\n') ++(i > 0 && file[i - 1] == '\r' ? crlf : lf);
  return lf >= crlf;
}

}  // namespace

bool UnixTextToBuffer(std::string_view file, TextForm& form, std::string& text) {
  pc::TextChars& chars = pc::EditedText();
  form.utf8 = IsUtf8(file);
  form.lf_lines = MostlyLf(file);
  form.last_line_ended = file.empty() || file.back() == '\n';
  chars.Start(form.utf8 ? pc::TextChars::Kind::kUtf8 : pc::TextChars::Kind::kBytes);
  // The characters that the file holds as code page 437 bytes (or the raw
  // bytes it holds) keep their bytes: only the free ones are given out.
  for (size_t i = 0; i < file.size();) {
    char32_t u = static_cast<uint8_t>(file[i]);
    if (!form.utf8) {
      ++i;
      if (u >= 0x80) chars.Take(static_cast<uint8_t>(u));
    } else if (pc::NextUtf8(file, i, u) && u >= 0x80) {
      const int cp = pc::Cp437FromUnicode(u);
      if (cp >= 0x80 && cp < 0xFF) chars.Take(static_cast<uint8_t>(cp));
    }
  }
  text.clear();
  text.reserve(file.size() + file.size() / 8);
  for (size_t i = 0; i < file.size();) {
    const size_t at = i;
    char32_t u = static_cast<uint8_t>(file[i]);
    if (!form.utf8 || u < 0x80)
      ++i;
    else
      pc::NextUtf8(file, i, u);
    int b = static_cast<int>(u);
    if (u == '\n') {
      if (form.lf_lines) text += '\r';
    } else if (u == '\r') {
      // A CR stays the buffer's own only where it ends a line as the
      // buffer's line ends do.
      const bool line_end = !form.lf_lines && at + 1 < file.size() && file[at + 1] == '\n';
      if (!line_end) b = chars.OwnByteFor(u);
    } else if (u == 0) {
      b = chars.OwnByteFor(u);  // a NUL in a line would be taken for a tab's filler
    } else if (u >= 0x80) {
      b = form.utf8 ? chars.ByteFor(u) : static_cast<int>(u);
    }
    if (b < 0) return false;
    text += static_cast<char>(b);
  }
  return true;
}

std::string BufferToUnixText(std::string_view text, const TextForm& form) {
  const pc::TextChars& chars = pc::EditedText();
  std::string out;
  out.reserve(text.size() + text.size() / 2);
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<uint8_t>(text[i]);
    if (c == '\r' && form.lf_lines && i + 1 < text.size() && text[i + 1] == '\n') continue;
    if (chars.Own(c)) {
      if (form.utf8)
        pc::AppendUtf8(out, chars.OwnChar(c));
      else
        out += static_cast<char>(chars.OwnChar(c));
    } else if (form.utf8 && c >= 0x80) {
      pc::AppendUtf8(out, pc::kCp437[c]);
    } else {
      out += static_cast<char>(c);
    }
  }
  if (form.last_line_ended && !out.empty() && out.back() != '\n') out += form.lf_lines ? "\n" : "\r\n";
  return out;
}

}  // namespace norvile
