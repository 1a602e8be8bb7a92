// The installation area as shipped, byte for byte: the installation
// program and programs patched by it rely on every offset and binding.
#include <cstdint>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "editor/engine/shipped_area.h"

namespace {

// FNV-1a, 64 bits: any changed, moved or lost byte changes it.
uint64_t Fingerprint(const uint8_t* p, size_t n) {
  uint64_t h = 0xCBF29CE484222325;
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 0x100000001B3;
  return h;
}

std::string Hex(const uint8_t* p, size_t n) {
  std::string s;
  char b[4];
  for (size_t i = 0; i < n; ++i) {
    std::snprintf(b, sizeof b, "%02X%c", p[i], i % 16 == 15 ? '\n' : ' ');
    s += b;
  }
  return s;
}

TEST(InstallationArea, IsTheShippedBytes) {
  const auto& a = norvile::kShippedArea;
  EXPECT_EQ(Fingerprint(a.data(), a.size()), 0x265268D4C07F99F3u) << "the area now holds:\n" << Hex(a.data(), a.size());
}

}  // namespace
