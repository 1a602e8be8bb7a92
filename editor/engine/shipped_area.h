// The key-binding installation area as shipped: the bindings of every
// command (from the command list), the word delimiters and the handler
// table, as constant data.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "editor/engine/area_layout.h"
#include "editor/engine/command_list.h"

namespace norvile {
namespace shipped {

constexpr std::string_view kDelimiters = "<>,[].*+-/$:=(){}^#\\';\t ";

// Puts one key table (each command's primary or secondary keys) at `at`.
constexpr size_t PutTable(std::array<uint8_t, kAreaSize>& a, size_t at, Keys CommandRow::*which) {
  size_t p = at;
  for (const CommandRow& c : kCommands) {
    const Keys& k = c.*which;
    a[p++] = k.n;
    for (int i = 0; i < k.n; ++i) a[p++] = k.b[i];
  }
  a[p++] = 0;  // end of table; the rest stays zero
  return p - at;
}

}  // namespace shipped

// The area as shipped, built at compile time from the binding tables.
constexpr std::array<uint8_t, kAreaSize> ShippedArea() {
  using namespace shipped;
  std::array<uint8_t, kAreaSize> a{};
  const std::string_view marker = AreaMarker();
  for (size_t i = 0; i < marker.size(); ++i) a[kMarkerOffset + i] = static_cast<uint8_t>(marker[i]);
  a[kFlagOffset] = 0x01;
  if (PutTable(a, kSecondaryOffset, &CommandRow::secondary) > kTableSize) throw "secondary table too long";
  size_t d = kDelimitersOffset;
  for (char c : kDelimiters) a[d++] = static_cast<uint8_t>(c);
  a[d++] = 0x00;  // 00h is a delimiter too
  while (d < kDelimitersOffset + kDelimitersSize) a[d++] = kDelimitersEnd;
  if (PutTable(a, kPrimaryOffset, &CommandRow::primary) > kTableSize) throw "primary table too long";
  // Handler table: routine number i for command i, as 16-bit words.
  for (int i = 0; i < kCommandCount; ++i) {
    a[kHandlersOffset + 2 * i] = static_cast<uint8_t>(i);
    a[kHandlersOffset + 2 * i + 1] = 0;
  }
  return a;
}

static_assert(shipped::kDelimiters.size() + 1 == 25);

// Not emitted where it is not used, so the program image keeps the one
// copy of the area that the engine reads.
inline constexpr std::array<uint8_t, kAreaSize> kShippedArea = ShippedArea();

}  // namespace norvile
