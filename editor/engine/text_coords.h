// Places in the text and in the line buffer as types of their own, so that
// a column passed where a text position belongs does not compile. Each is
// 16 bits, as the engine stores them: a text position is an offset into
// the text buffer (absolute; the host counts from the first text byte, see
// FromHost and ToHost in engine.h), a line column is a column of the line
// buffer. Construction from a number is explicit; a count of bytes or
// columns is a plain int: added to or taken from a place it gives a place,
// and two places of a kind give the count between them.
#pragma once

#include <compare>
#include <cstdint>
#include <type_traits>

namespace norvile {

template <class Tag>
class Place16 {
 public:
  constexpr Place16() = default;
  // Wraps as the 16 bits it is stored in do.
  constexpr explicit Place16(int value) : value_(static_cast<uint16_t>(value)) {}

  constexpr uint16_t value() const { return value_; }

  constexpr auto operator<=>(const Place16&) const = default;

  constexpr Place16 operator+(int n) const { return Place16(value_ + n); }
  constexpr Place16 operator-(int n) const { return Place16(value_ - n); }
  constexpr int operator-(Place16 other) const { return value_ - other.value_; }
  constexpr Place16& operator+=(int n) { return *this = *this + n; }
  constexpr Place16& operator-=(int n) { return *this = *this - n; }
  constexpr Place16& operator++() {
    ++value_;
    return *this;
  }
  constexpr Place16& operator--() {
    --value_;
    return *this;
  }
  constexpr Place16 operator++(int) {
    const Place16 before = *this;
    ++value_;
    return before;
  }

 private:
  uint16_t value_ = 0;
};

using TextPos = Place16<struct TextPosTag>;
using LineCol = Place16<struct LineColTag>;
static_assert(!std::is_convertible_v<TextPos, LineCol> && !std::is_convertible_v<LineCol, TextPos>);
static_assert(!std::is_convertible_v<int, TextPos> && !std::is_convertible_v<int, LineCol>);
static_assert(sizeof(TextPos) == 2 && std::is_trivially_copyable_v<TextPos>);

}  // namespace norvile
