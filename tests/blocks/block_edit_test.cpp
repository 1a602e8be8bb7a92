// Copying, moving and deleting the block: the text, the new bounds and the
// cursor, the cases where nothing happens, and a text without room.
#include <gtest/gtest.h>

#include "case_names.h"
#include "editor/interface/operations.h"
#include "keys.h"

namespace {

// o0 n1 e2 " "3 t4 w5 o6 CR7 LF8 t9 ... e13 CR14 LF15 f16 o17 u18 r19 CR20
const std::string kText = "one two\r\nthree\r\nfour\r\n";
// Marks "two"; the cursor is left right behind it.
const std::string kMarkTwo = Right(4) + "^K^B" + Right(3) + "^K^K";

std::string Lines(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "L" + std::string(i < 10 ? "0" : "") + std::to_string(i) + "\r\n";
  return s;
}

struct EditCase {
  const char* name;
  std::string keys;  // after kMarkTwo
  std::string text;
  int begin, end, cursor;
};
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

class CopyAndMove : public ::testing::TestWithParam<EditCase> {};

TEST_P(CopyAndMove, GiveTextBlockAndCursor) {
  const EditCase& c = GetParam();
  EditorFixture f(kText);
  ASSERT_EQ(f.Edit(kMarkTwo + c.keys + "<Esc>"), 1);
  EXPECT_EQ(f.Text(), c.text);
  EXPECT_EQ(f.desc.d.BlockBegin, c.begin);
  EXPECT_EQ(f.desc.d.BlockEnd, c.end);
  EXPECT_EQ(f.desc.d.CursorOffset, c.cursor);
  EXPECT_TRUE(BlockShown(f));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CopyAndMove,
    ::testing::Values(
        EditCase{"CopyBefore", "<Home>^K^C", "twoone two\r\nthree\r\nfour\r\n", 0, 3, 0},
        // The copy stands in front of the old text, which now shows twice.
        EditCase{"CopyOnFirstCharacter", Repeat("<Left>", 3) + "^K^C", "one twotwo\r\nthree\r\nfour\r\n", 4, 7, 4},
        EditCase{"CopyRightBehind", "^K^C", "one twotwo\r\nthree\r\nfour\r\n", 7, 10, 7},
        EditCase{"CopyOneInsideDoesNothing", "<Left><Left>^K^C", kText, 4, 7, 5},
        // Blanks up to the cursor column, then the block.
        EditCase{"CopyBeyondLineEnd", "<Down><End><Right><Right>^K^C", "one two\r\nthree  two\r\nfour\r\n", 16, 19, 16},
        EditCase{"CopyToAnotherLine", "<Down><Down><Home>^K^C", "one two\r\nthree\r\ntwofour\r\n", 16, 19, 16},
        // The cursor's line is stored again at the end: its trailing blank goes.
        EditCase{"MoveBefore", "<Home>^K^V", "twoone\r\nthree\r\nfour\r\n", 0, 3, 0},
        EditCase{"MoveAfter", "<Down><Down><Home><Right><Right>^K^V", "one \r\nthree\r\nfotwour\r\n", 15, 18, 15},
        EditCase{"MoveBeyondLineEnd", "<Down><End><Right><Right>^K^V", "one \r\nthree  two\r\nfour\r\n", 13, 16, 13},
        // Onto itself: the text stays, the block becomes empty at the cursor.
        EditCase{"MoveOnFirstCharacter", Repeat("<Left>", 3) + "^K^V", kText, 4, 4, 4},
        EditCase{"MoveRightBehind", "^K^V", kText, 4, 7, 4},
        EditCase{"MoveOneInsideDoesNothing", "<Left>^K^V", kText, 4, 7, 6}),
    ByName());

TEST(CopyAndMove, MultiLineBlockMovesWithItsLineEnds) {
  EditorFixture f(Lines(4));  // L00 L01 L02 L03, 5 bytes a line
  ASSERT_EQ(f.Edit("<Down>^K^B<Down><Down>^K^K<Right>^K^V<Esc>"), 1);
  EXPECT_EQ(f.Text(), "L00\r\nLL01\r\nL02\r\n03\r\n");
  EXPECT_EQ(f.desc.d.BlockBegin, 6);
  EXPECT_EQ(f.desc.d.BlockEnd, 16);
}

// A copy to a cursor behind the line's end pads that line with blanks up
// to the cursor, and the block takes them in: the copy's last line keeps
// them until a line move visits it and the store drops them. The lines
// behind it move back then, the cursor's line with them, however the
// window goes on.
class CopyBehindTheLineEnd : public ::testing::TestWithParam<std::string> {};

TEST_P(CopyBehindTheLineEnd, ThenScrollingKeepsTheText) {
  EditorFixture f("abcdefghijkl\r\nfour five\r\n");
  ASSERT_EQ(f.Edit("<End><Down>^K^K^K^C<PgDn>" + GetParam() + "<Alt-X>"), 2);
  EXPECT_EQ(f.Text(), "abcdefghijkl\r\nfour five   abcdefghijkl\r\nfour five\r\n");
}

INSTANTIATE_TEST_SUITE_P(Cases, CopyBehindTheLineEnd, ::testing::Values("^W", "^W<PgDn>", "^W^W^W"),
                         testnames::Spelled());

// Keys after which a block command must change nothing at all.
class NoUsableBlock : public ::testing::TestWithParam<std::string> {};

TEST_P(NoUsableBlock, LeavesEverything) {
  EditorFixture f(kText);
  ASSERT_EQ(f.Edit(GetParam() + "<Esc>"), 1);
  EXPECT_EQ(f.Text(), kText);
  EXPECT_FALSE(norvile::TextModified(f.desc));
  EXPECT_EQ(f.desc.d.CursorOffset, 0);
}

std::vector<std::string> NoUsableBlockKeys() {
  const std::string reversed = Right(4) + "^K^K" + Right(3) + "^K^B<Home>";
  const std::string hidden = kMarkTwo + "^K^H<Home>";
  const std::string empty = Right(4) + "^K^B^K^K<Home>";
  std::vector<std::string> v;
  for (const char* command : {"^K^C", "^K^V", "^K^Y"}) {
    v.push_back(reversed + command);
    v.push_back(hidden + command);
  }
  v.push_back(empty + "^K^C");
  v.push_back(empty + "^K^V");
  return v;
}

// Named after what keeps the block from use, and the command.
std::string NoUsableBlockName(const ::testing::TestParamInfo<std::string>& info) {
  const std::string& keys = info.param;
  const char* why = keys.find("^K^H") != std::string::npos       ? "Hidden"
                    : keys.find("^K^B^K^K") != std::string::npos ? "Empty"
                                                                 : "Reversed";
  const char* command = keys.ends_with("^K^C") ? "Copy" : keys.ends_with("^K^V") ? "Move" : "Delete";
  return std::string(why) + command;
}

INSTANTIATE_TEST_SUITE_P(Cases, NoUsableBlock, ::testing::ValuesIn(NoUsableBlockKeys()), NoUsableBlockName);

// a0 a1 a2 CR3 LF4 b5 .. CR8 LF9 c10 .. CR13 LF14 d15 .. CR18 LF19
const std::string kFourLines = "aaa\r\nbbb\r\nccc\r\nddd\r\n";

struct DeleteCase {
  const char* name;
  std::string keys;
  std::string text;
  int block, cursor;  // the block is empty afterwards
};
void PrintTo(const DeleteCase& c, std::ostream* os) { *os << c.name; }

class DeleteBlock : public ::testing::TestWithParam<DeleteCase> {};

TEST_P(DeleteBlock, EndsWithAnEmptyShownBlock) {
  const DeleteCase& c = GetParam();
  EditorFixture f(kFourLines);
  ASSERT_EQ(f.Edit(c.keys + "<Esc>"), 1);
  EXPECT_EQ(f.Text(), c.text);
  EXPECT_EQ(f.desc.d.BlockBegin, c.block);
  EXPECT_EQ(f.desc.d.BlockEnd, c.block);
  EXPECT_EQ(f.desc.d.CursorOffset, c.cursor);
  EXPECT_TRUE(BlockShown(f));
  EXPECT_TRUE(norvile::TextModified(f.desc));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DeleteBlock,
    ::testing::Values(
        // The cursor goes to the block's first line, keeping its column.
        DeleteCase{"SeveralLines", "<Right>^K^B<Down><Down>^K^K<Right>^K^Y", "acc\r\nddd\r\n", 0, 2},
        DeleteCase{"EmptyShownBlockOnlyMovesTheCursor", "<Down><Right>^K^B^K^K<Down><Down>^K^Y", kFourLines, 5, 6},
        // ^Q^P goes back to the line the cursor was in ...
        DeleteCase{"PreviousPositionBehindTheBlock", "<Right>^K^B<Down>^K^K<Down><Down>^K^Y^Q^P",
                   "abb\r\nccc\r\nddd\r\n", 0, 11},
        // ... or, when that line began in the deleted text, to the block's line.
        DeleteCase{"PreviousPositionInsideTheBlock", "<Right>^K^B<Down><Down>^K^K<Up><Right>^K^Y^Q^P", "acc\r\nddd\r\n",
                   0, 2}),
    ByName());

TEST(DeleteBlock, WindowComesBackToTheBlocksLine) {
  EditorFixture f(Lines(60));
  // From line 2 to line 50, with the cursor on line 50 at the window's foot.
  f.rig.Type("<Down><Down>^K^B" + Down(48) + "^K^K^K^Y");
  f.rig.Then([&] {
    EXPECT_EQ(f.Row(1), "L50");
    EXPECT_EQ(f.Row(2), "L51");
    EXPECT_EQ(f.engine().CursorRow, 1);
  });
  ASSERT_EQ(f.Edit("<Esc>"), 1);
  EXPECT_EQ(f.Text(), Lines(2) + Lines(60).substr(250));
}

TEST(CopyAndMove, MoveWithTheWindowTopInsideTheBlock) {
  EditorFixture f(Lines(60));
  // Lines 20 to 49; the cursor goes to line 55, so the window's first line
  // lies in the block.
  f.rig.Type(Down(20) + "^K^B" + Down(30) + "^K^K" + Down(5));
  f.rig.Then([&] { ASSERT_EQ(f.Row(1), "L33"); });
  f.rig.Type("^K^V");
  f.rig.Then([&] {
    EXPECT_EQ(f.Row(1), "L50");
    EXPECT_EQ(f.Row(5), "L54");
    EXPECT_EQ(f.Row(6), "L20");
    EXPECT_EQ(f.engine().CursorRow, 6);
  });
  ASSERT_EQ(f.Edit("<Esc>"), 1);
  const std::string all = Lines(60);
  EXPECT_EQ(f.Text(), all.substr(0, 100) + all.substr(250, 25) + all.substr(100, 150) + all.substr(275));
}

class NoRoom : public ::testing::TestWithParam<const char*> {};

TEST_P(NoRoom, OutOfSpaceLeavesTheText) {
  const std::string text = "0123456789abcdefghij\r\nxyz\r\n";
  // 11 bytes free while the text is edited: a 12-byte block does not fit.
  EditorFixture f(text, pc::Adapter::kEga, 3, static_cast<uint16_t>(norvile::kTextBase + 40));
  f.rig.Type("^K^B" + Right(12) + "^K^K<Down><Home>" + GetParam());
  f.rig.Then([&] { EXPECT_EQ(f.Row(0), "ERROR: Out of space. Press <ESC>"); });
  ASSERT_EQ(f.Edit("<Esc><Esc>"), 1);
  EXPECT_EQ(f.Text(), text);
  EXPECT_EQ(f.desc.d.BlockBegin, 0);
  EXPECT_EQ(f.desc.d.BlockEnd, 12);
  EXPECT_TRUE(norvile::TextModified(f.desc));
}

INSTANTIATE_TEST_SUITE_P(CopyAndMove, NoRoom, ::testing::Values("^K^C", "^K^V"), testnames::Spelled());

}  // namespace
