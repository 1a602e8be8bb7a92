// The four stored screens: the title screen and the three help pages, as
// run-length-coded word arrays (the coding is described in screens.h).
#pragma once

#include <cstdint>

namespace norvile {

struct ScreenImage {
  const uint16_t* words;
  // Words up to and including the last marker; an image that ends with a
  // run stores one word more, the run's cell.
  uint16_t count;
};

extern const ScreenImage TitleImage;
extern const ScreenImage HelpImages[3];

}  // namespace norvile
