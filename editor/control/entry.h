// The engine's three entries. Each takes the host's descriptor in, works on
// the engine's own copy with absolute text positions, and hands it back.
#pragma once

#include <cstdint>

#include "editor/engine/descriptor.h"

namespace norvile {

uint16_t Init(EditorDescriptor* host);
uint16_t Reset(EditorDescriptor* host);
// Runs the edit loop; gives the index of the exit key that ended it, or
// FFFFh for ^K^D.
uint16_t Edit(EditorDescriptor* host);
// Takes the descriptor in as Edit does and runs the edit's start, but not
// the loop: the engine is left as the loop finds it before its first key,
// for a caller that drives the engine itself (the tests). The descriptor
// is not handed back. May abandon the command.
void StartEdit(EditorDescriptor* host);

}  // namespace norvile
