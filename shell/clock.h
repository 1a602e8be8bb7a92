// The status-line clock and the two 8-character date and time texts.
#pragma once

#include <cstdint>
#include <string>

namespace norvile {

// Idle calls counted over the whole run; the clock is drawn on every 64th,
// starting with the first.
extern uint16_t ClockCounter;

// The idle procedure: draws the time at row 0, kClockColumn, in the error
// attribute while the driver's window starts at the top row of a full-width
// screen, on every 64th call and whenever those cells are blank. Both
// arguments (the lock-key state) are ignored.
void ClockTick(uint16_t changed, uint16_t lock_bits);

// "hh:mm am" with the hour blank-padded and the colon blanked in odd seconds.
std::string TimeString();
// "mm/dd/yy".
std::string DateString();

}  // namespace norvile
