// What the window shows: text rows, the cursor row, block highlight,
// horizontal scrolling and the status line.
#include <gtest/gtest.h>

#include "case_names.h"
#include "fixture.h"

namespace {

constexpr uint8_t kNormalAttr = 0x0E, kHighlightAttr = 0x06, kBlockAttr = 0x03;

TEST(Rows, TabsControlCharactersAndHighBytes) {
  // The literal is split after \x07 because a hex escape takes in every hex digit that follows, so
  // "\x07b" would be read as one character.
  EditorFixture f(
      "x\r\n\t\t|\r\na\x07"
      "b\xFF\xE9\r\n");
  f.Edit("");
  EXPECT_EQ(f.Row(2), "                |");
  // Byte 0x07 is drawn as the letter 0x40 above it, G, in the highlight colour. 0xFF appears as
  // character 1 and 0xE9 unchanged.
  EXPECT_EQ(f.Row(3), "aGb\x01\xE9");
  EXPECT_EQ(f.Attr(3, 1), kHighlightAttr);
  EXPECT_EQ(f.Attr(3, 0), kNormalAttr);
  EXPECT_EQ(f.Row(4), "");  // rows below the text are blank
  EXPECT_EQ(f.Attr(10, 5), kNormalAttr);
}

TEST(Rows, BlockHighlightUpToTheRowEndWhenItCoversTheCR) {
  EditorFixture f("top\r\nabc\r\ndef\r\nghi\r\n");
  f.desc.d.EditOptions |= norvile::OptBlockShown;
  // Offsets count from 0 at the text's start and include each CR LF: "abc" starts at 5, "def" at
  // 10. The end offset is exclusive.
  f.desc.d.BlockBegin = 6;  // "bc" of the second line, its CR LF, "def" ...
  f.desc.d.BlockEnd = 12;   // ... up to before "f"
  f.Edit("");
  EXPECT_EQ(f.Attr(2, 0), kNormalAttr);
  EXPECT_EQ(f.Attr(2, 1), kBlockAttr);
  EXPECT_EQ(f.Attr(2, 79), kBlockAttr);  // the CR is in the block
  EXPECT_EQ(f.Attr(3, 1), kBlockAttr);
  EXPECT_EQ(f.Attr(3, 2), kNormalAttr);
  EXPECT_EQ(f.Attr(3, 79), kNormalAttr);
  EditorFixture g("top\r\nabc\r\ndef\r\nghi\r\n");
  g.desc.d.BlockBegin = 6;
  g.desc.d.BlockEnd = 12;
  g.Edit("");
  EXPECT_EQ(g.Attr(2, 1), kNormalAttr);  // not shown: no highlight
}

TEST(Rows, HorizontalScrollFollowsTheCursor) {
  std::string line;
  for (int i = 0; i < 100; ++i) line += static_cast<char>('a' + i % 26);
  EditorFixture f("\t" + line + "\r\n" + "\tx\r\n");
  f.rig.Type("<Down><End><Up><End>");
  // Runs inside Edit, once the keys above are handled and before <Home>, because <Home> resets the
  // scroll that is checked here.
  f.rig.Then([&] {
    // The cursor sits in the next-to-last window column.
    EXPECT_EQ(f.engine().CursorCol, 78);
    // The tab fills columns 0 to 7 and the 100 letters 8 to 107, so <End> puts the cursor on
    // column 108. Window column 0 then shows text column 30, which is letter 30 - 8 = 22.
    EXPECT_EQ(f.engine().HScroll, 108 - 78);
    EXPECT_EQ(f.Row(1), line.substr(22, 78));
  });
  f.Edit("<Home>");
  EXPECT_EQ(f.engine().HScroll, 0);
  EXPECT_EQ(f.Row(2), "        x");
}

TEST(Rows, TabReachingIntoTheWindowShowsItsVisiblePart) {
  EditorFixture f("\t\tx\r\n" + std::string(50, 'a') + "\r\n");
  f.desc.d.WinRight = 40;  // 41 columns: the end of the second line scrolls by 11
  f.Edit("<Down><End>");
  // The cursor stops in window column 39, so column 50 needs a scroll of 11. The tabs cover
  // columns 0 to 15, which leaves five blanks before the x.
  EXPECT_EQ(f.engine().HScroll, 11);
  EXPECT_EQ(f.Row(1), "     x");
}

TEST(StatusLine, FixedPartColumnAndLine) {
  std::string text;
  for (int i = 0; i < 300; ++i) text += "l\r\n";
  EditorFixture f(text);
  f.Edit("^C^C<Right>");
  const std::string row = f.Row(0);
  EXPECT_EQ(row.substr(6, 5), "Line ");
  EXPECT_EQ(row.substr(11, 5), "47   ");
  EXPECT_EQ(row.substr(16, 4), "Col ");
  EXPECT_EQ(row.substr(20, 3), "2  ");
  EXPECT_EQ(row.substr(24, 6), "Insert");
  EXPECT_EQ(row.substr(31, 6), "Indent");
  EXPECT_EQ(row.substr(42), "C:TEST.TXT");
  EXPECT_EQ(f.Attr(0, 6), kHighlightAttr);
}

TEST(StatusLine, LongFileNameEndsBeforeTheClock) {
  EditorFixture f("x\r\n");
  std::strcpy(f.desc.d.FileNamePtr, "C:\\WORK\\A-VERY-LONG-FILE-NAME-THAT-GOES-ON-AND-ON.TXT");
  f.Edit("");
  EXPECT_EQ(f.Row(0).size(), 72u);
}

struct WidthCase {
  uint8_t right;
  bool name, tab, indent;
};

void PrintTo(const WidthCase& c, std::ostream* os) { *os << "right edge " << int{c.right}; }

class NarrowWindows : public ::testing::TestWithParam<WidthCase> {};

// Options 0x0B turn on insert, indent and fixed tabs, so a missing word can only come from the
// width.
TEST_P(NarrowWindows, DropStatusWords) {
  EditorFixture f("x\r\n", pc::Adapter::kEga, 0x0B);
  f.desc.d.WinRight = GetParam().right;
  f.Edit("");
  const std::string row = f.Row(0);
  EXPECT_EQ(row.find("TEST") != std::string::npos, GetParam().name);
  EXPECT_EQ(row.find("Tab") != std::string::npos, GetParam().tab);
  EXPECT_EQ(row.find("Indent") != std::string::npos, GetParam().indent);
}

// The right edge is an inclusive column. Neighbouring values sit on both sides of each limit:
// 55/54 for the name, 40/39 for Tab, 36/35 for Indent.
INSTANTIATE_TEST_SUITE_P(Widths, NarrowWindows,
                         ::testing::Values(WidthCase{79, true, true, true}, WidthCase{55, true, true, true},
                                           WidthCase{54, false, true, true}, WidthCase{40, false, true, true},
                                           WidthCase{39, false, false, true}, WidthCase{36, false, false, true},
                                           WidthCase{35, false, false, false}),
                         testnames::Printed());

TEST(Video, MonochromeUsesItsOwnSegmentAndAttributes) {
  EditorFixture f("abc\r\n", pc::Adapter::kMda);
  f.Edit("");
  EXPECT_EQ(f.engine().VideoSeg, 0xB000);
  EXPECT_EQ(f.engine().Retrace, 0);
  EXPECT_EQ(f.Row(1), "abc");
  EXPECT_EQ(f.Attr(1, 0), 0x0E);
  EXPECT_EQ(f.Attr(0, 6), 0x06);
}

}  // namespace
