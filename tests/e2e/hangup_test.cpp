// The terminal going away, or the program told to end (by any signal
// that would end it), while a text is edited: a changed text goes to NAME.SAV beside the file, never over it,
// the terminal gets its modes back and the exit code is 255.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

#include "feature_steps.h"

namespace e2e {
namespace {

enum class Ending { kSighup, kSigterm, kTerminalClosed, kInputEnds };

struct Case {
  const char* what;
  Ending ending;
  bool changed;
};

// Where the terminal itself goes, the wrapper that records the exit code
// goes with it: a shell that outlives the hang-up records it instead. The
// editor gets the hang-up signal with the closed terminal, unless it runs
// ignoring it (as under nohup), when all it sees is the end of its input.
constexpr const char* kOutlivesTheTerminal =
    "trap '' HUP\n"
    "(trap - HUP; exec \"$0\" memo.txt)\n"
    "echo $? > code.out\n";
constexpr const char* kIgnoresHangups =
    "trap '' HUP\n"
    "\"$0\" memo.txt\n"
    "echo $? > code.out\n";

class Hangup : public Feature {};

TEST_P(Hangup, ChangedTextGoesToTheRescueFileAndTheCodeIs255) {
  const Case cases[] = {
      {"SIGHUP", Ending::kSighup, true},
      {"SIGTERM", Ending::kSigterm, true},
      {"terminal closed", Ending::kTerminalClosed, true},
      {"input ends", Ending::kInputEnds, true},
      {"SIGHUP, unchanged text", Ending::kSighup, false},
      {"terminal closed, unchanged text", Ending::kTerminalClosed, false},
  };
  const std::string old = "old text\r\n\x1A";
  for (const Case& c : cases) {
    Session s(GetParam());
    s.WriteFile("memo.txt", old);
    const bool terminal_goes = c.ending == Ending::kTerminalClosed || c.ending == Ending::kInputEnds;
    if (terminal_goes) {
      s.StartProgram({"/bin/sh", "-c", c.ending == Ending::kInputEnds ? kIgnoresHangups : kOutlivesTheTerminal,
                      NORVILE_BINARY});
    } else {
      s.Start({"memo.txt"});
    }
    ASSERT_TRUE(s.WaitFor(1, 0, "old text")) << c.what << "\n" << s.Screen();
    if (c.changed) {
      // Typed, and still only in the line being edited.
      s.Send("new ");
      ASSERT_TRUE(s.WaitFor(1, 0, "new old text")) << c.what << "\n" << s.Screen();
    }
    int code = -1;
    if (terminal_goes) {
      s.HangUp();
      // A loaded machine may take seconds over the exit of a sanitized build.
      for (int i = 0; i < 3000 && s.ReadFile("code.out").find('\n') == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      code = s.Exists("code.out") ? std::stoi(s.ReadFile("code.out")) : -1;
    } else {
      ASSERT_TRUE(s.Signal(c.ending == Ending::kSighup ? SIGHUP : SIGTERM)) << c.what;
      code = s.WaitExit();
      EXPECT_TRUE(s.ModesRestored()) << c.what;
    }
    EXPECT_EQ(code, 255) << c.what;
    EXPECT_EQ(s.ReadFile("memo.txt"), old) << c.what;
    if (c.changed) {
      EXPECT_EQ(s.ReadFile("MEMO.SAV"), "new old text\r\n\x1A") << c.what;
    } else {
      EXPECT_FALSE(s.Exists("MEMO.SAV")) << c.what;
    }
  }
}

// Starts the editor on a file and types into its text: a change, still
// only in the line being edited, for an ending signal to rescue.
::testing::AssertionResult EditingAChange(Session& s) {
  s.WriteFile("memo.txt", "old text\r\n");
  s.Start({"memo.txt"});
  if (!s.WaitFor(1, 0, "old text")) return ::testing::AssertionFailure() << "no text shown\n" << s.Screen();
  s.Send("new ");
  if (!s.WaitFor(1, 0, "new old text")) return ::testing::AssertionFailure() << "no typing shown\n" << s.Screen();
  return ::testing::AssertionSuccess();
}

// Every other signal that would end the program by default ends it as
// SIGTERM does, and so does a fault's signal that another process sent,
// however it was sent. (A file size limit shows as a failed write.)
TEST(EndingSignals, EachRescuesTheTextGivesTheTerminalBackAndGives255) {
  const int signals[] = {SIGINT,  SIGQUIT, SIGPIPE, SIGUSR1, SIGUSR2,   SIGALRM,  SIGVTALRM,
                         SIGPROF, SIGXCPU, SIGPOLL, SIGPWR,  SIGSTKFLT, SIGRTMIN, SIGRTMAX};
  for (int sig : signals) {
    const std::string what = std::string(sigabbrev_np(sig) ? sigabbrev_np(sig) : "RT") + " " + std::to_string(sig);
    Session s(kXterm);
    ASSERT_TRUE(EditingAChange(s)) << what;
    ASSERT_TRUE(s.Signal(sig)) << what;
    EXPECT_EQ(s.WaitExit(), 255) << what;
    EXPECT_TRUE(s.ModesRestored()) << what;
    EXPECT_EQ(s.ReadFile("memo.txt"), "old text\r\n") << what;
    EXPECT_EQ(s.ReadFile("MEMO.SAV"), "new old text\r\n\x1A") << what;
  }
}

TEST(EndingSignals, AFaultsSignalSentByAnotherProcessRescuesTheText) {
  const int signals[] = {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGSYS, SIGTRAP};
  const struct {
    const char* how;
    std::function<int(int pid, int sig)> send;
  } ways[] = {
      {"kill", [](int pid, int sig) { return kill(pid, sig); }},
      {"sigqueue", [](int pid, int sig) { return sigqueue(pid, sig, sigval{}); }},
      {"tgkill", [](int pid, int sig) { return static_cast<int>(syscall(SYS_tgkill, pid, pid, sig)); }},
  };
  for (const auto& way : ways) {
    for (int sig : signals) {
      const std::string what = std::string(way.how) + " " + sigabbrev_np(sig);
      Session s(kXterm);
      ASSERT_TRUE(EditingAChange(s)) << what;
      ASSERT_EQ(way.send(s.Pid(), sig), 0) << what;
      EXPECT_EQ(s.WaitExit(), 255) << what << "\n" << s.Screen();
      EXPECT_TRUE(s.ModesRestored()) << what;
      EXPECT_EQ(s.ReadFile("MEMO.SAV"), "new old text\r\n\x1A") << what;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Terminals, Hangup, kBothEmulators, KindName<::testing::TestParamInfo<TerminalKind>>);

}  // namespace
}  // namespace e2e
