// One match of a replace request: shown, asked about unless "N" is set,
// and replaced.
#pragma once

#include <cstdint>
#include <optional>

#include "editor/engine/engine.h"

namespace norvile {

// The match runs from p to end; pos is where the run would go on without
// a replacement. Gives where it goes on, or nothing when storing the
// match's line moved the text under the match, so that the match must be
// looked for again. line_loaded: on the way in, whether the line buffer
// is as the last call left it; on the way out, whether it loaded the line.
// May abandon the command.
std::optional<TextPos> ReplaceMatch(Engine& e, TextPos p, TextPos end, TextPos pos, bool& line_loaded);

}  // namespace norvile
