// Undo and redo in a real terminal: a deleted block of 40 lines comes back
// and goes again, and a replace of every e in the benchmark's text is
// taken back with one key; the saved file shows what stands.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "feature_steps.h"

namespace e2e {
namespace {

class Undo : public Feature {};

// ^U undoes and ^Q^U redoes, sent as the raw control bytes.
constexpr const char* kUndo = "\x15";
constexpr const char* kRedo = "\x11\x15";

std::string Line(int n) { return "line " + std::to_string(n) + " of the text"; }

TEST_P(Undo, ADeletedBlockOfFortyLinesComesBackAndGoesAgain) {
  Session s(GetParam());
  std::string text, without;
  for (int i = 1; i <= 60; ++i) {
    text += Line(i) + "\r\n";
    if (i < 5 || i > 44) without += Line(i) + "\r\n";
  }
  s.WriteFile("memo.txt", text + "\x1a");
  s.Start({"memo.txt"});
  ASSERT_TRUE(s.WaitFor(1, 0, Line(1))) << s.Screen();
  // Lines 5 to 44 are the block.
  s.Send(std::string(4, '\x18') + "\x0b\x02" + std::string(40, '\x18') + "\x0b\x0b");
  ASSERT_TRUE(s.WaitFor(0, 6, "Line 45")) << s.Screen();
  const std::string above = s.Row(22);
  ASSERT_EQ(above, Line(44));
  s.Send("\x0b\x19");
  ASSERT_TRUE(s.WaitFor(0, 6, "Line 5 ")) << s.Screen();
  // The wait before this saw only the status line, so the text rows are polled too.
  EXPECT_TRUE(Eventually([&] { return s.Screen().find(Line(44)) == std::string::npos; })) << s.Screen();
  s.Send(kUndo);
  ASSERT_TRUE(s.WaitFor(0, 6, "Line 45")) << "the cursor is back where the block was deleted\n" << s.Screen();
  EXPECT_TRUE(s.WaitFor(22, 0, Line(44))) << "the window is back as it was\n" << s.Screen();
  s.Send(kRedo);
  ASSERT_TRUE(s.WaitFor(0, 6, "Line 5 ")) << s.Screen();
  s.Send(kUndo);
  ASSERT_TRUE(s.WaitFor(22, 0, Line(44))) << s.Screen();
  // The last step is a redo, so the saved file must lack the block.
  s.Send(kRedo);
  ASSERT_TRUE(s.WaitFor(0, 6, "Line 5 ")) << s.Screen();
  s.Send(kAltX);
  ASSERT_EQ(s.WaitExit(), 0) << s.Screen();
  EXPECT_EQ(s.ReadFile("memo.txt"), without + "\x1a");
}

TEST_P(Undo, AReplaceOfEveryEIsTakenBackInOneStep) {
  Session s(GetParam());
  // The process id keeps test processes running at the same time off each other's sample.
  const std::string path = "/tmp/norvile-undo-sample-" + std::to_string(::getpid()) + ".txt";
  ASSERT_EQ(std::system(("python3 " NORVILE_SOURCE_DIR "/bench/pty/sample_text.py " + path).c_str()), 0);
  std::string text;
  {
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
    std::fclose(f);
    std::remove(path.c_str());
  }
  // The line numbers awaited below hold only for this very sample.
  ASSERT_EQ(text.size(), 59000u);
  const std::string first = text.substr(0, text.find('\r'));
  std::string replaced = first;
  for (char& c : replaced)
    if (c == 'e') c = 'o';
  s.WriteFile("memo.txt", text + "\x1a");
  s.Start({"memo.txt"});
  ASSERT_TRUE(s.WaitFor(1, 0, first)) << s.Screen();
  // ^Q^A asks for the text to find, its replacement and the options: G takes the whole text, N
  // replaces without asking. The literal is split because "\x01e" would be read as one character,
  // 1Eh.
  s.Send(
      "\x11\x01"
      "e\r"
      "o\r"
      "GN\r");
  ASSERT_TRUE(s.WaitFor(0, 6, "Line 952", 20000)) << s.Screen();
  // ^Q^R goes to the top, where the first line shows its replaced letters.
  s.Send("\x11\x12");
  ASSERT_TRUE(s.WaitFor(1, 0, replaced)) << s.Screen();
  s.Send("\x11\x03");  // to the end, away from the first line again
  ASSERT_TRUE(s.WaitFor(0, 6, "Line 953")) << s.Screen();
  s.Send(kUndo);
  ASSERT_TRUE(s.WaitFor(1, 0, first)) << "back at the start of the replace\n" << s.Screen();
  s.Send(kRedo);
  ASSERT_TRUE(s.WaitFor(0, 6, "Line 953")) << "where the undo was typed\n" << s.Screen();
  // Ending on an undo makes the original bytes the ones saved.
  s.Send(kUndo);
  ASSERT_TRUE(s.WaitFor(1, 0, first)) << s.Screen();
  s.Send(kAltX);
  ASSERT_EQ(s.WaitExit(10000), 0) << s.Screen();
  EXPECT_EQ(s.ReadFile("memo.txt"), text + "\x1a") << "one undo gave back all 12,205 e";
}

INSTANTIATE_TEST_SUITE_P(Terminals, Undo, kBothEmulators, KindName<::testing::TestParamInfo<TerminalKind>>);

}  // namespace
}  // namespace e2e
