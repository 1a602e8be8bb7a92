// Rows and columns of the text screen as types of their own, so that a
// row passed where a column belongs does not compile. Each is a byte, as
// the BIOS takes them; construction from a number is explicit, and only
// the arithmetic that placing the cursor needs is given: an offset added
// or taken away, the distance of two of a kind, and comparison.
#pragma once

#include <compare>
#include <cstdint>
#include <type_traits>

namespace pc {

template <class Tag>
class ScreenCoordinate {
 public:
  constexpr ScreenCoordinate() = default;
  // Wraps as the byte it is stored in does (row 0 minus 1 is row 255).
  constexpr explicit ScreenCoordinate(int value) : value_(static_cast<uint8_t>(value)) {}

  constexpr uint8_t value() const { return value_; }

  constexpr auto operator<=>(const ScreenCoordinate&) const = default;

  constexpr ScreenCoordinate operator+(int n) const { return ScreenCoordinate(value_ + n); }
  constexpr ScreenCoordinate operator-(int n) const { return ScreenCoordinate(value_ - n); }
  constexpr int operator-(ScreenCoordinate other) const { return value_ - other.value_; }
  constexpr ScreenCoordinate& operator++() {
    ++value_;
    return *this;
  }
  constexpr ScreenCoordinate& operator--() {
    --value_;
    return *this;
  }

 private:
  uint8_t value_ = 0;
};

using ScreenRow = ScreenCoordinate<struct ScreenRowTag>;
using ScreenCol = ScreenCoordinate<struct ScreenColTag>;
static_assert(!std::is_convertible_v<ScreenRow, ScreenCol> && !std::is_convertible_v<ScreenCol, ScreenRow>);
static_assert(!std::is_convertible_v<int, ScreenRow> && !std::is_convertible_v<int, ScreenCol>);

}  // namespace pc
