// The routine that a command runs: the installation area's handler table
// names one of the routines of the command list for each CommandCode.
#pragma once

#include "editor/engine/engine.h"

namespace norvile {

// The routine of a command number that has none: does nothing.
void NoCommand(Engine& e);

// The routine that the handler table names for a CommandCode.
Handler HandlerFor(int command);

}  // namespace norvile
