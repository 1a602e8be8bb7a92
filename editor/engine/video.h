// Direct video output: the attribute sets, the cursor, character output in
// the OutputWindow through the BIOS, the row copy into video memory, the
// positioned string write for the host, and the adapter check.
#pragma once

#include <cstdint>

#include "editor/engine/engine.h"
#include "editor/engine/screen_layout.h"

namespace norvile {

void VideoSetup(Engine& e);
void SelectAttr(Engine& e, AttrIndex index);
// Row and column relative to the OutputWindow's top-left corner.
void SetCursor(Engine& e, ScreenRow row, ScreenCol col);
// Character output at the cursor in the current attribute (BIOS path).
void WriteChar(Engine& e, uint8_t c);
// The same, but nothing while the display switch is off (echo, prefixes).
void EchoChar(Engine& e, uint8_t c);
void Beep(Engine& e);
// Scroll the OutputWindow from the cursor's row down, up or down one line.
void DeleteScreenLine(Engine& e);
void InsertScreenLine(Engine& e);
// Copies the first n cells of RowImage so that the last lands in the
// window's last column, on the draw row.
void CopyRow(Engine& e, int n);
// Positioned string write in screen coordinates, with FFh n attribute
// switches; ends at 00h. For the host; uses the remembered buffer.
void WriteStringAt(ScreenRow row, ScreenCol col, const uint8_t* text);
// 0 no EGA-class adapter, 1 one that is not active, 2 active monochrome,
// 3 active colour.
int AdapterCheck();

}  // namespace norvile
