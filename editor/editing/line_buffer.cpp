#include "editor/editing/line_buffer.h"

#include <algorithm>
#include <cstring>

#include "editor/editing/movement.h"
#include "editor/engine/display.h"
#include "editor/engine/prompts.h"
#include "editor/text/text.h"

namespace norvile {
namespace {

// Calls f for each in-line block position whose flag is set.
template <class F>
void ForEachLineBlockPos(Engine& e, F f) {
  if (e.LineBlockFlags & 1) f(e.LineBlockBegin);
  if (e.LineBlockFlags & 2) f(e.LineBlockEnd);
}

// What a load does once the line buffer holds the line: the window follows
// the cursor sideways, and the cursor row is to be drawn unless the text
// row shows the same.
bool LoadedLine(Engine& e, bool shown_otherwise) {
  FollowHorizontal(e);
  bool repaint = e.RedrawFlag || e.RepaintFromRow <= e.CursorRow || shown_otherwise;
  e.RedrawFlag = true;
  return repaint;
}

}  // namespace

bool LoadLine(Engine& e) {
  bool shown_otherwise;
  if (ReadLine(e, shown_otherwise)) return LoadedLine(e, shown_otherwise);
  // Should the break find no room, the line stays loaded as it is: the
  // store then gives back exactly what was read, so nothing is lost.
  TakeMessageLine(e, true);
  WriteError(e, "Line too long - CR inserted");
  PressEsc(e);
  InsertLineBreak(e, BufferToText(e, kForcedBreakColumn));
  e.LineState &= static_cast<uint8_t>(~kLineLoaded);
  EnsureLineLoaded(e);
  e.RepaintFromRow = 1;
  return true;
}

void EnsureLineLoaded(Engine& e) {
  if (e.LineState & kLineLoaded) return;
  if (LoadLine(e)) DrawCursorRow(e);
}

void ReloadUnchangedLine(Engine& e) {
  if (LoadedLine(e, false)) DrawCursorRow(e);
}

void OpenColumn(Engine& e, LineCol col) {
  ForEachLineBlockPos(e, [col](LineCol& v) {
    if (v >= col) ++v;
  });
  if (col >= kTooLongColumn) return;
  // In Unix text mode trailing blanks in column 248 are content as well.
  if (e.LineAt(kLastContentColumn) != ' ' ||
      (e.Opt(OptUnixText) && col < e.LineEndCol && e.LineEndCol > kLastContentColumn))
    e.LineOverflow = true;
  uint8_t* at = &e.LineAt(col);
  std::memmove(at + 1, at, static_cast<size_t>(kLastContentColumn - col + 1));
  e.LineAt(kTooLongColumn) = ' ';
  e.LineEndCol = std::min(std::max(e.LineEndCol, col) + 1, kTooLongColumn);
}

void DeleteColumn(Engine& e, LineCol col) {
  // Positions behind the removed column move left with the text.
  ForEachLineBlockPos(e, [col](LineCol& v) {
    if (v > col) --v;
  });
  uint8_t* at = &e.LineAt(col);
  std::memmove(at, at + 1, static_cast<size_t>(kLastLineColumn - col));
  e.LineAt(kLastLineColumn) = ' ';
  if (col < e.LineEndCol) --e.LineEndCol;
}

void RefuseChangeOfLongLine(Engine& e) {
  if (!e.Opt(OptUnixText) || !e.LineTooLong || !(e.LineState & kLineLoaded)) return;
  NoticeText(e, TextNotice::kLongLine);
  throw AbandonCommand{};
}

LineCol RespreadTabs(Engine& e) {
  uint8_t before[kLineColumns + 1];
  std::memcpy(before, e.Line, sizeof before);
  for (LineCol c(1); c <= kLastLineColumn; ++c) {
    for (int guard = kLineColumns; e.LineAt(c) == 0x00 && guard > 0; --guard) DeleteColumn(e, c);
  }
  for (LineCol k(1); k < kTooLongColumn; ++k) {
    if (e.LineAt(k) != 0x09) continue;
    const int n = FillersAfterTab(k);
    for (int i = 0; i < n; ++i) {
      OpenColumn(e, k + 1);
      if (k + 1 < kTooLongColumn) e.LineAt(k + 1) = 0x00;
    }
    k += n;
  }
  for (LineCol c(1); c <= kLastLineColumn; ++c)
    if (e.LineAt(c) != before[c.value()]) return c;
  return LineCol(0);
}

void DrawChangedRow(Engine& e, LineCol first_changed) {
  // A NUL of the text left of the cursor is gone: the row changed there too.
  if (first_changed != LineCol(0) && first_changed < e.CursorPtr)
    DrawCursorRow(e);
  else
    DrawCursorRowTail(e);
}

void Retab(Engine& e) { DrawChangedRow(e, RespreadTabs(e)); }

void ClampLineBlock(Engine& e, LineCol col) {
  ForEachLineBlockPos(e, [col](LineCol& v) {
    if (v > col) v = col;
  });
}

}  // namespace norvile
