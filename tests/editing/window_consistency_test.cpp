// Texts whose rows the fuzz target found drawn otherwise than a full
// repaint draws them: NUL bytes, lines ended by a bare LF, a CR without
// its LF. After each key the window must be what a repaint shows.
#include <gtest/gtest.h>

#include <string>

#include "editing/window_check.h"

namespace {

struct Case {
  const char* name;
  const char* text;
  size_t size;
  const char* keys;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class WindowConsistency : public ::testing::TestWithParam<Case> {};

// Keys are given command by command, separated by "|": the window is
// checked after each command (not while a prefix waits for its second key).
TEST_P(WindowConsistency, EveryCommandLeavesTheRepaintedWindow) {
  const Case& c = GetParam();
  EditorFixture f(std::string(c.text, c.size));
  std::string keys = c.keys;
  for (size_t start = 0; start <= keys.size();) {
    size_t bar = keys.find('|', start);
    if (bar == std::string::npos) bar = keys.size();
    const std::string command = keys.substr(start, bar - start);
    f.rig.Type(command);
    f.rig.Then([&f, command] { window_check::ExpectWindowAsRepainted(f, command); });
    start = bar + 1;
  }
  f.Edit("");
}

constexpr char kNul[] = "hello world\r\nsecond li\0-\r\nthird\r\n";
constexpr char kBareLf[] = "a\nbnd\nc\n";
constexpr char kCrWithoutLf[] = "ab\rhidden\r\nnext\r\nlast\r\n";
constexpr char kLongHidden[] =
    "ab\r0123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789\r\nlast\r"
    "\n";
constexpr char kTypedPastTheWindowThenUp[] =
    "<Down>|<End>|xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx|<Up>";
constexpr char kNulFirst[] = "hello\r\n\0\x01second line\r\nabc\r\n";
constexpr char kLines[] = "abc\r\ndef\r\nghi\r\n";
constexpr char kShortLongLines[] = "abcdefghijkl\r\nfour five\r\n";

// More lines than the window holds, so a replace-all scrolls it.
const std::string kManyLines = [] {
  std::string t;
  for (int i = 0; i < 40; ++i) t += "the line " + std::to_string(i) + " here\r\n";
  return t;
}();
const std::string kManyLinesAfterTwo = "ab\r\ncd\r\n" + kManyLines;

INSTANTIATE_TEST_SUITE_P(
    FuzzFindings, WindowConsistency,
    ::testing::Values(Case{"NulDroppedWhenStored", kNul, sizeof kNul - 1, "<Down>|<Down>|<Up>|<Up>"},
                      Case{"BareLfLineLoadedThenStored", kBareLf, sizeof kBareLf - 1, "^X|^A|^A|^M|<x7F>|^T|<Down>"},
                      Case{"BareLfRowsEndAtTheirLf", kBareLf, sizeof kBareLf - 1, "<Down>|<Down>|<Up>|x|<Up>"},
                      Case{"DeleteLineWithHiddenBytes", kCrWithoutLf, sizeof kCrWithoutLf - 1, "^Y|<Down>|^Y"},
                      Case{"NulLeftOfTheCursorGoesWhenTyping", kNulFirst, sizeof kNulFirst - 1, "<Down>|@|<Down>"},
                      Case{"FirstMarkShowsInTheCursorRow", "\x91", 1, "^M|E|^K^K|^Q^E"},
                      Case{"BlockEndBehindTheLineEnd", kLines, sizeof kLines - 1,
                           "^K^B|<Down>|<End>|<Right>|<Right>|<Right>|^K^K|<Down>|<Up>"},
                      Case{"BlockBeginOnTheCr", kLines, sizeof kLines - 1, "<End>|^K^B|<Down>|^K^K|<Up>|<Down>"},
                      Case{"TypingPastABlockEndAtTheLineEnd", "", 0, "^M|^K^K|  |o|^E"},
                      Case{"LineFeedTypedWithCtrlP", "O\r\nnext\r\n", 8, "^P^J|^M|<Down>|<Down>"},
                      // The block ends on the line's old CR, which a typed CR
                      // hides once the line is stored: the block takes in the
                      // new CR, and the row is in its colour.
                      Case{"BlockEndBehindATypedCr", "", 0, "^M|^K^K|^P^M|<Tab>|<CtrlHome>"},
                      // The copy leaves a line with trailing blanks whose CR
                      // ends the block: loaded, its row shows the block
                      // ending where the line will end once stored.
                      // Scrolled sideways past the end of a line whose CR
                      // has no LF: the bytes it hides stay hidden.
                      Case{"HiddenBytesInAWindowScrolledSideways", kLongHidden, sizeof kLongHidden - 1,
                           kTypedPastTheWindowThenUp},
                      // Enter scrolls with a key waiting, so the row below is
                      // left to the repaint; the join then moves that row up.
                      Case{"JoinWhileTheRowBelowAwaitsItsRepaint", "a\nbn", 4,
                           "^M^M^M^M^M^M^M^M^M^M^M^M^M^M^M^M^M^M^M^M^M^M|^M<x7F>"},
                      Case{"BlockEndOnTheCrBehindTrailingBlanks", kShortLongLines, sizeof kShortLongLines - 1,
                           "<End>|<Down>|^K^K|^K^C|<Down>|^W|<PgDn>|^W|^W"}),
    [](const auto& p) { return std::string(p.param.name); });

// A replace-all repaints the window after every match; rows whose text did
// not change are not drawn again, and the check must see what moved.
INSTANTIATE_TEST_SUITE_P(
    ReplaceAll, WindowConsistency,
    ::testing::Values(Case{"SameLength", kManyLines.c_str(), kManyLines.size(), "^Q^Ae<Enter>o<Enter>GN<Enter>|<Down>"},
                      // Rows below the cursor's line move with it when a
                      // match grows, and a marked block moves with them.
                      Case{"GrowingWithABlock", kManyLines.c_str(), kManyLines.size(),
                           "^K^B|<Down>|<Down>|^K^K|<Up>|<Up>|^Q^Ae<Enter>ee<Enter>GN<Enter>|<Down>"},
                      // A match over a line end, replaced, moves the rows
                      // below up while the cursor's row stays.
                      Case{"JoiningLines", kManyLinesAfterTwo.c_str(), kManyLinesAfterTwo.size(),
                           "<Down>|^Q^Ad^P^M^P^J<Enter>d<Enter>GN<Enter>|<Up>"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(DeleteLine, TakesTheBytesACrWithoutLfHid) {
  EditorFixture f(std::string(kCrWithoutLf, sizeof kCrWithoutLf - 1));
  ASSERT_EQ(f.Edit("^Y<Esc>"), 1);
  EXPECT_EQ(f.Text(), "next\r\nlast\r\n");
}

}  // namespace
