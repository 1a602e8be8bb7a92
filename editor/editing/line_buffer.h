// The current line, one byte per screen column: tabs spread with 00h
// fillers, the CR shown as a blank, blanks behind. Edited here, written
// back to the text once when the line is stored.
#pragma once

#include <cstdint>

#include "editor/editing/line_columns.h"
#include "editor/engine/engine.h"

namespace norvile {

constexpr int kLastContentColumn = 248;
constexpr int kTooLongColumn = 249;
constexpr int kForcedBreakColumn = 243;

// Gives whether the cursor row must be repainted.
bool LoadLine(Engine& e);
void EnsureLineLoaded(Engine& e);
// For a line loaded as the text has it (kLineAsText) and not changed since:
// what storing it and loading it again do, without the copying.
void ReloadUnchangedLine(Engine& e);
// The same line: storing it gives the text back, so only its loading ends.
void StoreUnchangedLine(Engine& e);
// Replaces text bytes p..end of such an unchanged line by the r bytes of
// with, in the text and in the line buffer alike: what storing the line,
// replacing and loading it again would give. It can where the line stays
// one that a load copies as it stands: with holds no tab, NUL, CR or LF
// (PlainBytes), and the line is not too long then.
bool PlainBytes(const uint8_t* with, uint8_t r);
bool CanReplaceInUnchangedLine(Engine& e, uint16_t p, uint16_t end, uint8_t r);
void ReplaceInUnchangedLine(Engine& e, uint16_t p, uint16_t end, const uint8_t* with, uint8_t r);
void StoreLine(Engine& e);
void StoreLineTo(Engine& e, uint16_t end_col);
// Sets LineOverflow when content is pushed out of column 248.
void OpenColumn(Engine& e, uint16_t col);
void DeleteColumn(Engine& e, uint16_t col);
// Re-spreads every tab after a change of the line; gives the first column
// whose byte changed (0: none). Retab also draws the cursor row from the
// cursor to the right edge, or whole when it changed left of the cursor.
uint16_t RespreadTabs(Engine& e);
void DrawChangedRow(Engine& e, uint16_t first_changed);
void Retab(Engine& e);
void ClampLineBlock(Engine& e, uint16_t col);
// Unix text mode: a command that would change a line too long for the
// line buffer ends here with a message, before anything changes.
void RefuseChangeOfLongLine(Engine& e);

}  // namespace norvile
