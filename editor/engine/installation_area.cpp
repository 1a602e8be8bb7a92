#include "editor/engine/installation_area.h"

#include "editor/engine/shipped_area.h"

namespace norvile {

// Writable, so that it sits in the program file's data as it is and every
// read goes to the bytes there. Built by a call rather than copied from
// kShippedArea, so that no second copy of the area (and of its marker)
// lands in the program.
[[gnu::used]] constinit std::array<uint8_t, kAreaSize> InstallationArea = ShippedArea();

}  // namespace norvile
