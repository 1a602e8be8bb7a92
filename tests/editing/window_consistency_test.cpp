// Texts whose rows the fuzz target found drawn otherwise than a full
// repaint draws them: NUL bytes, lines ended by a bare LF, a CR without
// its LF. After each key the window must be what a repaint shows.
#include <gtest/gtest.h>

#include "editing/window_check.h"

namespace {

struct Case {
  const char* name;
  const char* text;
  size_t size;
  const char* keys;
};

class WindowConsistency : public ::testing::TestWithParam<Case> {};

TEST_P(WindowConsistency, EveryKeyLeavesTheRepaintedWindow) {
  const Case& c = GetParam();
  EditorFixture f(std::string(c.text, c.size));
  for (const std::vector<uint16_t>& key : {rig::Keys(c.keys)}) {
    for (uint16_t k : key) {
      f.rig.fe().Keys({k});
      f.rig.Then([&f, k] { window_check::ExpectWindowAsRepainted(f, "key " + std::to_string(k)); });
    }
  }
  f.Edit("");
}

constexpr char kNul[] = "hello world\r\nsecond li\0-\r\nthird\r\n";
constexpr char kBareLf[] = "a\nbnd\nc\n";
constexpr char kCrWithoutLf[] = "ab\rhidden\r\nnext\r\nlast\r\n";

INSTANTIATE_TEST_SUITE_P(
    FuzzFindings, WindowConsistency,
    ::testing::Values(Case{"NulDroppedWhenStored", kNul, sizeof kNul - 1, "<Down><Down><Up><Up>"},
                      Case{"BareLfLineLoadedThenStored", kBareLf, sizeof kBareLf - 1, "^X^A^A^M<x7F>^T<Down>"},
                      Case{"BareLfRowsEndAtTheirLf", kBareLf, sizeof kBareLf - 1, "<Down><Down><Up>x<Up>"},
                      Case{"DeleteLineWithHiddenBytes", kCrWithoutLf, sizeof kCrWithoutLf - 1, "^Y<Down>^Y"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(DeleteLine, TakesTheBytesACrWithoutLfHid) {
  EditorFixture f(std::string(kCrWithoutLf, sizeof kCrWithoutLf - 1));
  ASSERT_EQ(f.Edit("^Y<Esc>"), 1);
  EXPECT_EQ(f.Text(), "next\r\nlast\r\n");
}

}  // namespace
