// Printing the block, or the whole text, on the printer.
#pragma once

#include "editor/engine/engine.h"

namespace norvile {

// May abandon the command.
void PrintBlock(Engine& e);  // 49 ^K^P

}  // namespace norvile
