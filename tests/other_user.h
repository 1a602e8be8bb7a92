// A built program that a test runs as another user, copied where that user
// can reach it: the build tree may lie in a folder that only its owner can
// enter (a home folder of mode 0700).
#pragma once

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace testusers {

class ProgramForUser {
 public:
  ProgramForUser(const std::string& program, uid_t uid, gid_t gid) {
    namespace fs = std::filesystem;
    std::string dir = (fs::temp_directory_path() / "norvile-program-XXXXXX").string();
    if (!::mkdtemp(dir.data())) {
      why_ = "no temporary folder for a copy of " + program;
      return;
    }
    folder_ = dir;
    const std::string copy = folder_ + "/" + fs::path(program).filename().string();
    std::error_code ec;
    fs::copy_file(program, copy, ec);
    if (ec || ::chmod(folder_.c_str(), 0755) != 0 || ::chmod(copy.c_str(), 0755) != 0) {
      why_ = "cannot copy " + program + " to " + folder_;
      return;
    }
    if (!RunnableBy(copy, uid, gid)) {
      why_ = "user " + std::to_string(uid) + " cannot reach " + folder_ + " (is the temporary folder private?)";
      return;
    }
    path_ = copy;
  }
  ~ProgramForUser() {
    std::error_code ec;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
  }
  ProgramForUser(const ProgramForUser&) = delete;
  ProgramForUser& operator=(const ProgramForUser&) = delete;

  // The copy; empty when the user cannot run it, and why() says why.
  const std::string& path() const { return path_; }
  const std::string& why() const { return why_; }

 private:
  // Asked as the user, who has no privilege to pass a closed folder.
  static bool RunnableBy(const std::string& path, uid_t uid, gid_t gid) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      if (::setgroups(0, nullptr) != 0 || ::setresgid(gid, gid, gid) != 0 || ::setresuid(uid, uid, uid) != 0)
        ::_exit(2);
      ::_exit(::access(path.c_str(), X_OK) == 0 ? 0 : 1);
    }
    int status = 0;
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

  std::string folder_, path_, why_;
};

}  // namespace testusers
