// Editing a file in a real terminal: what the screen shows, typing, the
// saves of Ctrl-J and Alt-X, and the question when leaving with changes.
#include <gtest/gtest.h>

#include <signal.h>

#include <regex>

#include "feature_steps.h"

namespace e2e {
namespace {

constexpr const char* kEsc = "\x1b";
// Ctrl-J is the line feed, 0x0A. Return is sent as \r instead, so the tests can save without
// starting a new line.
constexpr const char* kCtrlJ = "\n";

// Feature skips a terminal whose emulator is not installed, and gives the colours() that the
// expected looks depend on.
class Editing : public Feature {};

TEST_P(Editing, OpenTypeSaveAndGoOnThenSaveAndLeave) {
  Session s(GetParam());
  s.WriteFile("memo.txt", "first line\r\nsecond line\r\n\x1a");
  s.Start({"memo.txt"});
  ASSERT_TRUE(s.WaitFor(1, 0, "first line")) << s.Screen();
  EXPECT_EQ(s.Row(2), "second line");
  const struct {
    int col;
    const char* text;
  } status[] = {{6, "Line "}, {11, "1 "}, {16, "Col "}, {20, "1 "}, {24, "Insert"}, {31, "Indent"}, {42, "C:MEMO.TXT"}};
  for (const auto& f : status) EXPECT_TRUE(s.WaitFor(0, f.col, f.text, 1000)) << f.text << "\n" << s.Screen();
  EXPECT_EQ(LookOf(s.At(0, 6)), PcLook(0x06, colours())) << "status line";
  EXPECT_EQ(LookOf(s.At(1, 0)), PcLook(0x0E, colours())) << "text";
  // The file has two lines, so this cell was never text. It must still have the text's look.
  EXPECT_EQ(LookOf(s.At(5, 40)), PcLook(0x0E, colours())) << "rows below the text";
  Session::Cursor cur = s.CursorNow();
  EXPECT_EQ(cur.row, 1);
  EXPECT_EQ(cur.col, 0);
  EXPECT_TRUE(cur.visible);

  s.Send("new line\r");
  ASSERT_TRUE(s.WaitFor(0, 11, "2 ")) << s.Screen();
  EXPECT_EQ(s.Row(1), "new line");
  EXPECT_EQ(s.Row(2), "first line");
  cur = s.CursorNow();
  EXPECT_EQ(cur.row, 2);
  EXPECT_EQ(cur.col, 0);
  // The program goes on running after this save, so the file is polled; there is no exit to wait
  // for.
  s.Send(kCtrlJ);
  EXPECT_TRUE(s.WaitForFile("memo.txt", "new line\r\nfirst line\r\nsecond line\r\n\x1a")) << s.ReadFile("memo.txt");

  // Sent without moving the cursor: the x landing before "first line" shows that the save left the
  // cursor in place.
  s.Send("x");
  ASSERT_TRUE(s.WaitFor(2, 0, "xfirst line")) << s.Screen();
  s.Send(kAltX);
  ASSERT_EQ(s.WaitExit(), 0) << s.Screen();
  EXPECT_EQ(s.ReadFile("memo.txt"), "new line\r\nxfirst line\r\nsecond line\r\n\x1a");
  EXPECT_EQ(s.Row(1), "new line") << "the last picture stays";
  EXPECT_EQ(s.CursorNow().row, 24) << "the prompt goes on the cleared last row";
  EXPECT_EQ(s.Row(24), "");
  EXPECT_TRUE(s.ModesRestored());
}

TEST_P(Editing, ASmallTerminalShowsTheTopLeftAndAResizeRedraws) {
  Session s(GetParam(), 80, 24);
  std::string text;
  for (int i = 1; i <= 30; ++i) text += "line " + std::to_string(i) + "\r\n";
  s.WriteFile("memo.txt", text + "\x1a");
  s.Start({"memo.txt"});
  ASSERT_TRUE(s.WaitFor(23, 0, "line 23")) << s.Screen();
  EXPECT_TRUE(s.WaitFor(0, 6, "Line 1 "));
  s.Resize(80, 25);
  ASSERT_TRUE(s.WaitFor(24, 0, "line 24")) << s.Screen();
  EXPECT_TRUE(s.WaitFor(0, 6, "Line 1 "));
  s.Send("ab");
  EXPECT_TRUE(s.WaitFor(1, 0, "abline 1")) << s.Screen();
  s.Send(kAltX);
  ASSERT_EQ(s.WaitExit(), 0) << s.Screen();
  EXPECT_EQ(s.ReadFile("memo.txt"), "ab" + text + "\x1a");
}

TEST_P(Editing, LeavingAChangedTextAsksWhetherToSave) {
  struct Case {
    const char* what;
    const char* key;
    // The question fills columns 0 to 18 and column 19 stays blank, so the answer appears at 20,
    // in upper case even for a typed y.
    const char* echo;  // at column 20, or nullptr
    // True for Esc too, because that case then leaves with Alt-X, which saves without asking.
    bool saved;
  };
  const Case cases[] = {
      {"y saves", "y", "Y", true},
      {"N leaves without saving", "N", "N", false},
      {"Esc goes back to editing", kEsc, nullptr, true},
  };
  const std::string original = "some text\r\n\x1a";
  for (const Case& c : cases) {
    Session s(GetParam());
    s.WriteFile("memo.txt", original);
    s.Start({"memo.txt"});
    ASSERT_TRUE(s.WaitFor(1, 0, "some text")) << c.what << "\n" << s.Screen();
    s.Send("z");
    ASSERT_TRUE(s.WaitFor(1, 0, "zsome text")) << c.what;
    s.Send(kEsc);
    ASSERT_TRUE(s.WaitFor(0, 0, "Save Changes? (y/n)")) << c.what << "\n" << s.Screen();
    const std::string row = s.Row(0);
    // The clock takes the last 8 columns, 72 to 79, as in " 9:05 am", with a colon or a blank in
    // the middle. The size is tested first because substr(72) throws on a row shorter than that.
    EXPECT_TRUE(row.size() == 80 && std::regex_match(row.substr(72), std::regex("[ 1][0-9][: ][0-5][0-9] [ap]m")))
        << c.what << ": [" << row << "]";
    EXPECT_EQ(LookOf(s.At(0, 0)), PcLook(colours() ? 0x1E : 0x70, colours())) << c.what;
    s.Send(c.key);
    if (c.echo) {
      EXPECT_TRUE(s.WaitFor(0, 20, c.echo)) << c.what << "\n" << s.Screen();
    } else {
      // The status line coming back over the question shows that editing has resumed; Alt-X sent
      // earlier could be taken as an answer.
      ASSERT_TRUE(s.WaitFor(0, 6, "Line ")) << c.what << "\n" << s.Screen();
      EXPECT_EQ(s.Row(1), "zsome text");
      s.Send(kAltX);
    }
    ASSERT_EQ(s.WaitExit(), 0) << c.what << "\n" << s.Screen();
    EXPECT_EQ(s.ReadFile("memo.txt"), c.saved ? "zsome text\r\n\x1a" : original) << c.what;
    EXPECT_TRUE(s.ModesRestored()) << c.what;
  }
}

TEST_P(Editing, SignalsGiveTheTerminalBack) {
  struct Case {
    const char* what;
    int sig;
    // A shell reports death by a signal as 128 plus its number, 143 for SIGTERM. 255 therefore
    // means that the program caught the signal and exited itself.
    int code;  // as the shell reports it
  };
  const Case cases[] = {
      {"SIGTERM ends the program in order", SIGTERM, 255},
      {"SIGQUIT ends it in order too", SIGQUIT, 255},
      // A fault's signal sent by another process is no fault of the program.
      {"SIGILL sent ends it in order", SIGILL, 255},
      {"SIGABRT sent ends it in order", SIGABRT, 255},
  };
  for (const Case& c : cases) {
    Session s(GetParam());
    s.WriteFile("memo.txt", "some text\r\n\x1a");
    s.Start({"memo.txt"});
    // Once the text shows, the editor has taken over the terminal, so the check of the restored
    // modes has something to prove.
    ASSERT_TRUE(s.WaitFor(1, 0, "some text")) << c.what << "\n" << s.Screen();
    ASSERT_TRUE(s.Signal(c.sig)) << c.what;
    EXPECT_EQ(s.WaitExit(), c.code) << c.what << "\n" << s.Screen();
    EXPECT_TRUE(s.ModesRestored()) << c.what;
    EXPECT_EQ(s.ReadFile("memo.txt"), "some text\r\n\x1a") << c.what;
  }
}

INSTANTIATE_TEST_SUITE_P(Terminals, Editing, ::testing::Values(kXterm, kTmuxTerm, kScreenInTmux, kLinuxConsole, kVt100),
                         KindName<::testing::TestParamInfo<TerminalKind>>);

}  // namespace
}  // namespace e2e
