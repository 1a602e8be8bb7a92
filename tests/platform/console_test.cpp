// The host's console layer: start-up, output at the cursor with wrapping
// and scrolling, clearing a row's end, and extended keys.
#include <gtest/gtest.h>

#include "platform/console.h"
#include "rig.h"

namespace {

// Widens the bytes to int, so that a failed comparison prints numbers and not characters.
void Cursor(rig::Rig& r, int& row, int& col) {
  uint8_t rr, cc;
  r.pc().GetCursor(rr, cc);
  row = rr;
  col = cc;
}

// Modes 4, 6 and 13h are graphics and become 3; the text modes 0, 2 and 7 must stay as they are.
TEST(Console, StartupLeavesGraphicsModesForColourText) {
  const struct {
    pc::Adapter adapter;
    uint8_t start, after;
  } cases[] = {{pc::Adapter::kCga, 4, 3}, {pc::Adapter::kCga, 6, 3}, {pc::Adapter::kEga, 0x13, 3},
               {pc::Adapter::kCga, 2, 2}, {pc::Adapter::kCga, 0, 0}, {pc::Adapter::kMda, 7, 7}};
  for (const auto& c : cases) {
    rig::Rig r(c.adapter);
    r.pc().SetVideoMode(c.start);
    pc::console::Startup();
    EXPECT_EQ(r.pc().GetVideoMode(), c.after) << int(c.start);
  }
}

// 9Eh is 1Eh with the blink bit 80h set. Startup reads the cell once the cursor is on it, so the
// cell has to be written first.
TEST(Console, NormalAttributeComesFromTheCellUnderTheCursorWithoutBlink) {
  rig::Rig r;
  r.pc().SetCursor(3, 5);
  r.pc().WriteCharAttr('z', 0x9E);
  pc::console::Startup();
  EXPECT_EQ(pc::console::NormalAttr(), 0x1E);
  pc::console::Write('a');
  EXPECT_EQ(r.pc().CharAt(3, 5), 'a');
  EXPECT_EQ(r.pc().AttrAt(3, 5), 0x1E);
}

// "abc" from column 78 fills 78 and 79 and puts c on the next row. On row 24 the same wrap scrolls
// the screen, so "xy" ends up on row 23 and row 10's "ab" on row 9. The line end then scrolls once
// more and takes z to row 23.
TEST(Console, OutputWrapsAtColumn79AndScrollsAtTheBottom) {
  rig::Rig r;
  pc::console::Startup();
  r.pc().SetCursor(10, 78);
  pc::console::Write("abc");
  EXPECT_EQ(r.Row(10).substr(78), "ab");
  EXPECT_EQ(r.Row(11), "c");
  r.pc().SetCursor(24, 78);
  pc::console::Write("xyz");
  EXPECT_EQ(r.Row(23).substr(78), "xy");
  EXPECT_EQ(r.Row(24), "z");
  EXPECT_EQ(r.Row(9).substr(78), "ab");  // everything moved up one row
  int row, col;
  Cursor(r, row, col);
  EXPECT_EQ(row, 24);
  EXPECT_EQ(col, 1);
  pc::console::WriteLineEnd();
  Cursor(r, row, col);
  EXPECT_EQ(row, 24);
  EXPECT_EQ(col, 0);
  EXPECT_EQ(r.Row(23), "z");
}

TEST(Console, ClearToEndOfRowKeepsTheCursor) {
  rig::Rig r;
  pc::console::Startup();
  r.pc().SetCursor(2, 0);
  // 80 characters fill the row exactly and leave row 3 blank, so clearing from column 10 must keep
  // 10 of them.
  pc::console::Write(std::string(80, 'x'));
  r.pc().SetCursor(2, 10);
  pc::console::ClearToEndOfRow();
  EXPECT_EQ(r.Row(2), std::string(10, 'x'));
  EXPECT_EQ(r.Row(3), "");
  int row, col;
  Cursor(r, row, col);
  EXPECT_EQ(row, 2);
  EXPECT_EQ(col, 10);
}

// One extended key takes two reads. The first gives 0, the second the scan code, 3Bh for F1, and
// the plain key behind it must not come between them.
TEST(Console, ExtendedKeyIsZeroThenItsScanCode) {
  rig::Rig r;
  pc::console::Startup();
  r.Type("<F1>a");
  EXPECT_EQ(pc::console::ReadChar(), 0);
  EXPECT_TRUE(pc::console::KeyPressed());
  EXPECT_EQ(pc::console::ReadChar(), 0x3B);
  EXPECT_EQ(pc::console::ReadChar(), 'a');
  EXPECT_FALSE(pc::console::KeyPressed());
}

TEST(Console, CtrlBreakEndsAtTheNextWriteWithCaretC) {
  rig::Rig r;
  pc::console::Startup();
  // A key word of zero is how Ctrl-Break arrives here. The write notices it before putting out its
  // x, so the row shows only ^C.
  r.pc().PushKey(0x0000);
  r.pc().SetCursor(4, 0);
  try {
    pc::console::Write('x');
    // Reached only if Write returns instead of throwing ProgramEnd.
    FAIL() << "no end";
  } catch (pc::ProgramEnd& end) {
    EXPECT_EQ(end.code, 255);
  }
  EXPECT_EQ(r.Row(4), "^C");
}

}  // namespace
