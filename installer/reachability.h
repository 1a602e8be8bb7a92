// Which entry the editor's dispatch reaches for a key sequence: the host's
// exit keys first, then the secondary, then the primary table, the first
// entry that matches deciding. A binding that some other entry always
// matches first can never be used.
#pragma once

#include <array>
#include <cstdint>

#include "installer/area_image.h"

namespace norvile::install {

// The editor's exit keys as its host hands them to the engine: F1, Esc,
// Alt-X, ^K^X, ^J (Ctrl-Enter). Entry i ends the edit with code i.
constexpr std::array<uint8_t, 14> kHostExitKeys = {2, 0x00, 0x3B, 1, 0x1B, 2, 0x00, 0x2D, 2, 0x0B, 0x18, 1, 0x0A, 0};

// An entry of one of the three tables.
struct Entry {
  enum Table { kExit, kSecondary, kPrimary } table;
  int index;
  bool operator==(const Entry&) const = default;
};

struct Reach {
  enum Kind {
    kRuns,         // the keys complete `by`
    kWaits,        // after the last key `by` still waits for more keys
    kEndsEarly,    // `by` is complete before the last key
    kText,         // the first key is typed as an ordinary character
    kTooLong,      // more than three keys never match
    kUnmatchable,  // a letter after a key other than 00h: typed, it is folded
    kNothing,      // no entry matches
  } kind;
  Entry by;
};

// What typing the keys of a sequence (as stored) leads to.
Reach Follow(const KeyBindings& keys, const KeySequence& typed);

// Whether typing the keys of a table entry runs its command (through that
// entry, or another one of the same command).
bool Works(const KeyBindings& keys, Entry entry, Reach* reach = nullptr);

const KeySequence& SequenceOf(const KeyBindings& keys, Entry entry);

}  // namespace norvile::install
