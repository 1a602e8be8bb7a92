// Writing the block to a file and reading a file in as the block.
#pragma once

#include "editor/engine/engine.h"

namespace norvile {

void ReadBlockFile(Engine& e);   // 46 ^K^R
void WriteBlockFile(Engine& e);  // 47 ^K^W

}  // namespace norvile
