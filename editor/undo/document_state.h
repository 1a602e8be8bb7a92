// What an undo puts back besides the text: the engine's records that make
// up the document as the user sees it (the positions in the text, the
// line being edited, the previous places, the block among the text's
// positions, the window's
// sideways place) and the host's error list offsets, which move with the
// text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "editor/engine/engine.h"

namespace norvile::undo {

struct DocumentState {
  TextPositions positions;
  LineBufferState line;
  PositionHistory history;
  TextPos text_end;
  uint16_t hscroll;
  std::vector<uint16_t> error_offsets;  // as the error list holds them
};

DocumentState Capture(const Engine& e);
// Puts the state back over a text that is again the one it was taken
// from, and has the window show the cursor there.
void Restore(Engine& e, const DocumentState& s);
// Whether the line buffer holds another version of the same line.
bool LineChanged(const Engine& e, const DocumentState& before);

// The bytes that a state holds outside its own record.
inline size_t HeldBytes(const DocumentState& s) { return s.error_offsets.capacity() * sizeof(uint16_t); }

}  // namespace norvile::undo
