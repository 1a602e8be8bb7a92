// norvile-unix as the editor of programs that start one on a Unix text
// file: git for a rebase's list, bash's fc, crontab and less (git's commit
// message is with the other callers). Each must get back exactly what was typed: LF line ends, a
// line end after the last line, no ^Z.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

#include "terminal_session.h"

namespace e2e {
namespace {

constexpr const char* kAltX = "\x1bx";
const TerminalKind kXterm{Emulator::kVterm, "xterm-256color", 256};

bool WaitUntil(const std::function<bool()>& done) {
  for (int i = 0; i < 500 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return done();
}

// A repository of its own in the session's folder, with nothing from the
// user's or the system's configuration; git starts norvile-unix.
struct Repository {
  Session& s;
  std::string git;
  std::vector<std::string> env;

  explicit Repository(Session& session)
      : s(session),
        git("cd '" + s.dir() + "' && HOME='" + s.dir() + "' GIT_CONFIG_NOSYSTEM=1 git "),
        env{"HOME=" + s.dir(), "GIT_CONFIG_NOSYSTEM=1", std::string("GIT_EDITOR=") + NORVILE_UNIX_BINARY} {
    int status = -1;
    Shell(git + "init -q && " + git + "config user.name Tester && " + git + "config user.email tester@example.com",
          &status);
    EXPECT_EQ(status, 0);
  }
  void Commit(const std::string& file, const std::string& subject) {
    int status = -1;
    Shell("echo " + subject + " > '" + s.dir() + "/" + file + "' && " + git + "add " + file + " && " + git +
              "commit -q -m " + subject,
          &status);
    EXPECT_EQ(status, 0);
  }
};

TEST(UnixCallers, GitRebaseTakesAListReorderedWithBlockCommands) {
  Session s(kXterm);
  Repository repo(s);
  repo.Commit("a", "base");
  repo.Commit("b", "first");
  repo.Commit("c", "second");
  s.StartProgram({"git", "rebase", "-i", "HEAD~2"}, repo.env);
  ASSERT_TRUE(s.WaitFor(2, 0, "pick")) << s.Screen();
  // The first line marked as the block (^KB, down, ^KK), the cursor put
  // on the line after the second, and the block moved there (^KV).
  s.Send("\013b");  // ^KB
  s.Press(Key::kDown);
  s.Send("\013k");  // ^KK
  s.Press(Key::kDown);
  s.Send("\013v");  // ^KV
  ASSERT_TRUE(WaitUntil([&] { return s.Row(1).ends_with(" second") && s.Row(2).ends_with(" first"); })) << s.Screen();
  s.Send(kAltX);
  ASSERT_EQ(s.WaitExit(), 0) << s.Screen();
  EXPECT_EQ(Shell(repo.git + "log --format=%s"), "first\nsecond\nbase\n");
  EXPECT_FALSE(s.Exists(".git/rebase-merge")) << "the rebase was left half done";
}

TEST(UnixCallers, BashFcRunsTheEditedCommandAsTyped) {
  Session s(kXterm);
  s.StartProgram({"bash", "--norc", "--noprofile", "-i"},
                 {std::string("FCEDIT=") + NORVILE_UNIX_BINARY, "HISTFILE=/dev/null", "PS1=$ "});
  s.Send("echo one >> fc.out\r");
  ASSERT_TRUE(s.WaitForFile("fc.out", "one\n")) << s.Screen();
  s.Send("fc\r");
  ASSERT_TRUE(s.WaitFor(1, 0, "echo one >> fc.out")) << s.Screen();
  s.Send("echo two >> fc.out; ");
  ASSERT_TRUE(s.WaitFor(1, 0, "echo two >> fc.out; echo one")) << s.Screen();
  s.Send(kAltX);
  // bash runs the command once the editor has ended: no CR at its end (it
  // would write to "fc.out\r") and no ^Z line after it.
  ASSERT_TRUE(s.WaitForFile("fc.out", "one\ntwo\none\n")) << s.Screen();
  s.Send("echo $? > status.out; exit\r");
  EXPECT_EQ(s.WaitExit(), 0) << s.Screen();
  EXPECT_EQ(s.ReadFile("status.out"), "0\n");
  EXPECT_FALSE(s.Exists("fc.out\r"));
}

// crontab -e installs what the editor saved, checked as the real program
// checks it (a line end after the last line). It runs as root on the
// crontab of "nobody", which must have none; crontab needs no daemon.
TEST(UnixCallers, CrontabInstallsTheTypedLine) {
  if (geteuid() != 0) GTEST_SKIP() << "not root: crontab -u nobody cannot be used";
  if (Shell("command -v crontab").empty()) GTEST_SKIP() << "crontab is not installed (package cron)";
  // One such test at a time on this machine, whoever runs it.
  const int lock = open("/tmp/norvile-crontab-test.lock", O_CREAT | O_RDWR, 0600);
  ASSERT_GE(lock, 0);
  ASSERT_EQ(flock(lock, LOCK_EX), 0);
  int status = -1;
  Shell("crontab -u nobody -l 2>/dev/null", &status);
  if (status == 0) {
    close(lock);
    GTEST_SKIP() << "nobody has a crontab already: left alone";
  }
  {
    Session s(kXterm);
    s.StartProgram({"crontab", "-u", "nobody", "-e"},
                   {std::string("VISUAL=") + NORVILE_UNIX_BINARY, std::string("EDITOR=") + NORVILE_UNIX_BINARY});
    ASSERT_TRUE(s.WaitFor(0, 6, "Line 1")) << s.Screen();
    s.Send("\021c");  // ^QC: to the end of the text
    s.Send("17 3 * * * /bin/true norvile");
    ASSERT_TRUE(WaitUntil([&] { return s.Screen().find("/bin/true norvile") != std::string::npos; })) << s.Screen();
    // crontab tells a changed file by its time stamp in whole seconds, as
    // a user who takes a second to type would change it.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    s.Send(kAltX);
    EXPECT_EQ(s.WaitExit(), 0) << s.Screen();
  }
  const std::string listed = Shell("crontab -u nobody -l", &status);
  Shell("crontab -u nobody -r");
  close(lock);
  EXPECT_EQ(status, 0);
  EXPECT_NE(listed.find("\n17 3 * * * /bin/true norvile\n"), std::string::npos) << listed;
}

TEST(UnixCallers, LessVOpensTheEditorOnTheLineLessShowed) {
  Session s(kXterm);
  std::string file;
  for (int i = 1; i <= 100; ++i) file += "line " + std::to_string(i) + "\n";
  s.WriteFile("lines.txt", file);
  s.StartProgram({"less", "lines.txt"},
                 {std::string("VISUAL=") + NORVILE_UNIX_BINARY, "LESSHISTFILE=-", "LESS=", "LESSOPEN=", "LESSEDIT="});
  ASSERT_TRUE(s.WaitFor(0, 0, "line 1")) << s.Screen();
  s.Send("50g");
  ASSERT_TRUE(s.WaitFor(0, 0, "line 50")) << s.Screen();
  s.Send("v");
  ASSERT_TRUE(WaitUntil([&] { return s.Row(0).find("C:LINES.TXT") != std::string::npos; })) << s.Screen();
  const Session::Cursor c = s.CursorNow();
  const std::string row = s.Row(c.row);
  EXPECT_EQ(c.col, 0);
  // less names a line it showed (it showed lines 50 to 73)...
  ASSERT_TRUE(row.starts_with("line ")) << s.Screen();
  const int line = std::stoi(row.substr(5));
  EXPECT_GE(line, 50);
  EXPECT_LE(line, 73);
  // ...and the status line counts the same line.
  EXPECT_NE(s.Row(0).find("Line " + std::to_string(line) + " "), std::string::npos) << s.Screen();
  s.Send("\x1b");
  ASSERT_TRUE(s.WaitFor(0, 0, "line")) << s.Screen();
  s.Send("q");
  EXPECT_EQ(s.WaitExit(), 0) << s.Screen();
  EXPECT_EQ(s.ReadFile("lines.txt"), file);
}

}  // namespace
}  // namespace e2e
