// What the bytes of the edited text stand for. A memo holds code page 437.
// A Unix text holds each character of the file in one byte: ASCII and the
// characters that code page 437 has as their own bytes, and every other
// character (and the NUL and CR bytes, which the editor's lines cannot
// hold as they are) in a byte of the upper half that the text does not
// otherwise use. So one character stays one byte, one column and one key
// to delete. The loading builds the table; the saving, the screen and the
// keyboard read it.
#pragma once

#include <array>
#include <cstdint>

namespace pc {

// A typed character that the edited text cannot hold arrives as this
// extended key (00h and this scan code), so that the editor can say so.
constexpr uint8_t kUnheldCharacterScan = 0xFD;

class TextChars {
 public:
  enum class Kind : uint8_t {
    kCodePage,  // a memo: code page 437, as ever
    kUtf8,      // a Unix text in UTF-8
    kBytes,     // a Unix text that is not UTF-8: bytes as they are
  };

  // A fresh table: every byte stands for its own code page 437 character.
  void Start(Kind kind);
  Kind kind() const { return kind_; }
  bool unix_text() const { return kind_ != Kind::kCodePage; }

  // Notes that the text holds byte b for its code page 437 character (or
  // as a raw byte), so that it is never given to another character.
  void Take(uint8_t b) { taken_[b] = true; }
  // The byte for a typed or loaded character u from 80h, or -1 when the
  // text cannot hold it: in a memo its code page 437 byte; in UTF-8 that
  // byte, else one of its own; in a text of raw bytes none.
  int ByteFor(char32_t u);
  // A byte of its own for u (one it has, or a free one), -1 when none is free.
  int OwnByteFor(char32_t u);

  // Whether b stands for a character of its own, and which.
  bool Own(uint8_t b) const { return own_[b]; }
  char32_t OwnChar(uint8_t b) const { return chars_[b]; }
  // The glyph that shows own byte b in one cell: the character itself
  // where it takes one column of the Basic Multilingual Plane, a visible
  // symbol for NUL and CR, else the replacement character.
  char32_t OwnGlyph(uint8_t b) const;

 private:
  Kind kind_ = Kind::kCodePage;
  std::array<bool, 256> taken_{};
  std::array<bool, 256> own_{};
  std::array<char32_t, 256> chars_{};
};

// The table of the text being edited.
TextChars& EditedText();

}  // namespace pc
