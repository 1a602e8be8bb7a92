// The key-binding installation area: part of the program image, so that an
// installation program can find it by its marker and change the bindings
// in the stored program. The engine reads it at run time.
#pragma once

#include <array>
#include <cstdint>

#include "editor/engine/area_layout.h"

namespace norvile {

// The area in the program image (starts as shipped, shipped_area.h).
extern std::array<uint8_t, kAreaSize> InstallationArea;

inline const uint8_t* SecondaryTable() { return InstallationArea.data() + kSecondaryOffset; }
inline const uint8_t* PrimaryTable() { return InstallationArea.data() + kPrimaryOffset; }
inline const uint8_t* WordDelimiters() { return InstallationArea.data() + kDelimitersOffset; }
inline const uint8_t* BlankDelimiters() { return WordDelimiters() + kBlankDelimitersIndex; }

}  // namespace norvile
