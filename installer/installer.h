// The installation program: lists the key bindings and word delimiters of
// a stored editor program and changes them there.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace norvile::install {

// Runs `norvile-install args...`: the list, or one change written back to
// the program, or the text of --help or --version. Gives the exit code: 0,
// or 1 with a message on err when the program or the change is refused.
int RunInstaller(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace norvile::install
