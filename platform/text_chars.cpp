#include "platform/text_chars.h"

#include <cstddef>

#include "platform/cp437.h"

namespace pc {
namespace {

// The bytes that characters of their own may take, in the order they are
// given out: the frames and blocks first, the letters last, as those are
// what a user is likeliest to type later. Left out are the frame pieces
// that the program's own screens draw, and FFh, which a text row shows as
// 01h.
constexpr bool DrawnByTheProgram(int b) {
  for (int s : {0xB3, 0xB8, 0xBE, 0xBF, 0xC0, 0xC4, 0xCD, 0xD4, 0xD5, 0xD9, 0xDA, 0xFF})
    if (b == s) return true;
  return false;
}

constexpr std::array<uint8_t, 128> kPoolOrder = [] {
  std::array<uint8_t, 128> order{};
  std::size_t n = 0;
  for (int from : {0xB0, 0xE0, 0x80}) {
    const int to = from == 0xB0 ? 0xE0 : from == 0xE0 ? 0x100 : 0xB0;
    for (int b = from; b < to; ++b)
      if (!DrawnByTheProgram(b)) order[n++] = static_cast<uint8_t>(b);
  }
  return order;
}();
constexpr std::size_t kPoolSize = 128 - 12;
static_assert(kPoolOrder[kPoolSize - 1] == 0xAF, "every byte of the pool is given out once");

// Characters that a terminal shows in two columns or in none: they are
// drawn as a stand-in, so that every byte of the text keeps one column.
bool OneColumn(char32_t u) {
  struct Range {
    char32_t lo, hi;
  };
  // clang-format off
  static constexpr Range kNotOne[] = {
      {0x0080, 0x009F}, {0x00AD, 0x00AD}, {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05C7},
      {0x0610, 0x061A}, {0x064B, 0x065F}, {0x0670, 0x0670}, {0x06D6, 0x06ED}, {0x0E31, 0x0E31},
      {0x0E34, 0x0E3A}, {0x0E47, 0x0E4E}, {0x1100, 0x115F}, {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF},
      {0x200B, 0x200F}, {0x2028, 0x202E}, {0x2060, 0x206F}, {0x20D0, 0x20FF}, {0x231A, 0x231B},
      {0x2329, 0x232A}, {0x23E9, 0x23EC}, {0x23F0, 0x23F0}, {0x23F3, 0x23F3}, {0x25FD, 0x25FE},
      {0x2614, 0x2615}, {0x2648, 0x2653}, {0x267F, 0x267F}, {0x2693, 0x2693}, {0x26A1, 0x26A1},
      {0x26AA, 0x26AB}, {0x26BD, 0x26BE}, {0x26C4, 0x26C5}, {0x26CE, 0x26CE}, {0x26D4, 0x26D4},
      {0x26EA, 0x26EA}, {0x26F2, 0x26F5}, {0x26FA, 0x26FD}, {0x2705, 0x2705}, {0x270A, 0x270B},
      {0x2728, 0x2728}, {0x274C, 0x274C}, {0x274E, 0x274E}, {0x2753, 0x2757}, {0x2795, 0x2797},
      {0x27B0, 0x27B0}, {0x27BF, 0x27BF}, {0x2B1B, 0x2B1C}, {0x2B50, 0x2B50}, {0x2B55, 0x2B55},
      {0x2E80, 0x303E}, {0x3041, 0x33FF}, {0x3400, 0x4DBF}, {0x4E00, 0x9FFF}, {0xA000, 0xA4CF},
      {0xA960, 0xA97F}, {0xAC00, 0xD7A3}, {0xD800, 0xDFFF}, {0xE000, 0xF8FF}, {0xF900, 0xFAFF},
      {0xFE00, 0xFE0F}, {0xFE10, 0xFE19}, {0xFE20, 0xFE2F}, {0xFE30, 0xFE6F}, {0xFEFF, 0xFEFF},
      {0xFF00, 0xFF60}, {0xFFE0, 0xFFE6}, {0xFFF0, 0xFFFF},
  };
  // clang-format on
  if (u < 0x20 || u > 0xFFFF) return false;
  for (const Range& r : kNotOne)
    if (u >= r.lo && u <= r.hi) return false;
  return true;
}

TextChars g_edited;

}  // namespace

void TextChars::Start(Kind kind) {
  kind_ = kind;
  taken_.fill(false);
  own_.fill(false);
  chars_.fill(0);
}

int TextChars::ByteFor(char32_t u) {
  switch (kind_) {
    case Kind::kCodePage: return Cp437FromUnicode(u);
    case Kind::kBytes: return -1;  // what is typed into such a text stays ASCII
    case Kind::kUtf8: break;
  }
  for (int b = 0x80; b < 0x100; ++b)
    if (own_[b] && chars_[b] == u) return b;
  // A no-break space would be FFh, which a text row shows as 01h.
  const int cp = Cp437FromUnicode(u);
  if (cp >= 0x80 && cp < 0xFF && !own_[cp]) {
    taken_[cp] = true;
    return cp;
  }
  return OwnByteFor(u);
}

int TextChars::OwnByteFor(char32_t u) {
  for (int b = 0x80; b < 0x100; ++b)
    if (own_[b] && chars_[b] == u) return b;
  for (std::size_t i = 0; i < kPoolSize; ++i) {
    const uint8_t b = kPoolOrder[i];
    if (taken_[b]) continue;
    taken_[b] = own_[b] = true;
    chars_[b] = u;
    return b;
  }
  return -1;
}

char32_t TextChars::OwnGlyph(uint8_t b) const {
  const char32_t u = chars_[b];
  if (u < 0x20) return 0x2400 + u;  // the control pictures: NUL as ␀, CR as ␍
  return OneColumn(u) ? u : U'\uFFFD';
}

TextChars& EditedText() { return g_edited; }

}  // namespace pc
