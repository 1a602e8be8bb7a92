// Small helpers shared by the block tests.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "editor/engine/engine.h"
#include "engine/fixture.h"

inline std::string Repeat(const std::string& key, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += key;
  return s;
}
inline std::string Right(int n) { return Repeat("<Right>", n); }
inline std::string Down(int n) { return Repeat("<Down>", n); }

inline bool BlockShown(const EditorFixture& f) { return (f.desc.d.EditOptions & norvile::OptBlockShown) != 0; }

// Relative position of an engine position, while Edit still runs.
inline int Rel(EditorFixture& f, uint16_t p) { return p - f.engine().d.TextBase; }

// Names parameterised cases by their name field.
struct ByName {
  template <class P>
  std::string operator()(const ::testing::TestParamInfo<P>& i) const {
    return i.param.name;
  }
};
