/*
 * Simulates typing a key sequence one key at a time and reports where it ends up. Follow lays both
 * binding tables out as bytes and looks up growing prefixes of the sequence, and Works turns its
 * answer into a yes or no for one entry.
 */
#include "installer/reachability.h"

#include <vector>

#include "editor/engine/key_match.h"

namespace norvile::install {
namespace {

std::vector<uint8_t> TableBytes(const std::array<KeySequence, kCommandCount>& table) {
  std::vector<uint8_t> t;
  for (const KeySequence& keys : table) {
    t.push_back(static_cast<uint8_t>(keys.size()));
    t.insert(t.end(), keys.begin(), keys.end());
  }
  // A zero length ends the table, as it does in kHostExitKeys.
  t.push_back(0);
  return t;
}

}  // namespace

Reach Follow(const KeyBindings& keys, const KeySequence& typed) {
  if (typed.size() > static_cast<size_t>(kMaxSequence)) return {Reach::kTooLong, {}};
  if (typed.empty()) return {Reach::kNothing, {}};
  if (typed[0] >= 0x20 && typed[0] <= 0x7E) return {Reach::kText, {}};
  for (size_t i = 1; i < typed.size(); ++i) {
    // Clearing bit 20h folds case: 'x' (78h) becomes 'X' (58h). After 00h the byte is a scan code,
    // so a letter's value is allowed there.
    const uint8_t k = static_cast<uint8_t>(typed[i] & ~0x20);
    if (typed[i - 1] != 0x00 && k >= 'A' && k <= 'Z') return {Reach::kUnmatchable, {}};
  }
  const std::vector<uint8_t> secondary = TableBytes(keys.secondary);
  const std::vector<uint8_t> primary = TableBytes(keys.primary);
  const std::array<std::pair<Entry::Table, const uint8_t*>, 3> tables = {{
      {Entry::kExit, kHostExitKeys.data()},
      {Entry::kSecondary, secondary.data()},
      {Entry::kPrimary, primary.data()},
  }};
  const int len = static_cast<int>(typed.size());
  for (int n = 1; n <= len; ++n) {
    int r = 0, index = 0;
    Entry::Table table = Entry::kExit;
    for (const auto& [which, bytes] : tables) {
      r = LookUpSequence(bytes, typed.data(), n, index);
      table = which;
      if (r != 0) break;
    }
    if (r == 0) return {Reach::kNothing, {}};
    const Entry by{table, index};
    // 0Ah 0Bh ends early at n = 1, because the exit key ^J is already complete.
    if (r == 2) return {n == len ? Reach::kRuns : Reach::kEndsEarly, by};
    if (n == len) return {Reach::kWaits, by};
  }
  return {Reach::kNothing, {}};
}

const KeySequence& SequenceOf(const KeyBindings& keys, Entry entry) {
  return entry.table == Entry::kSecondary ? keys.secondary[entry.index] : keys.primary[entry.index];
}

bool Works(const KeyBindings& keys, Entry entry, Reach* reach) {
  const Reach r = Follow(keys, SequenceOf(keys, entry));
  if (reach) *reach = r;
  // Exit indices count exit codes, not commands, so an equal number there proves nothing.
  return r.kind == Reach::kRuns && r.by.table != Entry::kExit && r.by.index == entry.index;
}

}  // namespace norvile::install
