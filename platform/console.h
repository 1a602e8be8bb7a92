// The console layer of the program's host side, as a compiler's runtime
// gives it to a DOS program: keys through the BIOS keyboard, characters at
// the BIOS cursor in the console's normal attribute, and Ctrl-Break noted
// at every read and write. It knows the PC, never the editor.
#pragma once

#include <cstdint>
#include <string_view>

namespace pc::console {

// Program start: leaves a graphics mode for 80-column colour text, makes
// the text mode as tall as the display (25 rows on a PC's), takes the
// normal attribute from the cell under the cursor (without its blink bit)
// and starts noting Ctrl-Break.
void Startup();

// The attribute that console output uses.
uint8_t NormalAttr();

// Waits for a key and gives its character; an extended key gives 0 and
// its scan code on the next read.
uint8_t ReadChar();
// Whether a character can be read without waiting.
bool KeyPressed();

// Output at the cursor, which moves on: at the right edge to the next row,
// past the last row the screen scrolls up. CR, LF, BS and BEL act as on a
// teletype.
void Write(uint8_t ch);
void Write(std::string_view s);
// CR LF.
void WriteLineEnd();
// Blanks from the cursor to the end of its row; the cursor stays.
void ClearToEndOfRow();

}  // namespace pc::console
