// What the editor window shows: the status line on its first row and the
// text below, repainted one row at a time while no key is waiting.
#pragma once

#include <cstdint>

#include "editor/engine/engine.h"

namespace norvile {

// Draws the row at the cursor routine's draw row from the line starting at
// p; gives the start of the next line.
TextPos DrawTextRow(Engine& e, TextPos p);
// The cursor row drawn from the LineBuffer.
void DrawCursorRow(Engine& e);
// From CursorCol to the right edge, from the LineBuffer.
void DrawCursorRowTail(Engine& e);
// The row at the draw row filled with blanks in the current attribute.
void ClearRow(Engine& e);
// Puts the BIOS cursor at the text cursor.
void PlaceCursor(Engine& e);
void RepaintPending(Engine& e);
// Draws the pending rows, and the cursor row where its drawing was held.
void FinishRepaint(Engine& e);
// While held, drawing the cursor row only notes what it would show, for
// the next FinishRepaint: long work that draws it again and again leaves
// out what no picture shows.
void HoldCursorRow(Engine& e, bool hold);
void UpdateStatusLine(Engine& e);
// Marks rows from row on (1: the whole window) as pending.
inline void RequestRepaint(Engine& e, uint16_t row) {
  if (e.RepaintFromRow > row) e.RepaintFromRow = row;
}
// The start of the line shown on window row r (walking from WindowTopLine).
TextPos LineOfRow(Engine& e, int r);

}  // namespace norvile
