// The current line, one byte per screen column (line_store.h): loaded
// with the window following it, edited here column by column.
#pragma once

#include <cstdint>

#include "editor/engine/engine.h"
#include "editor/text/line_columns.h"
#include "editor/text/line_store.h"

namespace norvile {

// Gives whether the cursor row must be repainted. May abandon the command.
bool LoadLine(Engine& e);
// May abandon the command.
void EnsureLineLoaded(Engine& e);
// For a line loaded as the text has it (kLineAsText) and not changed since:
// what storing it and loading it again do, without the copying.
void ReloadUnchangedLine(Engine& e);
// Sets LineOverflow when content is pushed out of column 248.
void OpenColumn(Engine& e, LineCol col);
void DeleteColumn(Engine& e, LineCol col);
// Re-spreads every tab after a change of the line; gives the first column
// whose byte changed (0: none). Retab also draws the cursor row from the
// cursor to the right edge, or whole when it changed left of the cursor.
LineCol RespreadTabs(Engine& e);
void DrawChangedRow(Engine& e, LineCol first_changed);
void Retab(Engine& e);
void ClampLineBlock(Engine& e, LineCol col);
// Unix text mode: a command that would change a line too long for the
// line buffer ends here with a message, before anything changes.
// May abandon the command.
void RefuseChangeOfLongLine(Engine& e);

}  // namespace norvile
