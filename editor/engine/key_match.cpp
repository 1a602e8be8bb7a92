#include "editor/engine/key_match.h"

#include "editor/engine/area_layout.h"

namespace norvile {
namespace {
// After a key that is not the scan code of an extended key, letters are
// folded: b, B and ^B all become 02h.
uint8_t Fold(uint8_t k) {
  if (k >= 'a' && k <= 'z') k = static_cast<uint8_t>(k - 32);
  if (k >= 'A' && k <= 'Z') k = static_cast<uint8_t>(k & 0x1F);
  return k;
}
}  // namespace

int LookUpSequence(const uint8_t* table, const uint8_t* typed, int n, int& index) {
  if (!table) return 0;
  const uint8_t* entry = table;
  for (int i = 0; *entry != 0; ++i, entry += 1 + *entry) {
    const int len = *entry;
    if (len < n || len > kMaxSequence) continue;  // longer than three keys never matches
    const uint8_t* keys = entry + 1;
    bool same = true;
    for (int j = 0; j < n && same; ++j) {
      uint8_t k = typed[j];
      if (j > 0 && keys[j - 1] != 0x00) k = Fold(k);
      same = k == keys[j];
    }
    if (same) {
      index = i;
      return len == n ? 2 : 1;
    }
  }
  return 0;
}

}  // namespace norvile
