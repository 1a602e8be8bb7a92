// The command line before the file name: --unix, +LINE, --help, --version
// and "--". Only these exact forms are options; anything else is the file
// name, so that a file called "-A" still opens as it always did.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace norvile {

struct CommandLine {
  bool help = false;
  bool version = false;
  bool unix_text = false;
  uint32_t line = 0;  // +LINE; 0 when none was given
  std::optional<std::string> file;
};

// args are the arguments after the program's name. Those after the file
// name are ignored, as they always were.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

// What --help and --version print.
std::string UsageText();
std::string VersionText();

}  // namespace norvile
