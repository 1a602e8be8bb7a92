/*
 * Runs a program in a terminal emulator so that a test can type into it, read its screen cell by
 * cell and learn its exit code. A Session owns two temporary directories and one Backend, which is
 * either libvterm on a pseudo-terminal in this process or a private tmux server. Start wraps the
 * program in a shell script that leaves its process id, terminal modes and exit code as files in
 * the state directory, where Pid, ModesRestored and WaitExit look for them. Screen queries go
 * through Refresh, which replaces the stored grid with a new capture, and the WaitFor calls poll
 * until a deadline. A session must be started before anything is sent to it.
 */
#include "terminal_session.h"

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "platform/utf8.h"

extern char** environ;

namespace e2e {

// What a Session needs from an emulator. Launch comes first and once; the other calls act on the
// terminal it opened.
class Backend {
 public:
  virtual ~Backend() = default;
  // Runs argv in dir, in a terminal of cols x rows, with env (NAME=value)
  // added to the environment.
  virtual void Launch(const std::string& dir, const std::vector<std::string>& env, const std::vector<std::string>& argv,
                      int cols, int rows) = 0;
  virtual void Send(std::string_view bytes) = 0;
  virtual void Paste(std::string_view text) = 0;
  virtual void Press(Key key, bool ctrl) = 0;
  virtual Grid Capture() = 0;
  virtual Session::Cursor CursorNow() = 0;
  virtual void Resize(int cols, int rows) = 0;
  virtual void HangUp() = 0;
};

namespace {

using namespace std::chrono_literals;

// The environment of the test process without what would disturb a
// terminal session inside it (an enclosing tmux, a forced locale).
std::vector<std::string> BaseEnvironment() {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string_view v(*e);
    // The names are compared with their "=", so that a variable whose name merely begins with TERM
    // or LANG is kept.
    if (v.starts_with("TMUX=") || v.starts_with("TMUX_PANE=") || v.starts_with("LC_ALL=") || v.starts_with("TERM=") ||
        v.starts_with("LANG="))
      continue;
    // Left out here because it is added again below, merged with the leak setting; two entries of
    // one name would leave it open which one counts.
    if (v.starts_with("ASAN_OPTIONS=")) continue;
    env.emplace_back(v);
  }
  // No leak check at the editor's exit: when its terminal hangs up, the
  // kernel's SIGCONT to the process group can cancel the stop that the
  // leak checker's tracer waits for, and the editor then spins at exit
  // for ever. The rig tests run the same code with the leak check.
  const char* given = getenv("ASAN_OPTIONS");
  // The setting goes last so that it overrides an earlier one: a given "a=1" becomes
  // "ASAN_OPTIONS=a=1:detect_leaks=0".
  env.push_back(std::string("ASAN_OPTIONS=") + (given && *given ? std::string(given) + ":" : "") + "detect_leaks=0");
  return env;
}

// Builds the null-terminated array that exec and spawn take. The pointers lead into the strings of
// v, so v must outlive the result and stay unchanged while it is in use.
std::vector<char*> CStrings(std::vector<std::string>& v) {
  std::vector<char*> out;
  for (std::string& s : v) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

// Splits UTF-8 text into its characters.
std::vector<std::string> Characters(std::string_view s) {
  std::vector<std::string> out;
  for (size_t i = 0; i < s.size();) {
    const unsigned char b = static_cast<unsigned char>(s[i]);
    // The first byte tells the length: C3h starts two bytes, E2h three. A stray continuation byte
    // counts as one character, and substr shortens one that is cut off at the end.
    const size_t n = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    out.emplace_back(s.substr(i, n));
    i += n;
  }
  return out;
}

// --- libvterm ---------------------------------------------------------------

class VtermBackend : public Backend {
 public:
  // forkpty made the child the leader of its own session and process group, so the negative id
  // reaches the wrapper shell and what runs in its group. waitpid then collects the child, which
  // would otherwise stay a zombie.
  ~VtermBackend() override {
    if (pid_ > 0) {
      kill(-pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
    if (vt_) vterm_free(vt_);
  }

  void Launch(const std::string& dir, const std::vector<std::string>& env, const std::vector<std::string>& argv,
              int cols, int rows) override {
    std::vector<std::string> envs = BaseEnvironment();
    // A value given here replaces the inherited one: with both present the
    // program would see the inherited one first.
    std::erase_if(envs, [&env](const std::string& old) {
      // The name with its "=": for "HOME=/root" it is "HOME=", which matches a given "HOME=/tmp"
      // but not "HOMEPAGE=x".
      const std::string_view name = std::string_view(old).substr(0, old.find('=') + 1);
      for (const std::string& e : env)
        if (e.starts_with(name)) return true;
      return false;
    });
    envs.insert(envs.end(), env.begin(), env.end());
    std::vector<std::string> args = argv;
    // The arrays are built before the fork, so that the child has nothing to allocate and goes
    // straight to chdir and execve.
    std::vector<char*> c_env = CStrings(envs), c_argv = CStrings(args);
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(cols);
    // The window size is passed in here so that the program finds it set from its first moment,
    // with no resize signal to follow.
    pid_ = forkpty(&master_, nullptr, nullptr, &ws);
    if (pid_ < 0) throw std::runtime_error("forkpty failed");
    if (pid_ == 0) {
      // _exit and not exit: the child is a copy of the test process and must not run its exit
      // handlers or flush its buffers a second time. 126 and 127 follow the shell's codes for a
      // command that cannot be run or found.
      if (chdir(dir.c_str()) != 0) _exit(126);
      execve(c_argv[0], c_argv.data(), c_env.data());
      _exit(127);
    }
    // Drain reads until nothing is left; on a blocking descriptor its last read would hang until
    // the program wrote again.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    vt_ = vterm_new(rows, cols);
    vterm_set_utf8(vt_, 1);
    // Two things come out through this callback: the emulator's answers to the program's queries,
    // and the bytes that the vterm_keyboard calls make of a key or paste. Both end up as the
    // program's input.
    vterm_output_set_callback(vt_, &VtermBackend::Reply, this);
    screen_ = vterm_obtain_screen(vt_);
    callbacks_.settermprop = &VtermBackend::TermProp;
    // libvterm keeps the pointer to the callbacks and does not copy them, which is why they are a
    // member and not a local variable.
    vterm_screen_set_callbacks(screen_, &callbacks_, this);
    // Without this libvterm ignores a program's switch to the alternate screen, and the picture
    // would be drawn over the normal one.
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);
    rows_ = rows;
    cols_ = cols;
  }

  void Send(std::string_view bytes) override { WriteAll(bytes.data(), bytes.size()); }

  void Paste(std::string_view text) override {
    Drain();  // the markers depend on the modes the program has set
    // The start and end markers pass through Reply and the text through WriteAll, to the same
    // descriptor, so they arrive in this order. If the program has not asked for marked pastes,
    // libvterm sends no markers and the text arrives like typed input.
    vterm_keyboard_start_paste(vt_);
    WriteAll(text.data(), text.size());
    vterm_keyboard_end_paste(vt_);
  }

  void Press(Key key, bool ctrl) override {
    // clang-format off
    static constexpr VTermKey kKeys[] = {
        VTERM_KEY_UP,   VTERM_KEY_DOWN,      VTERM_KEY_LEFT,   VTERM_KEY_RIGHT,
        VTERM_KEY_HOME, VTERM_KEY_END,       VTERM_KEY_PAGEUP, VTERM_KEY_PAGEDOWN,
        VTERM_KEY_DEL,  VTERM_KEY_BACKSPACE, VTERM_KEY_ENTER,  VTERM_KEY_ESCAPE,
        static_cast<VTermKey>(VTERM_KEY_FUNCTION(1))};
    // clang-format on
    Drain();  // the key's bytes depend on the modes the program has set
    // The key's value is the index into kKeys, so the table must keep the order of the Key
    // enumeration, as must kNames in the tmux backend.
    vterm_keyboard_key(vt_, kKeys[static_cast<int>(key)], ctrl ? VTERM_MOD_CTRL : VTERM_MOD_NONE);
  }

  Grid Capture() override {
    Drain();
    VTermState* state = vterm_obtain_state(vt_);
    Grid g(static_cast<size_t>(rows_), std::vector<Cell>(static_cast<size_t>(cols_)));
    for (int r = 0; r < rows_; ++r) {
      for (int c = 0; c < cols_; ++c) {
        VTermScreenCell sc;
        vterm_screen_get_cell(screen_, VTermPos{r, c}, &sc);
        Cell& cell = g[static_cast<size_t>(r)][static_cast<size_t>(c)];
        // A cell never written to holds no character. It becomes a space so that text compares the
        // same whether the program painted a blank or left the cell alone.
        if (sc.chars[0] == 0) cell.glyph = " ";
        // A cell can hold a base character with combining marks; together they form one glyph.
        for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && sc.chars[i]; ++i) pc::AppendUtf8(cell.glyph, sc.chars[i]);
        cell.fg = Palette(state, sc.fg, true);
        cell.bg = Palette(state, sc.bg, false);
        cell.bold = sc.attrs.bold;
        cell.underline = sc.attrs.underline != 0;
        cell.blink = sc.attrs.blink;
        cell.reverse = sc.attrs.reverse;
      }
    }
    return g;
  }

  Session::Cursor CursorNow() override {
    Drain();
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return {pos.row, pos.col, cursor_visible_};
  }

  void Resize(int cols, int rows) override {
    // Output already waiting was made for the old size and has to be interpreted at that size.
    // Then the emulator changes, and the ioctl comes last, as it makes the kernel send SIGWINCH to
    // the program, which may redraw at once.
    Drain();
    rows_ = rows;
    cols_ = cols;
    vterm_set_size(vt_, rows, cols);
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(cols);
    ioctl(master_, TIOCSWINSZ, &ws);
  }

  void HangUp() override {
    Drain();
    if (master_ >= 0) close(master_);
    // With -1 later reads and writes fail at once, so Drain and WriteAll return quietly and
    // Capture still gives the last picture. The destructor also relies on it not to close the
    // descriptor twice.
    master_ = -1;
  }

 private:
  static void Reply(const char* s, size_t len, void* self) { static_cast<VtermBackend*>(self)->WriteAll(s, len); }
  static int TermProp(VTermProp prop, VTermValue* val, void* self) {
    if (prop == VTERM_PROP_CURSORVISIBLE) static_cast<VtermBackend*>(self)->cursor_visible_ = val->boolean;
    return 1;
  }

  // Writes all n bytes, going on after a partial write. EAGAIN means that the terminal's input
  // queue is full, so it waits for the program to read, with no time limit of its own. On other
  // errors, such as after HangUp, the rest is dropped.
  void WriteAll(const char* p, size_t n) {
    while (n > 0) {
      ssize_t w = write(master_, p, n);
      if (w < 0 && (errno == EAGAIN || errno == EINTR)) {
        std::this_thread::sleep_for(1ms);
        continue;
      }
      if (w <= 0) return;
      p += w;
      n -= static_cast<size_t>(w);
    }
  }

  // Feeds the program's waiting output to the emulator. Nothing runs in the background: the
  // picture, the cursor and the modes only advance here, so a method that depends on them calls
  // this first. It ends when nothing is waiting or the other side is closed.
  void Drain() {
    char buf[8192];
    for (;;) {
      ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) return;
      vterm_input_write(vt_, buf, static_cast<size_t>(n));
    }
  }

  // The palette number of a colour: the screen may hold it as a number or
  // as its RGB value.
  static int Palette(VTermState* state, VTermColor col, bool foreground) {
    // Asked first because a default colour has an RGB value too, and the search below could take
    // it for a palette entry of the same value.
    if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&col) : VTERM_COLOR_IS_DEFAULT_BG(&col)) return -1;
    if (VTERM_COLOR_IS_INDEXED(&col)) return col.indexed.idx;
    // Where entries share an RGB value the lowest number wins. A colour that is in no entry gives
    // -2, the same value Sgr uses for a direct RGB colour.
    for (int i = 0; i < 256; ++i) {
      VTermColor p;
      vterm_state_get_palette_color(state, i, &p);
      if (p.rgb.red == col.rgb.red && p.rgb.green == col.rgb.green && p.rgb.blue == col.rgb.blue) return i;
    }
    return -2;
  }

  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  VTermScreenCallbacks callbacks_{};
  // Holds true until the program hides the cursor; TermProp keeps it up to date while Drain runs.
  bool cursor_visible_ = true;
  int master_ = -1;
  pid_t pid_ = -1;
  int rows_ = 0, cols_ = 0;
};

// --- tmux -------------------------------------------------------------------

// Runs a program without a shell; gives its standard output (when asked)
// and exit status.
int Run(const std::vector<std::string>& argv, std::string* out = nullptr) {
  std::vector<std::string> envs = BaseEnvironment();
  // BaseEnvironment has removed the inherited locale, so tmux is given a UTF-8 one here.
  envs.push_back("LANG=C.UTF-8");
  std::vector<std::string> args = argv;
  std::vector<char*> c_env = CStrings(envs), c_argv = CStrings(args);
  int fds[2] = {-1, -1};
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  if (out) {
    // Close-on-exec keeps the pipe's own descriptors out of the child; only the copy made as
    // descriptor 1 survives there.
    if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
  } else {
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  }
  pid_t pid;
  int err = posix_spawnp(&pid, c_argv[0], &fa, nullptr, c_argv.data(), c_env.data());
  posix_spawn_file_actions_destroy(&fa);
  // The parent's write end has to go before the loop below, or read would never report the end of
  // the output.
  if (out) close(fds[1]);
  if (err != 0) {
    if (out) close(fds[0]);
    return -1;
  }
  if (out) {
    out->clear();
    char buf[8192];
    ssize_t n;
    // The output is read before waitpid: a child that writes more than the pipe holds would block,
    // and waiting for it first would never end.
    while ((n = read(fds[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
      if (n > 0) out->append(buf, static_cast<size_t>(n));
    close(fds[0]);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // -1 stands for a child killed by a signal, as it does above for one that could not be started.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Drives tmux from outside, with one command run for each action. Configuration, socket and paste
// file lie in the session's state directory, so each session has its own server and the fixed name
// "e2e" cannot clash with another's.
class TmuxBackend : public Backend {
 public:
  explicit TmuxBackend(std::string state) : state_(std::move(state)) {}
  ~TmuxBackend() override {
    if (launched_) Run(Tmux({"kill-server"}));
    // What outlived the terminal (a shell ignoring hang-ups, the editor
    // under it) goes with the test.
    if (pane_pid_ > 0) kill(-pane_pid_, SIGKILL);
  }

  void Launch(const std::string& dir, const std::vector<std::string>& env, const std::vector<std::string>& argv,
              int cols, int rows) override {
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // tmux reads it. With the status line off, the program's pane has the full number of rows.
    std::ofstream(state_ + "/tmux.conf") << "set -g status off\n"
                                            "set -g escape-time 10\n"
                                            "set -g remain-on-exit off\n"
                                            "set -g history-limit 0\n";
    // tmux sets TMUX and TMUX_PANE in its panes, so env takes them out again. The NAME=value
    // strings that follow are operands of the same env, which is how the wanted TERM replaces the
    // one tmux sets.
    std::vector<std::string> cmd = {
        "new-session", "-d",  "-s", "e2e",  "-x", std::to_string(cols), "-y", std::to_string(rows), "-c",
        dir,           "env", "-u", "TMUX", "-u", "TMUX_PANE"};
    cmd.insert(cmd.end(), env.begin(), env.end());
    cmd.insert(cmd.end(), argv.begin(), argv.end());
    // Set before the command runs, so that the destructor stops a server that came up even though
    // new-session failed.
    launched_ = true;
    if (Run(Tmux(cmd)) != 0) throw std::runtime_error("tmux new-session failed");
    std::string pid;
    Run(Tmux({"display-message", "-p", "-t", "e2e", "#{pane_pid}"}), &pid);
    // If tmux printed nothing this is 0. The destructor's test for a positive id matters then, as
    // kill with 0 would hit the test's own process group.
    pane_pid_ = std::atoi(pid.c_str());
  }

  void Send(std::string_view bytes) override {
    // ASCII bytes go as key codes, so that control bytes arrive as they
    // are; other characters as literal text.
    for (size_t i = 0; i < bytes.size();) {
      // Each pass sends one run of bytes of the same sort: "a", e acute, CR goes out as -H 61,
      // then -l with the two bytes of e acute, then -H 0d. A multibyte character given whole is
      // never split, as its bytes are all 80h or above.
      std::vector<std::string> cmd = {"send-keys", "-t", "e2e"};
      if (static_cast<unsigned char>(bytes[i]) < 0x80) {
        cmd.push_back("-H");
        for (; i < bytes.size() && static_cast<unsigned char>(bytes[i]) < 0x80; ++i) {
          char hex[3];
          std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(bytes[i]));
          cmd.push_back(hex);
        }
      } else {
        size_t j = i;
        while (j < bytes.size() && static_cast<unsigned char>(bytes[j]) >= 0x80) ++j;
        cmd.push_back("-l");
        cmd.emplace_back(bytes.substr(i, j - i));
        i = j;
      }
      Run(Tmux(cmd));
    }
  }

  void Paste(std::string_view text) override {
    const std::string file = state_ + "/paste";
    std::ofstream(file, std::ios::binary) << text;
    Run(Tmux({"load-buffer", "-b", "e2e", file}));
    // -p: marked as a paste where the program asked for that; -r: line
    // ends as they are.
    Run(Tmux({"paste-buffer", "-p", "-r", "-d", "-b", "e2e", "-t", "e2e"}));
  }

  void Press(Key key, bool ctrl) override {
    static constexpr const char* kNames[] = {"Up",    "Down", "Left",   "Right", "Home",   "End", "PPage",
                                             "NPage", "DC",   "BSpace", "Enter", "Escape", "F1"};
    Run(Tmux({"send-keys", "-t", "e2e", std::string(ctrl ? "C-" : "") + kNames[static_cast<int>(key)]}));
  }

  Grid Capture() override {
    std::string out;
    // -e keeps colours and attributes as SGR sequences, and -N keeps trailing spaces. Rows may
    // still be shorter than the terminal, so readers of the grid check each row's own length.
    Run(Tmux({"capture-pane", "-p", "-e", "-N", "-t", "e2e"}), &out);
    return Parse(out);
  }

  Session::Cursor CursorNow() override {
    std::string out;
    Run(Tmux({"display-message", "-p", "-t", "e2e", "#{cursor_y} #{cursor_x} #{cursor_flag}"}), &out);
    // Row and column stay -1 when tmux gives no answer, for instance after HangUp.
    Session::Cursor c{-1, -1, false};
    int visible = 0;
    if (std::sscanf(out.c_str(), "%d %d %d", &c.row, &c.col, &visible) == 3) c.visible = visible != 0;
    return c;
  }

  void Resize(int cols, int rows) override {
    Run(Tmux({"resize-window", "-t", "e2e", "-x", std::to_string(cols), "-y", std::to_string(rows)}));
  }

  void HangUp() override {
    if (launched_) Run(Tmux({"kill-server"}));
    // Keeps the destructor from calling a server that is gone. pane_pid_ is left as it is, so that
    // processes which survived the hang-up are still killed at the end.
    launched_ = false;
  }

 private:
  std::vector<std::string> Tmux(const std::vector<std::string>& args) const {
    // -S names the private socket, which keeps these commands away from a tmux the user may be
    // running; -f replaces the user's configuration.
    std::vector<std::string> v = {TMUX_BINARY, "-u", "-S", state_ + "/tmux.sock", "-f", state_ + "/tmux.conf"};
    v.insert(v.end(), args.begin(), args.end());
    return v;
  }

  // capture-pane -e gives each row's text with SGR sequences for the
  // changes of colour and attributes.
  static Grid Parse(const std::string& text) {
    Grid g;
    // The pen lives outside the loop because a colour set in one row stays in force in the next
    // until a sequence changes it.
    Cell pen;
    std::vector<Cell> row;
    for (size_t i = 0; i < text.size();) {
      unsigned char b = static_cast<unsigned char>(text[i]);
      if (b == '\n') {
        // An empty line is stored as an empty row, so that row numbers keep matching the screen.
        g.push_back(std::move(row));
        row.clear();
        ++i;
      } else if (b == 0x1B && i + 1 < text.size() && text[i + 1] == '[') {
        // The first letter ends the sequence. Only "m" changes the pen; others are skipped, and an
        // unfinished one at the end of the text stops the parse.
        size_t end = text.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", i + 2);
        if (end == std::string::npos) break;
        if (text[end] == 'm') Sgr(pen, text.substr(i + 2, end - i - 2));
        i = end + 1;
      } else {
        size_t n = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        Cell c = pen;
        c.glyph = text.substr(i, n);
        row.push_back(c);
        i += n;
      }
    }
    if (!row.empty()) g.push_back(std::move(row));
    return g;
  }

  // Applies one SGR sequence to the pen, parameter by parameter. A missing parameter counts as 0,
  // so an empty list resets the pen.
  static void Sgr(Cell& pen, const std::string& params) {
    std::vector<int> p;
    std::stringstream ss(params);
    std::string item;
    while (std::getline(ss, item, ';')) p.push_back(item.empty() ? 0 : std::atoi(item.c_str()));
    if (p.empty()) p.push_back(0);
    for (size_t k = 0; k < p.size(); ++k) {
      int v = p[k];
      // clang-format off
      if (v == 0) pen = Cell{};
      else if (v == 1) pen.bold = true;
      else if (v == 4) pen.underline = true;
      else if (v == 5) pen.blink = true;
      else if (v == 7) pen.reverse = true;
      else if (v == 22) pen.bold = false;
      else if (v == 24) pen.underline = false;
      else if (v == 25) pen.blink = false;
      else if (v == 27) pen.reverse = false;
      else if (v >= 30 && v <= 37) pen.fg = v - 30;
      else if (v >= 40 && v <= 47) pen.bg = v - 40;
      else if (v >= 90 && v <= 97) pen.fg = v - 90 + 8;
      else if (v >= 100 && v <= 107) pen.bg = v - 100 + 8;
      else if (v == 39) pen.fg = -1;
      else if (v == 49) pen.bg = -1;
      else if ((v == 38 || v == 48) && k + 2 < p.size() && p[k + 1] == 5) {
        (v == 38 ? pen.fg : pen.bg) = p[k + 2];
        // Steps over the operands. In "1;38;5;208" the pen becomes bold with foreground 208;
        // without the skip, the 5 would be read again as blink.
        k += 2;
      } else if ((v == 38 || v == 48) && k + 4 < p.size() && p[k + 1] == 2) {
        (v == 38 ? pen.fg : pen.bg) = -2;
        k += 4;
      }
      // clang-format on
    }
  }

  std::string state_;
  bool launched_ = false;
  pid_t pane_pid_ = -1;  // leads the process group of what runs in the pane
};

std::string MakeTempDir(const char* prefix) {
  std::string tmpl = std::string("/tmp/") + prefix + "-XXXXXX";
  // mkdtemp overwrites the X's in tmpl itself, so the returned string is the real name. Removing
  // the directory is up to the caller; ~Session does it.
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  return tmpl;
}

// Records the modes, the editor's process id and its exit code, then
// keeps the terminal open so that its last picture can be read.
constexpr const char* kWrapper =
    "stty -g > \"$NORVILE_E2E_STATE/before\"\n"
    "sh -c 'echo $$ > \"$NORVILE_E2E_STATE/pid\"; exec \"$@\"' sh \"$@\"\n"
    "code=$?\n"
    "stty -g > \"$NORVILE_E2E_STATE/after\"\n"
    "echo $code > \"$NORVILE_E2E_STATE/code.tmp\"\n"
    "mv \"$NORVILE_E2E_STATE/code.tmp\" \"$NORVILE_E2E_STATE/code\"\n"
    "exec sleep 600\n";

}  // namespace

// A file that cannot be opened reads as an empty string, with no error. ModesRestored and
// WaitForFile have to allow for that.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Makes a name that GoogleTest accepts, as punctuation is not allowed there: tmux with
// "xterm-256color" gives "tmux_xterm_256color". The number of colours is not part of it, so two
// kinds that differ only in that get the same name.
std::string Describe(const TerminalKind& k) {
  std::string s = std::string(k.emulator == Emulator::kVterm ? "vterm_" : "tmux_") + k.term;
  for (char& c : s)
    if (!isalnum(static_cast<unsigned char>(c))) c = '_';
  return s;
}

bool Available(Emulator e) { return e == Emulator::kVterm || std::string(TMUX_BINARY).size() > 0; }

Session::Session(const TerminalKind& kind, int cols, int rows) : kind_(kind) {
  // The program works in dir_; the wrapper's records go to state_, so they do not turn up among
  // the files the program sees in its own directory.
  dir_ = MakeTempDir("norvile-e2e");
  state_ = MakeTempDir("norvile-e2e-state");
  if (kind.emulator == Emulator::kVterm)
    backend_ = std::make_unique<VtermBackend>();
  else
    backend_ = std::make_unique<TmuxBackend>(state_);
  // The blank grid also stores the size: StartProgram takes rows and columns from it.
  grid_.assign(static_cast<size_t>(rows), std::vector<Cell>(static_cast<size_t>(cols)));
}

Session::~Session() {
  // The backend goes first, as its destructor kills the programs that could still write to these
  // directories, and tmux needs its socket in state_ to be told to stop. The error code keeps
  // remove_all from throwing in a destructor.
  backend_.reset();
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
  std::filesystem::remove_all(state_, ec);
}

void Session::WriteFile(const std::string& name, const std::string& bytes) const {
  std::ofstream(dir_ + "/" + name, std::ios::binary) << bytes;
}

std::string Session::ReadFile(const std::string& name) const { return Slurp(dir_ + "/" + name); }

bool Session::Exists(const std::string& name) const { return std::filesystem::exists(dir_ + "/" + name); }

// Only collected here; it takes effect at the next StartProgram.
void Session::SetEnv(const std::string& name, const std::string& value) { env_.push_back(name + "=" + value); }

void Session::Start(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {NORVILE_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  StartProgram(argv);
}

void Session::StartProgram(const std::vector<std::string>& program, const std::vector<std::string>& extra_env) {
  std::vector<std::string> env = {std::string("TERM=") + kind_.term, "LANG=C.UTF-8", "NORVILE_E2E_STATE=" + state_};
  env.insert(env.end(), env_.begin(), env_.end());
  env.insert(env.end(), extra_env.begin(), extra_env.end());
  // The last "sh" becomes the wrapper's $0, and the program with its arguments becomes "$@", so
  // they pass through without further quoting.
  std::vector<std::string> argv = {"/bin/sh", "-c", kWrapper, "sh"};
  argv.insert(argv.end(), program.begin(), program.end());
  backend_->Launch(dir_, env, argv, static_cast<int>(grid_.empty() ? 80 : grid_[0].size()),
                   static_cast<int>(grid_.size()));
}

void Session::Send(std::string_view bytes) { backend_->Send(bytes); }

void Session::Paste(std::string_view text) { backend_->Paste(text); }

void Session::Press(Key key, bool ctrl) { backend_->Press(key, ctrl); }

Session::Cursor Session::CursorNow() { return backend_->CursorNow(); }

void Session::Refresh() { grid_ = backend_->Capture(); }

// Trailing spaces are cut, so a row painted blank equals an empty one. A row outside the screen
// gives an empty string too.
std::string Session::Row(int row) {
  Refresh();
  std::string s;
  if (row < 0 || static_cast<size_t>(row) >= grid_.size()) return s;
  for (const Cell& c : grid_[static_cast<size_t>(row)]) s += c.glyph;
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

Cell Session::At(int row, int col) {
  Refresh();
  if (row < 0 || static_cast<size_t>(row) >= grid_.size()) return {};
  const auto& r = grid_[static_cast<size_t>(row)];
  if (col < 0 || static_cast<size_t>(col) >= r.size()) return {};
  return r[static_cast<size_t>(col)];
}

std::string Session::Screen() {
  Refresh();
  std::string s;
  for (size_t r = 0; r < grid_.size(); ++r) {
    std::string line;
    for (const Cell& c : grid_[r]) line += c.glyph;
    while (!line.empty() && line.back() == ' ') line.pop_back();
    // Rows are numbered from 0 and padded to line up: "3 |text", "12|text".
    s += std::to_string(r) + (r < 10 ? " |" : "|") + line + "\n";
  }
  return s;
}

bool Session::WaitFor(int row, int col, std::string_view text, int timeout_ms) {
  // The text is compared one character per cell, so e acute takes one column although it has two
  // bytes.
  const std::vector<std::string> want = Characters(text);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    Refresh();
    if (row >= 0 && static_cast<size_t>(row) < grid_.size()) {
      const auto& r = grid_[static_cast<size_t>(row)];
      // Text that would run past the row's end never matches: three characters at column 78 of 80
      // need 81 cells.
      bool match = col >= 0 && static_cast<size_t>(col) + want.size() <= r.size();
      for (size_t i = 0; match && i < want.size(); ++i) match = r[static_cast<size_t>(col) + i].glyph == want[i];
      if (match) return true;
    }
    // The time is checked after the look at the screen, so even a timeout of 0 looks once.
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(10ms);
  }
}

bool Session::WaitForFile(const std::string& name, const std::string& bytes, int timeout_ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  // A missing file reads as empty, so waiting for empty contents succeeds at once without one.
  while (ReadFile(name) != bytes) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

void Session::Resize(int cols, int rows) {
  backend_->Resize(cols, rows);
  // The old picture no longer fits, so the grid is blank at the new size until the next Refresh.
  grid_.assign(static_cast<size_t>(rows), std::vector<Cell>(static_cast<size_t>(cols)));
}

// Returns the program's exit code, or -1 if it is still running at the deadline. A program killed
// by a signal shows as the shell reports it, 137 for SIGKILL. The wrapper renames the finished
// file to "code", so once that exists its contents are whole, and then sleeps, which keeps the
// terminal open for the last capture.
int Session::WaitExit(int timeout_ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  const std::string code_file = state_ + "/code";
  while (!std::filesystem::exists(code_file)) {
    if (std::chrono::steady_clock::now() > deadline) return -1;
    std::this_thread::sleep_for(10ms);
  }
  // Let the emulator take in the last output.
  std::this_thread::sleep_for(100ms);
  Refresh();
  return std::atoi(Slurp(code_file).c_str());
}

// The inner shell writes its own id and then replaces itself with exec, so the number is that of
// the started program. Without a file after five seconds the result is 0.
int Session::Pid() const {
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (!std::filesystem::exists(state_ + "/pid") && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(10ms);
  return std::atoi(Slurp(state_ + "/pid").c_str());
}

bool Session::Signal(int sig) const {
  const int pid = Pid();
  // An id of 0 means none was found; passed to kill it would signal the test's own process group.
  return pid > 0 && kill(pid, sig) == 0;
}

void Session::HangUp() { backend_->HangUp(); }

bool Session::ModesRestored() const {
  std::string before = Slurp(state_ + "/before"), after = Slurp(state_ + "/after");
  // Two missing files would compare equal, so an empty first record counts as not restored.
  return !before.empty() && before == after;
}

// The look a PC text attribute should have on a terminal with this many colours. The PC has blue
// in bit 0 and red in bit 2, terminals the reverse, and the table swaps them. Attribute 1Eh has
// foreground 14 and background 1: with 16 colours that gives 11 on 4, with 8 colours 3 on 4 in
// bold.
Look PcLook(int attribute, int colours) {
  static constexpr int kPcToTerminal[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  const int fg = attribute & 15, bg = attribute >> 4 & 7;
  if (colours == 0) {
    // Without colours, black on light grey (70h) turns into reverse, and foreground 1 or 9 into
    // underline. The mask leaves out the bright and blink bits, so 78h is reverse and bold.
    const bool reverse = (attribute & 0x77) == 0x70;
    return {-1, -1, (fg & 8) != 0, !reverse && (fg & 7) == 1, reverse};
  }
  if (colours >= 16) return {kPcToTerminal[fg & 7] + (fg & 8), kPcToTerminal[bg], false};
  return {kPcToTerminal[fg & 7], kPcToTerminal[bg], (fg & 8) != 0};
}

// Blink is not carried over, so two cells that differ only in blinking have the same look.
Look LookOf(const Cell& c) { return {c.fg, c.bg, c.bold, c.underline, c.reverse}; }

// For a directory /tmp/ab and "memo.txt" this gives C:\TMP\AB\MEMO.TXT. Only ASCII letters are
// raised; other bytes stay as they are.
std::string DosName(const Session& s, const std::string& rest) {
  std::string n = "C:" + s.dir() + "/" + rest;
  for (char& c : n) {
    if (c == '/') c = '\\';
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return n;
}

// Collects standard output only. The status, if asked for, is -1 when the command could not be
// started or was ended by a signal.
std::string Shell(const std::string& command, int* status) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) {
    if (status) *status = -1;
    return out;
  }
  char buf[4096];
  while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  const int s = pclose(p);
  if (status) *status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
  return out;
}

bool HaveProgram(const char* name) {
  // "command -v" is built into the shell, hence system. The name goes into the command line
  // unquoted, so it must be a plain program name.
  return std::system(("command -v " + std::string(name) + " >/dev/null 2>&1").c_str()) == 0;
}

}  // namespace e2e
