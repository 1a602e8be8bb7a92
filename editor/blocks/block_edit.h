// Copying, moving and deleting the marked block.
#pragma once

#include <cstdint>

#include "editor/engine/engine.h"

namespace norvile {

// Stores the current line with its blanks up to the cursor, so that text
// put in at the cursor lands in the cursor's column, and gives the
// cursor's text position in pos. True when the block is usable (begin
// before end) and the cursor is not strictly inside it.
// May abandon the command.
bool PrepareInsertAtCursor(Engine& e, TextPos& pos);

// Each may abandon the command.
void CopyBlock(Engine& e);    // 43 ^K^C
void MoveBlock(Engine& e);    // 44 ^K^V
void DeleteBlock(Engine& e);  // 45 ^K^Y

}  // namespace norvile
