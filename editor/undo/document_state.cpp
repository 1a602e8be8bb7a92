#include "editor/undo/document_state.h"

#include <cstring>

#include "editor/editing/movement.h"
#include "editor/engine/display.h"

namespace norvile::undo {
namespace {

// The offsets of the host's error list, walked as the text layer walks
// it when it moves them (text.cpp), so that the same entries come back.
template <class F>
void ForEachErrorOffset(uint8_t* entry, F f) {
  if (!entry || entry[0] != 1) return;
  for (;;) {
    f(entry + 1);
    if (entry[5] != 1 || entry[6] != 1) break;
    entry += 6;
  }
}

}  // namespace

DocumentState Capture(const Engine& e) {
  DocumentState s{e, e, e, e.TextEnd, e.HScroll, {}};
  ForEachErrorOffset(e.d.ErrorListPtr,
                     [&](const uint8_t* at) { s.error_offsets.push_back(static_cast<uint16_t>(at[0] | at[1] << 8)); });
  return s;
}

void Restore(Engine& e, const DocumentState& s) {
  // A message held on the status line is the screen's, not the line's.
  const uint8_t held = e.LineState & kMessageHeld;
  static_cast<TextPositions&>(e) = s.positions;
  static_cast<LineBufferState&>(e) = s.line;
  static_cast<PositionHistory&>(e) = s.history;
  e.LineState = static_cast<uint8_t>((s.line.LineState & ~kMessageHeld) | held);
  e.HScroll = s.hscroll;
  size_t i = 0;
  ForEachErrorOffset(e.d.ErrorListPtr, [&](uint8_t* at) {
    if (i >= s.error_offsets.size()) return;
    at[0] = static_cast<uint8_t>(s.error_offsets[i]);
    at[1] = static_cast<uint8_t>(s.error_offsets[i++] >> 8);
  });
  // The window keeps its top where it was and follows the cursor from
  // there, in case it has changed its height since.
  e.StatusLineStart = TextPos(0);
  e.RedrawFlag = true;
  RequestRepaint(e, 1);
  FollowVertical(e);
  FollowHorizontal(e);
  DrawCursorRow(e);
}

bool LineChanged(const Engine& e, const DocumentState& before) {
  const bool loaded = (e.LineState & kLineLoaded) && (before.line.LineState & kLineLoaded);
  if (!loaded || e.CurLineStart != before.positions.CurLineStart) return false;
  return std::memcmp(e.Line + 1, before.line.Line + 1, kLineColumns) != 0 || e.LineEndCol != before.line.LineEndCol ||
         e.LineEndsInLf != before.line.LineEndsInLf;
}

}  // namespace norvile::undo
