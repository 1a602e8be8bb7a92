/*
 * Turns the program's arguments into a CommandLine and holds the texts that main prints for --help
 * and --version. ParseCommandLine walks the options from the left and leaves its index on the
 * first argument that is none, which becomes the file. ParseLine decides what counts as +LINE, so
 * a failed match there ends the options. Nothing is reported as an error: a misspelt option is
 * taken as a file name.
 */
#include "shell/options.h"

namespace norvile {
namespace {

// "+" and digits; a line beyond the counter's range is the last line anyway.
bool ParseLine(const std::string& arg, uint32_t& line) {
  if (arg.size() < 2 || arg[0] != '+') return false;
  uint64_t n = 0;
  for (size_t i = 1; i < arg.size(); ++i) {
    if (arg[i] < '0' || arg[i] > '9') return false;
    n = n * 10 + static_cast<uint64_t>(arg[i] - '0');
    // Clamping at each digit keeps n * 10 + 9 far inside 64 bits, however long the argument:
    // +99999999999 gives 4294967295.
    if (n > UINT32_MAX) n = UINT32_MAX;
  }
  line = static_cast<uint32_t>(n);
  return true;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine cl;
  size_t i = 0;
  for (; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help") {
      cl.help = true;
    } else if (a == "--version") {
      cl.version = true;
    } else if (a == "--unix") {
      cl.unix_text = true;
    } else if (a == "--") {
      // The break skips the loop's own ++i, so i steps past "--" here; a closing "--" leaves file
      // unset.
      ++i;
      break;
    } else if (!ParseLine(a, cl.line)) {
      break;
    }
  }
  if (i < args.size()) cl.file = args[i];
  return cl;
}

std::string UsageText() {
  return "Usage: norvile [--unix] [+LINE] [--] FILE\n"
         "       norvile-unix [+LINE] [--] FILE\n"
         "       norvile --help | --version\n"
         "\n"
         "Edits FILE, a memo file: lines ended by CR LF, a ^Z after the text, at most\n"
         "59,410 bytes. Without FILE the title screen is shown.\n"
         "\n"
         "  --unix     Unix text mode (what norvile-unix starts in): any file is edited\n"
         "             as Unix text, and every byte not edited is saved as it came:\n"
         "             its line ends, trailing blanks and UTF-8 kept, no ^Z added\n"
         "  +LINE      start with the cursor at the beginning of line LINE\n"
         "  --         the next argument is the file name, even if it looks like an option\n"
         "  --help     show this text and end\n"
         "  --version  show the version and end\n"
         "\n"
         "F1 shows the keys. ^U takes back the last change, ^Q^U does it again.\n"
         "The keys and everything else: man norvile\n";
}

std::string VersionText() { return std::string("norvile ") + NORVILE_VERSION + "\n"; }

}  // namespace norvile
