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
inline uint16_t FillersAfterTab(uint16_t col) { return static_cast<uint16_t>(7 - ((col + 7) % 8)); }
// The last of columns 1 to kLineColumns that is not a blank; 0 for none.
uint16_t LastNonBlankIn(const uint8_t* cols);
inline uint16_t LastNonBlank(const Engine& e) { return LastNonBlankIn(e.Line); }
// Where the line buffer's content ends; in Unix text mode its trailing
// blanks are content too.
inline uint16_t ContentEnd(const Engine& e) {
  const uint16_t end = static_cast<uint16_t>(LastNonBlank(e) + 1);
  if (!e.Opt(OptUnixText)) return end;
  const uint16_t with_blanks = end > e.LineEndCol ? end : e.LineEndCol;
  return with_blanks < kLineColumns ? with_blanks : static_cast<uint16_t>(kLineColumns);
}
// The text position of a line buffer column (fillers take no byte).
uint16_t BufferToText(const Engine& e, uint16_t col);
uint16_t CursorTextPos(const Engine& e);
// Whether b stands in a delimiter list of the installation area.
bool InDelimiterList(const uint8_t* list, uint8_t b);
inline bool IsDelimiter(const Engine& e, uint8_t b) { return InDelimiterList(e.DelimiterList, b); }

}  // namespace norvile
