/*
 * Checks that the engine's installation area begins with its 32-byte marker.
 */
#include <gtest/gtest.h>

#include "editor/engine/installation_area.h"

TEST(InstallationArea, StartsWithItsMarker) {
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(norvile::InstallationArea.data()), 32),
            std::string(norvile::kAreaMarker));
}
