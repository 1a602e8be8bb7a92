// Questions about a line held one byte per column (the line buffer, or a
// text line laid out the same way): where its content ends, which text
// byte a column stands for, how a tab spreads, what counts as a word
// delimiter. They read the engine's state and change nothing.
#pragma once

#include <cstdint>

#include "editor/engine/engine.h"

namespace norvile {

// A TAB in column col is followed by this many fillers, up to the next
// tab stop (columns 1, 9, 17, ...).
inline int FillersAfterTab(LineCol col) { return 7 - ((col.value() + 7) % 8); }
// The last of columns 1 to kLineColumns that is not a blank; 0 for none.
LineCol LastNonBlankIn(const uint8_t* cols);
inline LineCol LastNonBlank(const Engine& e) { return LastNonBlankIn(e.Line); }
// Where the line buffer's content ends; in Unix text mode its trailing
// blanks are content too.
inline LineCol ContentEnd(const Engine& e) {
  const LineCol end = LastNonBlank(e) + 1;
  if (!e.Opt(OptUnixText)) return end;
  const LineCol with_blanks = end > e.LineEndCol ? end : e.LineEndCol;
  return with_blanks < kLastLineColumn ? with_blanks : kLastLineColumn;
}
// The text position of a line buffer column (fillers take no byte).
TextPos BufferToText(const Engine& e, LineCol col);
TextPos CursorTextPos(const Engine& e);
// Whether b stands in a delimiter list of the installation area.
bool InDelimiterList(const uint8_t* list, uint8_t b);
inline bool IsDelimiter(const Engine& e, uint8_t b) { return InDelimiterList(e.DelimiterList, b); }

}  // namespace norvile
