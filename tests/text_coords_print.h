// Text positions and line columns as numbers in a failed test's message.
#pragma once

#include <ostream>

#include "editor/engine/text_coords.h"

namespace norvile {

template <class Tag>
void PrintTo(Place16<Tag> v, std::ostream* out) {
  *out << v.value();
}

}  // namespace norvile
