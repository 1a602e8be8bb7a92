// A block over several lines in a real terminal: marked, copied, moved,
// written to a file, read back elsewhere and printed through a stand-in
// spooler; the edited file, the block file and the print job are checked
// byte for byte.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "feature_steps.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

class Blocks : public Feature {};

// A spooler that puts each job it is given whole in a file of its own,
// named *.job once complete.
constexpr const char* kJobFileSpooler =
    "part=$(mktemp \"$spool/part.XXXXXX\") || exit 1\n"
    "cat > \"$part\"\n"
    "mv \"$part\" \"$part.job\"\n";

std::vector<std::string> Jobs(const std::string& spool) {
  std::vector<std::string> jobs;
  for (const auto& f : fs::directory_iterator(spool)) {
    if (f.path().extension() != ".job") continue;
    std::ifstream in(f.path(), std::ios::binary);
    jobs.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return jobs;
}

TEST_P(Blocks, MarkCopyMoveWriteReadAndPrint) {
  Session s(GetParam());
  const std::string spool = InstallSpooler(s, kJobFileSpooler);
  s.WriteFile("memo.txt", "alpha\r\nbravo\r\ncharlie\r\ndelta\r\necho\r\nfoxtrot\r\ngolf\r\n\x1a");
  s.Start({"memo.txt"});
  ASSERT_TRUE(s.WaitFor(7, 0, "golf")) << s.Screen();
  const Look block = PcLook(0x03, colours()), normal = PcLook(0x0E, colours());

  // From the a of bravo to the l of delta, not included.
  s.Press(Key::kDown);
  s.Press(Key::kRight);
  s.Press(Key::kRight);
  ASSERT_TRUE(CursorAt(s, {2, 3, 2}));
  s.Send("\x0b\x02");
  s.Press(Key::kDown);
  s.Press(Key::kDown);
  ASSERT_TRUE(CursorAt(s, {4, 3, 4}));
  s.Send("\x0b\x0b");
  ASSERT_TRUE(CursorAt(s, {4, 3, 4}));
  const struct {
    int row, col;
    bool in_block;
  } cells[] = {{2, 1, false}, {2, 2, true}, {3, 0, true}, {4, 1, true}, {4, 2, false}};
  // The rows inside the block are repainted first; those outside it
  // must then still be plain.
  for (const auto& c : cells) {
    if (c.in_block) {
      EXPECT_TRUE(LooksSo(s, c.row, c.col, block));
    }
  }
  for (const auto& c : cells) {
    if (!c.in_block) {
      EXPECT_EQ(LookOf(s.At(c.row, c.col)), normal) << c.row << "," << c.col << "\n" << s.Screen();
    }
  }

  // Copied into golf: the copy becomes the block.
  for (int i = 0; i < 3; ++i) s.Press(Key::kDown);
  ASSERT_TRUE(CursorAt(s, {7, 3, 7}));
  s.Send("\x0b\x03");
  ASSERT_TRUE(s.WaitFor(9, 0, "delf")) << s.Screen();
  EXPECT_EQ(s.Row(7), "goavo");
  EXPECT_EQ(s.Row(8), "charlie");
  ASSERT_TRUE(CursorAt(s, {7, 3, 7}));
  EXPECT_TRUE(LooksSo(s, 2, 2, normal)) << "the old place is no longer marked";
  EXPECT_TRUE(LooksSo(s, 7, 2, block));

  // The copy moved to the start of the text.
  s.Send("\x11\x12");
  ASSERT_TRUE(CursorAt(s, {1, 1, 1}));
  s.Send("\x0b\x16");
  ASSERT_TRUE(s.WaitFor(3, 0, "dealpha")) << s.Screen();
  EXPECT_EQ(s.Row(1), "avo");
  EXPECT_EQ(s.Row(9), "golf");
  ASSERT_TRUE(CursorAt(s, {1, 1, 1}));

  s.Send("\x0b\x17");
  ASSERT_TRUE(s.WaitFor(0, 0, "Write block to file: ")) << s.Screen();
  s.Send("piece.txt\r");
  const std::string piece = "avo\r\ncharlie\r\nde";
  EXPECT_TRUE(s.WaitForFile("piece.txt", piece + "\x1a")) << s.ReadFile("piece.txt");
  ASSERT_TRUE(CursorAt(s, {1, 1, 1}));

  // Read back into echo; the name typed for the write is offered.
  for (int i = 0; i < 6; ++i) s.Press(Key::kDown);
  s.Press(Key::kRight);
  s.Press(Key::kRight);
  ASSERT_TRUE(CursorAt(s, {7, 3, 7}));
  s.Send("\x0b\x12");
  ASSERT_TRUE(s.WaitFor(0, 0, "Read block from file: piece.txt")) << s.Screen();
  s.Press(Key::kEnter);
  ASSERT_TRUE(s.WaitFor(9, 0, "deho")) << s.Screen();
  EXPECT_EQ(s.Row(7), "ecavo");
  ASSERT_TRUE(CursorAt(s, {7, 3, 7}));
  EXPECT_TRUE(LooksSo(s, 7, 2, block)) << "what was read is the block";
  EXPECT_TRUE(LooksSo(s, 1, 0, normal));

  // The block alone is printed, as one job.
  s.Send("\x0b\x10");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (Jobs(spool).empty() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(CursorAt(s, {7, 3, 7}));

  s.Send(kAltX);
  ASSERT_EQ(s.WaitExit(), 0) << s.Screen();
  EXPECT_EQ(Jobs(spool), std::vector<std::string>{piece});
  EXPECT_EQ(s.ReadFile("piece.txt"), piece + "\x1a");
  EXPECT_EQ(s.ReadFile("memo.txt"),
            "avo\r\ncharlie\r\ndealpha\r\nbravo\r\ncharlie\r\ndelta\r\necavo\r\ncharlie\r\ndeho\r\nfoxtrot\r\n"
            "golf\r\n\x1a");
}

// A copy made with the cursor behind a line's end puts blanks in front of
// it, and the copied line keeps them until a scroll visits it: the lines
// behind it move back, and the cursor's line moves with them.
TEST_P(Blocks, CopyBehindTheLineEndThenScrollKeepsTheText) {
  Session s(GetParam());
  s.WriteFile("memo.txt", "abcdefghijkl\r\nfour five\r\n");
  s.Start({"memo.txt"});
  ASSERT_TRUE(s.WaitFor(1, 0, "abcdefghijkl")) << s.Screen();
  s.Press(Key::kEnd);
  ASSERT_TRUE(CursorAt(s, {1, 13, 1}));
  s.Press(Key::kDown);
  ASSERT_TRUE(CursorAt(s, {2, 13, 2}));
  s.Send("\x0b\x0b");  // ^K^K: the block is the text up to the cursor
  ASSERT_TRUE(LooksSo(s, 1, 0, PcLook(0x03, colours())));
  s.Send("\x0b\x03");  // ^K^C
  ASSERT_TRUE(s.WaitFor(2, 0, "four five   abcdefghijkl")) << s.Screen();
  s.Press(Key::kPageDown);
  ASSERT_TRUE(CursorAt(s, {4, 13, 1}));
  s.Send("\x17");  // ^W
  ASSERT_TRUE(CursorAt(s, {4, 13, 2}));
  EXPECT_EQ(s.Row(1), "four five");
  s.Send(kAltX);
  ASSERT_EQ(s.WaitExit(), 0) << s.Screen();
  EXPECT_EQ(s.ReadFile("memo.txt"), "abcdefghijkl\r\nfour five   abcdefghijkl\r\nfour five\r\n\x1a");
}

// In a folder so deep that a block file's full path would be longer than
// 255 characters, ^K^W and ^K^R say that the name cannot be used, as for
// any other such name, and offer it again.
TEST_P(Blocks, PathTooLongToUseIsReported) {
  Session s(GetParam());
  // "C:" and the folder take 240 characters, so "\m" fits and the block
  // file's name does not.
  std::string deep = fs::canonical(s.dir()).string();
  while (deep.size() < 238) deep += "/" + std::string(std::min<size_t>(100, 237 - deep.size()), 'd');
  fs::create_directories(deep);
  ASSERT_EQ(2 + deep.size(), 240u);
  std::ofstream(deep + "/m") << "alpha\r\n";
  s.StartProgram({"/bin/sh", "-c", "cd \"$1\" && exec \"$2\" m", "sh", deep, NORVILE_BINARY});
  ASSERT_TRUE(s.WaitFor(1, 0, "alpha")) << s.Screen();
  const std::string name = "a-block-file-name-of-some-length.txt";

  s.Send("\x0b\x02");
  s.Press(Key::kEnd);
  s.Send("\x0b\x0b\x0b\x17" + name + "\r");
  EXPECT_TRUE(s.WaitFor(0, 0, "Unable to create A-BLOCK-FILE-NAME-OF-SOME-LENGTH.TXT. Press <ESC>")) << s.Screen();
  s.Press(Key::kEscape);
  EXPECT_TRUE(s.WaitFor(0, 0, "Write block to file: " + name)) << s.Screen();
  s.Send("\x15");  // ^U ends the command
  ASSERT_TRUE(s.WaitFor(0, 0, "*** INTERRUPTED")) << s.Screen();
  s.Press(Key::kEscape);
  ASSERT_TRUE(CursorAt(s, {1, 6, 1}));
  s.Send("\x0b\x12\r");
  EXPECT_TRUE(s.WaitFor(0, 0, "File A-BLOCK-FILE-NAME-OF-SOME-LENGTH.TXT not found. Press <ESC>")) << s.Screen();
  s.Press(Key::kEscape);
  EXPECT_TRUE(s.WaitFor(0, 0, "Read block from file: " + name)) << s.Screen();
  s.Send("\x15");
  ASSERT_TRUE(s.WaitFor(0, 0, "*** INTERRUPTED")) << s.Screen();
  s.Press(Key::kEscape);
  ASSERT_TRUE(CursorAt(s, {1, 6, 1}));
  s.Send(kAltX);
  ASSERT_EQ(s.WaitExit(), 0) << s.Screen();
  EXPECT_EQ(std::distance(fs::directory_iterator(deep), fs::directory_iterator()), 1) << "only m is there";
}

INSTANTIATE_TEST_SUITE_P(Terminals, Blocks, kBothEmulators, KindName<::testing::TestParamInfo<TerminalKind>>);

}  // namespace
}  // namespace e2e
