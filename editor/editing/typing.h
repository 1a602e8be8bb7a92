// Typing, line splitting, tabs and the three mode toggles.
#pragma once

#include <cstdint>

#include "editor/engine/engine.h"

namespace norvile {

// Each of these, up to the toggles, may abandon the command.
void TypeChar(Engine& e, uint8_t b);
// A byte of pasted text: typed as it stands (a TAB or another control
// character too, as ^P puts it), a CR as a line break without auto-indent.
void TypePasted(Engine& e, uint8_t b);
void SplitLine(Engine& e, uint8_t row);
void AlignToLineAbove(Engine& e);
void NewLine(Engine& e);     // 0
void InsertLine(Engine& e);  // 29
void TabCommand(Engine& e);  // 51

void ToggleInsert(Engine& e);      // 28
void ToggleAutoIndent(Engine& e);  // 52
void ToggleFixedTabs(Engine& e);   // 53

}  // namespace norvile
