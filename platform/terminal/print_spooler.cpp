#include "platform/terminal/print_spooler.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

extern char** environ;

namespace pc {
namespace {
// A spooler that stops reading must not hang the editor.
constexpr int kWriteTimeoutMs = 5000;
}  // namespace

bool PrintSpooler::Flush() {
  std::string job;
  job.swap(job_);
  Reap();
  if (job.empty()) return true;

  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
  // The spooler's reports ("request id is ...") would land on the editor's
  // screen.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
  std::string name = program_;
  char* argv[] = {name.data(), nullptr};
  pid_t pid = 0;
  int err = posix_spawnp(&pid, program_.c_str(), &actions, &attr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  close(fds[0]);
  if (err != 0) {
    close(fds[1]);
    return false;
  }
  children_.push_back(pid);

  // A spooler that ends early must not end the editor through SIGPIPE.
  struct sigaction ignore {}, old {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &old);
  fcntl(fds[1], F_SETFL, O_NONBLOCK);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWriteTimeoutMs);
  size_t done = 0;
  while (done < job.size()) {
    ssize_t n = write(fds[1], job.data() + done, job.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) break;  // EPIPE: the spooler went away
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{fds[1], POLLOUT, 0};
    poll(&p, 1, static_cast<int>(left.count()));
  }
  close(fds[1]);
  sigaction(SIGPIPE, &old, nullptr);
  return done == job.size();
}

void PrintSpooler::Reap() {
  for (size_t i = 0; i < children_.size();) {
    int status;
    pid_t r = waitpid(children_[i], &status, WNOHANG);
    if (r == children_[i] || (r < 0 && errno == ECHILD)) {
      children_.erase(children_.begin() + static_cast<long>(i));
    } else {
      ++i;
    }
  }
}

}  // namespace pc
