// The terminal front end's pause, on a pseudo-terminal: a key that the
// terminal delivers while the program pauses is in the keyboard buffer
// when the pause ends, so that the look at the keyboard after it finds it.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/dos_volume.h"
#include "platform/machine.h"
#include "platform/terminal/terminal_frontend.h"

namespace pc {
namespace {

// In a child whose terminal is the pseudo-terminal: takes the terminal,
// says so on ready, and pauses once the typed key can be read. 0 when the
// key was in the keyboard buffer at the pause's end.
int PauseWhileAKeyWaits(int ready) {
  TerminalFrontend terminal;
  std::string error;
  if (!terminal.Start(error)) return 2;
  Machine m(terminal, Adapter::kEga, std::make_unique<DosVolume>("/", "/"));
  if (write(ready, "r", 1) != 1) return 3;
  pollfd p{STDIN_FILENO, POLLIN, 0};
  if (poll(&p, 1, 30000) != 1) return 4;
  m.DelayUnits(2);
  const bool taken = !m.KeyBufferEmpty();
  terminal.Finish(&m);
  return taken ? 0 : 1;
}

TEST(TerminalPause, TakesInTheKeysThatArriveMeanwhile) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const std::string slave = ptsname(master);
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(master);
    close(ready[0]);
    setsid();
    const int fd = open(slave.c_str(), O_RDWR);  // the child's controlling terminal
    if (fd < 0 || dup2(fd, STDIN_FILENO) < 0 || dup2(fd, STDOUT_FILENO) < 0) _exit(5);
    setenv("TERM", "xterm", 1);
    _exit(PauseWhileAKeyWaits(ready[1]));
  }
  close(ready[1]);
  // What the child draws is read away, so that it never waits for room.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  bool typed = false;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
    pollfd p[2] = {{master, POLLIN, 0}, {ready[0], POLLIN, 0}};
    if (poll(p, 2, 100) <= 0) continue;
    char buf[4096];
    if (p[0].revents & POLLIN) (void)!read(master, buf, sizeof buf);
    if (!typed && (p[1].revents & POLLIN) && read(ready[0], buf, 1) == 1) {
      ASSERT_EQ(write(master, "y", 1), 1);
      typed = true;
    }
  }
  close(master);
  close(ready[0]);
  EXPECT_TRUE(typed);
  ASSERT_TRUE(WIFEXITED(status)) << "the child did not end";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the key was not in the keyboard buffer after the pause";
}

}  // namespace
}  // namespace pc
