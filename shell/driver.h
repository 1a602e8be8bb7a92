// The program's main line: command line, title screen, one editing run,
// the loop over the engine's exit codes, messages and the exit code.
#pragma once

#include <string>
#include <vector>

namespace norvile {

// Runs the program on the installed PC; argv[0] is the program's name and
// argv[1], if any, the file to edit in DOS form. Gives the exit code (a
// Ctrl-Break ends through pc::Machine::Terminate).
int RunProgram(const std::vector<std::string>& argv);

}  // namespace norvile
