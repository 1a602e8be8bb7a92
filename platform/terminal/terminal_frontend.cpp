#include "platform/terminal/terminal_frontend.h"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <thread>

#include "platform/terminal/cp437.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>  // its capability macros (lines, bell, hangup...) claim common names

namespace pc {
namespace {

// Terminal state for the signal handlers, which may only use what is
// async-signal-safe: the saved modes and a prepared reset string.
termios g_saved_modes;
volatile sig_atomic_t g_have_saved_modes = 0;
char g_reset[128];
volatile sig_atomic_t g_reset_length = 0;
volatile sig_atomic_t g_resized = 0;
volatile sig_atomic_t g_hangup = 0;

constexpr int kFatalSignals[] = {SIGINT, SIGQUIT, SIGILL,  SIGABRT, SIGFPE,
                                 SIGSEGV, SIGBUS, SIGSYS, SIGXCPU, SIGTRAP};
// These end the program in an orderly way, from the next wait for input.
constexpr int kHangupSignals[] = {SIGHUP, SIGTERM};
struct sigaction g_previous[NSIG];
bool g_installed[NSIG];

void GiveTerminalBack() {
  if (g_reset_length > 0) {
    ssize_t ignored = write(STDOUT_FILENO, g_reset, static_cast<size_t>(g_reset_length));
    (void)ignored;
  }
  if (g_have_saved_modes) tcsetattr(STDIN_FILENO, TCSANOW, &g_saved_modes);
  g_reset_length = 0;
  g_have_saved_modes = 0;
}

void OnFatalSignal(int sig, siginfo_t* info, void* context) {
  GiveTerminalBack();
  // Whoever handled the signal before (a sanitizer's report, say) goes on.
  const struct sigaction& prev = g_previous[sig];
  sigaction(sig, &prev, nullptr);
  if ((prev.sa_flags & SA_SIGINFO) && prev.sa_sigaction) {
    prev.sa_sigaction(sig, info, context);
    return;
  }
  if (prev.sa_handler != SIG_DFL && prev.sa_handler != SIG_IGN) {
    prev.sa_handler(sig);
    return;
  }
  raise(sig);
}

void OnResize(int) { g_resized = 1; }
void OnHangup(int) { g_hangup = 1; }

// Installs the handler for each signal, remembering the one before; a
// signal that is ignored (nohup and the like) stays ignored.
template <size_t N>
void Catch(const int (&signals)[N], const struct sigaction& sa) {
  for (int sig : signals) {
    struct sigaction prev {};
    sigaction(sig, nullptr, &prev);
    if (!(prev.sa_flags & SA_SIGINFO) && prev.sa_handler == SIG_IGN) continue;
    g_previous[sig] = prev;
    g_installed[sig] = true;
    sigaction(sig, &sa, nullptr);
  }
}

void InstallHandlers() {
  struct sigaction fatal {};
  fatal.sa_sigaction = OnFatalSignal;
  fatal.sa_flags = SA_SIGINFO;
  sigemptyset(&fatal.sa_mask);
  Catch(kFatalSignals, fatal);
  struct sigaction orderly {};
  orderly.sa_handler = OnHangup;
  sigemptyset(&orderly.sa_mask);
  Catch(kHangupSignals, orderly);
  struct sigaction resize {};
  resize.sa_handler = OnResize;
  sigemptyset(&resize.sa_mask);
  sigaction(SIGWINCH, &resize, nullptr);
  // A file size limit then shows as a failed write, as a full disk does,
  // instead of ending the editor.
  signal(SIGXFSZ, SIG_IGN);
}

void RemoveHandlers() {
  for (int sig = 1; sig < NSIG; ++sig)
    if (g_installed[sig]) {
      sigaction(sig, &g_previous[sig], nullptr);
      g_installed[sig] = false;
    }
}

std::string Capability(const char* name) {
  char* s = tigetstr(name);
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return {};
  return s;
}

// PC colour numbers to the terminal's: the PC counts blue, green, red
// where the terminal counts red, green, blue; bit 3 is the bright half.
constexpr int kPcToTerminal[8] = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace

TerminalFrontend::~TerminalFrontend() { Finish(nullptr); }

bool TerminalFrontend::Start(std::string& error) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    error = "standard input and output must be a terminal";
    return false;
  }
  // Glyphs go out as UTF-8, whatever locale the session has; only the
  // character type is set, and to the language-neutral one, so that no
  // other part of the program changes with the user's language.
  if (!setlocale(LC_CTYPE, "C.UTF-8")) setlocale(LC_CTYPE, "");

  if (tcgetattr(STDIN_FILENO, &g_saved_modes) != 0) {
    error = std::string("cannot read the terminal modes: ") + std::strerror(errno);
    return false;
  }
  g_have_saved_modes = 1;
  // Installed first, so that the library leaves SIGWINCH to us.
  InstallHandlers();

  const char* term = getenv("TERM");
  screen_ = newterm(nullptr, stdout, stdin);
  if (screen_ == nullptr) {
    GiveTerminalBack();
    RemoveHandlers();
    error = std::string("unknown terminal type ") + (term ? term : "(TERM not set)");
    return false;
  }
  // Stay on the normal screen, so that the last picture and the messages
  // remain when the program has ended. The library has queued the switch
  // to the alternate screen already: it is sent at once and undone, and
  // both strings are emptied in place so that the library never switches
  // again (endwin would leave the alternate screen and the picture).
  char* enter_alternate = tigetstr("smcup");
  char* leave_alternate = tigetstr("rmcup");
  if (leave_alternate && leave_alternate != reinterpret_cast<char*>(-1) && *leave_alternate) {
    doupdate();
    std::fflush(stdout);
    ssize_t ignored = write(STDOUT_FILENO, leave_alternate, std::strlen(leave_alternate));
    (void)ignored;
    leave_alternate[0] = '\0';
  }
  if (enter_alternate && enter_alternate != reinterpret_cast<char*>(-1)) enter_alternate[0] = '\0';

  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, FALSE);
  // Fully raw input: no signals, no flow control, no literal-next or
  // discard characters, CR stays CR, all eight bits.
  termios t;
  tcgetattr(STDIN_FILENO, &t);
  t.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | IXOFF | IXANY | ISTRIP |
                                        BRKINT | PARMRK | INPCK);
  t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | ISIG | IEXTEN);
  t.c_cflag = (t.c_cflag & ~static_cast<tcflag_t>(CSIZE | PARENB)) | CS8;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSANOW, &t);
  def_prog_mode();

  if (has_colors() && start_color() == OK) colours_ = COLORS;

  std::string reset = Capability("sgr0") + Capability("cnorm") + "\r\n";
  if (reset.size() <= sizeof g_reset) {
    std::memcpy(g_reset, reset.data(), reset.size());
    g_reset_length = static_cast<sig_atomic_t>(reset.size());
  }

  decoder_ = std::make_unique<KeyDecoder>([](const char* cap) { return Capability(cap); });
  for (auto& row : shown_) row.fill(kUnknown);
  erase();
  clearok(curscr, TRUE);  // the normal screen is cleared at the first drawing
  started_ = true;
  return true;
}

void TerminalFrontend::Finish(Machine* m) {
  if (!started_) return;
  if (m) Render(*m, true);
  uint8_t row = 24, col = 0;
  if (m) m->GetCursor(row, col);
  if (row > 24) {
    row = 24;
    col = 0;
  }
  const int last_row = std::max(0, std::min<int>(row, LINES - 1));
  const int last_col = std::max(0, std::min<int>(col, COLS - 1));
  endwin();
  started_ = false;
  // The library leaves the cursor on the terminal's last line; it goes
  // back under the PC's cursor, and a line end puts the shell's prompt on
  // the next line, as DOS does after a program.
  std::string out;
  if (std::string cup = Capability("cup"); !cup.empty()) out = tiparm(cup.c_str(), last_row, last_col);
  out += "\r\n";
  std::fflush(stdout);
  ssize_t ignored = write(STDOUT_FILENO, out.data(), out.size());
  (void)ignored;
  g_reset_length = 0;
  if (g_have_saved_modes) tcsetattr(STDIN_FILENO, TCSANOW, &g_saved_modes);
  g_have_saved_modes = 0;
  RemoveHandlers();
  delscreen(static_cast<SCREEN*>(screen_));
  screen_ = nullptr;
}

int64_t TerminalFrontend::NowMs() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}

void TerminalFrontend::Pump(Machine& m, bool block) {
  machine_ = &m;
  if (!started_) return;
  spooler_.Reap();
  if (block || Clock::now() - last_render_ >= std::chrono::milliseconds(kRenderIntervalMs))
    Render(m, false);
  int timeout = block ? kWaitMs : 0;
  int esc_wait = decoder_->WaitMs(NowMs());
  if (esc_wait >= 0 && esc_wait < timeout) timeout = esc_wait;
  ReadInput(m, timeout);
}

void TerminalFrontend::ReadInput(Machine& m, int timeout_ms) {
  pollfd p{STDIN_FILENO, POLLIN, 0};
  if (poll(&p, 1, timeout_ms) > 0) {
    bool ended = false;
    if (p.revents & POLLIN) {
      char buf[4096];
      ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
      if (n > 0)
        decoder_->Feed(std::string_view(buf, static_cast<size_t>(n)), NowMs());
      else if (n == 0 || (errno != EINTR && errno != EAGAIN))
        ended = true;
    } else if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) {
      ended = true;
    }
    // With the terminal gone no key can come any more.
    if (ended) g_hangup = 1;
  }
  if (g_hangup) throw Hangup{};
  decoder_->Decode(NowMs());
  for (uint16_t k : decoder_->keys) m.PushKey(k);
  decoder_->keys.clear();
  for (; decoder_->rings > 0; --decoder_->rings) Beep();
}

int TerminalFrontend::PairFor(int fg, int bg) {
  auto [it, added] = pairs_.emplace(fg * 256 + bg, next_pair_);
  if (added) {
    if (next_pair_ >= COLOR_PAIRS || init_extended_pair(next_pair_, fg, bg) != OK) {
      it->second = 0;
    } else {
      ++next_pair_;
    }
  }
  return it->second;
}

void TerminalFrontend::DrawCell(int row, int col, uint16_t cell, bool mono, bool blink) {
  const uint8_t ch = static_cast<uint8_t>(cell);
  const uint8_t a = static_cast<uint8_t>(cell >> 8);
  char32_t glyph = kCp437[ch];
  attr_t attrs = A_NORMAL;
  int pair = 0;
  if (blink && (a & 0x80)) attrs |= A_BLINK;
  if (mono || colours_ < 8) {
    // The monochrome adapter knows underline (foreground 1), reverse
    // (70h), invisible (foreground and background 0) and intensity.
    const int fg = a & 7, bg = a >> 4 & 7;
    if (bg == 7 && fg == 0)
      attrs |= A_REVERSE;
    else if (fg == 0 && bg == 0)
      glyph = U' ';
    else if (fg == 1)
      attrs |= A_UNDERLINE;
    if ((a & 8) && !(fg == 0 && bg == 0)) attrs |= A_BOLD;
  } else {
    const int fg = a & 15;
    const int bg = a >> 4 & (blink ? 7 : 15);
    int tfg = kPcToTerminal[fg & 7], tbg = kPcToTerminal[bg & 7];
    if (colours_ >= 16) {
      tfg += fg & 8;
      tbg += bg & 8;
    } else if (fg & 8) {
      attrs |= A_BOLD;  // eight colours: bright foreground through bold
    }
    pair = PairFor(tfg, tbg);
  }
  wchar_t text[2] = {static_cast<wchar_t>(glyph), 0};
  cchar_t cc;
  setcchar(&cc, text, attrs, 0, &pair);
  mvwadd_wch(stdscr, row, col, &cc);
}

void TerminalFrontend::Render(Machine& m, bool force) {
  bool changed = force;
  if (g_resized) {
    g_resized = 0;
    winsize ws{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0)
      resize_term(ws.ws_row, ws.ws_col);
    shown_mode_ = -1;
    clearok(curscr, TRUE);
  }
  const int mode = m.GetVideoMode();
  if (mode != shown_mode_) {
    // A new mode (or size): everything is drawn again, and what lies
    // beyond the PC's screen is blank.
    erase();
    for (auto& r : shown_) r.fill(kUnknown);
    shown_mode_ = mode;
    changed = true;
  }
  const bool mono = mode == 7;
  const bool blink = m.ModeControl() & 0x20;
  const uint32_t style = (mono ? 1u : 0u) | (blink ? 2u : 0u);
  const int rows = std::min(25, LINES);
  const int cols = std::min(m.Columns(), COLS);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      const uint16_t cell = m.Cell(r, c);
      const uint32_t key = cell | style << 16;
      if (shown_[static_cast<size_t>(r)][static_cast<size_t>(c)] == key) continue;
      shown_[static_cast<size_t>(r)][static_cast<size_t>(c)] = key;
      DrawCell(r, c, cell, mono, blink);
      changed = true;
    }
  }
  // The PC's cursor; placed below the screen it is hidden.
  uint8_t cr, cc;
  m.GetCursor(cr, cc);
  const bool visible = cr < rows && cc < cols;
  if (static_cast<int>(visible) != cursor_visible_) {
    curs_set(visible ? 1 : 0);
    cursor_visible_ = visible;
    changed = true;
  }
  const int at_row = visible ? cr : std::max(0, rows - 1);
  const int at_col = visible ? cc : 0;
  if (at_row != cursor_row_ || at_col != cursor_col_) changed = true;
  cursor_row_ = at_row;
  cursor_col_ = at_col;
  if (changed) {
    wmove(stdscr, at_row, at_col);
    wnoutrefresh(stdscr);
    doupdate();
  }
  last_render_ = Clock::now();
}

void TerminalFrontend::Beep() {
  if (started_) beep();
}

Frontend::DateTime TerminalFrontend::Now() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm local{};
  localtime_r(&ts.tv_sec, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
          local.tm_min,         local.tm_sec,     static_cast<int>(ts.tv_nsec / 10000000)};
}

void TerminalFrontend::Sleep(uint32_t microseconds) {
  // A pause the user is meant to notice shows the screen as it stands.
  if (machine_ && started_ && microseconds >= 10000) Render(*machine_, false);
  std::this_thread::sleep_for(std::chrono::microseconds(microseconds));
}

}  // namespace pc
