// The cursor and window movement commands.
#include "editor/editing/movement.h"

#include "editor/editing/line_buffer.h"
#include "editor/engine/display.h"
#include "editor/text/text.h"

namespace norvile {
namespace {

uint16_t EndColumn(const Engine& e) {
  uint16_t c = ContentEnd(e);
  return c > kLineColumns ? kLineColumns : c;
}

// n lines down (or up) from p, stopping at the last (or first) line.
uint16_t LinesDown(Engine& e, uint16_t p, int n) {
  for (int i = 0; i < n && NextLine(e, p, p); ++i) {
  }
  return p;
}
uint16_t LinesUp(Engine& e, uint16_t p, int n) {
  for (int i = 0; i < n && PreviousLine(e, p, p); ++i) {
  }
  return p;
}

// Goes to line_start without the one-row scroll, as the word moves do.
void EnterLine(Engine& e, uint16_t line_start) {
  StoreLine(e);
  e.CurLineStart = line_start;
  e.RedrawFlag = false;
  FollowVertical(e);
  EnsureLineLoaded(e);
}

// Step 3 of WordRight: over the delimiters to the next word.
bool SkipDelimitersRight(Engine& e, uint16_t q) {
  ++q;
  while (q < kTooLongColumn && IsDelimiter(e, e.Line[q])) ++q;
  if (q < kTooLongColumn) {
    e.CursorPtr = q;
    return true;
  }
  return false;
}

// Window and cursor R - 1 lines up or down, each stopping at the text's
// first or last line.
void PageMove(Engine& e, uint16_t (*move)(Engine&, uint16_t, int)) {
  StoreLine(e);
  e.WindowTopLine = move(e, e.WindowTopLine, e.WinLastRow - 1);
  e.CurLineStart = move(e, e.CurLineStart, e.WinLastRow - 1);
  FollowVertical(e);
  e.RepaintFromRow = 1;
}

}  // namespace

void CursorLeft(Engine& e) {
  if (e.CursorPtr <= 1) return;
  --e.CursorPtr;
  while (e.CursorPtr > 1 && e.Line[e.CursorPtr] == 0x00) --e.CursorPtr;
  FollowHorizontal(e);
}

void CursorRight(Engine& e) {
  if (e.CursorPtr + 1 >= kLineColumns) return;
  ++e.CursorPtr;
  FollowHorizontal(e);
}

void LineHome(Engine& e) {
  e.CursorPtr = 1;
  FollowHorizontal(e);
}

void LineEnd(Engine& e) {
  e.CursorPtr = EndColumn(e);
  FollowHorizontal(e);
}

void LineUp(Engine& e) {
  uint16_t prev;
  if (!PreviousLine(e, e.CurLineStart, prev)) return;
  StoreLine(e);
  PreviousLine(e, e.CurLineStart, prev);
  MoveToLine(e, prev);
}

void LineDown(Engine& e) {
  uint16_t next;
  if (!NextLine(e, e.CurLineStart, next)) return;
  StoreLine(e);
  NextLine(e, e.CurLineStart, next);
  MoveToLine(e, next);
}

void WordLeft(Engine& e) {
  int q = e.CursorPtr - 1;
  while (q >= 1 && IsDelimiter(e, e.Line[q])) --q;
  if (q >= 1) {
    while (q - 1 >= 1 && !IsDelimiter(e, e.Line[q - 1])) --q;
    e.CursorPtr = static_cast<uint16_t>(q);
    FollowHorizontal(e);
    return;
  }
  uint16_t prev;
  if (!PreviousLine(e, e.CurLineStart, prev)) {
    FollowHorizontal(e);
    return;
  }
  StoreLine(e);
  PreviousLine(e, e.CurLineStart, prev);
  EnterLine(e, prev);
  e.CursorPtr = EndColumn(e);
  FollowHorizontal(e);
}

void WordRight(Engine& e) {
  e.WordRightFromEnd = e.CursorPtr >= ContentEnd(e);
  uint16_t q = e.CursorPtr;
  while (q < kTooLongColumn && !IsDelimiter(e, e.Line[q])) ++q;
  if (q < kTooLongColumn) {
    if (SkipDelimitersRight(e, q)) {
      FollowHorizontal(e);
      return;
    }
    if (!e.WordRightFromEnd) {
      e.CursorPtr = EndColumn(e);
      FollowHorizontal(e);
      return;
    }
  }
  // On to the next lines, passing over blank ones.
  for (;;) {
    uint16_t next;
    if (!NextLine(e, e.CurLineStart, next)) break;
    StoreLine(e);
    NextLine(e, e.CurLineStart, next);
    EnterLine(e, next);
    e.CursorPtr = 1;
    if (!IsDelimiter(e, e.Line[1]) || SkipDelimitersRight(e, 1)) break;
    if (!e.WordRightFromEnd) {
      e.CursorPtr = EndColumn(e);
      break;
    }
  }
  FollowHorizontal(e);
}

void PageUp(Engine& e) { PageMove(e, LinesUp); }

void PageDown(Engine& e) { PageMove(e, LinesDown); }

void ScrollUp(Engine& e) {
  if (e.WindowTopLine == e.d.TextBase) return;
  StoreLine(e);
  uint16_t above;
  if (!PreviousLine(e, e.WindowTopLine, above)) return;
  // The cursor's line is held where it follows the text: loading and
  // storing the line above can change that line's length (trailing blanks
  // go, a too long line is broken), and the lines below move with it.
  e.HeldPosition = e.CurLineStart;
  if (e.CursorRow == e.WinLastRow - 1) PreviousLine(e, e.HeldPosition, e.HeldPosition);
  MoveToLine(e, above);
  StoreLine(e);
  MoveToLine(e, e.HeldPosition);
}

void ScrollDown(Engine& e) {
  StoreLine(e);
  const uint16_t own = e.CurLineStart;
  MoveToLine(e, LinesDown(e, e.WindowTopLine, e.WinLastRow - 1));
  StoreLine(e);
  MoveToLine(e, own < e.WindowTopLine ? e.WindowTopLine : own);
}

void WindowTop(Engine& e) {
  if (e.CursorRow == 1) return;
  StoreLine(e);
  MoveToLine(e, e.WindowTopLine);
}

void WindowBottom(Engine& e) {
  StoreLine(e);
  MoveToLine(e, LinesDown(e, e.WindowTopLine, e.WinLastRow - 2));
}

void TextTop(Engine& e) {
  if (e.WindowTopLine != e.d.TextBase) e.RepaintFromRow = 1;
  StoreLine(e);
  e.CurLineStart = e.WindowTopLine = e.d.TextBase;
  FollowVertical(e);
  EnsureLineLoaded(e);
  e.CursorPtr = 1;
  FollowHorizontal(e);
}

void TextBottom(Engine& e) {
  StoreLine(e);
  GoToTextPosition(e, e.d.TextEnd);
}

void PreviousPosition(Engine& e) {
  StoreLine(e);
  e.CurLineStart = LineStartOf(e, e.Prev2LineStart);
  e.CursorPtr = e.Prev2CursorPtr;
  FollowHorizontal(e);
  FollowVertical(e);
  EnsureLineLoaded(e);
}

}  // namespace norvile
