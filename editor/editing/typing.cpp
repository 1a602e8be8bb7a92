#include "editor/editing/typing.h"

#include <cstring>

#include "editor/editing/line_buffer.h"
#include "editor/editing/movement.h"
#include "editor/engine/display.h"
#include "editor/engine/installation_area.h"
#include "editor/engine/on_scope_end.h"
#include "editor/engine/prompts.h"
#include "editor/engine/video.h"
#include "editor/text/text.h"
#include "platform/text_chars.h"

namespace norvile {
namespace {

// The line buffer as it was before a change, to take the change back when
// it would push text out of column 248.
struct LineSnapshot {
  explicit LineSnapshot(Engine& e) : e_(e), begin_(e.LineBlockBegin), end_(e.LineBlockEnd), end_col_(e.LineEndCol) {
    std::memcpy(line_, e.Line, sizeof line_);
    e.LineOverflow = false;
  }
  bool Overflowed() const { return e_.LineOverflow; }
  void Restore() {
    std::memcpy(e_.Line, line_, sizeof line_);
    e_.LineBlockBegin = begin_;
    e_.LineBlockEnd = end_;
    e_.LineEndCol = end_col_;
    e_.LineOverflow = false;
  }

 private:
  Engine& e_;
  uint8_t line_[sizeof(Engine::Line)];
  LineCol begin_, end_, end_col_;
};

// Typing that finds the line full: a beep, and in Unix text mode a
// message as well, so that a paste cut short does not go unseen; there
// the text counts as changed only when it was (modified: as it was before).
void RefuseLineFull(Engine& e, uint16_t modified) {
  Beep(e);
  if (!e.Opt(OptUnixText)) return;
  e.d.ModifiedFlags = modified;
  NoticeText(e, TextNotice::kLineFull);
}

// The columns of the text line at p, as the line buffer would hold them.
void ColumnsOf(Engine& e, TextPos p, uint8_t (&cols)[kLineColumns + 1]) {
  std::memset(cols, ' ', sizeof cols);
  int c = 1;
  for (; p < e.TextEnd && c <= kLineColumns; ++p) {
    uint8_t b = e.at(p);
    if (b == 0x0D || b == 0x0A) break;
    cols[c++] = b;
    if (b == 0x09)
      for (int i = FillersAfterTab(LineCol(c - 1)); i > 0 && c <= kLineColumns; --i) cols[c++] = 0x00;
  }
}

LineCol ContentEndOf(const uint8_t (&cols)[kLineColumns + 1]) { return LastNonBlankIn(cols) + 1; }

// The word-right scan with the blank delimiters, from column start of the
// line above on into the lines that follow: the smart tab's target column.
// It reads the text only, so nothing of the line above is loaded or stored.
LineCol SmartTabTarget(Engine& e, TextPos above, LineCol start) {
  const uint8_t* blanks = BlankDelimiters();
  uint8_t cols[kLineColumns + 1];
  ColumnsOf(e, above, cols);
  const bool from_end = start >= ContentEndOf(cols);
  auto blank_at = [&](LineCol q) { return InDelimiterList(blanks, cols[q.value()]); };
  auto skip_delims = [&](LineCol q) {
    ++q;
    while (q < kTooLongColumn && blank_at(q)) ++q;
    return q;
  };
  LineCol q = start;
  while (q < kTooLongColumn && !blank_at(q)) ++q;
  if (q < kTooLongColumn) {
    q = skip_delims(q);
    if (q < kTooLongColumn) return q;
    if (!from_end) return ContentEndOf(cols);
  }
  TextPos line = above;
  LineCol target = start;
  while (NextLine(e, line, line)) {
    ColumnsOf(e, line, cols);
    target = LineCol(1);
    if (!InDelimiterList(blanks, cols[1])) return target;
    q = skip_delims(LineCol(1));
    if (q < kTooLongColumn) return q;
    if (!from_end) return ContentEndOf(cols);
  }
  return target;
}

}  // namespace

void TypeChar(Engine& e, uint8_t b) {
  RefuseChangeOfLongLine(e);
  // Unix text mode holds a NUL or CR typed into a line (^P, a paste) as
  // the file's NUL or CR, in a byte of its own: a line holds neither.
  if (e.Opt(OptUnixText) && (b == 0x00 || b == 0x0D)) {
    const int own = pc::EditedText().OwnByteFor(b);
    if (own < 0) {
      NoticeText(e, TextNotice::kUnheldCharacter);
      return;
    }
    b = static_cast<uint8_t>(own);
  }
  const uint16_t modified = e.d.ModifiedFlags;
  e.SetModified();
  if (e.CursorPtr >= kTooLongColumn) {
    RefuseLineFull(e, modified);
    return;
  }
  LineSnapshot before(e);
  if (e.Opt(OptInsert)) OpenColumn(e, e.CursorPtr);
  e.LineAt(e.CursorPtr) = b;
  if (e.CursorPtr >= e.LineEndCol) e.LineEndCol = e.CursorPtr + 1;
  const LineCol first_changed = RespreadTabs(e);
  if (before.Overflowed()) {
    // The line already reaches column 248: nothing is lost, the key is refused.
    before.Restore();
    RefuseLineFull(e, modified);
    return;
  }
  DrawChangedRow(e, first_changed);
  ++e.CursorPtr;
  FollowHorizontal(e);
}

void TypePasted(Engine& e, uint8_t b) {
  if (b != 0x0D) {
    TypeChar(e, b);
    return;
  }
  // A line end breaks the line, in overwrite mode too, and indents nothing.
  constexpr uint16_t kModes = OptInsert | OptAutoIndent;
  const uint16_t modes = e.d.EditOptions & kModes;
  OnScopeEnd restore([&e, modes] { e.d.EditOptions = static_cast<uint16_t>((e.d.EditOptions & ~kModes) | modes); });
  e.d.EditOptions = static_cast<uint16_t>((e.d.EditOptions & ~kModes) | OptInsert);
  NewLine(e);
}

void SplitLine(Engine& e, uint8_t row) {
  StoreLine(e);
  const LineCol end = ContentEnd(e);
  InsertLineBreak(e, BufferToText(e, e.CursorPtr < end ? e.CursorPtr : end));
  if (row > e.WinLastRow) return;
  SetCursor(e, ScreenRow(row), ScreenCol(0));
  SelectAttr(e, kNormal);
  InsertScreenLine(e);
}

void NewLine(Engine& e) {
  if (!e.Opt(OptInsert)) {
    LineDown(e);
    e.CursorPtr = LineCol(1);
    FollowHorizontal(e);
    return;
  }
  e.SetModified();
  SplitLine(e, static_cast<uint8_t>(e.CursorRow + 1));
  EnsureLineLoaded(e);
  StoreLine(e);
  NextLine(e, e.CurLineStart, e.CurLineStart);
  e.CursorPtr = LineCol(1);
  FollowHorizontal(e);
  FollowVertical(e);
  EnsureLineLoaded(e);
  PlaceCursor(e);
  TextPos above;
  if (e.Opt(OptAutoIndent) && PreviousLine(e, e.CurLineStart, above) && (e.at(above) == ' ' || e.at(above) == 0x00))
    AlignToLineAbove(e);
}

void InsertLine(Engine& e) {
  e.SetModified();
  SplitLine(e, e.CursorRow);
  TextPos second;
  if (e.CursorRow + 1 <= e.WinLastRow && NextLine(e, e.CurLineStart, second)) {
    SetCursor(e, ScreenRow(e.CursorRow + 1), ScreenCol(0));
    DrawTextRow(e, second);
    PlaceCursor(e);
  }
}

void TabCommand(Engine& e) {
  e.SetModified();
  if (e.Opt(OptFixedTabs))
    TypeChar(e, 0x09);
  else
    AlignToLineAbove(e);
}

void AlignToLineAbove(Engine& e) {
  RefuseChangeOfLongLine(e);
  TextPos above;
  if (!PreviousLine(e, e.CurLineStart, above)) return;
  e.TabStartPtr = e.CursorPtr;
  StoreLine(e);
  PreviousLine(e, e.CurLineStart, above);
  const LineCol target = SmartTabTarget(e, above, e.TabStartPtr);
  LoadLine(e);
  if (e.Opt(OptInsert) && target > e.TabStartPtr) {
    LineSnapshot before(e);
    for (LineCol i = e.TabStartPtr; i < target; ++i) {
      OpenColumn(e, e.TabStartPtr);
      e.LineAt(e.TabStartPtr) = ' ';
    }
    RespreadTabs(e);
    if (before.Overflowed()) {
      before.Restore();
      RefuseLineFull(e, e.d.ModifiedFlags);
      e.CursorPtr = e.TabStartPtr;
      FollowHorizontal(e);
      DrawCursorRow(e);
      return;
    }
  }
  e.CursorPtr = target;
  FollowHorizontal(e);
  DrawCursorRow(e);
}

void ToggleInsert(Engine& e) {
  e.d.EditOptions ^= OptInsert;
  e.StatusDrawn = false;
}

void ToggleAutoIndent(Engine& e) {
  e.d.EditOptions ^= OptAutoIndent;
  e.StatusDrawn = false;
}

void ToggleFixedTabs(Engine& e) {
  e.d.EditOptions ^= OptFixedTabs;
  e.StatusDrawn = false;
}

}  // namespace norvile
