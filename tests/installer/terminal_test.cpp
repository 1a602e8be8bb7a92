// The patched copy of the built editor, run in a pseudo-terminal: the new
// key works and the old one no longer does, where the unpatched editor
// does the opposite.
#ifdef NORVILE_EDITOR_PROGRAM

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string_view>

#include <gtest/gtest.h>

#include "program_copy.h"

namespace {

// Runs `program file` in the folder on a new 80x25 pseudo-terminal and
// reads what it writes, so that it never blocks on a full terminal.
class TerminalRun {
 public:
  TerminalRun(const std::string& folder, const std::string& program, const std::string& file) {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    pid_ = ::forkpty(&fd_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      if (::chdir(folder.c_str()) != 0) ::_exit(126);
      ::setenv("TERM", "xterm", 1);
      ::execl(program.c_str(), program.c_str(), file.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  ~TerminalRun() {
    if (pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (fd_ >= 0) ::close(fd_);
  }
  bool started() const { return pid_ > 0; }

  // Reads for ms, or until the output holds `until`.
  bool Drain(int ms, std::string_view until = {}) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 20) > 0) {
        char buf[4096];
        const ssize_t n = ::read(fd_, buf, sizeof buf);
        if (n <= 0) return false;
        output_.append(buf, static_cast<size_t>(n));
        if (!until.empty() && output_.find(until) != std::string::npos) return true;
      }
    }
    return until.empty();
  }
  void Send(std::string_view keys) {
    ASSERT_EQ(::write(fd_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }
  // The exit code, or -1 if the editor has not ended within ms.
  int WaitExit(int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      Drain(50);
      ::usleep(10000);  // the terminal reads end at once when the editor has closed it
    }
    return -1;
  }

 private:
  pid_t pid_ = -1;
  int fd_ = -1;
  std::string output_;
};

TEST(Terminal, PatchedEditorTakesTheNewKey) {
  ProgramCopy patched(NORVILE_EDITOR_PROGRAM);
  ASSERT_EQ(patched.Run({"bind", "char-left", "primary", "^K^L"}).code, 0);
  // ^D ^D, then ^K^L, x, ^S, y: with the new binding ^K^L moves left and ^S
  // does nothing; as shipped it is the other way round.
  const struct {
    std::string program;
    const char* saved;
  } cases[] = {
      {patched.path(), "axybc\r\n\x1a"},
      {NORVILE_EDITOR_PROGRAM, "abyxc\r\n\x1a"},
  };
  for (const auto& c : cases) {
    WriteBytes(patched.folder() + "/memo.txt", "abc\r\n");
    TerminalRun run(patched.folder(), c.program, "memo.txt");
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(run.Drain(10000, "MEMO.TXT"));  // the status line is up: keys can come
    run.Send("\x04\x04\x0b\x0cx\x13y");
    run.Drain(300);
    run.Send("\x1bx");  // Alt-X: save and end
    EXPECT_EQ(run.WaitExit(10000), 0) << c.program;
    EXPECT_EQ(ReadBytes(patched.folder() + "/memo.txt"), c.saved) << c.program;
  }
}

}  // namespace

#endif
