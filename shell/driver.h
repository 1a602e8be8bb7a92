// The program's main line: command line, title screen, one editing run,
// the loop over the engine's exit codes, messages and the exit code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "editor/engine/screen_layout.h"

namespace norvile {

// How a run starts besides its file: in Unix text mode (a new file then
// written in UTF-8 or not), and on which line (0: at the text's start).
struct RunStart {
  bool unix_text = false;
  bool new_file_utf8 = false;
  uint32_t line = 0;
};

// Runs the program on the installed PC; argv[0] is the program's name and
// argv[1], if any, the file to edit in DOS form. Gives the exit code (a
// Ctrl-Break ends through pc::Machine::Terminate).
int RunProgram(const std::vector<std::string>& argv, const RunStart& start = {});

// What is to be said on standard error once the terminal is given back,
// one line each: where the old contents of a file went that a failed save
// could not put back, where a text rescued at a hang-up went, or that it
// could not be saved.
const std::vector<std::string>& ClosingNotes();

// The editor's window on the screen, set before the editor is set up and
// again when the screen's height changes. The clock and the save question
// use the top row only while it is row 0 of a screen of kScreenColumns.
struct WindowGeometry {
  int top = 0;
  int left = 0;
  int bottom = kLastRow;
  int right = kLastColumn;
  int width = kScreenColumns;
};
WindowGeometry& Window();

}  // namespace norvile
