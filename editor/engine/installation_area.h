// The key-binding installation area: part of the program image, so that an
// installation program can find it by its marker and change the bindings
// in the stored program. The engine reads it at run time.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "editor/engine/engine.h"

namespace norvile {

constexpr int kCommandCount = 63;
constexpr size_t kAreaSize = 791;
constexpr size_t kMarkerOffset = 0;
constexpr size_t kFlagOffset = 32;
constexpr size_t kSecondaryOffset = 33;
constexpr size_t kDelimitersOffset = 333;
constexpr size_t kPrimaryOffset = 365;
constexpr size_t kHandlersOffset = 665;
constexpr size_t kTableSize = 300;
constexpr size_t kDelimitersSize = 32;
// BlankDelimiters starts at the list's SPACE.
constexpr size_t kBlankDelimitersIndex = 23;
constexpr std::string_view kAreaMarker = "KOLMARIVETHEN INSTALLATION AREA,";

// The area as shipped, built at compile time from the binding tables.
extern const std::array<uint8_t, kAreaSize> kShippedArea;

// The area in the program image (starts equal to kShippedArea).
extern std::array<uint8_t, kAreaSize> InstallationArea;

inline const uint8_t* SecondaryTable() { return InstallationArea.data() + kSecondaryOffset; }
inline const uint8_t* PrimaryTable() { return InstallationArea.data() + kPrimaryOffset; }
inline const uint8_t* WordDelimiters() { return InstallationArea.data() + kDelimitersOffset; }
inline const uint8_t* BlankDelimiters() { return WordDelimiters() + kBlankDelimitersIndex; }

// The routine that the handler table names for a CommandCode.
Handler HandlerFor(int command);

// The routines the handler table can name, by routine number.
extern const std::array<Handler, kCommandCount> kRoutines;

}  // namespace norvile
