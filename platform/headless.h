// The headless rig: a front end for tests. Keys come from a script, the
// clock is set by the test and advances only by delays, the printer's bytes
// and the beeps are recorded, and drive C: is a temporary folder.
#pragma once

#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "platform/machine.h"

namespace pc {

// Thrown when the program waits for a key and the script has none left.
struct ScriptEnd {};

class HeadlessFrontend : public Frontend {
 public:
  // Keys arrive in groups: a group is delivered whole when the machine
  // next waits for input or for time to pass (a delay), so keys of one
  // group are type-ahead.
  void Keys(std::vector<uint16_t> key_words);
  // Runs fn when the machine next waits for input or time (everything
  // before has been handled and the screen is up to date).
  void Then(std::function<void()> fn);
  bool ScriptDone() const { return next_ >= script_.size(); }
  // Runs fn each time the machine waits for input, before the script goes
  // on: the tests check the program's state there.
  void OnEveryWait(std::function<void()> fn) { on_wait_ = std::move(fn); }

  void Pump(Machine& m, bool block) override;
  void Beep() override { ++beeps; }
  void PrinterByte(uint8_t b) override { printed.push_back(static_cast<char>(b)); }
  void PrinterFlush() override { ++print_jobs; }
  DateTime Now() override { return now; }
  int DisplayRows() override { return display_rows; }
  int DisplayColumns() override { return display_cols; }
  // The clock goes on by the time, and the script by one step.
  void Sleep(Machine& m, uint32_t microseconds) override;
  // Every frame_every-th question is answered yes (0: never), as a
  // terminal answers once its interval has passed.
  bool FrameDue() override { return frame_every > 0 && ++frame_questions % frame_every == 0; }

  DateTime now{2026, 12, 22, 9, 30, 0, 0};
  int display_rows = kTextRows;  // a test may resize the display
  int display_cols = kTextColumns;
  int beeps = 0;
  int print_jobs = 0;
  std::string printed;
  uint64_t slept_us = 0;
  int frame_every = 1;
  int frame_questions = 0;
  // Called where long work lets a terminal draw a picture (frames not
  // held): what a terminal could show at that moment.
  std::function<void(Machine&)> on_frame;

 private:
  using Item = std::variant<std::vector<uint16_t>, std::function<void()>>;
  std::vector<Item> script_;
  size_t next_ = 0;
  std::function<void()> on_wait_;
};

}  // namespace pc
