#include "platform/terminal/print_spooler.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

extern char** environ;

namespace pc {
namespace {

// A new file for the job that no one else can open: created in the folder
// for temporary files and removed at once, so nothing is left behind
// however the editor or the spooler end.
int JobFile() {
  const char* dir = std::getenv("TMPDIR");
  std::string name = std::string(dir && *dir ? dir : "/tmp") + "/norvile-print-XXXXXX";
  const int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd >= 0) unlink(name.c_str());
  return fd;
}

bool WriteAll(int fd, const std::string& bytes) {
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return lseek(fd, 0, SEEK_SET) == 0;
}

}  // namespace

bool PrintSpooler::Flush() {
  std::string job;
  job.swap(job_);
  Reap();
  if (job.empty()) return true;

  // The spooler reads the whole job from a file, at its own pace: the
  // editor never waits for it, and a slow one cannot cut the job short.
  const int fd = JobFile();
  if (fd < 0) return false;
  if (!WriteAll(fd, job)) {
    close(fd);
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fd, 0);
  // The spooler's reports ("request id is ...") would land on the editor's
  // screen.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults, none;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setsigmask(&attr, &none);
  // A session of its own, without a controlling terminal: a spooler that
  // asks for a password cannot take the editor's keys or write on its
  // screen, and it outlives the editor's session when the terminal goes.
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSID);
  std::string name = program_;
  char* argv[] = {name.data(), nullptr};
  pid_t pid = 0;
  const int err = posix_spawnp(&pid, program_.c_str(), &actions, &attr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  close(fd);
  if (err != 0) return false;
  children_.push_back(pid);
  return true;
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
