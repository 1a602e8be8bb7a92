#include "editor/editing/deletion.h"

#include "editor/editing/line_buffer.h"
#include "editor/editing/movement.h"
#include "editor/engine/display.h"
#include "editor/engine/video.h"
#include "editor/text/text.h"

namespace norvile {
namespace {

// The cursor row leaves the screen: the rows below it move up one row and
// the window's last text row is drawn afresh from the text.
void RemoveCursorRow(Engine& e) {
  SetCursor(e, ScreenRow(e.CursorRow), ScreenCol(0));
  SelectAttr(e, kNormal);
  DeleteScreenLine(e);
  // Rows still to be repainted (keys were waiting) moved up with the rest.
  if (e.RepaintFromRow > e.CursorRow + 1 && e.RepaintFromRow <= e.WinLastRow) --e.RepaintFromRow;
  const TextPos last = LineOfRow(e, e.WinLastRow);
  SetCursor(e, ScreenRow(e.WinLastRow), ScreenCol(0));
  if (last < e.TextEnd) {
    DrawTextRow(e, last);
  } else {
    SelectAttr(e, kNormal);
    ClearRow(e);
  }
}

bool IsBlank(uint8_t b) { return b == ' '; }

}  // namespace

void DeleteChar(Engine& e) {
  RefuseChangeOfLongLine(e);
  e.SetModified();
  DeleteColumn(e, e.CursorPtr);
  FollowHorizontal(e);
  Retab(e);
}

void DeleteLeft(Engine& e) {
  if (e.CursorPtr > LineCol(1)) RefuseChangeOfLongLine(e);
  e.SetModified();
  if (e.CursorPtr <= LineCol(1)) {
    TextPos above;
    if (!PreviousLine(e, e.CurLineStart, above)) return;
    LineUp(e);
    LineEnd(e);
    DeleteWord(e);
    return;
  }
  LineCol q = e.CursorPtr - 1;
  // A tab left of the cursor goes filler by filler, then its TAB byte. A
  // 00h byte of the text in column 1 looks like a filler: the walk stops
  // there and removes it as the character.
  while (q > LineCol(1) && e.LineAt(q) == 0x00) {
    DeleteColumn(e, q);
    --q;
  }
  e.CursorPtr = q;
  DeleteColumn(e, q);
  FollowHorizontal(e);
  Retab(e);
}

void DeleteWord(Engine& e) {
  RefuseChangeOfLongLine(e);
  e.SetModified();
  if (e.CursorPtr >= ContentEnd(e)) {
    JoinNextLine(e);
    return;
  }
  const LineCol at = e.CursorPtr;
  const uint8_t b = e.LineAt(at);
  // Each walk ends within the buffer: the cursor stands before the content
  // end, and the columns behind the content are blanks (delimiters).
  if (IsBlank(b)) {
    for (int n = at.value(); n <= kLineColumns && IsBlank(e.LineAt(at)); ++n) DeleteColumn(e, at);
  } else if (IsDelimiter(e, b)) {
    DeleteColumn(e, at);
  } else {
    for (int n = at.value(); n <= kLineColumns && !IsDelimiter(e, e.LineAt(at)); ++n) DeleteColumn(e, at);
  }
  FollowHorizontal(e);
  Retab(e);
}

void JoinNextLine(Engine& e) {
  StoreLineTo(e, e.CursorPtr);
  TextPos next;
  if (!NextLine(e, e.CurLineStart, next)) {
    EnsureLineLoaded(e);
    return;
  }
  // The stored line ends in its CR; bytes that a CR without LF hid between
  // it and the LF stay, and come into view in the joined line.
  const TextPos cr = BufferToText(e, e.CursorPtr);
  if (e.Opt(OptUnixText) && e.LineEndsInLf) {
    ShiftText(e, cr, -1);  // the line kept its bare LF
  } else if (next - cr > 2) {
    ShiftText(e, next - 1, -1);
    ShiftText(e, cr, -1);
  } else {
    ShiftText(e, next - 2, -2);
  }
  RemoveCursorRow(e);
  EnsureLineLoaded(e);
}

void DeleteToLineEnd(Engine& e) {
  RefuseChangeOfLongLine(e);
  e.SetModified();
  ClampLineBlock(e, e.CursorPtr);
  for (LineCol c = e.CursorPtr; c <= kLastLineColumn; ++c) e.LineAt(c) = ' ';
  if (e.LineEndCol > e.CursorPtr) e.LineEndCol = e.CursorPtr;
  Retab(e);
}

void DeleteLine(Engine& e) {
  e.SetModified();
  e.CursorPtr = LineCol(1);
  FollowHorizontal(e);
  if (e.Opt(OptUnixText) && e.LineTooLong) {
    StoreUnchangedLine(e);  // a line that the line buffer cannot hold goes whole
  } else {
    DeleteToLineEnd(e);
    StoreLine(e);
  }
  TextPos next;
  if (!NextLine(e, e.CurLineStart, next)) {
    EnsureLineLoaded(e);
    return;
  }
  // The stored line is its CR and LF, and whatever a CR without LF hid
  // in front of the LF: the whole line goes.
  ShiftText(e, e.CurLineStart, -(next - e.CurLineStart));
  RemoveCursorRow(e);
  EnsureLineLoaded(e);
}

void RestoreLine(Engine& e) {
  e.SetModified();
  if (LoadLine(e)) DrawCursorRow(e);
}

}  // namespace norvile
