// The terminal front end: shows the stand-in PC's screen in the terminal
// on standard output and turns the terminal's input into PC key words.
//
// The screen is drawn from video memory: each cell's character through
// code page 437, its attribute as the terminal's colours (or, in mode 7,
// as bold, underline and reverse video). Only changed cells are sent, when
// the machine waits for a key and at most every kRenderIntervalMs during
// long work. The terminal's normal screen is used, so that the last
// picture stays after the program ends, as on a PC.
//
// A terminal narrower or shorter than the PC's screen shows the part of it
// around the PC's cursor: the picture is panned so that the cursor stays
// a few cells inside the terminal's edges where the screen allows.
#pragma once

#include <termios.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/print_spooler.h"
#include "platform/terminal/screen_writer.h"

namespace pc {

class TerminalFrontend : public Frontend {
 public:
  static constexpr int kRenderIntervalMs = 30;
  // Waiting for input blocks in one call of kWaitCalls, until input comes
  // or the clock's next second; the other calls return at once. An idle
  // procedure that acts once in 64 calls (the status-line clock) then acts
  // once a second, and an idle program wakes up about once a second.
  static constexpr int kWaitCalls = 64;
  // How often long work looks at the terminal for keys.
  static constexpr int kPollIntervalUs = 1000;
  static constexpr int kQuickCalls = 16;
  // Cells kept between the cursor and the terminal's edge when panning.
  static constexpr int kPanMarginCols = 4;
  static constexpr int kPanMarginRows = 1;
  // Bytes taken from the terminal in one read.
  static constexpr int kReadBytes = 4096;
  // How long the rest of a paste may pause before it is no longer waited
  // for at the end.
  static constexpr int kPasteRestMs = 1000;

  TerminalFrontend() = default;
  ~TerminalFrontend() override;
  TerminalFrontend(const TerminalFrontend&) = delete;
  TerminalFrontend& operator=(const TerminalFrontend&) = delete;

  // Takes the terminal on standard input and output: raw input, the screen
  // cleared (the alternate one when asked for and the terminal has it),
  // handlers that give the terminal back on fatal signals. False with a
  // reason when the terminal cannot be used.
  bool Start(std::string& error, bool alternate_screen = false);
  // What a fault of the program calls, in its signal handler, once the
  // terminal is given back: it may use async-signal-safe calls only.
  static void SetFaultRescue(void (*rescue)());
  // Colours the terminal can show (0 for none).
  int Colours() const { return colours_; }
  // Draws m's screen one last time (when given) and gives the terminal
  // back in the modes it had, with the cursor on the line after the PC's
  // cursor. Does nothing the second time. When the process ends next, the
  // signal handlers and the terminal's description are left to it.
  void Finish(Machine* m, bool process_ends = false);

  // Throws Hangup once the terminal has gone away (its input ended, or
  // SIGHUP) or SIGTERM asked the program to end.
  void Pump(Machine& m, bool block) override;
  void Beep() override;
  void PrinterByte(uint8_t b) override { spooler_.Add(b); }
  void PrinterFlush() override { spooler_.Flush(); }
  int DisplayRows() override;
  int DisplayColumns() override { return term_cols_; }
  DateTime Now() override;
  void Sleep(Machine& m, uint32_t microseconds) override;
  bool FrameDue() override;

 private:
  using Clock = std::chrono::steady_clock;
  bool PictureChanged(Machine& m) const;
  // Draws what changed; into a string instead of the terminal when given.
  void Render(Machine& m, bool force, std::string* into = nullptr);
  Look AttributeLook(uint8_t a, bool mono, bool blink) const;
  char32_t GlyphOf(uint8_t ch) const;
  void ReadInput(Machine& m, int timeout_ms);
  // Acts on SIGTSTP (the terminal given back, the job stopped) and on
  // SIGCONT (the editor's modes set again, everything drawn anew).
  void StopAndContinue(Machine& m);
  // The reset string and the saved modes, the cursor at (row, col) and a
  // line end: the terminal as the shell is to have it, in one write
  // behind the bytes given.
  void GiveBack(int row, int col, std::string out = {});
  // Raw input, and pasted text marked.
  void SetRawModes();
  // Reads a paste that is still arriving to its end: its keys go to m,
  // or nowhere when m is null.
  void ReadRestOfPaste(Machine* m);
  // The decoded keys into m's keyboard buffer, a bell for each dropped.
  void TakeKeys(Machine& m);
  static void SetModes(const termios& t);
  void ReadSize();
  // Reads the size again after the terminal was resized.
  void TakeResize();
  void PrepareReset();
  // Writes what was held and bytes, in one write: the terminal's set-up
  // goes out with the first picture, each write to a terminal being costly.
  void Write(const std::string& bytes);
  int64_t NowMs() const;

  bool started_ = false;
  int colours_ = 0;
  int term_rows_ = 25, term_cols_ = 80;
  std::string bell_;
  std::string reset_;
  std::string enter_alternate_, leave_alternate_;  // empty on the normal screen
  std::string csr_;                                // the terminal's scrolling region string
  std::string paste_on_, paste_off_;               // bracketed paste
  std::string held_;                               // written with the next output
  termios raw_modes_{};                            // as the terminal holds them
  std::unique_ptr<KeyDecoder> decoder_;
  PrintSpooler spooler_;
  std::unique_ptr<ScreenWriter> writer_;
  std::vector<Look> frame_;  // the PC's screen as the terminal is to show it
  int shown_mode_ = -1;      // -1: the next picture is drawn afresh
  // The displayed page's bytes, the mode control and the cursor as the
  // last picture was made from them: with its origin and style, also
  // what each cell of the terminal shows.
  std::vector<uint8_t> shown_page_;
  uint8_t shown_control_ = 0;
  uint8_t shown_cursor_[2] = {0xFF, 0xFF};
  int shown_view_[2] = {-1, -1};
  // The PC's cell in the top left corner and the display style (mono,
  // blink) of the last picture.
  int shown_origin_[2] = {-1, -1};
  uint32_t shown_style_ = 0;
  int top_ = 0, left_ = 0;  // the PC's cell in the terminal's top left corner
  int cursor_row_ = -1, cursor_col_ = -1;
  Clock::time_point last_render_{};
  Clock::time_point last_poll_{};
  int quick_calls_ = 0;
  int wait_calls_ = 0;
  int frame_questions_ = 0;
  Machine* machine_ = nullptr;
};

}  // namespace pc
