// InitEditor's set-up of the descriptor and its records, and the entry
// protocol's change between relative and absolute text positions.
#include <gtest/gtest.h>

#include <cstring>

#include "editor/interface/setup.h"
#include "engine/fixture.h"

namespace {

// Stands in as the host's idle callback where a test needs a non-null one that does nothing.
void Idle(uint16_t, uint16_t) {}

// One adapter with the video mode and retrace flag that InitEditor must record for it.
struct VideoCase {
  const char* what;
  pc::Adapter adapter;
  int start_mode;  // -1: the adapter's own
  uint8_t mode;
  uint8_t retrace;
};

void PrintTo(const VideoCase& c, std::ostream* os) { *os << c.what; }

class VideoSetUp : public ::testing::TestWithParam<VideoCase> {};

TEST_P(VideoSetUp, RetraceWaitOnlyWithoutAnActiveEga) {
  const VideoCase& c = GetParam();
  rig::Rig r(c.adapter);
  // The mode must be set before InitEditor runs, since the screen record is expected to show it:
  // the CGA started in mode 2 is recorded as 2, not 3.
  if (c.start_mode >= 0) r.pc().SetVideoMode(static_cast<uint8_t>(c.start_mode));
  norvile::HostDescriptor desc;
  ASSERT_EQ(norvile::InitEditor(desc, 65504, 0, 0, 24, 79, 3, "", kTestExitKeys, Idle), 0);
  EXPECT_EQ(desc.d.SetupPtr->Screen->VideoMode, c.mode);
  EXPECT_EQ(desc.d.SetupPtr->Screen->Retrace, c.retrace);
}

// FFh is expected only where a CGA drives the screen, also when an idle EGA sits beside it. The
// MDA and both active EGA set-ups give 00h.
INSTANTIATE_TEST_SUITE_P(Adapters, VideoSetUp,
                         ::testing::Values(VideoCase{"Mda", pc::Adapter::kMda, -1, 7, 0x00},
                                           VideoCase{"CgaColour", pc::Adapter::kCga, -1, 3, 0xFF},
                                           VideoCase{"CgaBlackWhite", pc::Adapter::kCga, 2, 2, 0xFF},
                                           VideoCase{"Ega", pc::Adapter::kEga, -1, 3, 0x00},
                                           VideoCase{"EgaMono", pc::Adapter::kEgaMono, -1, 7, 0x00},
                                           VideoCase{"CgaBesideIdleEga", pc::Adapter::kCgaWithIdleEga, -1, 3, 0xFF}),
                         [](const auto& param_info) { return std::string(param_info.param.what); });

TEST(InitEditor, FillsEveryFieldForTheDriversRun) {
  rig::Rig r;
  norvile::HostDescriptor desc;
  // With every byte preset to AAh, a checked field that InitEditor forgot to set cannot pass by
  // happening to be zero.
  std::memset(&desc, 0xAA, sizeof desc);
  ASSERT_EQ(norvile::InitEditor(desc, 65504, 0, 0, 24, 79, 3, "", kTestExitKeys, Idle), 0);
  const norvile::EditorDescriptor& d = desc.d;
  EXPECT_EQ(d.WinLeft, 0);
  EXPECT_EQ(d.WinTop, 0);
  EXPECT_EQ(d.WinRight, 79);
  EXPECT_EQ(d.WinBottom, 24);
  EXPECT_EQ(d.BufferSize, 65504);
  EXPECT_EQ(d.EditOptions, 3);
  EXPECT_EQ(d.TextBase, 0x17CD);
  EXPECT_EQ(d.TextSeg, d.BufferSeg);
  // Counted from TextBase: 17CDh is 6093, and 6093 + 59410 = 65503, the last offset in the
  // 65504-byte buffer. A text of full length therefore still has room for the zero byte after it.
  EXPECT_EQ(d.TextLimit, 59410);
  // TextEnd and the block come back from Init rebased by the new TextBase;
  // the load and Reset set them.
  EXPECT_EQ(d.CursorOffset, 0);
  EXPECT_EQ(d.ModifiedFlags, 0);
  EXPECT_NE(d.IdleFunc, nullptr);
  EXPECT_EQ(d.ErrorTextFunc, nullptr);
  EXPECT_EQ(d.ExitKeysPtr, kTestExitKeys);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(d.PendingKeysPtr[i], 0) << i;
  for (int i = 0; i < 8; ++i) ASSERT_EQ(d.ErrorListPtr[i], 0) << i;
  // The buffer starts on a 16-byte boundary inside its block.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(d.BufferSeg) % 16, 0u);
  // BufferBlock is where the allocation starts; rounding up to the boundary skips at most 15
  // bytes.
  EXPECT_LT(d.BufferSeg - desc.BufferBlock, 16);

  const norvile::EditorSetup& s = *d.SetupPtr;
  EXPECT_EQ(s.unused0, 4);
  EXPECT_EQ(s.unused1, 0);
  EXPECT_EQ(s.unused2, 0x41);
  EXPECT_EQ(s.DelayFactor, 5);
  EXPECT_NE(s.InstallArea, nullptr);
  EXPECT_STREQ(s.DefaultExtension, "");
  const norvile::ScreenSetup& sc = *s.Screen;
  // Compared byte by byte with the start of the record, so the order and size of its first 19
  // bytes matter. A field inserted or widened there breaks this check.
  const uint8_t expected[] = {1,    0,    0,    79,   24,   3,    0,    0x0E, 0x06, 0x06,
                              0x70, 0x0F, 0x07, 0x07, 0x70, 0x0E, 0x06, 0x03, 0x1E};
  EXPECT_EQ(std::memcmp(&sc, expected, sizeof expected), 0);
}

TEST(InitEditor, RefusesABufferLargerThanTheHeapsLargestBlock) {
  rig::Rig r;
  // One byte less than the buffer asked for, the closest case that must be refused.
  r.pc().SetLargestFreeBlock(65503);
  norvile::HostDescriptor desc;
  std::memset(&desc, 0xAA, sizeof desc);
  EXPECT_EQ(norvile::InitEditor(desc, 65504, 0, 0, 24, 79, 3, "", kTestExitKeys, Idle), 1);
  const auto* bytes = reinterpret_cast<const uint8_t*>(&desc);
  // A refused set-up leaves the descriptor all zero, so none of the AAh bytes remain to be taken
  // for pointers.
  for (size_t i = 0; i < sizeof desc; ++i) ASSERT_EQ(bytes[i], 0) << i;
}

TEST(EntryProtocol, EngineSeesAbsolutePositionsAndTheHostRelativeOnes) {
  EditorFixture f("abcdef\r\n");
  f.desc.d.BlockBegin = 2;
  f.desc.d.BlockEnd = 5;
  // Only registered here; the function runs inside f.Edit below, while the engine holds positions
  // with TextBase added. The block start 2 is then 17CDh + 2 = 17CFh.
  f.rig.Then([&] {
    const norvile::Engine& e = f.engine();
    EXPECT_EQ(e.d.TextBase, 0x17CD);
    EXPECT_EQ(e.BlockBegin.value(), 0x17CD + 2);
    EXPECT_EQ(e.BlockEnd.value(), 0x17CD + 5);
    EXPECT_EQ(e.TextLimit.value(), 0x17CD + 59410);
    EXPECT_EQ(e.TextEnd.value(), 0x17CD + 8 + 1);  // with the CR LF the edit appends
  });
  ASSERT_EQ(f.Edit("<Right><Right><Right><Esc>"), 1);
  EXPECT_EQ(f.desc.d.BlockBegin, 2);
  EXPECT_EQ(f.desc.d.BlockEnd, 5);
  EXPECT_EQ(f.desc.d.TextLimit, 59410);
  // Back to the length of "abcdef" with its CR LF, although the engine's end stood one further on
  // during the edit.
  EXPECT_EQ(f.desc.d.TextEnd, 8);
  EXPECT_EQ(f.desc.d.CursorOffset, 3);
  EXPECT_EQ(f.desc.d.TextBase, 0x17CD);
}

}  // namespace
