// How the window follows the cursor, and going to a text position: the
// routines that every moving command shares.
#include <algorithm>
#include <cstring>

#include "editor/editing/line_buffer.h"
#include "editor/editing/movement.h"
#include "editor/engine/display.h"
#include "editor/engine/video.h"
#include "editor/text/text.h"
#include "platform/machine.h"

namespace norvile {
namespace {

// Moves the window's text rows up or down by one row (BIOS scroll).
void ScrollTextRows(Engine& e, bool up) {
  const ScreenRow status(e.OutWin[1]);
  const ScreenRow top = status + 1, bottom = status + e.WinLastRow;
  const ScreenCol left(e.OutWin[0]);
  const ScreenCol right = left + e.WinLastCol;
  const uint8_t attr = e.ActiveAttrs[kNormal];
  if (up)
    pc::Pc().ScrollUp(1, attr, top, left, bottom, right);
  else
    pc::Pc().ScrollDown(1, attr, top, left, bottom, right);
}

// Lines from a to b (a before b), counted up to limit: the count stops
// within a few kilobytes of passing it.
int LinesBetween(Engine& e, TextPos a, TextPos b, int limit) {
  constexpr int kStep = 4096;
  int n = 0;
  for (int at = a.value(); at < b.value() && n < limit; at += kStep)
    n += LineFeedsBetween(e, TextPos(at), TextPos(std::min<int>(at + kStep, b.value())));
  return std::min(n, limit);
}

}  // namespace

void FollowHorizontal(Engine& e) {
  const int k = e.CursorPtr - LineCol(1);  // columns left of the cursor
  if (k < e.HScroll) {
    e.HScroll = static_cast<uint16_t>(k);
    e.CursorCol = 0;
  } else if (k - e.HScroll < e.WinLastCol) {
    e.CursorCol = static_cast<uint8_t>(k - e.HScroll);
    return;
  } else {
    e.HScroll = static_cast<uint16_t>(k - e.WinLastCol + 1);
    e.CursorCol = static_cast<uint8_t>(e.WinLastCol - 1);
  }
  DrawCursorRow(e);
  e.RepaintFromRow = 1;
}

namespace {

// The window follows the cursor to CurLineStart; line, when given, is a
// line at or before it shown on window row row.
void Follow(Engine& e, TextPos line = TextPos(0), int row = 0) {
  if (!e.DisplayEnabled) return;
  if (e.WindowTopLine < e.TextBase()) e.WindowTopLine = e.TextBase();
  const int R = e.WinLastRow;
  if (e.CurLineStart == e.WindowTopLine) {
    e.CursorRow = 1;
    return;
  }
  if (e.CurLineStart < e.WindowTopLine) {
    const int j = LinesBetween(e, e.CurLineStart, e.WindowTopLine, 3);
    e.WindowTopLine = e.CurLineStart;
    e.CursorRow = 1;
    e.RedrawFlag = true;
    if (j >= 3 || j + 1 > R) {
      e.RepaintFromRow = 1;
    } else {
      ScrollTextRows(e, false);
      if (j == 2) {
        ScrollTextRows(e, false);
        e.RepaintFromRow = 1;
      }
    }
    return;
  }
  if (row < 1 || line < e.WindowTopLine || line > e.CurLineStart) {
    line = e.WindowTopLine;
    row = 1;
  }
  const int r = row + LinesBetween(e, line, e.CurLineStart, 257 - row);
  if (r < R) {
    e.CursorRow = static_cast<uint8_t>(r);
    return;
  }
  if (r == R && e.ScrollHint) {
    ScrollTextRows(e, true);
    NextLine(e, e.WindowTopLine, e.WindowTopLine);
    e.CursorRow = static_cast<uint8_t>(R - 1);
    TextPos below;
    SetCursor(e, ScreenRow(R), ScreenCol(0));
    if (NextLine(e, e.CurLineStart, below) && below < e.TextEnd) {
      DrawTextRow(e, below);
    } else {
      SelectAttr(e, kNormal);
      ClearRow(e);
    }
    if (e.RepaintFromRow > 1 && e.RepaintFromRow <= R) --e.RepaintFromRow;
    return;
  }
  const int s = r - R + 1;
  if ((r == R || r == R + 1) && e.RepaintFromRow > s) {
    for (int i = 0; i < s; ++i) {
      ScrollTextRows(e, true);
      NextLine(e, e.WindowTopLine, e.WindowTopLine);
    }
    e.RepaintFromRow = static_cast<uint16_t>(e.RepaintFromRow - s);
    e.CursorRow = static_cast<uint8_t>(R - 1);
    return;
  }
  // A long way down: the line goes to row R - 1 and the window is redrawn.
  // The new top is the line of old row r - R + 2; a few rows below the
  // window it is found by moving the old top on rather than counting back
  // from the cursor.
  if (R >= 3 && s <= R - 2) {
    for (int i = 0; i < s; ++i) NextLine(e, e.WindowTopLine, e.WindowTopLine);
    e.CursorRow = static_cast<uint8_t>(R - 1);
    e.RepaintFromRow = 1;
    e.RedrawFlag = true;
    return;
  }
  TextPos top = e.CurLineStart;
  for (int i = 0; i < R - 2; ++i) {
    TextPos prev;
    if (!PreviousLine(e, top, prev) || prev < e.WindowTopLine) break;
    top = prev;
  }
  e.WindowTopLine = top;
  e.RepaintFromRow = 1;
  e.RedrawFlag = true;
  Follow(e);
}

void GoTo(Engine& e, TextPos p, bool row_kept, bool line_unchanged = false) {
  const TextPos line = e.CurLineStart;
  const int row = row_kept && p >= line ? e.CursorRow : 0;
  // Within an unchanged line loaded as the text has it, storing and loading
  // it again would give the same line buffer.
  const bool same_line = line_unchanged && (e.LineState & kLineLoaded) && (e.LineState & kLineAsText) && p >= line &&
                         p < e.TextEnd && LineStartOf(e, p) == line;
  if (!same_line) {
    // Leaving such a line, storing it would write the same bytes back.
    if (line_unchanged && (e.LineState & kLineLoaded) && (e.LineState & kLineAsText))
      StoreUnchangedLine(e);
    else
      StoreLine(e);
  }
  if (p > e.TextEnd - 1) p = e.TextEnd - 1;
  // Loading a line too long breaks it, and the position moves on with the
  // text, perhaps into the second part: it is held where it follows. After
  // a break the row is counted from the window's top again.
  e.HeldPosition = p;
  for (bool first = true;; first = false) {
    e.CurLineStart = LineStartOf(e, e.HeldPosition);
    if (first)
      Follow(e, line, row);
    else
      Follow(e);
    if (first && same_line)
      ReloadUnchangedLine(e);
    else
      EnsureLineLoaded(e);
    if (LineStartOf(e, e.HeldPosition) == e.CurLineStart) break;
    StoreLine(e);
  }
  p = e.HeldPosition;
  // A position behind the line's end (its CR, whether an LF follows or
  // not) goes to the end: the bytes behind it are not in the line buffer.
  const uint8_t* text = e.buf + e.CurLineStart.value();
  size_t before = static_cast<size_t>(p - e.CurLineStart);
  for (int stop : {0x0D, 0x0A})
    if (const void* at = std::memchr(text, stop, before))
      before = static_cast<size_t>(static_cast<const uint8_t*>(at) - text);
  // Every byte of the line takes a column, a NUL of the text too; only a
  // tab's fillers are passed over. After a tab the cursor stops on its
  // first filler, which the edit loop leaves to the right.
  int remaining = static_cast<int>(before);
  LineCol col(1);
  int fillers = 0;
  if (!std::memchr(text, 0x09, before)) {
    // Without a tab every byte is one column.
    col = LineCol(1) + std::min(remaining, kTooLongColumn - LineCol(1));
    remaining = 0;
  }
  while (remaining > 0 && col < kTooLongColumn) {
    if (fillers > 0) {
      --fillers;
    } else {
      --remaining;
      if (e.LineAt(col) == 0x09) fillers = FillersAfterTab(col);
    }
    ++col;
  }
  e.CursorPtr = col;
  FollowHorizontal(e);
}

}  // namespace

void FollowVertical(Engine& e) { Follow(e); }

void MoveToLine(Engine& e, TextPos line_start) {
  e.CurLineStart = line_start;
  e.RedrawFlag = false;
  e.ScrollHint = true;
  FollowVertical(e);
  e.ScrollHint = false;
  EnsureLineLoaded(e);
}

void GoToTextPosition(Engine& e, TextPos p) { GoTo(e, p, false); }
void GoToLaterTextPosition(Engine& e, TextPos p, bool line_unchanged) { GoTo(e, p, true, line_unchanged); }

}  // namespace norvile
