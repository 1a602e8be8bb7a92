// Carrying out a search request: the matches one after the other, where
// the cursor ends, and "Search string not found".
#pragma once

#include <cstdint>

#include "editor/engine/engine.h"

namespace norvile {

// Runs the request from start and returns to the edit loop.
// May abandon the command.
void SearchRun(Engine& e, TextPos start);

// The next match from SearchPos in the request's direction. On a match,
// SearchPos := its start p and end is the byte after it; SearchPos stays
// as it was otherwise.
bool SearchText(Engine& e, TextPos& end);

// Whether FindInput matches at p by the request's mode and word rule,
// inside the search range; end as above.
bool MatchAt(Engine& e, TextPos p, TextPos& end);

// The first match that starts in from..to (to excluded), forwards: its
// start in at, end as above. FindInput is not empty.
bool FindForward(Engine& e, TextPos from, TextPos to, TextPos& at, TextPos& end);

}  // namespace norvile
