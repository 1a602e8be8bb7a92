// Input as a real terminal delivers it: pasted text, keys cut into pieces
// by reads or a slow line, reports the terminal sends unasked, and
// terminal types the editor cannot or must not trust.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "feature_steps.h"

namespace e2e {
namespace {

using std::chrono::milliseconds;

// The editor, then a shell that reads commands from the terminal for a
// while (killed then: it ignores a gentler end): whatever the editor
// leaves unread would run there.
std::vector<std::string> EditorThenShell(const std::string& file) {
  return {"/bin/sh", "-c", "\"$0\" \"$1\"; timeout --foreground -s KILL 3 sh", NORVILE_BINARY, file};
}
constexpr int kShellKilled = 128 + 9;

// Each byte of s in a memo as typed: e acute is 82h, a line end CR LF.
std::string AsMemo(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s.compare(i, 2, "\xc3\xa9") == 0) {
      out += '\x82';
      ++i;
    } else if (s[i] == '\r') {
      out += "\r\n";
    } else {
      out += s[i];
    }
  }
  return out;
}

class Pasting : public Feature {};

TEST_P(Pasting, CommandsAndShellLinesAreTextAndNothingIsLeftForTheShell) {
  Session s(GetParam());
  s.WriteFile("memo.txt", "");
  s.StartProgram(EditorThenShell("memo.txt"));
  ASSERT_TRUE(CursorAt(s, {1, 1, 1}));
  // Longer than one read: ^K^X would save and end, ^Q^Y delete.
  std::string text;
  for (int i = 0; i < 300; ++i) text += "save\x0b\x18 delete\x11\x19\rtouch PWNED\r";
  s.Paste(text);
  ASSERT_TRUE(CursorAt(s, {601, 1, 23}, 20000));
  s.Send(kAltX);
  EXPECT_EQ(s.WaitExit(15000), kShellKilled) << s.Screen();
  EXPECT_FALSE(s.Exists("PWNED"));
  EXPECT_EQ(s.ReadFile("memo.txt"), AsMemo(text) + "\x1a");
}

TEST_P(Pasting, TextArrivesAsItWasCopied) {
  // Lines of an odd number of bytes, so that reads cut characters.
  std::string line = "x";
  for (int j = 0; j < 40; ++j) line += "\xc3\xa9";
  std::string e_acute;
  for (int i = 0; i < 300; ++i) e_acute += line + "\r";
  const struct {
    const char* what;
    std::string pasted;
  } cases[] = {
      {"indented lines and TABs", "    one\r    two\r        three\rone\ttwo\tthree\r"},
      {"e acute over many reads", e_acute},
  };
  for (const auto& c : cases) {
    Session s(GetParam());
    s.WriteFile("memo.txt", "");
    s.Start({"memo.txt"});
    ASSERT_TRUE(CursorAt(s, {1, 1, 1})) << c.what;
    s.Paste(c.pasted);
    s.Send(kAltX);
    EXPECT_EQ(s.WaitExit(20000), 0) << c.what << "\n" << s.Screen();
    EXPECT_EQ(s.ReadFile("memo.txt"), AsMemo(c.pasted) + "\x1a") << c.what;
  }
}

INSTANTIATE_TEST_SUITE_P(Terminals, Pasting, kBothEmulators, KindName<::testing::TestParamInfo<TerminalKind>>);

// The rest of a paste that is still arriving when the editor ends is read
// and dropped, never left for the shell.
TEST(PasteAtTheEnd, TheRestOfAPasteIsDiscarded) {
  Session s({Emulator::kVterm, "xterm-256color", 256});
  s.WriteFile("memo.txt", "text\r\n\x1a");
  s.StartProgram(EditorThenShell("memo.txt"));
  ASSERT_TRUE(CursorAt(s, {1, 1, 1}));
  s.Send(std::string(kAltX) + "\x1b[200~touch PWNED\r");
  std::this_thread::sleep_for(milliseconds(200));
  s.Send("touch PWNED2\r\x1b[201~");
  EXPECT_EQ(s.WaitExit(15000), kShellKilled) << s.Screen();
  EXPECT_FALSE(s.Exists("PWNED"));
  EXPECT_FALSE(s.Exists("PWNED2"));
  EXPECT_EQ(s.ReadFile("memo.txt"), "text\r\n\x1a");
}

class Pieces : public Feature {};

// Keys whose bytes arrive apart are one key each; an Esc would end the
// editor at once, as the text is unchanged.
TEST_P(Pieces, AKeyInPiecesIsOneKey) {
  const struct {
    const char* what;
    std::vector<std::string> env;
    const char* stty;  // the line's settings, before the editor starts
    std::vector<std::string> pieces;
    int gap_ms;
  } cases[] = {
      {"a sequence cut after its CSI", {}, "", {"\x1b[", "B"}, 30},
      {"byte by byte on a slow line", {}, "9600", {"\x1b", "[", "B"}, 3},
      {"ESCDELAY from the last byte", {"ESCDELAY=1000"}, "", {"\x1b", "[", "B"}, 100},
  };
  for (const auto& c : cases) {
    Session s(GetParam());
    std::string text;
    for (int i = 1; i <= 9; ++i) text += "line " + std::to_string(i) + "\r\n";
    s.WriteFile("memo.txt", text + "\x1a");
    const std::string line = *c.stty ? std::string("stty ") + c.stty + " && " : "";
    s.StartProgram({"/bin/sh", "-c", line + "exec \"$0\" memo.txt", NORVILE_BINARY}, c.env);
    ASSERT_TRUE(CursorAt(s, {1, 1, 1})) << c.what;
    for (int key = 0; key < 3; ++key)
      for (const std::string& piece : c.pieces) {
        s.Send(piece);
        std::this_thread::sleep_for(milliseconds(c.gap_ms));
      }
    EXPECT_TRUE(CursorAt(s, {4, 1, 4})) << c.what;
    s.Send("Z");
    ASSERT_TRUE(s.WaitFor(4, 0, "Zline 4")) << c.what << "\n" << s.Screen();
    s.Send(kAltX);
    EXPECT_EQ(s.WaitExit(), 0) << c.what;
  }
}

// A burst of keys longer than one read, written at once: the read cuts a
// sequence.
TEST(Burst, ABurstOfPageKeysTypesNothing) {
  Session s({Emulator::kVterm, "xterm-256color", 256});
  std::string text;
  for (int i = 1; i <= 100; ++i) text += "line " + std::to_string(i) + "\r\n";
  s.WriteFile("memo.txt", text + "\x1a");
  s.Start({"memo.txt"});
  ASSERT_TRUE(CursorAt(s, {1, 1, 1}));
  std::string burst;
  for (int i = 0; i < 1500; ++i) burst += "\x1b[6~";
  s.Send(burst);
  ASSERT_TRUE(CursorAt(s, {101, 1, 1}, 20000));
  s.Send(kAltX);
  EXPECT_EQ(s.WaitExit(), 0);
  EXPECT_EQ(s.ReadFile("memo.txt"), text + "\x1a");
}

// Reports that terminals send unasked are no keys.
TEST_P(Pieces, TerminalReportsAreNotTyped) {
  Session s(GetParam());
  s.WriteFile("memo.txt", "text\r\n\x1a");
  s.Start({"memo.txt"});
  ASSERT_TRUE(CursorAt(s, {1, 1, 1}));
  s.Send("\x1b[M *%A");                         // an X10 mouse report
  s.Send("\x1b]11;rgb:0000/0000/0000\x1b\\B");  // a colour reply
  s.Send("\x1bP1$r0m\x1b\\C");                  // a DCS reply
  ASSERT_TRUE(s.WaitFor(1, 0, "ABCtext")) << s.Screen();
  s.Send(kAltX);
  EXPECT_EQ(s.WaitExit(), 0);
  EXPECT_EQ(s.ReadFile("memo.txt"), "ABCtext\r\n\x1a");
}

INSTANTIATE_TEST_SUITE_P(Terminals, Pieces, kBothEmulators, KindName<::testing::TestParamInfo<TerminalKind>>);

// A description that wraps at once, in a terminal that wraps late: the
// editor never counts on where the cursor went.
TEST(TerminalTypes, AnsiInATerminalThatWrapsLate) {
  if (!Available(Emulator::kTmux)) GTEST_SKIP() << "terminal emulator not installed";
  Session s({Emulator::kTmux, "ansi", 8});
  s.WriteFile("memo.txt", "first line\r\nsecond\r\n\x1a");
  s.Start({"memo.txt"});
  ASSERT_TRUE(CursorAt(s, {1, 1, 1}));
  const std::string status = s.Row(0);
  s.Press(Key::kEnter);
  ASSERT_TRUE(CursorAt(s, {2, 1, 2}));
  s.Press(Key::kBackspace);
  ASSERT_TRUE(CursorAt(s, {1, 1, 1}));
  EXPECT_TRUE(Eventually([&] { return s.Row(0) == status; })) << s.Screen();
  EXPECT_EQ(s.Row(1), "first line") << s.Screen();
  EXPECT_EQ(s.Row(2), "second") << s.Screen();
  s.Send(kAltX);
  EXPECT_EQ(s.WaitExit(), 0);
}

TEST(TerminalTypes, ATerminalThatCannotMoveTheCursorIsRefused) {
  Session s({Emulator::kVterm, "dumb", 0});
  s.Start({"memo.txt"});
  EXPECT_EQ(s.WaitExit(), 1);
  EXPECT_TRUE(s.WaitFor(0, 0, "norvile: terminal type dumb cannot move the cursor")) << s.Screen();
  EXPECT_FALSE(s.Exists("memo.txt"));
}

}  // namespace
}  // namespace e2e
