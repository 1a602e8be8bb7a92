/*
 * Turns line buffer columns into text positions by counting the bytes before them, stopping at the
 * line's content.
 */
#include "editor/text/line_columns.h"

#include <cstring>

#include "editor/engine/area_layout.h"

namespace norvile {

LineCol LastNonBlankIn(const uint8_t* cols) {
  // Eight columns at a time over the blanks behind the text.
  constexpr uint64_t kBlanks = 0x2020202020202020ull;
  int c = kLineColumns;
  while (c >= 8) {
    uint64_t v;
    // Columns c-7 to c: with c at least 8, column 0 is never read.
    std::memcpy(&v, cols + c - 7, 8);
    if (v != kBlanks) break;
    c -= 8;
  }
  for (; c >= 1; --c)
    if (cols[c] != ' ') return LineCol(c);
  return LineCol(0);
}

TextPos BufferToText(const Engine& e, LineCol col) {
  TextPos p = e.CurLineStart;
  // With a TAB in column 1 and fillers in 2 to 8, column 9 gives CurLineStart + 1.
  for (LineCol c(1); c < col && c <= kLineTail; ++c)
    if (e.LineAt(c) != 0x00) ++p;
  return p;
}

TextPos CursorTextPos(const Engine& e) {
  const LineCol end = ContentEnd(e);
  return BufferToText(e, e.CursorPtr < end ? e.CursorPtr : end);
}

bool InDelimiterList(const uint8_t* list, uint8_t b) {
  // The size bounds a list without an end mark.
  for (size_t i = 0; i < kDelimitersSize && list[i] != kDelimitersEnd; ++i)
    if (list[i] == b) return true;
  return false;
}

}  // namespace norvile
