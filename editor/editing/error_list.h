// Stepping through a host-supplied list of error positions.
#pragma once

#include "editor/engine/engine.h"

namespace norvile {

// List entries: flag byte (1 = an entry), position from the text start,
// error number, a byte that links to the next entry.
constexpr int kErrorEntrySize = 6;

// May abandon the command.
void PreviousError(Engine& e);  // 19
// May abandon the command.
void NextError(Engine& e);  // 20

}  // namespace norvile
