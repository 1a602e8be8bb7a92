#include "editor/engine/installation_area.h"

#include "editor/engine/shipped_area.h"

namespace norvile {

// Writable, so that it sits in the program file's data as it is and every
// read goes to the bytes there. Built by a call rather than copied from
// kShippedArea, so that no second copy of the area (and of its marker)
// lands in the program.
[[gnu::used]] constinit std::array<uint8_t, kAreaSize> InstallationArea = ShippedArea();

void NoCommand(Engine&) {}

Handler HandlerFor(int command) {
  const uint8_t* h = InstallationArea.data() + kHandlersOffset + 2 * command;
  unsigned routine = h[0] | h[1] << 8;
  return routine < kRoutines.size() ? kRoutines[routine] : NoCommand;
}

}  // namespace norvile
