#include "editor/blocks/block_edit.h"

#include <vector>

#include "editor/editing/line_buffer.h"
#include "editor/editing/movement.h"
#include "editor/engine/display.h"
#include "editor/text/text.h"

namespace norvile {
namespace {

// Inserts a copy of the block's text at pos; the bounds that lay behind
// pos have moved on. Gives the block's length.
uint16_t CopyBlockTo(Engine& e, TextPos pos) {
  const uint16_t length = static_cast<uint16_t>(e.BlockEnd - e.BlockBegin);
  // Taken out first: the insertion moves the text it comes from.
  const std::vector<uint8_t> block(e.buf + e.BlockBegin.value(), e.buf + e.BlockEnd.value());
  ReplaceText(e, pos, 0, block.data(), length);
  return length;
}

void RepaintAll(Engine& e) {
  DrawCursorRow(e);
  e.RepaintFromRow = 1;
}

// The text changed under the window: its rows are stale from now on, also
// for a message that loading a line may show before the command ends.
void TextChanged(Engine& e) { e.RepaintFromRow = 1; }

}  // namespace

bool PrepareInsertAtCursor(Engine& e, TextPos& pos) {
  const LineCol end = ContentEnd(e);
  StoreLineTo(e, e.CursorPtr > end ? e.CursorPtr : end);
  pos = BufferToText(e, e.CursorPtr);
  if (e.BlockBegin < pos && pos < e.BlockEnd) return false;
  return e.BlockBegin < e.BlockEnd;
}

void CopyBlock(Engine& e) {
  if (!e.Opt(OptBlockShown)) return;
  TextPos pos;
  if (!PrepareInsertAtCursor(e, pos)) return;
  e.SetModified();
  const uint16_t length = CopyBlockTo(e, pos);
  e.BlockBegin = pos;
  e.BlockEnd = pos + length;
  TextChanged(e);
  FollowVertical(e);
  EnsureLineLoaded(e);
  RepaintAll(e);
}

void MoveBlock(Engine& e) {
  if (!e.Opt(OptBlockShown)) return;
  TextPos pos;
  if (!PrepareInsertAtCursor(e, pos)) return;
  e.SetModified();
  const uint16_t length = CopyBlockTo(e, pos);
  const TextPos old = e.BlockBegin;
  e.BlockBegin = pos;
  e.BlockEnd = pos + length;
  // A window top inside the old text would be lost with it: it goes
  // behind it, and so to where the old text began once that is removed.
  if (old <= e.WindowTopLine && e.WindowTopLine - old < length) e.WindowTopLine = old + length;
  ShiftText(e, old, -static_cast<int32_t>(length));
  TextChanged(e);
  GoToTextPosition(e, e.BlockBegin);
  RepaintAll(e);
}

void DeleteBlock(Engine& e) {
  StoreLine(e);
  if (!e.Opt(OptBlockShown) || e.BlockEnd < e.BlockBegin) return;
  e.SetModified();
  const TextPos begin = e.BlockBegin;
  const TextPos end = e.BlockEnd;
  e.CurLineStart = LineStartOf(e, begin);
  // ^Q^P must not come back to a line that the delete takes away.
  if (begin < e.PrevLineStart && e.PrevLineStart < end) e.PrevLineStart = e.CurLineStart;
  // The window follows before the text goes, so that its first line
  // cannot lie in the removed text.
  FollowVertical(e);
  ShiftText(e, begin, -static_cast<int32_t>(end - begin));
  e.BlockBegin = e.BlockEnd = e.CurLineStart;
  TextChanged(e);
  EnsureLineLoaded(e);
  RepaintAll(e);
}

}  // namespace norvile
