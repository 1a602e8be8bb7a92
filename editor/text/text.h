// The text: one run of CR LF lines in the buffer, found by scanning for LF.
// ReplaceText is the one operation that writes it; while it is edited a
// CR LF stands behind it (AddClosingCrLf), and the host gets it back with
// a ^Z behind it (DropClosingCrLf).
#pragma once

#include <cstdint>

#include "editor/engine/engine.h"

namespace norvile {

constexpr uint16_t kLowSpaceMargin = 500;

// Give false ("none") when there is no such line.
bool NextLine(Engine& e, TextPos p, TextPos& next);
bool PreviousLine(Engine& e, TextPos p, TextPos& prev);
TextPos LineStartOf(Engine& e, TextPos p);
// The LFs in from..to (exclusive).
int LineFeedsBetween(const Engine& e, TextPos from, TextPos to);

// Replaces the removed bytes at pos by the inserted bytes of with (which
// must not lie in the text; null leaves the opened bytes holding what
// stood there). Every tracked position and the error list move as if
// inserted - removed bytes were opened (or taken out) at pos; a line start
// that no longer follows an LF goes to the start of its line. The observer
// hook then hears of the change. Abandons the command with "ERROR: Out of
// space" when the text would not fit, and refuses (RefuseChange) a change
// of length that would reach the final CR LF, and one that replaces its LF
// or its CR by anything but a CR. May abandon the command.
void ReplaceText(Engine& e, TextPos pos, uint16_t removed, const uint8_t* with, uint16_t inserted);
// n > 0 opens n bytes at pos (holding what stood there), n < 0 removes -n
// bytes from pos: ReplaceText without new bytes. May abandon the command.
void ShiftText(Engine& e, TextPos pos, int32_t n);
// Gives p + 1, the LF. May abandon the command.
TextPos InsertLineBreak(Engine& e, TextPos p);

// The frame: a CR LF closes the text while it is edited (TextEnd is then
// its LF); the host's text ends at TextEnd with a ^Z.
void AddClosingCrLf(Engine& e);
void DropClosingCrLf(Engine& e);

// Tells the user through the notice hook, when there is one. May abandon
// the command: the prompts' hook does on kOutOfSpace.
void TellUser(Engine& e, TextNotice notice, uint16_t free_bytes = 0);
// Tells the user, then abandons the command.
[[noreturn]] void OutOfSpace(Engine& e);
// A change asked for at a place outside the text: a fault of the command,
// which ends here with a beep. The text stays as it is, and the positions
// are put back inside it so that editing, and saving, can go on. Abandons
// the command.
[[noreturn]] void RefuseChange(Engine& e);

}  // namespace norvile
