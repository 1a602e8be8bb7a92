// The key-binding installation area inside a stored editor program: found
// by its marker, read into key sequences and delimiters, written back.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "editor/engine/area_layout.h"
#include "installer/key_names.h"

namespace norvile::install {

// Entry i of each table binds CommandCode i.
struct KeyBindings {
  std::array<KeySequence, kCommandCount> secondary;
  std::array<KeySequence, kCommandCount> primary;
};

// What the installation program can change in an area.
struct AreaContents {
  KeyBindings keys;
  std::array<uint8_t, kDelimitersSize> delimiters;  // the field as stored
};

// The offset of the area in the program; the marker must be found there
// exactly once, else the program is refused.
bool FindArea(std::string_view program, size_t& offset, std::string& error);

// Reads the area at the start of bytes. Refuses a table that does not hold
// 63 entries and its end byte inside its 300 bytes.
bool ReadArea(std::string_view bytes, AreaContents& area, std::string& error);

// Stores the contents into the area at the start of bytes (at least the
// area's size), leaving the marker, flag and handler table alone. Refuses,
// leaving bytes as they were, a table that would not fit its 300 bytes.
bool WriteArea(const AreaContents& area, std::string& bytes, std::string& error);

// The WordDelimiters list: the field up to its first "A".
std::string DelimiterList(const AreaContents& area);
// The BlankDelimiters list, which the editor reads from the same field
// starting at its 24th byte.
std::string BlankList(const AreaContents& area);
// Sets the delimiter list, the rest of the field "A". Refuses more than 31
// delimiters, and "A" among them.
bool SetDelimiters(AreaContents& area, std::string_view list, std::string& error);

}  // namespace norvile::install
