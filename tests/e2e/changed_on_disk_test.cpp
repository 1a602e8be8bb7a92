// Another program replaces the file while the editor runs: saving asks
// before it overwrites that, and once saved the file is the editor's again.
// What the editor itself writes over the file is no change to ask about.
#include <gtest/gtest.h>

#include <cstdio>

#include "terminal_session.h"

namespace e2e {
namespace {

TEST(ChangedOnDisk, SavingAsksAndNoLeavesTheirText) {
  Session s(kXterm);
  s.WriteFile("memo.txt", "old text\r\n");
  s.Start({"memo.txt"});
  ASSERT_TRUE(s.WaitFor(1, 0, "old text")) << s.Screen();
  s.Send("new ");
  ASSERT_TRUE(s.WaitFor(1, 0, "new old text")) << s.Screen();
  // As a program that saves through a new file does.
  s.WriteFile("memo.tmp", "their text\r\n");
  ASSERT_EQ(std::rename((s.dir() + "/memo.tmp").c_str(), (s.dir() + "/memo.txt").c_str()), 0);

  s.Send("\x1bx");  // Alt-X
  ASSERT_TRUE(s.WaitFor(0, 0, "File changed on disk. Overwrite? (y/n)")) << s.Screen();
  s.Send("n");
  ASSERT_TRUE(s.WaitFor(0, 6, "Line ")) << "back to editing\n" << s.Screen();
  EXPECT_EQ(s.ReadFile("memo.txt"), "their text\r\n");

  s.Send("\n");  // Ctrl-Enter
  ASSERT_TRUE(s.WaitFor(0, 0, "File changed on disk. Overwrite? (y/n)")) << s.Screen();
  s.Send("y");
  ASSERT_TRUE(s.WaitForFile("memo.txt", "new old text\r\n\x1A")) << s.Screen();
  ASSERT_TRUE(s.WaitFor(0, 6, "Line ")) << s.Screen();
  s.Send("x\x1bx");  // saved by the editor itself: no question now
  EXPECT_EQ(s.WaitExit(), 0) << s.Screen();
  EXPECT_EQ(s.ReadFile("memo.txt"), "new xold text\r\n\x1A");
}

// A block written over the edited file (^K^W, Y to "Overwrite old"), then
// Alt-X: the save asks nothing and the file holds the whole text.
TEST(ChangedOnDisk, ABlockWrittenOverTheFileIsTheEditorsOwn) {
  Session s(kXterm);
  s.WriteFile("memo.txt", "old text\r\nsecond\r\n\x1A");
  s.Start({"memo.txt"});
  ASSERT_TRUE(s.WaitFor(1, 0, "old text")) << s.Screen();
  s.Send("new ");
  s.Press(Key::kHome);
  s.Send("\x0b\x02");  // the block: the first line
  s.Press(Key::kDown);
  s.Send("\x0b\x0b\x0b\x17");
  ASSERT_TRUE(s.WaitFor(0, 0, "Write block to file: ")) << s.Screen();
  s.Send("memo.txt\r");
  ASSERT_TRUE(s.WaitFor(0, 0, "Overwrite old " + DosName(s, "MEMO.TXT") + " (Y/N)? ")) << s.Screen();
  s.Send("y");
  ASSERT_TRUE(s.WaitForFile("memo.txt", "new old text\r\n\x1A")) << s.Screen();
  ASSERT_TRUE(s.WaitFor(0, 6, "Line ")) << s.Screen();
  s.Send("\x1bx");  // Alt-X
  EXPECT_EQ(s.WaitExit(), 0) << s.Screen();
  EXPECT_EQ(s.ReadFile("memo.txt"), "new old text\r\nsecond\r\n\x1A");
}

}  // namespace
}  // namespace e2e
