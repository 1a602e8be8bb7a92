// End-to-end tests run the built editor in a pseudo-terminal under a real
// terminal emulator and look at what the emulator shows. Two emulators
// stand behind one vocabulary: libvterm inside the test process, and a
// private tmux server.
//
// The editor runs under a small shell wrapper that records the terminal's
// modes (stty -g) before and after it and its exit code, then keeps the
// terminal open so that the last picture can still be read.
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace e2e {

enum class Emulator { kVterm, kTmux };

// One screen cell as the emulator shows it. Colours are palette numbers
// (0-15 for the basic colours), -1 for the terminal's default.
struct Cell {
  std::string glyph;  // UTF-8
  int fg = -1, bg = -1;
  bool bold = false, underline = false, blink = false, reverse = false;
};
using Grid = std::vector<std::vector<Cell>>;

class Backend;

// PC keys that tests press by name. The emulator turns each into the bytes
// it sends for that key, as when the key is typed on it.
enum class Key {
  kUp,
  kDown,
  kLeft,
  kRight,
  kHome,
  kEnd,
  kPageUp,
  kPageDown,
  kDelete,
  kBackspace,
  kEnter,
  kEscape,
  kF1
};

// The bytes a terminal sends for Alt-X, which saves and ends the edit.
inline constexpr const char* kAltX = "\x1bx";

// Where a test says which terminal it runs in.
struct TerminalKind {
  Emulator emulator;
  const char* term;  // the TERM value the editor sees
  int colours;       // colours that TERM describes
};
std::string Describe(const TerminalKind& k);
// Names parameterised tests after their terminal.
template <class Info>
std::string KindName(const Info& info) {
  return Describe(info.param);
}
inline void PrintTo(const TerminalKind& k, std::ostream* os) { *os << Describe(k); }
// The terminals the tests run in: the lead one of each emulator, then
// those whose capabilities the screen tests also try.
inline constexpr TerminalKind kXterm{Emulator::kVterm, "xterm-256color", 256};
inline constexpr TerminalKind kTmuxTerm{Emulator::kTmux, "tmux-256color", 256};
inline constexpr TerminalKind kScreenInTmux{Emulator::kTmux, "screen-256color", 256};
inline constexpr TerminalKind kLinuxConsole{Emulator::kVterm, "linux", 8};
inline constexpr TerminalKind kVt100{Emulator::kVterm, "vt100", 0};

// Whether the emulator can be used here (tmux installed).
bool Available(Emulator e);

class Session {
 public:
  explicit Session(const TerminalKind& kind, int cols = 80, int rows = 25);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // The scratch folder the editor runs in, and files in it.
  const std::string& dir() const { return dir_; }
  void WriteFile(const std::string& name, const std::string& bytes) const;
  std::string ReadFile(const std::string& name) const;
  bool Exists(const std::string& name) const;

  // Starts `norvile args...` in the scratch folder.
  void Start(const std::vector<std::string>& args);
  // Starts another program there instead (a caller of the editor, or the
  // editor under a wrapper), with env (NAME=value) added to the editor's.
  void StartProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env = {});
  // The process id of what was started.
  int Pid() const;
  // Adds NAME=value to the editor's environment (replacing an inherited
  // value); takes effect at Start.
  void SetEnv(const std::string& name, const std::string& value);
  // Bytes as the terminal sends them for typed keys.
  void Send(std::string_view bytes);
  // Text pasted into the terminal, which marks it as a paste where the
  // program asked for that (bracketed paste).
  void Paste(std::string_view text);
  // A named key, with Ctrl held when ctrl is set, encoded by the emulator.
  void Press(Key key, bool ctrl = false);
  // Waits until text (UTF-8) stands at row, col; false after timeout_ms.
  bool WaitFor(int row, int col, std::string_view text, int timeout_ms = 5000);
  // Waits until the file holds exactly these bytes.
  bool WaitForFile(const std::string& name, const std::string& bytes, int timeout_ms = 5000);
  // The screen now: a row's text with trailing blanks cut, one cell.
  std::string Row(int row);
  Cell At(int row, int col);
  std::string Screen();  // all rows, for failure messages
  // Where the terminal's cursor stands, and whether it is shown.
  struct Cursor {
    int row, col;
    bool visible;
  };
  Cursor CursorNow();
  // Changes the terminal's size while the editor runs.
  void Resize(int cols, int rows);

  // Sends a signal to the editor's process.
  bool Signal(int sig) const;
  // The terminal goes away: its master side is closed (the emulator's
  // window is shut). The screen cannot be read after this, and the
  // wrapper that records the exit code dies with the terminal.
  void HangUp();
  // Waits for the editor to end: its exit code, or -1 after timeout_ms.
  int WaitExit(int timeout_ms = 5000);
  // After the end: whether the terminal's modes are those it had before.
  bool ModesRestored() const;

 private:
  void Refresh();

  TerminalKind kind_;
  std::string dir_;    // the editor's working folder
  std::string state_;  // the wrapper's records
  std::unique_ptr<Backend> backend_;
  Grid grid_;
  std::vector<std::string> env_;  // from SetEnv
};

// How a PC attribute byte should look on a terminal with the given number
// of colours (blinking on). Without colours the editor runs a monochrome
// adapter: intensity is bold, 70h reverse video, foreground 1 underline.
struct Look {
  int fg, bg;
  bool bold, underline = false, reverse = false;
  bool operator==(const Look&) const = default;
};
inline void PrintTo(const Look& l, std::ostream* os) {
  *os << "fg " << l.fg << " bg " << l.bg << (l.bold ? " bold" : "") << (l.underline ? " underline" : "")
      << (l.reverse ? " reverse" : "");
}
Look PcLook(int attribute, int colours);
Look LookOf(const Cell& c);

// The bytes of a file anywhere (empty when it cannot be read).
std::string Slurp(const std::string& path);

// The name the editor shows for a file in the session's scratch folder:
// C: and the Unix path with backslashes, upper-cased.
std::string DosName(const Session& s, const std::string& rest);

// Runs a shell command line outside any terminal; gives its standard
// output, and its exit code in status (-1 when it did not exit).
std::string Shell(const std::string& command, int* status = nullptr);
// Whether a program of that name is on PATH.
bool HaveProgram(const char* name);

}  // namespace e2e
