// The cursor and window movement commands.
#include "editor/editing/movement.h"

#include "editor/editing/line_buffer.h"
#include "editor/engine/display.h"
#include "editor/text/text.h"

namespace norvile {
namespace {

LineCol EndColumn(const Engine& e) {
  const LineCol c = ContentEnd(e);
  return c > kLastLineColumn ? kLastLineColumn : c;
}

// n lines down (or up) from p, stopping at the last (or first) line.
TextPos LinesDown(Engine& e, TextPos p, int n) {
  for (int i = 0; i < n && NextLine(e, p, p); ++i) {
  }
  return p;
}
TextPos LinesUp(Engine& e, TextPos p, int n) {
  for (int i = 0; i < n && PreviousLine(e, p, p); ++i) {
  }
  return p;
}

// Goes to line_start without the one-row scroll, as the word moves do.
void EnterLine(Engine& e, TextPos line_start) {
  StoreLine(e);
  e.CurLineStart = line_start;
  e.RedrawFlag = false;
  FollowVertical(e);
  EnsureLineLoaded(e);
}

// Step 3 of WordRight: over the delimiters to the next word.
bool SkipDelimitersRight(Engine& e, LineCol q) {
  ++q;
  while (q < kTooLongColumn && IsDelimiter(e, e.LineAt(q))) ++q;
  if (q < kTooLongColumn) {
    e.CursorPtr = q;
    return true;
  }
  return false;
}

// Window and cursor R - 1 lines up or down, each stopping at the text's
// first or last line.
void PageMove(Engine& e, TextPos (*move)(Engine&, TextPos, int)) {
  StoreLine(e);
  e.WindowTopLine = move(e, e.WindowTopLine, e.WinLastRow - 1);
  e.CurLineStart = move(e, e.CurLineStart, e.WinLastRow - 1);
  FollowVertical(e);
  e.RepaintFromRow = 1;
}

}  // namespace

void CursorLeft(Engine& e) {
  if (e.CursorPtr <= LineCol(1)) return;
  --e.CursorPtr;
  while (e.CursorPtr > LineCol(1) && e.LineAt(e.CursorPtr) == 0x00) --e.CursorPtr;
  FollowHorizontal(e);
}

void CursorRight(Engine& e) {
  if (e.CursorPtr.value() + 1 >= kLineColumns) return;
  ++e.CursorPtr;
  FollowHorizontal(e);
}

void LineHome(Engine& e) {
  e.CursorPtr = LineCol(1);
  FollowHorizontal(e);
}

void LineEnd(Engine& e) {
  e.CursorPtr = EndColumn(e);
  FollowHorizontal(e);
}

void LineUp(Engine& e) {
  TextPos prev;
  if (!PreviousLine(e, e.CurLineStart, prev)) return;
  StoreLine(e);
  PreviousLine(e, e.CurLineStart, prev);
  MoveToLine(e, prev);
}

void LineDown(Engine& e) {
  TextPos next;
  if (!NextLine(e, e.CurLineStart, next)) return;
  StoreLine(e);
  NextLine(e, e.CurLineStart, next);
  MoveToLine(e, next);
}

void WordLeft(Engine& e) {
  int q = e.CursorPtr.value() - 1;
  while (q >= 1 && IsDelimiter(e, e.Line[q])) --q;
  if (q >= 1) {
    while (q - 1 >= 1 && !IsDelimiter(e, e.Line[q - 1])) --q;
    e.CursorPtr = LineCol(q);
    FollowHorizontal(e);
    return;
  }
  TextPos prev;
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
  LineCol q = e.CursorPtr;
  while (q < kTooLongColumn && !IsDelimiter(e, e.LineAt(q))) ++q;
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
    TextPos next;
    if (!NextLine(e, e.CurLineStart, next)) break;
    StoreLine(e);
    NextLine(e, e.CurLineStart, next);
    EnterLine(e, next);
    e.CursorPtr = LineCol(1);
    if (!IsDelimiter(e, e.Line[1]) || SkipDelimitersRight(e, LineCol(1))) break;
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
  if (e.WindowTopLine == e.TextBase()) return;
  StoreLine(e);
  TextPos above;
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
  const TextPos own = e.CurLineStart;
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
  if (e.WindowTopLine != e.TextBase()) e.RepaintFromRow = 1;
  StoreLine(e);
  e.CurLineStart = e.WindowTopLine = e.TextBase();
  FollowVertical(e);
  EnsureLineLoaded(e);
  e.CursorPtr = LineCol(1);
  FollowHorizontal(e);
}

void TextBottom(Engine& e) {
  StoreLine(e);
  GoToTextPosition(e, e.TextEnd);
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
