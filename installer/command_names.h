// Short names of the 63 commands, by CommandCode, for the installation
// program's list and arguments: the names of the command list.
#pragma once

#include <array>
#include <string_view>

#include "editor/engine/command_list.h"

namespace norvile::install {

constexpr std::array<std::string_view, kCommandCount> kCommandNames = [] {
  std::array<std::string_view, kCommandCount> names{};
  for (int i = 0; i < kCommandCount; ++i) names[i] = shipped::kCommands[i].name;
  return names;
}();

}  // namespace norvile::install
