/*
 * Converts the installation area between its stored bytes and contents that can be edited. A
 * caller locates the area, cuts it out and has it decoded, changes the contents, then has them
 * encoded over the same bytes. Both directions share one table format: a length byte before each
 * key sequence and a zero byte after the last. A failure returns false with its message in error.
 */
#include "installer/area_image.h"

#include <algorithm>

namespace norvile::install {
namespace {

const char* TableName(size_t at) { return at == kSecondaryOffset ? "secondary" : "primary"; }

bool ReadTable(std::string_view bytes, size_t at, std::array<KeySequence, kCommandCount>& table, std::string& error) {
  const std::string_view t = bytes.substr(at, kTableSize);
  size_t p = 0;
  for (int i = 0; i < kCommandCount; ++i) {
    const size_t len = static_cast<uint8_t>(t[p]);
    // A zero length is the end byte come too early. A byte must still follow the entry, the next
    // length or the end byte, hence >=: at p = 297 a length of 1 leaves offset 299 for it, a
    // length of 2 leaves nothing.
    if (len == 0 || p + 1 + len >= t.size()) {
      error = std::string("the ") + TableName(at) + " key table is damaged: " +
              (len == 0 ? "it ends after " + std::to_string(i) + " of its 63 entries"
                        : "entry " + std::to_string(i) + " runs past its 300 bytes");
      return false;
    }
    table[i].assign(t.begin() + static_cast<std::ptrdiff_t>(p + 1),
                    t.begin() + static_cast<std::ptrdiff_t>(p + 1 + len));
    p += 1 + len;
  }
  if (t[p] != 0) {
    error = std::string("the ") + TableName(at) + " key table is damaged: it does not end after its 63 entries";
    return false;
  }
  return true;
}

bool PutTable(const std::array<KeySequence, kCommandCount>& table, size_t at, std::string& bytes, std::string& error) {
  // The 63 length bytes and the end byte take 64 of the 300, so 236 are left for keys.
  std::string t;
  for (const KeySequence& keys : table) {
    t += static_cast<char>(keys.size());
    t.append(keys.begin(), keys.end());
  }
  t += '\0';  // the end of the table
  if (t.size() > kTableSize) {
    error = std::string("the ") + TableName(at) + " key table would take " + std::to_string(t.size()) +
            " bytes, more than the 300 it has";
    return false;
  }
  // Clears what a longer old table left behind, and keeps the replacement as long as the old
  // field, so that nothing after it moves.
  t.resize(kTableSize, '\0');
  bytes.replace(at, kTableSize, t);
  return true;
}

std::string ListFrom(const AreaContents& area, size_t first) {
  std::string list;
  for (size_t i = first; i < area.delimiters.size() && area.delimiters[i] != kDelimitersEnd; ++i) {
    list += static_cast<char>(area.delimiters[i]);
  }
  return list;
}

}  // namespace

bool FindArea(std::string_view program, size_t& offset, std::string& error) {
  const std::string_view marker = AreaMarker();
  size_t found = 0;
  // The search goes on after the first find to count the markers; offset keeps the first.
  for (size_t p = program.find(marker); p != std::string_view::npos; p = program.find(marker, p + 1)) {
    if (found++ == 0) offset = p;
  }
  if (found == 0) {
    error = "no key-binding installation area in it (is it the editor program?)";
    return false;
  }
  if (found > 1) {
    error = "the installation area's marker is in it " + std::to_string(found) +
            " times, so the area cannot be told apart";
    return false;
  }
  if (program.size() - offset < kAreaSize) {
    error = "the installation area is cut short by the end of the file";
    return false;
  }
  return true;
}

bool ReadArea(std::string_view bytes, AreaContents& area, std::string& error) {
  if (bytes.size() < kAreaSize) {
    error = "the installation area is cut short by the end of the file";
    return false;
  }
  if (!ReadTable(bytes, kSecondaryOffset, area.keys.secondary, error)) return false;
  if (!ReadTable(bytes, kPrimaryOffset, area.keys.primary, error)) return false;
  std::copy_n(bytes.begin() + kDelimitersOffset, kDelimitersSize, area.delimiters.begin());
  return true;
}

bool WriteArea(const AreaContents& area, std::string& bytes, std::string& error) {
  // Both tables go into a copy: if the second does not fit, the first has not reached bytes.
  std::string out = bytes;
  if (!PutTable(area.keys.secondary, kSecondaryOffset, out, error)) return false;
  if (!PutTable(area.keys.primary, kPrimaryOffset, out, error)) return false;
  std::copy(area.delimiters.begin(), area.delimiters.end(), out.begin() + kDelimitersOffset);
  bytes = std::move(out);
  return true;
}

std::string DelimiterList(const AreaContents& area) { return ListFrom(area, 0); }

// After SetDelimiters with fewer than 24 delimiters this is empty, as the 24th byte then holds
// "A".
std::string BlankList(const AreaContents& area) { return ListFrom(area, kBlankDelimitersIndex); }

bool SetDelimiters(AreaContents& area, std::string_view list, std::string& error) {
  if (list.find(static_cast<char>(kDelimitersEnd)) != std::string_view::npos) {
    error = "\"A\" cannot be a word delimiter: the list ends at its first \"A\"";
    return false;
  }
  if (list.size() > kDelimitersSize - 1) {
    error = std::to_string(list.size()) + " word delimiters given; the list holds at most 31";
    return false;
  }
  // Comes after the checks, so a refused list leaves the old one in place.
  area.delimiters.fill(kDelimitersEnd);
  std::copy(list.begin(), list.end(), area.delimiters.begin());
  return true;
}

}  // namespace norvile::install
