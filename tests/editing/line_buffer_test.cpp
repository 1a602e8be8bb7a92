// The line buffer: tab layout, the column limits, storing back, and the
// conversions between columns and text positions.
#include <gtest/gtest.h>

#include "editor/editing/line_buffer.h"
#include "engine/fixture.h"

namespace {

using norvile::Engine;

TEST(LineBuffer, TabsAreSpreadWithFillers) {
  StartedEngine f("ab\tx\r\n");
  Engine& e = f.engine();
  // The tab stands in column 3 and is padded with five zero bytes up to column 8, so x lands in
  // column 9. The length 11 is spelled out because a plain literal would stop at the first zero.
  EXPECT_EQ(f.LineColumns(11), std::string("ab\t\0\0\0\0\0x  ", 11));
  EXPECT_EQ(e.LoadedLineLength, 5);
  EXPECT_EQ(norvile::ContentEnd(e).value(), 10);
  // A filler column maps to the byte after its TAB.
  EXPECT_EQ(norvile::BufferToText(e, norvile::LineCol(5)), e.TextBase() + 3);
}

TEST(LineBuffer, TabAtColumnEightHasNoFiller) {
  StartedEngine f("1234567\tx\r\n\ty\r\n");
  EXPECT_EQ(f.LineColumns(9), "1234567\tx");
  // A tab in column 1 is the other extreme: it takes seven fillers, and y still starts in column
  // 9.
  StartedEngine g("\ty\r\n");
  EXPECT_EQ(g.LineColumns(9), std::string("\t\0\0\0\0\0\0\0y", 9));
}

// 248 columns still load whole. At 249 the line is split after column 242, which leaves 7
// characters for the second line.
TEST(LineBuffer, LongLinesAreBrokenBeforeColumn243) {
  const std::string ok(248, 'a');
  EditorFixture f(ok + "\r\n");
  f.Edit("");
  EXPECT_EQ(f.Row(0).find("too long"), std::string::npos);
  const std::string too_long(249, 'b');
  EditorFixture g(too_long + "\r\n");
  g.rig.Then([&] { EXPECT_EQ(g.Row(0), "Line too long - CR inserted. Press <ESC>"); });
  // The first Esc answers the message, the second leaves the editor.
  ASSERT_EQ(g.Edit("<Esc><Esc>"), 1);
  EXPECT_EQ(g.Text(), std::string(242, 'b') + "\r\n" + std::string(7, 'b') + "\r\n");
}

TEST(LineBuffer, A249ColumnLineEndedByABareLfIsTooLongToo) {
  EditorFixture f(std::string(249, 'c') + "\nnext\r\n");
  f.rig.Then([&] { EXPECT_EQ(f.Row(0), "Line too long - CR inserted. Press <ESC>"); });
  ASSERT_EQ(f.Edit("<Esc><Esc>"), 1);
  // Only the inserted break is CR LF; the second part keeps its bare LF.
  EXPECT_EQ(f.Text(), std::string(242, 'c') + "\r\n" + std::string(7, 'c') + "\nnext\r\n");
}

TEST(LineBuffer, StoreDropsTrailingBlanksAndBareLFGainsCR) {
  EditorFixture f("abc\nnext\r\n");
  // Leaving the line with Down stores it, and that is when the three typed blanks go.
  ASSERT_EQ(f.Edit("<End>   <Down><Esc>"), 1);
  EXPECT_EQ(f.Text(), "abc\r\nnext\r\n");
}

TEST(LineBuffer, NulBytesLookLikeFillersAndAreDropped) {
  EditorFixture f(std::string("a\0b\r\n", 5));
  ASSERT_EQ(f.Edit("<Right>x<Esc>"), 1);
  EXPECT_EQ(f.Text(), "axb\r\n");
}

TEST(LineBuffer, StoringAShorterLineMovesLaterPositionsBack) {
  StartedEngine f("abcdef\r\nxyz\r\n");
  Engine& e = f.engine();
  // Offset 9 is the y of the second line; three bytes fewer before it make that 6.
  e.Marker[0] = e.TextBase() + 9;
  // Column n is at Line[n], so this blanks columns 4 to 6, "def".
  std::memcpy(e.Line + 4, "   ", 3);  // "abc" is left of "abcdef"
  norvile::StoreLine(e);
  EXPECT_EQ(e.Marker[0], e.TextBase() + 6);
  // The last CR LF is the empty line the engine adds behind the text.
  EXPECT_EQ(f.EngineText(), "abc\r\nxyz\r\n\r\n");
}

TEST(LineBuffer, StoreLineToKeepsBlanksUpToTheColumn) {
  StartedEngine f("ab\r\n");
  // Column 6 itself is excluded: "ab" and three blanks fill columns 1 to 5.
  norvile::StoreLineTo(f.engine(), norvile::LineCol(6));
  EXPECT_EQ(f.EngineText(), "ab   \r\n\r\n");
}

TEST(LineBuffer, DelimitersComeFromTheInstallationArea) {
  StartedEngine f("x\r\n");
  Engine& e = f.engine();
  for (char c : std::string("<>,[].*+-/$:=(){}^#\\'; \t")) EXPECT_TRUE(norvile::IsDelimiter(e, c)) << c;
  // Zero, the value of a tab's fillers, counts as a delimiter too.
  EXPECT_TRUE(norvile::IsDelimiter(e, 0));
  EXPECT_FALSE(norvile::IsDelimiter(e, 'a'));
  EXPECT_FALSE(norvile::IsDelimiter(e, 'A'));
  EXPECT_FALSE(norvile::IsDelimiter(e, '_'));
}

}  // namespace

namespace {

// Deleting the character right after the block leaves the block as it was;
// deleting inside it shortens it by one.
TEST(LineBuffer, DeletedColumnsMoveOnlyTheBoundsBehindThem) {
  // In the third case the deleted "a" lies before the block, so both bounds move, from 1 and 3 to
  // 0 and 2.
  struct Case {
    const char* keys;
    uint16_t begin, end;
  } cases[] = {{"^K^B<Right><Right><Right>^K^K^G<Down>", 0, 3},  // 'd' after "abc"
               {"^K^B<Right><Right><Right>^K^K<Left>^G<Down>", 0, 2},
               {"<Right>^K^B<Right><Right>^K^K<Home>^G<Down>", 0, 2}};
  for (const Case& c : cases) {
    EditorFixture f("abcdef\r\nx\r\n");
    ASSERT_EQ(f.Edit(std::string(c.keys) + "<Esc>"), 1) << c.keys;
    EXPECT_EQ(f.desc.d.BlockBegin, c.begin) << c.keys;
    EXPECT_EQ(f.desc.d.BlockEnd, c.end) << c.keys;
  }
}

}  // namespace
