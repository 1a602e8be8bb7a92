// Video memory as the machine starts: blanks in light grey on black in
// every row of the text mode, in both segments, however late the program
// first looks at one and however many rows the mode gained meanwhile.
#include <gtest/gtest.h>

#include "rig.h"

namespace {

TEST(VideoMemory, EverySegmentIsBlankInTheModesRowsWhenFirstSeen) {
  for (const pc::Adapter adapter : {pc::Adapter::kEga, pc::Adapter::kMda}) {
    SCOPED_TRACE(static_cast<int>(adapter));
    rig::Rig r(adapter);
    pc::Machine& m = r.pc();
    EXPECT_EQ(m.Cell(24, 79), 0x0720);
    m.SetRows(50);
    EXPECT_EQ(m.Cell(0, 0), 0x0720);
    EXPECT_EQ(m.Cell(49, 79), 0x0720);
    EXPECT_EQ(m.Cell(50, 0), 0x0000);  // below the mode: never written
    for (const uint16_t segment : {pc::kMonoSegment, pc::kColourSegment}) {
      SCOPED_TRACE(segment);
      const uint8_t* mem = m.VideoMemory(segment);
      const size_t last = (50 * 80 - 1) * 2;
      EXPECT_EQ(mem[0], ' ');
      EXPECT_EQ(mem[1], 0x07);
      EXPECT_EQ(mem[last], ' ');
      EXPECT_EQ(mem[last + 1], 0x07);
      EXPECT_EQ(mem[last + 2], 0x00);
    }
  }
}

// A segment in use keeps what was written to it when the mode grows; the
// rows the mode gains come blank.
TEST(VideoMemory, GrowingTheModeBlanksOnlyTheRowsItGains) {
  rig::Rig r;
  pc::Machine& m = r.pc();
  m.SetCursor(24, 79);
  m.WriteCharAttr('z', 0x1E);
  m.SetRows(30);
  EXPECT_EQ(m.Cell(24, 79), 0x1E00 | 'z');
  EXPECT_EQ(m.Cell(29, 79), 0x0720);
}

}  // namespace
