#include "installer/program_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

namespace norvile::install {
namespace {

std::string Reason() { return std::strerror(errno); }

bool PutAll(int fd, const char* p, size_t left, off_t at) {
  while (left > 0) {
    const ssize_t n = ::pwrite(fd, p, left, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    at += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

// Over the file-size limit a write must fail with EFBIG, not end the
// program before it has removed its new files.
class FileSizeSignalIgnored {
 public:
  FileSizeSignalIgnored() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ignore, &old_);
  }
  ~FileSizeSignalIgnored() { ::sigaction(SIGXFSZ, &old_, nullptr); }
  FileSizeSignalIgnored(const FileSizeSignalIgnored&) = delete;
  FileSizeSignalIgnored& operator=(const FileSizeSignalIgnored&) = delete;

 private:
  struct sigaction old_ {};
};

// Copies the extended attributes (ACLs among them) of one file to another.
// False when one of them could not be given.
bool CopyAttributes(int from, int to) {
  ssize_t size = ::flistxattr(from, nullptr, 0);
  if (size < 0) return errno == ENOTSUP;
  std::vector<char> names(static_cast<size_t>(size));
  size = ::flistxattr(from, names.data(), names.size());
  if (size < 0) return false;
  for (const char* name = names.data(); name < names.data() + size; name += std::strlen(name) + 1) {
    const ssize_t length = ::fgetxattr(from, name, nullptr, 0);
    if (length < 0) return false;
    std::vector<char> value(static_cast<size_t>(length));
    if (::fgetxattr(from, name, value.data(), value.size()) != length ||
        ::fsetxattr(to, name, value.data(), value.size(), 0) != 0) {
      return false;
    }
  }
  return true;
}

// A new file beside the program, flushed to disk, with the program's
// owner, group, mode and extended attributes as far as they can be given.
// It is removed again unless it was moved into place.
class NewFile {
 public:
  NewFile() = default;
  ~NewFile() {
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;

  bool Make(const std::string& target, int program_fd, const struct stat& st, const std::string& bytes,
            std::string& error) {
    std::string name = target + ".XXXXXX";
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
      error = "cannot create a new file beside " + target + ": " + Reason();
      return false;
    }
    path_ = name;
    // The owner first: a change of owner clears the set-ID bits and the
    // file capabilities, which the mode and the attributes then give back.
    // Only root may give a file away; anyone may keep their own, in a
    // group they belong to.
    const bool owned = ::fchown(fd, st.st_uid, st.st_gid) == 0;
    // A set-user-ID or set-group-ID bit never goes onto a file of another
    // owner or group.
    const mode_t mode = st.st_mode & (owned ? 07777 : 00777);
    bool ok = PutAll(fd, bytes.data(), bytes.size(), 0) && ::fchmod(fd, mode) == 0;
    kept_all_ = owned && ok && CopyAttributes(program_fd, fd);
    keeps_owner_ = owned;
    ok = ok && ::fsync(fd) == 0;
    if (!ok) error = "cannot write " + path_ + ": " + Reason();
    if (::close(fd) != 0 && ok) {
      ok = false;
      error = "cannot write " + path_ + ": " + Reason();
    }
    return ok;
  }

  // Whether it has everything the program has but its links.
  bool KeepsAll() const { return kept_all_; }
  bool KeepsOwner() const { return keeps_owner_; }

  bool MoveTo(const std::string& name, std::string& error) {
    if (::rename(path_.c_str(), name.c_str()) != 0) {
      error = "cannot rename " + path_ + " to " + name + ": " + Reason();
      return false;
    }
    path_.clear();
    return true;
  }

 private:
  std::string path_;
  bool kept_all_ = false, keeps_owner_ = false;
};

void SyncFolder(const std::string& file) {
  const std::string folder = std::filesystem::path(file).parent_path().string();
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

}  // namespace

ProgramFile::~ProgramFile() {
  if (fd_ >= 0) ::close(fd_);  // which also ends the lock
}

bool ProgramFile::Open(const std::string& path, std::string& error) {
  // Another run may replace the file while this one waits for the lock:
  // then the lock is on a file that is no longer the program, and the new
  // one is opened and locked in turn.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::error_code ec;
    target_ = std::filesystem::canonical(path, ec).string();
    if (ec) {
      error = "cannot read it: " + ec.message();
      return false;
    }
    // Without blocking: a FIFO put in its place must not hang the open.
    fd_ = ::open(target_.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd_ < 0) {
      error = "cannot read it: " + Reason();
      return false;
    }
    if (::fstat(fd_, &st_) != 0 || !S_ISREG(st_.st_mode)) {
      error = "it is not a regular file";
      return false;
    }
    while (::flock(fd_, LOCK_EX) != 0) {
      if (errno != EINTR) {
        error = "cannot lock it: " + Reason();
        return false;
      }
    }
    struct stat now {};
    if (::stat(target_.c_str(), &now) == 0 && now.st_dev == st_.st_dev && now.st_ino == st_.st_ino) {
      ::fstat(fd_, &st_);  // as it is now that no other run changes it
      bytes_.clear();
      char buf[65536];
      for (;;) {
        const ssize_t n = ::read(fd_, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
          error = "cannot read it: " + Reason();
          return false;
        }
        if (n == 0) return true;
        bytes_.append(buf, static_cast<size_t>(n));
      }
    }
    ::close(fd_);
    fd_ = -1;
  }
  error = "it is replaced again and again while waiting for it";
  return false;
}

// Writes the bytes where `to` differs from `from` (the same length) into
// the program itself, and gives back a mode that the write cleared.
bool ProgramFile::WriteInPlace(const std::string& from, const std::string& to, std::string& error) const {
  size_t first = 0, end = to.size();
  while (first < end && from[first] == to[first]) ++first;
  while (end > first && from[end - 1] == to[end - 1]) --end;
  const int fd = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  bool ok = fd >= 0 && PutAll(fd, to.data() + first, end - first, static_cast<off_t>(first)) && ::fsync(fd) == 0;
  if (!ok) error = "cannot write into " + target_ + ": " + Reason();
  struct stat now {};
  if (ok && ::fstat(fd, &now) == 0 && (now.st_mode & 07777) != (st_.st_mode & 07777)) {
    ::fchmod(fd, st_.st_mode & 07777);
  }
  if (fd >= 0 && ::close(fd) != 0 && ok) {
    ok = false;
    error = "cannot write into " + target_ + ": " + Reason();
  }
  return ok;
}

bool ProgramFile::Replace(const std::string& new_bytes, std::string& backup, std::string& error) {
  const FileSizeSignalIgnored size_limit;
  backup = target_ + ".bak";
  NewFile fresh, old;
  if (!fresh.Make(target_, fd_, st_, new_bytes, error) || !old.Make(target_, fd_, st_, bytes_, error)) return false;
  if ((st_.st_mode & 06000) != 0 && !old.KeepsOwner()) {
    error = "refused: " + backup + " could not be given the program's owner and group, so it would lose its set-" +
            ((st_.st_mode & S_ISUID) != 0 ? "user" : "group") + "-ID bit; run this as the program's owner or as root";
    return false;
  }
  // A rename keeps the old program whole until the new one is complete,
  // but only a file with nothing the new one lacks may be replaced so;
  // another one is written into.
  std::string ignored;
  if (st_.st_nlink == 1 && fresh.KeepsAll()) {
    if (!fresh.MoveTo(target_, error)) return false;
    // The backup only once the program is changed, and the change taken
    // back when the backup cannot be kept.
    if (!old.MoveTo(backup, error)) {
      if (!old.MoveTo(target_, ignored)) error += " (and the program now holds the change)";
      return false;
    }
  } else {
    if (new_bytes.size() != bytes_.size()) {
      error = "cannot change its length in place";
      return false;
    }
    if (!WriteInPlace(bytes_, new_bytes, error)) {
      WriteInPlace(new_bytes, bytes_, ignored);
      return false;
    }
    if (!old.MoveTo(backup, error)) {
      if (!WriteInPlace(new_bytes, bytes_, ignored)) error += " (and the program now holds the change)";
      return false;
    }
  }
  SyncFolder(target_);
  return true;
}

}  // namespace norvile::install
