// The layout of the key-binding installation area, shared by the engine,
// which reads the area in its own program image, and the installation
// program, which finds it in the stored program by its marker.
#pragma once

#include <cstddef>
#include <string_view>

namespace norvile {

constexpr int kCommandCount = 63;
constexpr size_t kAreaSize = 791;
constexpr size_t kMarkerOffset = 0;
constexpr size_t kMarkerSize = 32;
constexpr size_t kFlagOffset = 32;
constexpr size_t kSecondaryOffset = 33;
constexpr size_t kDelimitersOffset = 333;
constexpr size_t kPrimaryOffset = 365;
constexpr size_t kHandlersOffset = 665;
constexpr size_t kTableSize = 300;
constexpr size_t kDelimitersSize = 32;
// BlankDelimiters starts at the list's SPACE.
constexpr size_t kBlankDelimitersIndex = 23;
// A delimiter list ends at its first "A".
constexpr unsigned char kDelimitersEnd = 'A';
// The one-key entry of a command without a key.
constexpr unsigned char kPlaceholderKey = 0xFF;
// No table entry may be longer: the engine holds three typed keys.
constexpr int kMaxSequence = 3;

// A function, not a variable: the program image must hold the marker
// once, inside the area, and a constant here would put a second copy in
// every object file that includes this header.
constexpr std::string_view AreaMarker() { return "KOLMARIVETHEN INSTALLATION AREA,"; }
static_assert(AreaMarker().size() == kMarkerSize);

static_assert(kSecondaryOffset + kTableSize == kDelimitersOffset);
static_assert(kDelimitersOffset + kDelimitersSize == kPrimaryOffset);
static_assert(kPrimaryOffset + kTableSize == kHandlersOffset);
static_assert(kHandlersOffset + 2 * kCommandCount == kAreaSize);

}  // namespace norvile
