// Writing the block to a file and reading a file in as the block.
#pragma once

#include "editor/engine/engine.h"

namespace norvile {

// May abandon the command.
void ReadBlockFile(Engine& e);  // 46 ^K^R
// May abandon the command.
void WriteBlockFile(Engine& e);  // 47 ^K^W

}  // namespace norvile
