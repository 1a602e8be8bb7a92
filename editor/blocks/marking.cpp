#include "editor/blocks/marking.h"

#include "editor/editing/line_buffer.h"
#include "editor/editing/movement.h"
#include "editor/engine/display.h"

namespace norvile {
namespace {

// A bound set in the current line is held as a line-buffer column until
// the line is stored; the text position given here is the line's start,
// which the store then replaces with the exact one.
void MarkBound(Engine& e, LineCol& line_bound, TextPos& text_bound, uint8_t flag) {
  line_bound = e.CursorPtr;
  text_bound = e.CurLineStart;
  const bool was_in_line = (e.LineBlockFlags & flag) != 0;
  e.LineBlockFlags |= flag;
  // Only when the highlight can have changed outside this row is the
  // whole window drawn again.
  const bool row_only = e.Opt(OptBlockShown) && was_in_line;
  e.d.EditOptions |= OptBlockShown;
  DrawCursorRow(e);
  if (!row_only) e.RepaintFromRow = 1;
}

void SetMarker(Engine& e, int n) {
  StoreLine(e);
  e.Marker[n] = CursorTextPos(e);
}

void JumpToMarker(Engine& e, int n) {
  StoreLine(e);
  GoToTextPosition(e, e.Marker[n]);
}

}  // namespace

void MarkBlockBegin(Engine& e) { MarkBound(e, e.LineBlockBegin, e.BlockBegin, 1); }

void MarkBlockEnd(Engine& e) { MarkBound(e, e.LineBlockEnd, e.BlockEnd, 2); }

void MarkWord(Engine& e) {
  // To the first character of the word the cursor is in (or of the word
  // whose trailing blanks it stands on).
  WordRight(e);
  WordLeft(e);
  LineCol c = e.CursorPtr;
  while (c < kTooLongColumn && !IsDelimiter(e, e.LineAt(c))) ++c;
  e.CursorPtr = c;
  FollowHorizontal(e);
  MarkBlockEnd(e);
  WordLeft(e);
  MarkBlockBegin(e);
}

void HideShowBlock(Engine& e) {
  e.d.EditOptions ^= OptBlockShown;
  DrawCursorRow(e);
  e.RepaintFromRow = 1;
}

void SetMarker0(Engine& e) { SetMarker(e, 0); }
void SetMarker1(Engine& e) { SetMarker(e, 1); }
void SetMarker2(Engine& e) { SetMarker(e, 2); }
void SetMarker3(Engine& e) { SetMarker(e, 3); }

void JumpToMarker0(Engine& e) { JumpToMarker(e, 0); }
void JumpToMarker1(Engine& e) { JumpToMarker(e, 1); }
void JumpToMarker2(Engine& e) { JumpToMarker(e, 2); }
void JumpToMarker3(Engine& e) { JumpToMarker(e, 3); }

void GoToBlockBegin(Engine& e) {
  StoreLine(e);
  GoToTextPosition(e, e.BlockBegin);
}

void GoToBlockEnd(Engine& e) {
  StoreLine(e);
  GoToTextPosition(e, e.BlockEnd);
}

}  // namespace norvile
