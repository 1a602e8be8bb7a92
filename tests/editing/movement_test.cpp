// Cursor movement and scrolling in a window of 24 text rows: where each
// command leaves the cursor and the window, and that the screen it leaves
// (scrolled, partly redrawn) is the one a full repaint shows.
#include <string>

#include <gtest/gtest.h>

#include "editing/window_check.h"
#include "editor/editing/movement.h"
#include "engine/fixture.h"

namespace {

using window_check::LineIndex;
using window_check::RunChecked;

// 100 lines of different lengths; Edit adds an empty line 100.
std::string NumberedLines() {
  std::string text;
  for (int i = 0; i < 100; ++i) {
    text += "line " + std::to_string(i);
    for (int w = 0; w < i % 5; ++w) text += " ab";
    text += "\r\n";
  }
  return text;
}

// A line wider than the window, a short line, a tab, a plain line.
std::string WideLines() {
  std::string text;
  for (int i = 0; i < 10; ++i) text += "0123456789";
  return text + "\r\nshort\r\n\tx\r\nabcdefghij\r\n";
}

enum TextKind { kNumbered, kWide, kFullLine };

std::string TextOf(TextKind kind) {
  switch (kind) {
    case kNumbered: return NumberedLines();
    case kWide: return WideLines();
    case kFullLine: break;
  }
  return std::string(248, 'x') + "\r\n";  // the longest line that loads whole
}

struct MoveCase {
  const char* name;
  TextKind text;
  const char* keys;  // groups separated by |
  int top, line, row, col, hscroll;
};

void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

class Moves : public ::testing::TestWithParam<MoveCase> {};

TEST_P(Moves, LeaveCursorWindowAndScreenRight) {
  const MoveCase& c = GetParam();
  EditorFixture f(TextOf(c.text));
  RunChecked(f, c.keys);
  norvile::Engine& e = f.engine();
  EXPECT_EQ(LineIndex(e, e.WindowTopLine), c.top);
  EXPECT_EQ(LineIndex(e, e.CurLineStart), c.line);
  EXPECT_EQ(e.CursorRow, c.row);
  EXPECT_EQ(e.CursorPtr.value(), c.col);
  EXPECT_EQ(e.HScroll, c.hscroll);
  EXPECT_FALSE(e.d.ModifiedFlags & 1) << "a move set the modified flag";
}

INSTANTIATE_TEST_SUITE_P(
    Window24, Moves,
    ::testing::Values(
        // Pages move R - 1 = 23 lines; the last page leaves only the last line.
        MoveCase{"PageDown", kNumbered, "^C", 23, 23, 1, 1, 0},
        MoveCase{"PgDnTwice", kNumbered, "<PgDn>|<PgDn>", 46, 46, 1, 1, 0},
        MoveCase{"PageDownKeepsTheRow", kNumbered, "^X^X^X|^C", 23, 26, 4, 1, 0},
        MoveCase{"PageUpBack", kNumbered, "^C|^C|^R", 23, 23, 1, 1, 0},
        MoveCase{"PageUpStopsAtTheTop", kNumbered, "^X^X|<PgUp>", 0, 0, 1, 1, 0},
        MoveCase{"PageDownToTheEnd", kNumbered, "^C|^C|^C|^C|^C", 100, 100, 1, 1, 0},
        // Window top and bottom; one line past the bottom scrolls one row.
        MoveCase{"WindowBottom", kNumbered, "^Q^X", 0, 22, 23, 1, 0},
        MoveCase{"DownFromRow23", kNumbered, "^Q^X|^X", 1, 23, 23, 1, 0},
        MoveCase{"DownTwiceFromRow23", kNumbered, "^Q^X|^X|^X", 2, 24, 23, 1, 0},
        MoveCase{"WindowTop", kNumbered, "<CtrlEnd>|<CtrlHome>", 0, 0, 1, 1, 0},
        MoveCase{"UpFromRow1", kNumbered, "^C|^E", 22, 22, 1, 1, 0},
        MoveCase{"UpOnTheFirstLine", kNumbered, "^E|^Q^E", 0, 0, 1, 1, 0},
        // ^W and ^Z scroll the window and keep the cursor inside it.
        MoveCase{"ScrollUpAtTheTop", kNumbered, "^W", 0, 0, 1, 1, 0},
        MoveCase{"ScrollUp", kNumbered, "^C|^W", 22, 23, 2, 1, 0},
        MoveCase{"ScrollUpFromRow23", kNumbered, "^Q^X|^C|^W", 22, 44, 23, 1, 0},
        MoveCase{"ScrollDownTakesTheTopLine", kNumbered, "^Z", 1, 1, 1, 1, 0},
        MoveCase{"ScrollDownKeepsTheLine", kNumbered, "^X^X^X|^Z", 1, 3, 3, 1, 0},
        MoveCase{"ScrollDownAtTheEnd", kNumbered, "^Q^C|^Z", 78, 100, 23, 1, 0},
        // Text top and bottom.
        MoveCase{"TextBottom", kNumbered, "^Q^C", 78, 100, 23, 1, 0},
        MoveCase{"DownOnTheLastLine", kNumbered, "^Q^C|<Down>", 78, 100, 23, 1, 0},
        MoveCase{"TextTop", kNumbered, "^Q^C|<CtrlPgUp>", 0, 0, 1, 1, 0},
        // ^Q^P to one or two lines above or below the window.
        MoveCase{"BackOneAboveTheWindow", kNumbered, "^Q^C|^R|^Q^C|^Q^P", 77, 77, 1, 1, 0},
        MoveCase{"BackTwoAboveTheWindow", kNumbered, "^Q^C|^R|^E|^Q^C|^Q^P", 76, 76, 1, 1, 0},
        MoveCase{"BackOneBelowTheWindow", kNumbered, "^Q^X|^X|^X|^W|^W|^Q^P", 1, 23, 23, 1, 0},
        MoveCase{"BackTwoBelowTheWindow", kNumbered, "^Q^X|^X|^X|^Q^R|^Q^P", 2, 24, 23, 1, 0},
        MoveCase{"PreviousPosition", kNumbered, "<Down><Right>|^Q^C|^Q^P", 1, 1, 1, 2, 0},
        MoveCase{"PreviousPositionTwice", kNumbered, "<Down><Right>|^Q^C|^Q^P|^Q^P", 78, 100, 23, 1, 0},
        // Type-ahead: the moves run before the window is repainted.
        MoveCase{"ThirtyDownsAhead", kNumbered, "^X^X^X^X^X^X^X^X^X^X^X^X^X^X^X^X^X^X^X^X^X^X^X^X^X^X^X^X^X^X", 8, 30,
                 23, 1, 0},
        MoveCase{"MixedAhead", kNumbered, "^C^C^E^E^X^Q^X^W^Z", 44, 65, 22, 1, 0},
        // Columns: horizontal scrolling, short lines, tabs.
        MoveCase{"LineEndScrollsRight", kWide, "^Q^D", 0, 0, 1, 101, 22},
        MoveCase{"LineHomeScrollsBack", kWide, "^Q^D|<Home>", 0, 0, 1, 1, 0},
        MoveCase{"LeftAfterTheEnd", kWide, "<End>|^S", 0, 0, 1, 100, 22},
        MoveCase{"RightToColumn78", kWide,
                 "<Right><Right><Right><Right><Right><Right><Right><Right><Right><Right>"
                 "<Right><Right><Right><Right><Right><Right><Right><Right><Right><Right>"
                 "<Right><Right><Right><Right><Right><Right><Right><Right><Right><Right>"
                 "<Right><Right><Right><Right><Right><Right><Right><Right><Right><Right>"
                 "<Right><Right><Right><Right><Right><Right><Right><Right><Right><Right>"
                 "<Right><Right><Right><Right><Right><Right><Right><Right><Right><Right>"
                 "<Right><Right><Right><Right><Right><Right><Right><Right><Right><Right>"
                 "<Right><Right><Right><Right><Right><Right><Right><Right>|^D",
                 0, 0, 1, 80, 1},
        MoveCase{"DownKeepsTheScrolledColumn", kWide, "^Q^D|^X", 0, 1, 2, 101, 22},
        MoveCase{"DownOntoATab", kWide, "<Right><Right><Right>|^X|^X", 0, 2, 3, 9, 0},
        MoveCase{"UpOntoATab", kWide, "^X^X^X|<Right><Right><Right>|^E", 0, 2, 3, 9, 0},
        MoveCase{"LeftIntoATab", kWide, "^X^X|^D|^S", 0, 2, 3, 1, 0},
        MoveCase{"LeftInColumn1", kWide, "^S|<Left>", 0, 0, 1, 1, 0},
        MoveCase{"BackToAScrolledColumn", kWide, "^Q^D|^Q^C|^Q^P", 0, 0, 1, 101, 22},
        MoveCase{"RightStopsAt249", kFullLine, "^Q^D|^D", 0, 0, 1, 249, 170},
        // Word moves into lines outside the window.
        MoveCase{"WordLeftAboveTheWindow", kNumbered, "^C|^A", 22, 22, 1, 14, 0},
        MoveCase{"WordRightBelowTheWindow", kNumbered, "^Q^X|^Q^D|^F", 1, 23, 23, 1, 0}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(Moves, LineDownOntoAShorterLineKeepsTheColumnForTyping) {
  EditorFixture f("0123456789012345678901234567890123456789\r\nabcdefghij\r\n", pc::Adapter::kEga, 0);
  std::string rights;
  for (int i = 0; i < 29; ++i) rights += "^D";
  f.rig.Type(rights + "^X");
  f.rig.Then([&] {
    EXPECT_EQ(f.engine().CursorPtr.value(), 30);
    EXPECT_EQ(f.Row(2), "abcdefghij");
  });
  f.rig.Type("x");
  f.rig.Then([&] { EXPECT_EQ(f.Row(2), "abcdefghij                   x"); });
  ASSERT_EQ(f.Edit("<Esc>"), 1);
  EXPECT_EQ(f.Text(), "0123456789012345678901234567890123456789\r\nabcdefghij                   x\r\n");
}

struct WordCase {
  const char* name;
  const char* text;
  uint16_t start;  // CursorOffset
  const char* keys;
  int line, col;
};

void PrintTo(const WordCase& c, std::ostream* os) { *os << c.name; }

class Words : public ::testing::TestWithParam<WordCase> {};

TEST_P(Words, StopWhereTheNextOrPreviousWordStarts) {
  const WordCase& c = GetParam();
  EditorFixture f(c.text);
  f.desc.d.CursorOffset = c.start;
  RunChecked(f, c.keys);
  norvile::Engine& e = f.engine();
  EXPECT_EQ(LineIndex(e, e.CurLineStart), c.line);
  EXPECT_EQ(e.CursorPtr.value(), c.col);
}

INSTANTIATE_TEST_SUITE_P(
    WordMoves, Words,
    ::testing::Values(WordCase{"RightOverAPlus", "a+b\r\n", 0, "^F", 0, 3},
                      WordCase{"RightOverSeveralDelimiters", "x := (y)\r\n", 0, "<CtrlRight>", 0, 7},
                      WordCase{"RightInTheLastWord", "foo bar\r\nbaz\r\n", 4, "^F", 0, 8},
                      WordCase{"RightAgainToTheNextLine", "foo bar\r\nbaz\r\n", 4, "^F|^F", 1, 1},
                      WordCase{"RightPassesBlankLines", "foo bar\r\n\r\n  \r\n  baz\r\n", 4, "^F|^F", 3, 3},
                      WordCase{"RightFromTheEndToAnIndentedWord", "ab\r\n (c)\r\n", 2, "^F", 1, 3},
                      WordCase{"RightAtTheEndOfTheText", "abc", 0, "^F|^F", 0, 4},
                      WordCase{"RightIntoTheEmptyLastLine", "abc\r\n", 0, "^F|^F", 1, 1},
                      WordCase{"LeftToTheWordStart", "foo bar\r\n", 6, "^A", 0, 5},
                      WordCase{"LeftTwice", "foo bar\r\n", 6, "^A|<CtrlLeft>", 0, 1},
                      WordCase{"LeftOverDelimiters", "f(x, y)\r\n", 5, "^A", 0, 3},
                      WordCase{"LeftFromColumn1", "abc de\r\nxyz\r\n", 8, "^A", 0, 7},
                      WordCase{"LeftOverABlankLine", "ab\r\n\r\ncd\r\n", 6, "^A|^A", 0, 3},
                      WordCase{"LeftAtTheStartOfTheText", "abc\r\n", 0, "^A", 0, 1}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(Moves, GoingToATextPositionStaysInsideTheLine) {
  // 00h bytes look like tab fillers: a walk to a position in a run of them
  // that did not count them would run on past the line buffer's end.
  std::string text(240, '\0');
  text += "\r\nabc\r\n";
  EditorFixture f(text);
  f.desc.d.CursorOffset = 200;
  RunChecked(f, "");
  EXPECT_LE(f.engine().CursorPtr.value(), 249);
  EXPECT_EQ(LineIndex(f.engine(), f.engine().CurLineStart), 0);
}

TEST(Moves, ScrollUpKeepsTheCursorsLineWhenTheLineAboveShrinks) {
  // ^W visits the line above the window, and storing it drops its
  // trailing blanks: the cursor's line moves back with the text.
  std::string text;
  for (int i = 0; i < 30; ++i) text += "line " + std::to_string(i) + (i == 22 ? "    " : "") + "\r\n";
  EditorFixture f(text);
  RunChecked(f, "^C|^W|^X");
  norvile::Engine& e = f.engine();
  EXPECT_EQ(LineIndex(e, e.WindowTopLine), 22);
  EXPECT_EQ(LineIndex(e, e.CurLineStart), 24);
  EXPECT_EQ(f.Row(2), "line 23");
  text.erase(text.find("    \r\n"), 4);
  EXPECT_EQ(f.EngineText(), text + "\r\n");
}

// Going to a text position puts the cursor on the byte's column: every
// byte of the line takes one, a NUL of the text too, a tab's fillers do
// not; a position behind the line's first CR is its end. Typing there
// adds nothing but the typed character.
struct PositionCase {
  const char* name;
  std::string text;
  const char* keys;  // the move, before X is typed
  int row, col;
  std::string saved;
};

void PrintTo(const PositionCase& c, std::ostream* os) { *os << c.name; }

std::string CrOnlyLines(int n) {
  std::string t;
  for (int i = 0; i < n; ++i) t += "x\r";
  return t;
}

class TextPositions : public ::testing::TestWithParam<PositionCase> {};

TEST_P(TextPositions, PutTheCursorOnTheByteOrTheLineEnd) {
  const PositionCase& c = GetParam();
  EditorFixture f(c.text);
  f.rig.Type(c.keys);
  f.rig.Then([&] {
    norvile::Engine& e = f.engine();
    EXPECT_EQ(e.CursorRow, c.row);
    EXPECT_EQ(e.CursorPtr.value(), c.col);
    EXPECT_EQ(e.HScroll, 0);
    window_check::ExpectWindowAsRepainted(f, c.keys);
  });
  ASSERT_EQ(f.Edit("X<Esc>"), 1);
  EXPECT_EQ(f.Text(), c.saved);
}

INSTANTIATE_TEST_SUITE_P(
    GoToTextPosition, TextPositions,
    ::testing::Values(
        // The text's end lies behind the CR that ends the only line.
        PositionCase{"CrOnlyLineEnds", "ab\rcd\r", "^Q^C", 1, 3, "abX\rcd\r"},
        PositionCase{"SixtyCrOnlyLines", CrOnlyLines(60), "<CtrlPgDn>", 1, 2, "xX\r" + CrOnlyLines(59)},
        // The search leaves the cursor behind the match, on the NUL after c
        // (in a line that was not stored, which would drop the NULs).
        PositionCase{"NulsInTheLine", std::string("\r\na\0b\0c\0\r\n", 10), "^Q^Fc<Enter><Enter>", 2, 7,
                     "\r\nabcX\r\n"},
        // The line is broken when it is loaded, and the text's end is
        // in its second part.
        PositionCase{"InTheSecondPartOfALongLine", "a\r\n" + std::string(300, 'x'), "^Q^C<Esc>", 3, 59,
                     "a\r\n" + std::string(242, 'x') + "\r\n" + std::string(58, 'x') + "X"},
        // A marker behind a tab: the cursor leaves the tab's fillers.
        PositionCase{"BehindATab", "\tb\r\n", "<End><Left>^K0<Home>^Q0", 1, 9, "\tXb\r\n"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(Moves, AMoveWhoseLineCannotBeStoredStaysInTheLine) {
  // Room for the text and the line end that Edit adds, not for three more bytes.
  EditorFixture f("abc\r\ndef\r\n", pc::Adapter::kEga, 1, norvile::kTextBase + 13);
  f.rig.Type("xyz^X");
  f.rig.Then([&f] { EXPECT_EQ(f.Row(0), "ERROR: Out of space. Press <ESC>"); });
  f.rig.Type("<Esc>");
  f.rig.Then([&f] {
    norvile::Engine& e = f.engine();
    EXPECT_EQ(LineIndex(e, e.CurLineStart), 0);
    EXPECT_EQ(e.CursorPtr.value(), 4);
    EXPECT_EQ(f.Row(1), "xyzabc");
    window_check::ExpectWindowAsRepainted(f, "the failed move");
  });
  ASSERT_EQ(f.Edit("^Q^L^X<Esc>"), 1);
  EXPECT_EQ(f.Text(), "abc\r\ndef\r\n");
}

TEST(Moves, CursorLeftNeverLeavesColumn1) {
  // A line that starts with 00h bytes: the walk left over "fillers" stops
  // in column 1.
  EditorFixture f(std::string("\0\0x\r\n", 5));
  f.rig.Then([&] {
    norvile::Engine& e = f.engine();
    ASSERT_EQ(e.CursorPtr.value(), 3);
    norvile::CursorLeft(e);
    EXPECT_EQ(e.CursorPtr.value(), 1);
    norvile::CursorLeft(e);
    EXPECT_EQ(e.CursorPtr.value(), 1);
  });
  ASSERT_EQ(f.Edit("<Esc>"), 1);
}

}  // namespace
