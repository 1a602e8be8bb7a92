// The character set that the terminal and the file system's names use, as
// the locale gives it, and code page 437 to and from it. The screen, the
// keyboard and the DOS volume all convert through the one set in use.
//
// A UTF-8 set has every character. An 8-bit set (ISO-8859-1 and its kind)
// has at most 256: a code page 437 glyph that it lacks is shown as a plain
// ASCII stand-in, one cell like the glyph, and a name that holds such a
// character cannot be given to the file system.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace pc {

class Charset {
 public:
  // UTF-8.
  Charset() = default;
  // The set of the user's locale (LC_ALL, LC_CTYPE, LANG): UTF-8 for a
  // UTF-8 or plain ASCII locale, and when the set is unknown.
  static Charset FromLocale();
  // A set by the name the C library's iconv knows it by; UTF-8 when the
  // name is unknown or the set is not one byte per character.
  static Charset Named(const std::string& codeset);

  bool utf8() const { return utf8_; }

  // The character that shows code page 437's byte b on the screen: its
  // own where the set has it, else a stand-in from ASCII.
  char32_t Glyph(uint8_t b) const;
  // Appends the set's bytes for u, a character that Glyph gave.
  void Append(std::string& out, char32_t u) const;
  // The character that one byte of an 8-bit set stands for, 0 for none.
  char32_t Decode(uint8_t byte) const { return eight_ ? eight_->decode[byte] : 0; }

  // A name in code page 437 in the set's bytes; false when a character of
  // it is not in the set.
  bool ToLocal(std::string_view cp437, std::string& out) const;
  // A name in the set's bytes in code page 437; false when it is not
  // valid in the set or holds a character that code page 437 lacks.
  bool FromLocal(std::string_view local, std::string& out) const;

 private:
  // An 8-bit set's tables, made once and shared by every copy (the screen,
  // the keyboard and the file names each keep one).
  struct EightBit {
    std::array<char32_t, 256> decode{};            // byte to character
    std::unordered_map<char32_t, uint8_t> encode;  // character to byte
  };
  bool Has(char32_t u) const { return eight_->encode.count(u) != 0; }

  bool utf8_ = true;
  std::shared_ptr<const EightBit> eight_;  // null for UTF-8
};

// The set the program uses: UTF-8 until the program sets another.
const Charset& CurrentCharset();
void SetCharset(const Charset& c);

}  // namespace pc
