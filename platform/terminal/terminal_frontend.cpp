#include "platform/terminal/terminal_frontend.h"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bitset>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <thread>
#include <utility>

#include "platform/charset.h"
#include "platform/text_chars.h"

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
volatile sig_atomic_t g_stop = 0;
volatile sig_atomic_t g_continued = 0;

// Faults of the program itself: nothing it holds can be trusted any more,
// so the terminal is given back at once, the text rescued as it stands,
// and the signal takes its course. The same signals sent by another
// process are a request to end, as SIGTERM is.
constexpr int kFaultSignals[] = {SIGILL, SIGABRT, SIGFPE, SIGSEGV, SIGBUS, SIGSYS, SIGTRAP};
// Every other signal whose default ends the program ends it in an orderly
// way instead, from the next wait for input, so that a changed text is
// rescued; so do the real-time signals. A file size limit is not among
// them: it shows as a failed write, as a full disk does.
constexpr int kEndingSignals[] = {
    SIGHUP,    SIGINT, SIGQUIT, SIGTERM, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF, SIGXCPU, SIGPOLL,
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};
// The handler each caught signal had before, kept small: the system takes
// only the first bits of a mask, where the C library's holds 1024 signals.
struct PreviousAction {
  void (*handler)(int);  // the three-argument kind where flags say so
  int flags;
  bool installed;
  uint64_t mask;
};
static_assert(NSIG - 1 <= 64 && sizeof(sigset_t) >= sizeof(uint64_t));
PreviousAction g_previous[NSIG];

PreviousAction Kept(const struct sigaction& sa) {
  PreviousAction p{sa.sa_handler, sa.sa_flags, true, 0};
  std::memcpy(&p.mask, &sa.sa_mask, sizeof p.mask);
  return p;
}

struct sigaction Restored(const PreviousAction& p) {
  struct sigaction sa {};
  sa.sa_handler = p.handler;
  sa.sa_flags = p.flags;
  sigemptyset(&sa.sa_mask);
  std::memcpy(&sa.sa_mask, &p.mask, sizeof p.mask);
  return sa;
}

void GiveTerminalBack() {
  if (g_reset_length > 0) {
    ssize_t ignored = write(STDOUT_FILENO, g_reset, static_cast<size_t>(g_reset_length));
    (void)ignored;
  }
  if (g_have_saved_modes) tcsetattr(STDIN_FILENO, TCSANOW, &g_saved_modes);
  g_reset_length = 0;
  g_have_saved_modes = 0;
}

void (*g_fault_rescue)() = nullptr;

void OnFatalSignal(int sig, siginfo_t* info, void* context) {
  if (info && info->si_code <= 0 && info->si_pid != getpid()) {
    g_hangup = 1;
    return;
  }
  GiveTerminalBack();
  if (g_fault_rescue) g_fault_rescue();
  // Whoever handled the signal before (a sanitizer's report, say) goes on.
  const struct sigaction prev = Restored(g_previous[sig]);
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
void OnStop(int) { g_stop = 1; }
void OnContinue(int) { g_continued = 1; }

struct sigaction Action(void (*handler)(int), int flags = 0) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sa.sa_flags = flags;
  sigemptyset(&sa.sa_mask);
  return sa;
}

// Installs the handler for a signal, remembering the one before (read in
// the same call); a signal that is ignored (nohup and the like) is put
// back to ignored at once unless always is set.
void Catch(int sig, const struct sigaction& sa, bool always = false) {
  struct sigaction prev {};
  if (sigaction(sig, &sa, &prev) != 0) return;
  if (!always && !(prev.sa_flags & SA_SIGINFO) && prev.sa_handler == SIG_IGN) {
    sigaction(sig, &prev, nullptr);
    return;
  }
  g_previous[sig] = Kept(prev);
}

void InstallHandlers() {
  struct sigaction fatal {};
  fatal.sa_sigaction = OnFatalSignal;
  fatal.sa_flags = SA_SIGINFO;
  sigemptyset(&fatal.sa_mask);
  for (int sig : kFaultSignals) Catch(sig, fatal);
  const struct sigaction orderly = Action(OnHangup);
  for (int sig : kEndingSignals) Catch(sig, orderly);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) Catch(sig, orderly);
  // A stop is made where the program waits for input; a system call that
  // the continue interrupts goes on.
  Catch(SIGTSTP, Action(OnStop, SA_RESTART));
  Catch(SIGCONT, Action(OnContinue, SA_RESTART), true);
  const struct sigaction resize = Action(OnResize);
  sigaction(SIGWINCH, &resize, nullptr);
  // A file size limit then shows as a failed write, as a full disk does,
  // instead of ending the editor.
  signal(SIGXFSZ, SIG_IGN);
}

void RemoveHandlers() {
  for (int sig = 1; sig < NSIG; ++sig)
    if (g_previous[sig].installed) {
      // When a hang-up ends the program, another one follows as the
      // session's leader goes: it must not kill the program before it
      // has returned its exit code.
      if (g_hangup && (sig == SIGHUP || sig == SIGTERM)) {
        signal(sig, SIG_IGN);
      } else {
        const struct sigaction prev = Restored(g_previous[sig]);
        sigaction(sig, &prev, nullptr);
      }
      g_previous[sig].installed = false;
    }
}

// The modes that matter for input and output, compared.
bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// Fully raw input: no signals, no flow control, no literal-next or
// discard characters, CR stays CR, all eight bits. On output a line
// feed only moves down, so that it can serve as a cursor move.
termios RawModes(termios t) {
  t.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | IXOFF | IXANY | ISTRIP | BRKINT | PARMRK | INPCK);
  t.c_oflag &= ~static_cast<tcflag_t>(ONLCR | OCRNL | ONOCR | ONLRET);
  t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | ISIG | IEXTEN);
  t.c_cflag = (t.c_cflag & ~static_cast<tcflag_t>(CSIZE | PARENB)) | CS8;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  return t;
}

// The input speed of the line in bits per second, 0 when not known.
int LineBps(const termios& t) {
  // clang-format off
  constexpr struct { speed_t code; int bps; } kSpeeds[] = {
      {B50, 50},     {B75, 75},     {B110, 110},   {B134, 134},     {B150, 150},     {B200, 200},
      {B300, 300},   {B600, 600},   {B1200, 1200}, {B1800, 1800},   {B2400, 2400},   {B4800, 4800},
      {B9600, 9600}, {B19200, 19200}, {B38400, 38400}, {B57600, 57600}, {B115200, 115200},
  };
  // clang-format on
  const speed_t code = cfgetispeed(&t);
  for (const auto& s : kSpeeds)
    if (s.code == code) return s.bps;
  return 0;
}

// PC colour numbers to the terminal's: the PC counts blue, green, red
// where the terminal counts red, green, blue; bit 3 is the bright half.
constexpr int kPcToTerminal[8] = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace

TerminalFrontend::~TerminalFrontend() { Finish(nullptr); }

void TerminalFrontend::SetFaultRescue(void (*rescue)()) { g_fault_rescue = rescue; }

bool TerminalFrontend::Start(std::string& error, bool alternate_screen) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    error = "standard input and output must be a terminal";
    return false;
  }
  if (tcgetattr(STDIN_FILENO, &g_saved_modes) != 0) {
    error = std::string("cannot read the terminal modes: ") + std::strerror(errno);
    return false;
  }
  g_have_saved_modes = 1;
  InstallHandlers();

  // Only the terminal's description is read: the screen is drawn by our
  // own writer, which knows what the terminal shows.
  const char* term = getenv("TERM");
  int status = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &status) != 0) {
    GiveTerminalBack();
    RemoveHandlers();
    error = std::string("unknown terminal type ") + (term ? term : "(TERM not set)");
    return false;
  }

  const TerminalCaps caps = TerminalCaps::FromTerminfo();
  if (caps.cup.empty()) {
    // Without cursor addressing no picture can be drawn.
    GiveTerminalBack();
    RemoveHandlers();
    del_curterm(cur_term);
    error = std::string("terminal type ") + (term ? term : "") + " cannot move the cursor";
    return false;
  }
  colours_ = caps.setaf.empty() ? 0 : caps.colours;
  bell_ = caps.bel;

  // Pasted text comes marked, so that it is never taken for keys. The
  // terminal's own strings where it describes them, else the common ones,
  // which terminals that have no such mode ignore.
  paste_on_ = Capability("BE");
  paste_off_ = Capability("BD");
  if (paste_on_.empty() || paste_off_.empty()) {
    paste_on_ = "\x1b[?2004h";
    paste_off_ = "\x1b[?2004l";
  }
  // What the handlers of faults write before they give the modes back.
  // On the alternate screen, where Unix editors edit, the caller's output
  // is there again at the end.
  if (alternate_screen) {
    enter_alternate_ = Capability("smcup");
    leave_alternate_ = Capability("rmcup");
  }
  reset_ = caps.sgr0 + caps.cnorm + paste_off_ + "\r\n" + leave_alternate_;
  csr_ = caps.csr;
  SetRawModes();
  held_ += enter_alternate_;

  const bool over_ssh = getenv("SSH_CONNECTION") || getenv("SSH_CLIENT") || getenv("SSH_TTY");
  decoder_ = std::make_unique<KeyDecoder>([](const char* cap) { return Capability(cap); },
                                          EscapeWaitMs(getenv("ESCDELAY"), over_ssh, LineBps(raw_modes_)),
                                          CurrentCharset());
  writer_ = std::make_unique<ScreenWriter>(caps, CurrentCharset());
  ReadSize();
  shown_mode_ = -1;  // the screen is cleared at the first drawing
  // The first picture waits until the program waits (or has worked for a
  // while), so that it shows a finished screen.
  last_render_ = Clock::now();
  started_ = true;
  return true;
}

void TerminalFrontend::Finish(Machine* m, bool process_ends) {
  if (!started_) return;
  // The last picture and the terminal's modes go out together.
  std::string last_picture;
  if (m) Render(*m, true, &last_picture);
  const int pc_rows = m ? m->Rows() : 25;
  uint8_t row = static_cast<uint8_t>(pc_rows - 1), col = 0;
  if (m) m->GetCursor(row, col);
  if (row >= pc_rows) {
    row = static_cast<uint8_t>(pc_rows - 1);
    col = 0;
  }
  started_ = false;
  ReadRestOfPaste(nullptr);
  // The cursor goes under the PC's cursor, and a line end puts the
  // shell's prompt on the next line, as DOS does after a program.
  GiveBack(row - top_, col - left_, std::move(last_picture));
  g_have_saved_modes = 0;
  // When the process ends next, the handlers stay: with the terminal
  // given back they only note a signal, and the system frees the rest.
  if (process_ends) return;
  RemoveHandlers();
  del_curterm(cur_term);
}

void TerminalFrontend::GiveBack(int row, int col, std::string out) {
  writer_->ResetRegion(out);
  writer_->ResetPen(out);
  const TerminalCaps& caps = writer_->caps();
  if (!writer_->cursor_shown()) out += caps.cnorm;
  out += paste_off_;
  out += tiparm(caps.cup.c_str(), std::clamp(row, 0, term_rows_ - 1), std::clamp(col, 0, term_cols_ - 1));
  out += "\r\n" + leave_alternate_;
  Write(out);
  g_reset_length = 0;
  if (g_have_saved_modes) SetModes(g_saved_modes);
}

void TerminalFrontend::SetRawModes() {
  const termios raw = RawModes(g_saved_modes);
  SetModes(raw);
  // What the terminal made of them, to know later whether someone else
  // has set other modes meanwhile.
  if (tcgetattr(STDIN_FILENO, &raw_modes_) != 0) raw_modes_ = raw;
  PrepareReset();
  held_ += paste_on_;
}

void TerminalFrontend::ReadRestOfPaste(Machine* m) {
  // A paste still arriving is read to its end, so that none of it is left
  // for the shell to run; a terminal that stops sending ends the wait.
  while (decoder_->InPaste()) {
    pollfd p{STDIN_FILENO, POLLIN, 0};
    const int ready = poll(&p, 1, kPasteRestMs);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0 || !(p.revents & POLLIN)) return;
    char buf[kReadBytes];
    const ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
    if (n <= 0) return;
    decoder_->Feed(std::string_view(buf, static_cast<size_t>(n)), NowMs(), n == sizeof buf);
    decoder_->Decode(NowMs());
    if (m) {
      TakeKeys(*m);
    } else {
      decoder_->keys.clear();
      decoder_->pasted.clear();
      decoder_->rings = 0;
    }
  }
}

void TerminalFrontend::TakeKeys(Machine& m) {
  for (size_t i = 0; i < decoder_->keys.size(); ++i) m.PushKey(decoder_->keys[i], decoder_->pasted[i]);
  decoder_->keys.clear();
  decoder_->pasted.clear();
  for (; decoder_->rings > 0; --decoder_->rings) Beep();
}

// While a scrolling region is set, the handlers of faults give the whole
// screen back first and write their line end on the last row.
void TerminalFrontend::PrepareReset() {
  std::string reset = reset_;
  if (writer_ && writer_->region_set()) {
    // tiparm gives its result in one buffer of its own: each is copied.
    std::string whole = tiparm(csr_.c_str(), 0, term_rows_ - 1);
    if (const std::string cup = Capability("cup"); !cup.empty()) whole += tiparm(cup.c_str(), term_rows_ - 1, 0);
    reset = whole + reset;
  }
  g_reset_length = 0;
  if (reset.size() > sizeof g_reset) return;
  std::memcpy(g_reset, reset.data(), reset.size());
  g_reset_length = static_cast<sig_atomic_t>(reset.size());
}

void TerminalFrontend::SetModes(const termios& t) {
  // From a background job the change waits (stopped by SIGTTOU) until the
  // job is in the foreground again; the continue may interrupt it.
  while (tcsetattr(STDIN_FILENO, TCSANOW, &t) != 0 && errno == EINTR) {
  }
}

void TerminalFrontend::StopAndContinue(Machine& m) {
  if (g_stop) {
    g_stop = 0;
    // A paste still arriving goes into the text after the continue.
    ReadRestOfPaste(&m);
    // The shell gets the terminal as it was, its prompt below the picture.
    GiveBack(writer_->rows() - 1, 0);
    // The whole job stops, as it would for a ^Z typed at a terminal, so
    // that a program that started the editor and waits for it stops too
    // and the shell takes over.
    signal(SIGTSTP, SIG_DFL);
    kill(0, SIGTSTP);
    const struct sigaction stop = Action(OnStop, SA_RESTART);
    sigaction(SIGTSTP, &stop, nullptr);
    g_continued = 1;  // also when the stop was refused (an orphaned job)
  }
  if (!g_continued) return;
  g_continued = 0;
  // Whoever had the terminal meanwhile may have set modes of its own, also
  // after a stop the editor had no say in (SIGSTOP cannot be caught): those
  // are the ones to give back at the end.
  termios now;
  if (tcgetattr(STDIN_FILENO, &now) == 0 && !SameModes(now, raw_modes_)) g_saved_modes = now;
  g_have_saved_modes = 1;
  SetRawModes();
  held_ += enter_alternate_;
  g_resized = 1;     // a stopped job hears of no resize
  shown_mode_ = -1;  // everything is drawn again, on a cleared screen
  Render(m, true);
}

void TerminalFrontend::Write(const std::string& bytes) {
  if (!held_.empty()) {
    held_ += bytes;
    const std::string all = std::move(held_);
    held_.clear();
    Write(all);
    return;
  }
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && errno == EAGAIN) {
      pollfd p{STDOUT_FILENO, POLLOUT, 0};
      poll(&p, 1, 100);
    } else if (!(n < 0 && errno == EINTR)) {
      return;  // the terminal is gone; the next read finds out
    }
  }
}

void TerminalFrontend::ReadSize() {
  winsize ws{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    term_rows_ = ws.ws_row;
    term_cols_ = ws.ws_col;
    return;
  }
  const int described_rows = tigetnum("lines"), described_cols = tigetnum("cols");
  term_rows_ = described_rows > 0 ? described_rows : 25;
  term_cols_ = described_cols > 0 ? described_cols : 80;
}

void TerminalFrontend::TakeResize() {
  if (!g_resized) return;
  g_resized = 0;
  ReadSize();
  PrepareReset();
  shown_mode_ = -1;  // drawn afresh
}

int TerminalFrontend::DisplayRows() {
  TakeResize();
  return term_rows_;
}

int64_t TerminalFrontend::NowMs() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}

void TerminalFrontend::Pump(Machine& m, bool block) {
  machine_ = &m;
  if (!started_) return;
  if (!block) {
    // Long work asks for keys very often (between any two rows it draws):
    // only every few calls is the clock read, and the terminal is looked
    // at once a millisecond at most.
    if (++quick_calls_ < kQuickCalls) return;
    quick_calls_ = 0;
  } else {
    if (++wait_calls_ < kWaitCalls) return;
    wait_calls_ = 0;
  }
  spooler_.Reap();
  const Clock::time_point now = Clock::now();
  const bool due = now - last_render_ >= std::chrono::milliseconds(kRenderIntervalMs);
  if (!block) {
    if (due && !m.FramesHeld()) Render(m, false);
    if (now - last_poll_ >= std::chrono::microseconds(kPollIntervalUs) || decoder_->WaitMs(NowMs()) >= 0) {
      ReadInput(m, 0);
    }
    return;
  }
  const bool changed = PictureChanged(m);
  if (!due && changed) {
    // Keys typed ahead are served before the screen is drawn, which they
    // would change at once.
    ReadInput(m, 0);
    if (!m.KeyBufferEmpty()) return;
  }
  if (changed)
    Render(m, false);
  else
    last_render_ = now;  // the terminal shows the picture as it stands
  timespec wall{};
  clock_gettime(CLOCK_REALTIME, &wall);
  int timeout = 1000 - static_cast<int>(wall.tv_nsec / 1000000);
  const int esc_wait = decoder_->WaitMs(NowMs());
  if (esc_wait >= 0 && esc_wait < timeout) timeout = esc_wait;
  m.RunIdleWork();
  ReadInput(m, timeout);
  // The terminal showed the finished picture all through the wait: work
  // that a key starts now shows its first picture an interval later, and
  // work shorter than that only its last.
  last_render_ = Clock::now();
}

void TerminalFrontend::ReadInput(Machine& m, int timeout_ms) {
  if (g_stop || g_continued) StopAndContinue(m);
  pollfd p{STDIN_FILENO, POLLIN, 0};
  const int ready = poll(&p, 1, timeout_ms);
  last_poll_ = Clock::now();
  if (ready > 0) {
    bool ended = false;
    if (p.revents & POLLIN) {
      char buf[kReadBytes];
      ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
      // A full read leaves more waiting: what it cut is not settled yet.
      if (n > 0)
        decoder_->Feed(std::string_view(buf, static_cast<size_t>(n)), NowMs(), n == sizeof buf);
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
  TakeKeys(m);
}

// How cells of attribute a look, without their character: colours and
// styles, and for the monochrome adapter's invisible cells a blank as the
// character (the only case in which the glyph part is not 0).
Look TerminalFrontend::AttributeLook(uint8_t a, bool mono, bool blink) const {
  char32_t glyph = 0;
  unsigned flags = 0;
  int tfg = -1, tbg = -1;
  if (blink && (a & 0x80)) flags |= look::kBlink;
  if (mono || colours_ < 8) {
    // The monochrome adapter knows underline (foreground 1), reverse
    // (70h), invisible (foreground and background 0) and intensity.
    const int fg = a & 7, bg = a >> 4 & 7;
    if (bg == 7 && fg == 0)
      flags |= look::kReverse;
    else if (fg == 0 && bg == 0)
      glyph = U' ';
    else if (fg == 1)
      flags |= look::kUnderline;
    if ((a & 8) && !(fg == 0 && bg == 0)) flags |= look::kBold;
  } else {
    const int fg = a & 15;
    const int bg = a >> 4 & (blink ? 7 : 15);
    tfg = kPcToTerminal[fg & 7];
    tbg = kPcToTerminal[bg & 7];
    if (colours_ >= 16) {
      tfg += fg & 8;
      tbg += bg & 8;
    } else if (fg & 8) {
      flags |= look::kBold;  // eight colours: bright foreground through bold
    }
  }
  return look::Make(glyph, tfg, tbg, flags);
}

// The glyph of character byte ch. A byte that stands for a character of
// its own in the edited text is drawn as that character.
char32_t TerminalFrontend::GlyphOf(uint8_t ch) const {
  const TextChars& text = EditedText();
  return text.Own(ch) ? text.OwnGlyph(ch) : CurrentCharset().Glyph(ch);
}

// Whether the next picture may differ from the last one drawn. Waiting
// asks this at every wake-up: one compare of the displayed page's bytes
// instead of looking at each cell.
bool TerminalFrontend::PictureChanged(Machine& m) const {
  if (g_resized || m.GetVideoMode() != shown_mode_ || m.ModeControl() != shown_control_) return true;
  if (shown_page_.size() != static_cast<size_t>(m.Rows() * m.Columns() * 2)) return true;
  uint8_t row, col;
  m.GetCursor(row, col);
  if (row != shown_cursor_[0] || col != shown_cursor_[1]) return true;
  if (m.ViewRow() != shown_view_[0] || m.ViewColumn() != shown_view_[1]) return true;
  const uint8_t* page = m.VideoMemory(m.DisplaySegment());
  return std::memcmp(page, shown_page_.data(), shown_page_.size()) != 0;
}

namespace {
// The first of total cells that a view of size cells shows, moved from
// first as little as keeps cell at least margin cells inside the view.
int Pan(int first, int cell, int size, int total, int margin) {
  if (size >= total) return 0;
  margin = std::min(margin, (size - 1) / 2);
  if (cell < first + margin) first = cell - margin;
  if (cell > first + size - 1 - margin) first = cell - (size - 1 - margin);
  return std::clamp(first, 0, total - size);
}
}  // namespace

void TerminalFrontend::Render(Machine& m, bool force, std::string* into) {
  bool changed = force;
  TakeResize();
  const int mode = m.GetVideoMode();
  const int rows = std::min(m.Rows(), term_rows_);
  const int cols = std::min(m.Columns(), term_cols_);
  bool all_rows = false;  // else rows whose bytes stayed as last drawn are not looked at
  bool fresh = false;     // the last picture's cells count for nothing
  if (mode != shown_mode_ || rows != writer_->rows() || cols != writer_->cols()) {
    // A new mode (or size): everything is drawn again, and what lies
    // beyond the PC's screen is blank.
    writer_->SetSize(rows, cols, term_cols_ > cols, term_rows_ > rows);
    frame_.assign(static_cast<size_t>(rows * cols), Look{});
    shown_mode_ = mode;
    changed = true;
    all_rows = true;
    fresh = true;
  }
  // The PC's cursor; placed below the screen it is hidden, and the
  // picture stays where it was.
  uint8_t cr, cc;
  m.GetCursor(cr, cc);
  const bool visible = cr < m.Rows() && cc < m.Columns();
  if (visible) {
    top_ = Pan(top_, cr, rows, m.Rows(), kPanMarginRows);
    // A message or question on the top row is read from its beginning.
    left_ = cr == 0 && cc < cols ? 0 : Pan(left_, cc, cols, m.Columns(), cr == 0 ? 0 : kPanMarginCols);
  } else if (m.ViewOriginSet()) {
    top_ = m.ViewRow();
    left_ = m.ViewColumn();
  }
  top_ = std::clamp(top_, 0, m.Rows() - rows);
  left_ = std::clamp(left_, 0, m.Columns() - cols);
  const bool mono = mode == 7;
  const bool blink = m.ModeControl() & 0x20;
  const uint32_t style = (mono ? 1u : 0u) | (blink ? 2u : 0u);
  const uint8_t* page = m.VideoMemory(m.DisplaySegment());
  const size_t page_bytes = static_cast<size_t>(m.Rows() * m.Columns() * 2);
  const size_t row_bytes = static_cast<size_t>(m.Columns() * 2);
  // The cells of a row whose bytes are those the last picture was made
  // from, seen from the same place in the same style, are as shown.
  all_rows = all_rows || shown_page_.size() != page_bytes || top_ != shown_origin_[0] || left_ != shown_origin_[1] ||
             style != shown_style_;
  // The looks of the attributes and the glyphs of the characters met,
  // each worked out once a picture: a screen holds few of them.
  std::bitset<256> attr_known, glyph_known;
  std::array<Look, 256> attr_looks;
  std::array<char32_t, 256> glyphs;
  for (int r = 0; r < rows; ++r) {
    const size_t first = static_cast<size_t>(top_ + r) * row_bytes + static_cast<size_t>(left_) * 2;
    if (!all_rows && std::memcmp(page + first, shown_page_.data() + first, static_cast<size_t>(cols) * 2) == 0)
      continue;
    // What the terminal shows in this row: the last picture's cells, seen
    // from where it was seen (the mode, and so the row's length, is the
    // same unless the picture is fresh).
    const uint8_t* was = fresh || style != shown_style_
                             ? nullptr
                             : shown_page_.data() + static_cast<size_t>(shown_origin_[0] + r) * row_bytes +
                                   static_cast<size_t>(shown_origin_[1]) * 2;
    const uint8_t* now = page + first;
    for (int c = 0; c < cols; ++c) {
      const uint16_t cell = static_cast<uint16_t>(now[2 * c] | now[2 * c + 1] << 8);
      if (was && (was[2 * c] | was[2 * c + 1] << 8) == cell) continue;
      const uint8_t ch = static_cast<uint8_t>(cell), a = static_cast<uint8_t>(cell >> 8);
      if (!attr_known[a]) {
        attr_known[a] = true;
        attr_looks[a] = AttributeLook(a, mono, blink);
      }
      if (!glyph_known[ch]) {
        glyph_known[ch] = true;
        glyphs[ch] = GlyphOf(ch);
      }
      const Look l = attr_looks[a];
      frame_[static_cast<size_t>(r * cols + c)] = look::Glyph(l) != 0 ? l : l | look::Make(glyphs[ch], -1, -1, 0);
      changed = true;
    }
  }
  const int at_row = visible ? cr - top_ : std::max(0, rows - 1);
  const int at_col = visible ? cc - left_ : 0;
  if (visible != writer_->cursor_shown() || at_row != cursor_row_ || at_col != cursor_col_) changed = true;
  cursor_row_ = at_row;
  cursor_col_ = at_col;
  if (changed) {
    std::string drawn;
    std::string& out = into ? *into : drawn;
    const bool had_region = writer_->region_set();
    writer_->Update(frame_, at_row, at_col, visible, out);
    if (writer_->region_set() != had_region) PrepareReset();
    if (!into) Write(out);
  }
  shown_page_.assign(page, page + page_bytes);
  shown_origin_[0] = top_;
  shown_origin_[1] = left_;
  shown_style_ = style;
  shown_control_ = m.ModeControl();
  shown_cursor_[0] = cr;
  shown_cursor_[1] = cc;
  shown_view_[0] = m.ViewRow();
  shown_view_[1] = m.ViewColumn();
  last_render_ = Clock::now();
}

void TerminalFrontend::Beep() {
  if (started_) Write(bell_.empty() ? std::string("\a") : bell_);
}

Frontend::DateTime TerminalFrontend::Now() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm local{};
  localtime_r(&ts.tv_sec, &local);
  return {local.tm_year + 1900,
          local.tm_mon + 1,
          local.tm_mday,
          local.tm_hour,
          local.tm_min,
          local.tm_sec,
          static_cast<int>(ts.tv_nsec / 10000000)};
}

bool TerminalFrontend::FrameDue() {
  // Asked between any two steps of long work: the clock is read only every
  // few questions.
  if (++frame_questions_ < kQuickCalls) return false;
  frame_questions_ = 0;
  return Clock::now() - last_render_ >= std::chrono::milliseconds(kRenderIntervalMs);
}

void TerminalFrontend::Sleep(Machine& m, uint32_t microseconds) {
  machine_ = &m;
  const Clock::time_point end = Clock::now() + std::chrono::microseconds(microseconds);
  if (!started_) {
    std::this_thread::sleep_until(end);
    return;
  }
  // A pause the user is meant to notice shows the screen as it stands.
  if (microseconds >= 10000) Render(m, false);
  // Keys typed meanwhile are taken in as they come, so that the look at
  // the keyboard after the pause finds them.
  for (Clock::time_point now = Clock::now(); now < end; now = Clock::now()) {
    int timeout = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(end - now).count());
    const int esc_wait = decoder_->WaitMs(NowMs());
    if (esc_wait >= 0 && esc_wait < timeout) timeout = esc_wait;
    ReadInput(m, timeout);
  }
}

}  // namespace pc
