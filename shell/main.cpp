// The program on a Unix terminal: the stand-in PC with the terminal as its
// screen and keyboard and the Unix file system as drive C:, running the
// program's main line.
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "editor/interface/rescue.h"
#include "platform/charset.h"
#include "platform/dos_volume.h"
#include "platform/machine.h"
#include "platform/terminal/terminal_frontend.h"
#include "shell/driver.h"
#include "shell/options.h"

namespace {

// The process's working directory, which becomes C:'s current directory.
// When it cannot be found (it was removed) the path the shell had is kept,
// so that DOS reports the failure instead of pretending to be at the root.
std::string WorkingDirectory() {
  std::vector<char> buf(4096);
  if (getcwd(buf.data(), buf.size())) return buf.data();
  const char* pwd = getenv("PWD");
  return pwd && pwd[0] == '/' ? pwd : "/nonexistent";
}

}  // namespace

int main(int argc, char** argv) {
  const norvile::CommandLine cl = norvile::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (cl.help || cl.version) {
    std::fputs((cl.help ? norvile::UsageText() : norvile::VersionText()).c_str(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  // The terminal's and the file names' character set is the locale's; a
  // new Unix text file is written in UTF-8 when that is UTF-8.
  pc::SetCharset(pc::Charset::FromLocale());
  const norvile::RunStart start{cl.unix_text, pc::CurrentCharset().utf8(), cl.line};
  pc::TerminalFrontend terminal;
  std::string error;
  // Unix text mode edits on the alternate screen; the title screen, shown
  // when no file is named, stays on the terminal as ever.
  if (!terminal.Start(error, cl.unix_text && cl.file)) {
    std::fprintf(stderr, "norvile: %s\n", error.c_str());
    return 1;
  }
  int code = 255;
  try {
    const pc::Adapter adapter = terminal.Colours() >= 8 ? pc::Adapter::kEga : pc::Adapter::kMda;
    pc::Machine machine(terminal, adapter, std::make_unique<pc::DosVolume>("/", WorkingDirectory()));
    pc::InstallPc(&machine);
    pc::TerminalFrontend::SetFaultRescue(norvile::RescueAfterFault);
    // The screen as DOS leaves it after CLS: blanks in light grey on black.
    machine.SetVideoMode(machine.GetVideoMode());
    std::vector<std::string> args = {"norvile"};
    // Unix text mode takes any name the file system takes.
    if (cl.file)
      args.push_back(cl.unix_text ? machine.dos().ExactDosName(*cl.file) : machine.dos().ToDosArgument(*cl.file));
    try {
      code = norvile::RunProgram(args, start);
    } catch (const pc::ProgramEnd& end) {
      code = end.code;
    } catch (const pc::Hangup&) {
      code = 255;  // the terminal went away or the program was told to end
    }
    terminal.Finish(&machine, true);
    pc::TerminalFrontend::SetFaultRescue(nullptr);
    for (const std::string& note : norvile::ClosingNotes()) std::fprintf(stderr, "norvile: %s\n", note.c_str());
    pc::InstallPc(nullptr);
    machine.LeaveMemoryToExit();
  } catch (const std::exception& e) {
    terminal.Finish(nullptr);
    std::fprintf(stderr, "norvile: %s\n", e.what());
  }
  // The machine is gone, so every file is closed; what is left is memory
  // and the terminal's description, which the system takes back faster
  // than the destructors would.
  std::fflush(nullptr);
  _exit(code);
}
