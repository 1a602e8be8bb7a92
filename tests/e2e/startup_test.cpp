// The editor started from a shell: the title screen, and the refusals that
// end the run before the editor takes the screen.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>

#include "feature_steps.h"

namespace e2e {
namespace {

// Runs the editor in an emulated terminal and checks the screen, the exit code and the restored
// terminal modes. The tests on this fixture run once for each terminal kind listed at the end. The
// two plain tests bring their own setup, as one needs a bad terminal name and the other no
// terminal at all.
class Startup : public Feature {};

TEST_P(Startup, NoArgumentShowsTheTitleScreenAndEnds) {
  Session s(GetParam());
  s.Start({});
  ASSERT_EQ(s.WaitExit(), 0) << s.Screen();
  // The frame's top edge is 48 columns wide: two corners and 46 bars.
  std::string top = "╒";
  for (int i = 0; i < 46; ++i) top += "═";
  top += "╕";
  EXPECT_EQ(s.Row(0), top) << s.Screen();
  EXPECT_EQ(s.At(2, 0).glyph, "│");
  EXPECT_EQ(s.At(4, 0).glyph, "╘");
  EXPECT_EQ(s.Row(6), "SYNTAX:");
  EXPECT_EQ(LookOf(s.At(0, 0)), PcLook(0x06, colours()));
  EXPECT_EQ(LookOf(s.At(6, 0)), PcLook(0x0E, colours()));
  // The shell's prompt comes on the line after the syntax line's blank one.
  const Session::Cursor cur = s.CursorNow();
  EXPECT_EQ(cur.row, 9);
  EXPECT_EQ(cur.col, 0);
  EXPECT_TRUE(cur.visible);
  EXPECT_TRUE(s.ModesRestored());
}

TEST_P(Startup, RefusedFilesEndWithAMessageAndCode1) {
  struct Case {
    const char* what;
    const char* name;
    std::string contents;  // empty: no such file
    bool name_in_message;
  };
  std::string big;
  while (big.size() < 59411) big += "0123456789012345678901234567890123456789\r\n";
  // Each line is 42 bytes, so the loop stops at 1415 lines, 59430 bytes; the cut drops 19 and
  // leaves a last line of 23 digits without a line end.
  big.resize(59411);
  const Case cases[] = {
      {"a name in a missing folder", "nodir/memo.txt", "", true},
      {"a file larger than the text buffer", "big.txt", big, false},
  };
  for (const Case& c : cases) {
    Session s(GetParam());
    // The missing-folder case writes nothing, so its folder stays absent.
    if (!c.contents.empty()) s.WriteFile(c.name, c.contents);
    s.Start({c.name});
    ASSERT_EQ(s.WaitExit(), 1) << c.what << "\n" << s.Screen();
    const std::string want = c.name_in_message ? "Illegal path or filename " + DosName(s, "NODIR/MEMO.TXT")
                                               : "Insufficient text buffer size";
    EXPECT_EQ(s.Row(0), want) << c.what << "\n" << s.Screen();
    EXPECT_TRUE(s.ModesRestored()) << c.what;
    if (!c.contents.empty()) {
      // A refusal must leave the file's bytes alone.
      EXPECT_EQ(s.ReadFile(c.name), c.contents) << c.what;
    }
  }
}

TEST(StartupOnUnknownTerminal, IsRefusedWithCode1) {
  Session s({Emulator::kVterm, "norvile-no-such-terminal", 0});
  s.WriteFile("memo.txt", "text\r\n\x1a");
  s.Start({"memo.txt"});
  ASSERT_EQ(s.WaitExit(), 1) << s.Screen();
  EXPECT_NE(s.Screen().find("unknown terminal type norvile-no-such-terminal"), std::string::npos) << s.Screen();
  EXPECT_TRUE(s.ModesRestored());
}

TEST(StartupWithoutTerminal, SaysSoAndEndsWithCode1) {
  // Input is /dev/null and output a pipe; 2>&1 catches the message on either stream.
  FILE* p = popen("\"" NORVILE_BINARY "\" memo.txt < /dev/null 2>&1", "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  char buf[256];
  while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  const int status = pclose(p);
  // pclose gives a wait status, not the exit code: code 1 arrives as 256 on Linux.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_EQ(out, "norvile: standard input and output must be a terminal\n");
}

INSTANTIATE_TEST_SUITE_P(Terminals, Startup, ::testing::Values(kXterm, kTmuxTerm, kLinuxConsole),
                         KindName<::testing::TestParamInfo<TerminalKind>>);

}  // namespace
}  // namespace e2e
