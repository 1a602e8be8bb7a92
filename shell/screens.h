// The title screen and the help pages: run-length-coded 80 by 25 screens
// decoded into an off-screen buffer and copied to video memory in one go.
#pragma once

#include <cstdint>

namespace norvile {

// Program start: allocates the screen buffer and notes the display kind.
void ScreenBufferStartup();
// Shows the title screen (no file named on the command line).
void ShowTitleScreen();
// The help viewer for F1: PgUp and PgDn page, Esc or F1 leave; the page
// is remembered for the next call.
void ShowHelp();

}  // namespace norvile
