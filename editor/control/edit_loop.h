// The edit loop: one step per key, commands through the handler table.
#pragma once

#include <cstdint>

#include "editor/engine/engine.h"

namespace norvile {

// Runs the loop until an exit key or ^K^D; gives the exit code.
uint16_t EditLoop(Engine& e);
// The edit's start, before the first step: the text's closing CR LF, the
// window, the cursor's line. May abandon the command.
void BeginEdit(Engine& e);
void LeaveEditor(Engine& e);  // command 50, ^K^D
// May abandon the command.
void InsertControlChar(Engine& e);  // command 62, ^P

}  // namespace norvile
