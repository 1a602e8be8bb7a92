// The key-binding installation area as shipped: the bindings of every
// command, the word delimiters and the handler table, as constant data.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "editor/engine/area_layout.h"

namespace norvile {
namespace shipped {

// One binding: up to three key bytes. An extended key is 00h and its scan
// code; FFh alone is the placeholder of a command without a key.
struct Keys {
  uint8_t n;
  uint8_t b[3];
};
constexpr Keys K(uint8_t a) { return {1, {a, 0, 0}}; }
constexpr Keys K(uint8_t a, uint8_t b) { return {2, {a, b, 0}}; }
constexpr Keys Ext(uint8_t scan) { return {2, {0x00, scan, 0}}; }
constexpr Keys kNone = {1, {0xFF, 0, 0}};
constexpr uint8_t Ctrl(char c) { return static_cast<uint8_t>(c & 0x1F); }
constexpr Keys Q(char c) { return K(Ctrl('Q'), c >= 'A' ? Ctrl(c) : static_cast<uint8_t>(c)); }
constexpr Keys KK(char c) { return K(Ctrl('K'), c >= 'A' ? Ctrl(c) : static_cast<uint8_t>(c)); }

// Entry i binds CommandCode i.
constexpr std::array<Keys, kCommandCount> kPrimaryKeys = {
    K(Ctrl('M')), K(Ctrl('S')), K(Ctrl('D')), K(Ctrl('A')), K(Ctrl('F')),  // 0-4
    K(Ctrl('E')), K(Ctrl('X')), K(Ctrl('W')), K(Ctrl('Z')), K(Ctrl('R')),  // 5-9
    K(Ctrl('C')), Q('S'), Q('D'), Q('E'), Q('X'),                          // 10-14
    Q('R'), Q('C'), kNone, kNone, kNone,                                   // 15-19
    kNone, Q('B'), Q('K'), Q('P'), Q('0'),                                 // 20-24
    Q('1'), Q('2'), Q('3'), K(Ctrl('V')), K(Ctrl('N')),                    // 25-29
    K(Ctrl('Y')), Q('Y'), K(Ctrl('T')), K(Ctrl('G')), K(0x7F),             // 30-34
    KK('B'), KK('K'), KK('T'), KK('H'), KK('0'),                           // 35-39
    KK('1'), KK('2'), KK('3'), KK('C'), KK('V'),                           // 40-44
    KK('Y'), KK('R'), KK('W'), kNone, KK('P'),                             // 45-49
    KK('D'), K(Ctrl('I')), Q('I'), K(Ctrl('O'), Ctrl('T')), kNone,         // 50-54
    kNone, kNone, kNone, Q('L'), Q('F'),                                   // 55-59
    Q('A'), K(Ctrl('L')), K(Ctrl('P')),                                    // 60-62
};

constexpr std::array<Keys, kCommandCount> kSecondaryKeys = [] {
  std::array<Keys, kCommandCount> t{};
  for (auto& k : t) k = kNone;
  t[0] = K(Ctrl('M'));
  t[1] = Ext(0x4B);   // Left
  t[2] = Ext(0x4D);   // Right
  t[3] = Ext(0x73);   // Ctrl-Left
  t[4] = Ext(0x74);   // Ctrl-Right
  t[5] = Ext(0x48);   // Up
  t[6] = Ext(0x50);   // Down
  t[9] = Ext(0x49);   // PgUp
  t[10] = Ext(0x51);  // PgDn
  t[11] = Ext(0x47);  // Home
  t[12] = Ext(0x4F);  // End
  t[13] = Ext(0x77);  // Ctrl-Home
  t[14] = Ext(0x75);  // Ctrl-End
  t[15] = Ext(0x84);  // Ctrl-PgUp
  t[16] = Ext(0x76);  // Ctrl-PgDn
  t[19] = Ext(0x12);  // Alt-E
  t[20] = Ext(0x2D);  // Alt-X
  t[28] = Ext(0x52);  // Ins
  t[33] = Ext(0x53);  // Del
  t[34] = K(0x08);    // Backspace
  t[35] = Ext(0x41);  // F7
  t[36] = Ext(0x42);  // F8
  return t;
}();

constexpr std::string_view kDelimiters = "<>,[].*+-/$:=(){}^#\\';\t ";

constexpr size_t PutTable(std::array<uint8_t, kAreaSize>& a, size_t at,
                          const std::array<Keys, kCommandCount>& keys) {
  size_t p = at;
  for (const Keys& k : keys) {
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
  if (PutTable(a, kSecondaryOffset, kSecondaryKeys) > kTableSize) throw "secondary table too long";
  size_t d = kDelimitersOffset;
  for (char c : kDelimiters) a[d++] = static_cast<uint8_t>(c);
  a[d++] = 0x00;  // 00h is a delimiter too
  while (d < kDelimitersOffset + kDelimitersSize) a[d++] = 'A';
  if (PutTable(a, kPrimaryOffset, kPrimaryKeys) > kTableSize) throw "primary table too long";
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
