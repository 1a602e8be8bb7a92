// Cursor movement and scrolling: going to a text position, the window
// following the cursor, and the movement commands.
#pragma once

#include <cstdint>

#include "editor/engine/engine.h"

namespace norvile {

// May abandon the command.
void GoToTextPosition(Engine& e, TextPos p);
// The same for a p in the current line or after it, when nothing before
// the current line changed since the window last followed the cursor:
// the cursor's new row is counted on from its row instead of from the
// window's top, which gives the same row. line_unchanged: the line buffer
// holds the line as the text has it, so within the line it is neither
// stored nor loaded, and a line loaded as it stands is not stored on
// leaving it either. May abandon the command.
void GoToLaterTextPosition(Engine& e, TextPos p, bool line_unchanged);
void FollowHorizontal(Engine& e);
void FollowVertical(Engine& e);
// May abandon the command.
void MoveToLine(Engine& e, TextPos line_start);

// Commands 1 to 16 and 23: within the line,
void CursorLeft(Engine& e);
void CursorRight(Engine& e);
void LineHome(Engine& e);
void LineEnd(Engine& e);
// and to other lines. Each may abandon the command.
void WordLeft(Engine& e);
void WordRight(Engine& e);
void LineUp(Engine& e);
void LineDown(Engine& e);
void ScrollUp(Engine& e);
void ScrollDown(Engine& e);
void PageUp(Engine& e);
void PageDown(Engine& e);
void WindowTop(Engine& e);
void WindowBottom(Engine& e);
void TextTop(Engine& e);
void TextBottom(Engine& e);
void PreviousPosition(Engine& e);

}  // namespace norvile
