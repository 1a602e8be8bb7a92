// The text: one run of CR LF lines in the buffer, found by scanning for LF;
// ShiftText is the one operation that changes its length.
#pragma once

#include <cstdint>

#include "editor/engine/engine.h"

namespace norvile {

constexpr uint16_t kLowSpaceMargin = 500;

// Give false ("none") when there is no such line.
bool NextLine(Engine& e, uint16_t p, uint16_t& next);
bool PreviousLine(Engine& e, uint16_t p, uint16_t& prev);
uint16_t LineStartOf(Engine& e, uint16_t p);
// n > 0 opens n bytes at pos, n < 0 removes -n bytes from pos. Keeps every
// tracked position and the error list in step. Abandons the command with
// "ERROR: Out of space" when the text would not fit.
void ShiftText(Engine& e, uint16_t pos, int32_t n);
// Gives p + 1, the LF.
uint16_t InsertLineBreak(Engine& e, uint16_t p);
[[noreturn]] void OutOfSpace(Engine& e);
// A change asked for at a place outside the text: a fault of the command,
// which ends here with a beep. The text stays as it is, and the positions
// are put back inside it so that editing, and saving, can go on.
[[noreturn]] void RefuseChange(Engine& e);

}  // namespace norvile
