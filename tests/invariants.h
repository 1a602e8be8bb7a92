// The rules that the engine's state keeps whenever the program waits for a
// key: positions inside the text, the text ending in CR LF, the line
// buffer's tail, no content past column 248, and a window that shows what
// a fresh repaint draws. The headless rig checks them at every wait of
// every test; the fuzz target after every group of keys.
#pragma once

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "editor/editing/line_buffer.h"
#include "editor/engine/display.h"
#include "editor/engine/engine.h"
#include "editor/engine/remembered_buffer.h"
#include "platform/machine.h"

namespace invariants {

// Where the window rows that differ from a fresh repaint show what.
inline std::string RowsDiffering(const std::vector<uint8_t>& shown, const uint8_t* fresh, size_t row_bytes,
                                 size_t stride, int rows, int cursor_row) {
  std::string out;
  for (int r = 0; r < rows; ++r) {
    const uint8_t* was = shown.data() + r * row_bytes;
    const uint8_t* now = fresh + r * stride;
    if (std::memcmp(was, now, row_bytes) == 0) continue;
    std::string a, b;
    for (size_t c = 0; c < row_bytes; c += 2) {
      a += static_cast<char>(was[c]);
      b += static_cast<char>(now[c]);
    }
    out += "\nwindow row " + std::to_string(r) + " (cursor row " + std::to_string(cursor_row) + "):\n shown [" + a +
           "]\n fresh [" + b + "]";
    for (size_t c = 1; c < row_bytes; c += 2) {
      if (was[c] == now[c]) continue;
      char note[80];
      std::snprintf(note, sizeof note, "\n attributes differ from column %zu on: %02X, fresh %02X", c / 2, was[c],
                    now[c]);
      out += note;
      break;
    }
  }
  return out;
}

// Repaints the window's text rows and compares them with what was shown;
// everything the repaint touched is put back, so the program goes on as if
// nothing had been looked at. The cursor row is drawn from the line buffer
// when a line is loaded whole; a line still to be broken is not shown yet.
inline std::string WindowDiffersFromRepaint(norvile::Engine& e, pc::Machine& m) {
  const size_t row_bytes = 2 * (e.WinLastCol + 1u), stride = e.BytesPerRow;
  const int rows = e.WinLastRow + 1;
  uint8_t* window = m.VideoMemory(e.VideoSeg) + e.WindowOffset;
  std::vector<uint8_t> shown(row_bytes * rows);
  for (int r = 0; r < rows; ++r) std::memcpy(shown.data() + r * row_bytes, window + r * stride, row_bytes);
  uint8_t row, col;
  m.GetCursor(row, col);
  const uint8_t attr = e.CurAttr, index = e.CurAttrIndex, draw_row = e.DrawRow, from_row = e.RepaintFromRow;
  e.RepaintFromRow = 1;
  norvile::FinishRepaint(e);
  if ((e.LineState & norvile::kLineLoaded) && !e.LineTooLong) norvile::DrawCursorRow(e);
  std::string differing = RowsDiffering(shown, window, row_bytes, stride, rows, e.CursorRow);
  for (int r = 0; r < rows; ++r) std::memcpy(window + r * stride, shown.data() + r * row_bytes, row_bytes);
  m.SetCursor(row, col);
  e.CurAttr = attr;
  e.CurAttrIndex = index;
  e.DrawRow = draw_row;
  e.RepaintFromRow = from_row;
  return differing.empty() ? "" : "window rows differ from a fresh repaint:" + differing;
}

// The first rule that the engine that runs on m breaks, and how; empty
// when all hold or no edit is running.
inline std::string Broken(pc::Machine& m) {
  uint8_t* buffer = norvile::RememberedBuffer();
  if (!buffer) return "";
  norvile::Engine& e = norvile::EngineOf(buffer);
  if (!e.Editing) return "";
  const norvile::TextPos lo = e.TextBase(), hi = e.TextEnd;
  if (hi <= lo || e.at(hi - 1) != 0x0D || e.at(hi) != 0x0A) return "text does not end with CR LF";
  for (norvile::TextPos p : {e.BlockBegin, e.BlockEnd, e.Marker[0], e.Marker[1], e.Marker[2], e.Marker[3],
                             e.WindowTopLine, e.CurLineStart, e.PrevLineStart, e.Prev2LineStart})
    if (p < lo || p > hi) return "tracked position " + std::to_string(p.value()) + " outside the text";
  // The window's first line and the cursor's line begin at the text's
  // start or behind an LF.
  for (norvile::TextPos p : {e.WindowTopLine, e.CurLineStart})
    if (p != lo && e.at(p - 1) != 0x0A) return "line start " + std::to_string(p.value()) + " inside a line";
  if (e.CursorPtr < norvile::LineCol(1) || e.CursorPtr > norvile::kLastLineColumn)
    return "cursor outside the line buffer";
  if (e.LineAt(norvile::kLineTail) != 0x0D || e.LineAt(norvile::kLineTail + 1) != 0x0A)
    return "line buffer's tail is not CR LF";
  if ((e.LineState & norvile::kLineLoaded) && !e.LineTooLong &&
      (e.LineAt(norvile::kTooLongColumn) != ' ' || e.LineAt(norvile::kLastLineColumn) != ' '))
    return "line buffer content beyond column 248";
  // With nothing pending, the window is what a fresh repaint draws. (A
  // message that ran into the text rows covers them until it is done.)
  if (e.RepaintFromRow <= e.WinLastRow || !e.DisplayEnabled || (e.LineState & norvile::kMessageHeld) || e.MessageRows)
    return "";
  return WindowDiffersFromRepaint(e, m);
}

}  // namespace invariants
