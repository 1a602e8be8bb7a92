// The editor stopped and continued from an interactive shell (kill -TSTP or
// -STOP, then fg): while it is stopped the shell has its terminal, and after
// fg the editor has its raw modes again (no echo, Enter is Enter and not the
// Ctrl-J that saves) and the whole screen is drawn anew.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <regex>
#include <sstream>
#include <thread>

#include "terminal_session.h"

namespace e2e {
namespace {

class StopAndContinue : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    if (!Available(Emulator::kTmux)) GTEST_SKIP() << "tmux not installed";
  }
};

// The rows of the editor's picture, without the clock.
std::vector<std::string> Picture(Session& s) {
  std::vector<std::string> rows;
  std::istringstream screen(s.Screen());
  for (std::string line; std::getline(screen, line) && rows.size() < 25;)
    rows.push_back(line.substr(3, rows.empty() ? 72 : std::string::npos));  // after "NN|"
  return rows;
}

bool WaitForPicture(Session& s, const std::vector<std::string>& want) {
  for (int i = 0; i < 300; ++i) {
    if (Picture(s) == want) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

bool WaitForScreen(Session& s, const std::string& text) {
  for (int i = 0; i < 500; ++i) {
    if (s.Screen().find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// Waits until the shell has written a file (a command typed at its prompt).
bool WaitForOutput(Session& s, const std::string& name) {
  for (int i = 0; i < 500 && s.ReadFile(name).empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return !s.ReadFile(name).empty();
}

// An interactive shell in the terminal starts the editor on a file, as a
// job the shell can stop and continue; the editor's process id goes to
// ed.pid.
::testing::AssertionResult EditingFromAShell(Session& s) {
  s.WriteFile("memo.txt", "old text\r\n\x1A");
  s.StartProgram({"/bin/bash", "--norc", "--noprofile", "-i"}, {"PS1=$ "});
  if (!s.WaitFor(0, 0, "$ ")) return ::testing::AssertionFailure() << "no prompt\n" << s.Screen();
  s.Send(std::string("sh -c 'echo $$ > ed.pid; exec \"$0\" memo.txt' ") + NORVILE_BINARY + "\r");
  if (!s.WaitFor(1, 0, "old text")) return ::testing::AssertionFailure() << "no text shown\n" << s.Screen();
  return ::testing::AssertionSuccess();
}

TEST_P(StopAndContinue, FgGivesTheEditorItsTerminalAndItsScreenBack) {
  const int sig = GetParam();
  Session s(kTmuxTerm);
  ASSERT_TRUE(EditingFromAShell(s));
  ASSERT_TRUE(s.WaitFor(0, 42, "C:MEMO.TXT")) << s.Screen();
  const std::vector<std::string> before = Picture(s);
  ASSERT_TRUE(WaitForOutput(s, "ed.pid"));
  const int pid = std::stoi(s.ReadFile("ed.pid"));

  ASSERT_EQ(kill(pid, sig), 0);
  ASSERT_TRUE(WaitForScreen(s, "Stopped")) << s.Screen();
  if (sig == SIGTSTP) {
    // The shell's prompt below the picture, in the terminal's own colours,
    // its cursor shown. (A SIGSTOP gives the editor no say.)
    ASSERT_TRUE(s.WaitFor(24, 0, "$ ")) << s.Screen();
    EXPECT_EQ(LookOf(s.At(24, 0)), (Look{-1, -1, false})) << s.Screen();
    EXPECT_TRUE(s.CursorNow().visible);
  }

  s.Send("fg\r");
  EXPECT_TRUE(WaitForPicture(s, before)) << s.Screen();
  Session::Cursor cur = s.CursorNow();
  EXPECT_EQ(cur.row, 1);
  EXPECT_EQ(cur.col, 0);
  // A typed key reaches the editor at once and is not echoed; Enter splits
  // the line (a Ctrl-J would save).
  s.Send("x");
  ASSERT_TRUE(s.WaitFor(1, 0, "xold text")) << s.Screen();
  EXPECT_EQ(s.Row(1), "xold text");
  s.Send("\r");
  ASSERT_TRUE(s.WaitFor(2, 0, "old text")) << s.Screen();
  EXPECT_EQ(s.Row(1), "x");
  EXPECT_EQ(s.ReadFile("memo.txt"), "old text\r\n\x1A");

  s.Send("\x1bx");  // Alt-X saves and ends
  ASSERT_TRUE(s.WaitForFile("memo.txt", "x\r\nold text\r\n\x1A")) << s.Screen();
  s.Send("echo $? > code.out; stty -a > modes.out\r");
  ASSERT_TRUE(WaitForOutput(s, "modes.out")) << s.Screen();
  EXPECT_EQ(s.ReadFile("code.out"), "0\n");
  const std::string modes = s.ReadFile("modes.out");
  for (const char* mode : {"icanon", "echo", "isig", "icrnl", "opost"})
    EXPECT_TRUE(std::regex_search(modes, std::regex(std::string("(^|\\s)") + mode + "(\\s|$)"))) << mode << " in\n"
                                                                                                 << modes;
}

// A stop while a paste is arriving: the rest of it is read before the
// shell gets the terminal, and goes into the text after fg.
TEST(StopInAPaste, TheRestOfThePasteGoesIntoTheText) {
  if (!Available(Emulator::kTmux)) GTEST_SKIP() << "tmux not installed";
  Session s(kTmuxTerm);
  ASSERT_TRUE(EditingFromAShell(s));
  ASSERT_TRUE(WaitForOutput(s, "ed.pid"));
  const int pid = std::stoi(s.ReadFile("ed.pid"));
  s.Send("\x1b[200~one ");
  ASSERT_TRUE(s.WaitFor(1, 0, "one old text")) << s.Screen();
  ASSERT_EQ(kill(pid, SIGTSTP), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  s.Send("two\x1b[201~");
  ASSERT_TRUE(WaitForScreen(s, "Stopped")) << s.Screen();
  EXPECT_EQ(s.Screen().find("two"), std::string::npos) << s.Screen();
  s.Send("fg\r");
  ASSERT_TRUE(s.WaitFor(1, 0, "one twoold text")) << s.Screen();
  s.Send("\x1bx");
  EXPECT_TRUE(s.WaitForFile("memo.txt", "one twoold text\r\n\x1A")) << s.Screen();
}

INSTANTIATE_TEST_SUITE_P(Signals, StopAndContinue, ::testing::Values(SIGTSTP, SIGSTOP),
                         [](const ::testing::TestParamInfo<int>& param_info) {
                           return std::string(param_info.param == SIGTSTP ? "SIGTSTP" : "SIGSTOP");
                         });

}  // namespace
}  // namespace e2e
