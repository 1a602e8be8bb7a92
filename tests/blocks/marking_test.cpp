// Marking the block, the markers and the jumps to them: where the bounds
// and markers end up as the text around them changes.
#include <gtest/gtest.h>

#include "keys.h"

namespace {

// a0 ... " "5 b6 e7 t8 a9 " "10 g11 ... a15 CR16 LF17 s18 ... e28 CR29 LF30
const std::string kText = "alpha beta gamma\r\nsecond line\r\n";

struct MarkCase {
  const char* name;
  std::string keys;
  int begin, end;
  bool shown;
  int cursor;  // -1: not looked at
};

void PrintTo(const MarkCase& c, std::ostream* os) { *os << c.name; }

class Marking : public ::testing::TestWithParam<MarkCase> {};

TEST_P(Marking, SetsTheBounds) {
  const MarkCase& c = GetParam();
  EditorFixture f(kText);
  ASSERT_EQ(f.Edit(c.keys + "<Esc>"), 1);
  EXPECT_EQ(f.desc.d.BlockBegin, c.begin);
  EXPECT_EQ(f.desc.d.BlockEnd, c.end);
  EXPECT_EQ(BlockShown(f), c.shown);
  if (c.cursor >= 0) {
    EXPECT_EQ(f.desc.d.CursorOffset, c.cursor);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Marking,
    ::testing::Values(MarkCase{"Word", Right(6) + "^K^B" + Right(4) + "^K^K", 6, 10, true, 10},
                      MarkCase{"FunctionKeys", Right(6) + "<F7>" + Right(4) + "<F8>", 6, 10, true, -1},
                      MarkCase{"EndBeforeBegin", Right(3) + "^K^K" + Right(3) + "^K^B", 6, 3, true, -1},
                      MarkCase{"BeginBeyondLineEndIsItsCR", "<End>" + Right(3) + "^K^B<Down>", 16, 0, true, -1},
                      // The other bound, on the first character, follows it too.
                      MarkCase{"BeginFollowsTypingInFront", Right(6) + "^K^B<Home>xyz<Down>", 9, 3, true, -1},
                      MarkCase{"EndFollowsTypingInFront", Right(6) + "^K^K<Home>xyz<Down>", 3, 9, true, -1},
                      MarkCase{"BoundsInLaterLineFollowStore",
                               Right(6) + "^K^B<Down><Home>" + Right(6) + "^K^K<Up><Home>xy<Down>", 8, 26, true, -1},
                      MarkCase{"WordFromItsMiddle", Right(8) + "^K^T", 6, 10, true, 6},
                      MarkCase{"WordFromTheBlankBehindIt", Right(5) + "^K^T", 0, 5, true, 0},
                      MarkCase{"LastWordOfLine", Right(13) + "^K^T", 11, 16, true, 11},
                      MarkCase{"HideTwiceKeepsIt", Right(6) + "^K^B" + Right(4) + "^K^K^K^H^K^H", 6, 10, true, -1},
                      MarkCase{"HideOnce", Right(6) + "^K^B" + Right(4) + "^K^K^K^H", 6, 10, false, -1}),
    ByName());

TEST(Marking, HighlightFollowsMarkingAndHiding) {
  EditorFixture f(kText);
  const uint8_t block = f.engine().ActiveAttrs[norvile::kBlock];
  const uint8_t normal = f.engine().ActiveAttrs[norvile::kNormal];
  // Begin in the first line, end in the second: the first row must be
  // drawn again when the end is set below it.
  f.rig.Type(Right(6) + "^K^B<Down><Home>" + Right(2) + "^K^K");
  f.rig.Then([&] {
    EXPECT_EQ(f.Attr(1, 5), normal);
    EXPECT_EQ(f.Attr(1, 6), block);
    EXPECT_EQ(f.Attr(1, 79), block);
    EXPECT_EQ(f.Attr(2, 1), block);
    EXPECT_EQ(f.Attr(2, 2), normal);
  });
  f.rig.Type("^K^H");
  f.rig.Then([&] {
    EXPECT_EQ(f.Attr(1, 6), normal);
    EXPECT_EQ(f.Attr(2, 1), normal);
  });
  EXPECT_EQ(f.Edit("<Esc>"), 1);
}

TEST(Marking, JumpsGoToHiddenAndReversedBounds) {
  EditorFixture f(kText);
  ASSERT_EQ(f.Edit(Right(8) + "^K^K<Down><Home>" + Right(3) + "^K^B^K^H^Q^K<Esc>"), 1);
  EXPECT_EQ(f.desc.d.CursorOffset, 8);
  ASSERT_EQ(f.Edit("^Q^B<Esc>"), 1);
  EXPECT_EQ(f.desc.d.CursorOffset, 21);
}

struct MarkerCase {
  const char* name;
  std::string keys;
  int cursor;
};

void PrintTo(const MarkerCase& c, std::ostream* os) { *os << c.name; }

class Markers : public ::testing::TestWithParam<MarkerCase> {};

TEST_P(Markers, JumpLandsOn) {
  EditorFixture f(kText);
  ASSERT_EQ(f.Edit(GetParam().keys + "<Esc>"), 1);
  EXPECT_EQ(f.desc.d.CursorOffset, GetParam().cursor);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Markers,
    ::testing::Values(MarkerCase{"UnsetIsTextStart", Right(4) + "<Down>^Q2", 0},
                      // Set after typing in front of the cursor in the same line.
                      MarkerCase{"SetAfterTypingInFront", Right(6) + "xyz^K1<Down>^Q1", 9},
                      MarkerCase{"SetBeyondLineEndIsItsCR", "<Down><End>" + Right(4) + "^K3<Up>^Q3", 29},
                      MarkerCase{"AllFour", Right(1) + "^K0" + Right(1) + "^K1" + Right(1) + "^K2<Down>^K3^Q2", 3}),
    ByName());

TEST(Markers, FollowTypingInALineAndDeletedText) {
  EditorFixture f(kText);
  // Marker 0 on the first line's start, 1 inside it, 2 on the second
  // line's start, 3 inside the second line.
  ASSERT_EQ(f.Edit("^K0" + Right(6) + "^K1<Down><Home>^K2" + Right(3) + "^K3<Esc>"), 1);
  // Three characters typed anywhere in the first line move every marker
  // behind the line's first byte by three.
  ASSERT_EQ(f.Edit("<Up><End>xyz<Down><Esc>"), 1);
  norvile::Engine& e = f.engine();
  const norvile::TextPos base = e.TextBase();
  EXPECT_EQ(e.Marker[0] - base, 0);
  EXPECT_EQ(e.Marker[1] - base, 9);
  EXPECT_EQ(e.Marker[2] - base, 21);
  EXPECT_EQ(e.Marker[3] - base, 24);
  // Typed at a marker's very place (a line start): the marker stays on the
  // first typed character.
  ASSERT_EQ(f.Edit("<Home>ab<Up><Esc>"), 1);
  EXPECT_EQ(e.Marker[2] - base, 21);
  EXPECT_EQ(e.Marker[3] - base, 26);
  EXPECT_EQ(f.Text(), "alpha beta gammaxyz\r\nabsecond line\r\n");
  // The first line deleted as a block: markers behind it move back, the
  // ones inside go to where it was.
  ASSERT_EQ(f.Edit("<Up><Home>^K^B<Down>^K^K^K^Y<Esc>"), 1);
  EXPECT_EQ(f.Text(), "absecond line\r\n");
  EXPECT_EQ(e.Marker[0] - base, 0);
  EXPECT_EQ(e.Marker[1] - base, 0);
  EXPECT_EQ(e.Marker[2] - base, 0);
  EXPECT_EQ(e.Marker[3] - base, 5);
}

}  // namespace
