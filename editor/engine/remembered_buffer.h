// The buffer of the last entry, remembered for the services that the host
// calls without the entry protocol (positioned write, full path).
#pragma once

#include <cstdint>

namespace norvile {

uint8_t* RememberedBuffer();
// Set by every entry as it takes the descriptor in.
void RememberBuffer(uint8_t* buffer);
// Forgets it, for a process that runs the program more than once (tests).
void ForgetRememberedBuffer();

}  // namespace norvile
