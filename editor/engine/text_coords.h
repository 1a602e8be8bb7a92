// Places in the text and in the line buffer as types of their own, so that
// a column passed where a text position belongs does not compile. Each is
// 16 bits, as the engine stores them: a text position is an offset into
// the text buffer (absolute; the host counts from the first text byte, see
// FromHost and ToHost in engine.h), a line column is a column of the line
// buffer. A count of bytes or columns is a plain int (platform/place.h).
#pragma once

#include <cstdint>
#include <type_traits>

#include "platform/place.h"

namespace norvile {

template <class Tag>
using Place16 = pc::Place<uint16_t, Tag>;

using TextPos = Place16<struct TextPosTag>;
using LineCol = Place16<struct LineColTag>;
static_assert(!std::is_convertible_v<TextPos, LineCol> && !std::is_convertible_v<LineCol, TextPos>);
static_assert(!std::is_convertible_v<int, TextPos> && !std::is_convertible_v<int, LineCol>);
static_assert(sizeof(TextPos) == 2 && std::is_trivially_copyable_v<TextPos>);

}  // namespace norvile
