// Rows and columns of the text screen as types of their own, so that a
// row passed where a column belongs does not compile. Each is a byte, as
// the BIOS takes them (place.h).
#pragma once

#include <cstdint>
#include <type_traits>

#include "platform/place.h"

namespace pc {

template <class Tag>
using ScreenCoordinate = Place<uint8_t, Tag>;

using ScreenRow = ScreenCoordinate<struct ScreenRowTag>;
using ScreenCol = ScreenCoordinate<struct ScreenColTag>;
static_assert(!std::is_convertible_v<ScreenRow, ScreenCol> && !std::is_convertible_v<ScreenCol, ScreenRow>);
static_assert(!std::is_convertible_v<int, ScreenRow> && !std::is_convertible_v<int, ScreenCol>);

}  // namespace pc
