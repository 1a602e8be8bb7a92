// A place counted in an integer of its own kind (a screen row, a text
// position, ...), so that one kind passed where another belongs does not
// compile. Construction from a number is explicit; a count is a plain int:
// added to or taken from a place it gives a place, and two places of a
// kind give the count between them. It wraps as the integer it is stored
// in does (row 0 minus 1 is row 255).
#pragma once

#include <compare>
#include <type_traits>

namespace pc {

template <class Int, class Tag>
class Place {
 public:
  constexpr Place() = default;
  constexpr explicit Place(int value) : value_(static_cast<Int>(value)) {}

  constexpr Int value() const { return value_; }

  constexpr auto operator<=>(const Place&) const = default;

  constexpr Place operator+(int n) const { return Place(value_ + n); }
  constexpr Place operator-(int n) const { return Place(value_ - n); }
  constexpr int operator-(Place other) const { return value_ - other.value_; }
  constexpr Place& operator+=(int n) { return *this = *this + n; }
  constexpr Place& operator-=(int n) { return *this = *this - n; }
  constexpr Place& operator++() {
    ++value_;
    return *this;
  }
  constexpr Place& operator--() {
    --value_;
    return *this;
  }
  constexpr Place operator++(int) {
    const Place before = *this;
    ++value_;
    return before;
  }

 private:
  Int value_ = 0;
};

}  // namespace pc
