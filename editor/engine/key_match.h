// Matching typed keys against one KeySequenceTable: the rule that the edit
// loop dispatches by, and that the installation program checks new
// bindings against.
#pragma once

#include <cstdint>

namespace norvile {

// 0 no match, 1 partial, 2 complete; index gets the entry's position.
int LookUpSequence(const uint8_t* table, const uint8_t* typed, int n, int& index);

}  // namespace norvile
