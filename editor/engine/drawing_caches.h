// What the window's rows were last drawn from, and the cells they gave.
// Long replaces repaint the window after every match (and scroll it by a
// line now and then) while most rows stay as they were: a row, or the
// whole window, drawn again from the same inputs, whose cells still stand
// in video memory, is not composed again. All of it is held by one object,
// DrawingCaches(), beside the engine's state in the text buffer.
#pragma once

#include <array>
#include <cstdint>

#include "editor/engine/engine.h"
#include "editor/engine/screen_layout.h"

namespace norvile {

// Window rows that are noted; longer windows are drawn as they come.
constexpr int kDrawnRows = 32;

// What one text row's drawing depends on, besides the bytes of its line.
struct RowInputs {
  const uint8_t* buf;
  TextPos p, text_end;
  uint16_t hscroll;
  TextPos block_begin, block_end;
  uint8_t last_col, block_shown;
  std::array<uint8_t, 3> attrs;
  bool operator==(const RowInputs&) const = default;
};
RowInputs RowInputsOf(const Engine& e, TextPos p);

// A text row as drawn: its inputs, the start of the next line, its cells
// and the bytes of its line (last: most lines leave most of the room
// untouched).
struct DrawnRow {
  RowInputs in;  // in.buf null: nothing noted
  TextPos next;
  uint8_t length;
  uint8_t cells[kBytesPerRow];
  uint8_t text[255];
};

// What the whole window's drawing (cursor row aside) depends on, besides
// the text around the cursor row's line.
struct WindowInputs {
  const uint8_t* buf;
  TextPos top;
  uint16_t hscroll;
  TextPos block_begin, block_end;
  uint16_t window_offset, bytes_per_row, video_seg;
  uint8_t cursor_row, last_row, last_col, block_shown;
  std::array<uint8_t, 3> attrs;
  bool operator==(const WindowInputs&) const = default;
};
WindowInputs WindowInputsOf(const Engine& e);

// The window as the last full repaint left it: the cells drawn for its
// rows other than the cursor's and their text (line: the cursor row's
// line, next: the line after it, end: behind the last row's).
struct DrawnWindow {
  bool valid;
  WindowInputs in;
  TextPos line, next, end;
  uint8_t cells[kDrawnRows * kBytesPerRow];
  uint8_t text[kDrawnRows * 256];
};

// The cursor row's last drawing left out while the cursor row is held
// (HoldCursorRow): what it is drawn from, so that it can still be drawn as
// it would have been when a picture is to show it.
struct HeldCursorRow {
  bool pending;
  uint8_t line[sizeof Engine::Line];
  LineCol block_begin, block_end;
  uint16_t hscroll;
  uint8_t row;
};

// A page of memory is taken from the system when first written: the parts
// that the first pictures write lie close together, the room that only
// long lines and tall windows use behind them.
struct Caches {
  DrawnWindow window;
  DrawnRow rows[kDrawnRows + 1];
  HeldCursorRow held_row;
};
Caches& DrawingCaches();

}  // namespace norvile
