// Messages, questions and the input line on the status line.
#pragma once

#include <cstdint>

#include "editor/engine/engine.h"
#include "editor/engine/screen_layout.h"

namespace norvile {

// Takes over the status row for a message: marks the status line for a
// full redraw, clears the row, cursor to its first column, highlight.
void TakeMessageLine(Engine& e, bool finish_repaint);
void WriteText(Engine& e, const char* s);  // current attribute
void WriteHighlight(Engine& e, const char* s);
void WriteError(Engine& e, const char* s);
// Highlight; a byte of 80h or above selects normal and writes byte - 80h.
void WriteSwitched(Engine& e, const uint8_t* s);
void WriteAtStatusColumn(Engine& e, ScreenCol col, const char* s);
// A zero-terminated string, file names upper-cased when upper is set.
void WriteName(Engine& e, const char* s, bool upper);
// Decimal without leading zeros, padded with blanks to width.
void WriteNumber(Engine& e, uint16_t n, int width = 0);
// ". Press <ESC>", then keys from the keyboard until Esc.
void PressEsc(Engine& e);
// " (Y/N)? ", then keys until y or n; writes it upper-cased.
bool AskYesNo(Engine& e);
// Edits field on the input line after the caller's prompt; returns on
// Enter. Exit keys end Edit; ^U abandons the command (so it may abandon
// the command).
void InputLine(Engine& e, InputField& field);
// ^U as the first key of an ignored sequence: "*** INTERRUPTED", and the
// command abandoned. May abandon the command.
void InterruptCheck(Engine& e, uint8_t first_key);
// A message in the error attribute with ". Press <ESC>", then abandons the
// command.
[[noreturn]] void FailWith(Engine& e, const char* message);
// Shows what the text layer tells the user (TextNotice): the text layer
// reaches it through its notice hook, the commands call it directly.
// May abandon the command: out of space does.
void NoticeText(Engine& e, TextNotice notice, uint16_t free_bytes = 0);

}  // namespace norvile
