/*
 * Collects the engine values that a row's or the window's drawing depends on, for comparison as
 * whole records.
 */
#include "editor/engine/drawing_caches.h"

namespace norvile {

// Bounds are taken even while the block is hidden, so moving them still makes a row's record
// differ.
RowInputs RowInputsOf(const Engine& e, TextPos p) {
  return {e.buf,
          p,
          e.TextEnd,
          e.HScroll,
          e.BlockBegin,
          e.BlockEnd,
          e.WinLastCol,
          static_cast<uint8_t>(e.Opt(OptBlockShown)),
          {e.ActiveAttrs[0], e.ActiveAttrs[1], e.ActiveAttrs[2]}};
}

WindowInputs WindowInputsOf(const Engine& e) {
  // The block's bounds count only where it is shown.
  const bool shown = e.Opt(OptBlockShown);
  return {e.buf,
          e.WindowTopLine,
          e.HScroll,
          shown ? e.BlockBegin : TextPos(0),
          shown ? e.BlockEnd : TextPos(0),
          e.WindowOffset,
          e.BytesPerRow,
          e.VideoSeg,
          e.CursorRow,
          e.WinLastRow,
          e.WinLastCol,
          static_cast<uint8_t>(shown),
          {e.ActiveAttrs[0], e.ActiveAttrs[1], e.ActiveAttrs[2]}};
}

Caches& DrawingCaches() {
  // Static storage starts zeroed: window.valid is false and each row's in.buf null, so nothing
  // counts as drawn yet.
  static Caches caches;
  return caches;
}

}  // namespace norvile
