// The routines that the installation area's handler table can name, in
// the order of the command list: the shipped table names routine i for
// CommandCode i.
#include "editor/control/command_table.h"

#include <array>

#include "editor/blocks/block_edit.h"
#include "editor/blocks/block_files.h"
#include "editor/blocks/marking.h"
#include "editor/blocks/printing.h"
#include "editor/control/edit_loop.h"
#include "editor/editing/deletion.h"
#include "editor/editing/error_list.h"
#include "editor/editing/movement.h"
#include "editor/editing/typing.h"
#include "editor/engine/command_list.h"
#include "editor/engine/installation_area.h"
#include "editor/search/search_request.h"
#include "editor/undo/undo.h"

namespace norvile {
namespace {

#define NORVILE_ROUTINE(number, routine, name, primary, secondary) routine,
const std::array<Handler, kCommandCount> kRoutines = {NORVILE_COMMANDS(NORVILE_ROUTINE)};
#undef NORVILE_ROUTINE

}  // namespace

void NoCommand(Engine&) {}

Handler HandlerFor(int command) {
  const uint8_t* h = InstallationArea.data() + kHandlersOffset + 2 * command;
  unsigned routine = h[0] | h[1] << 8;
  return routine < kRoutines.size() ? kRoutines[routine] : NoCommand;
}

}  // namespace norvile
