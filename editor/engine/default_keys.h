// Keys that commands answer out of the box without a binding in the
// installation area: the area's bytes stay as shipped, and a key the area
// binds (to whatever command, or as the start of a longer binding) is the
// area's. The edit loop looks here only when the area matches nothing.
#pragma once

#include <array>
#include <cstdint>

#include "editor/engine/command_list.h"

namespace norvile {
namespace shipped {

struct DefaultKey {
  int command;
  Keys keys;
};

// ^U is the control-key editors' undo key; ^Q^U, a key left free among
// the ^Q commands, gives back what ^U took.
// clang-format off
inline constexpr std::array<DefaultKey, 2> kDefaultKeys = {{
  {17, K(Ctrl('U'))},
  {18, Q('U')},
}};
// clang-format on

// The defaults as a KeySequenceTable, for the same matching as the area's.
constexpr std::array<uint8_t, 1 + kDefaultKeys.size() * (1 + kMaxSequence)> DefaultKeyTable() {
  std::array<uint8_t, 1 + kDefaultKeys.size() * (1 + kMaxSequence)> t{};
  size_t p = 0;
  for (const DefaultKey& d : kDefaultKeys) {
    t[p++] = d.keys.n;
    for (int i = 0; i < d.keys.n; ++i) t[p++] = d.keys.b[i];
  }
  t[p] = 0;
  return t;
}

}  // namespace shipped

inline constexpr auto kDefaultKeyTable = shipped::DefaultKeyTable();

}  // namespace norvile
