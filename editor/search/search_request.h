// The three search commands: the prompts and their remembered answers, the
// option letters and the repeat count, the search range and the position
// the run starts from.
#pragma once

#include <cstdint>

#include "editor/engine/engine.h"

namespace norvile {

// SearchOptions bits.
enum : uint16_t {
  kSearchWholeWords = 0x01,  // W
  kSearchNoAsking = 0x02,    // N
  kSearchIgnoreCase = 0x04,  // U
  kSearchGlobal = 0x08,      // G
  kSearchBackwards = 0x10,   // B
  kSearchLocal = 0x20,       // L
  kSearchSoundAlike = 0x40,  // S
  kSearchReplace = 0x80,     // the request replaces
};

// Adds the bits, the count and (for L) the block as range that
// OptionsInput names.
void ParseSearchOptions(Engine& e);

// Each may abandon the command.
void Find(Engine& e);            // command 59, ^Q^F
void FindAndReplace(Engine& e);  // command 60, ^Q^A
void FindNext(Engine& e);        // command 61, ^L

}  // namespace norvile
