#include "platform/file_rewrite.h"

#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

namespace pc {
namespace {

// A file kept in memory while it is rewritten in place may not be larger
// than this; a larger one is refused rather than put at risk.
constexpr off_t kMaxKeptBytes = off_t{256} << 20;

using Xattrs = std::map<std::string, std::string>;

std::string Folder(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

// All extended attributes through list and get (path or descriptor
// calls). A file system without them has none.
template <class List, class Get>
bool ReadXattrs(List list, Get get, Xattrs& out) {
  out.clear();
  ssize_t n = list(nullptr, 0);
  if (n < 0) return errno == ENOTSUP;
  std::string names(static_cast<size_t>(n), '\0');
  n = list(names.data(), names.size());
  if (n < 0) return false;
  names.resize(static_cast<size_t>(n));
  for (size_t at = 0; at < names.size();) {
    const std::string name = names.c_str() + at;
    at += name.size() + 1;
    ssize_t v = get(name.c_str(), nullptr, 0);
    if (v < 0) return false;
    std::string value(static_cast<size_t>(v), '\0');
    v = get(name.c_str(), value.data(), value.size());
    if (v < 0) return false;
    value.resize(static_cast<size_t>(v));
    out[name] = value;
  }
  return true;
}

bool PathXattrs(const std::string& path, Xattrs& out) {
  return ReadXattrs([&](char* b, size_t n) { return listxattr(path.c_str(), b, n); },
                    [&](const char* name, void* b, size_t n) { return getxattr(path.c_str(), name, b, n); }, out);
}

bool FdXattrs(int fd, Xattrs& out) {
  return ReadXattrs([&](char* b, size_t n) { return flistxattr(fd, b, n); },
                    [&](const char* name, void* b, size_t n) { return fgetxattr(fd, name, b, n); }, out);
}

// Gives the new file fd everything the old file at path has beyond its
// bytes: owner, group, extended attributes (the ACL among them) and mode.
// True only when the new file then matches the old one in all of these;
// an unprivileged user cannot give a file to someone else, for example.
bool CarryAttributes(int fd, const std::string& path, const struct stat& old) {
  if (fchown(fd, old.st_uid, old.st_gid) != 0) return false;
  Xattrs want, have;
  if (!PathXattrs(path, want) || !FdXattrs(fd, have)) return false;
  // What the folder's defaults gave the new file goes (an inherited ACL).
  for (const auto& [name, value] : have)
    if (!want.count(name) && fremovexattr(fd, name.c_str()) != 0) return false;
  for (const auto& [name, value] : want)
    if (fsetxattr(fd, name.c_str(), value.data(), value.size(), 0) != 0) return false;
  // The mode last: a change of owner clears the set-id bits, and an ACL
  // set or removed above moves the group bits.
  if (fchmod(fd, old.st_mode & 07777) != 0) return false;
  struct stat now;
  if (fstat(fd, &now) != 0 || now.st_uid != old.st_uid || now.st_gid != old.st_gid ||
      (now.st_mode & 07777) != (old.st_mode & 07777))
    return false;
  return FdXattrs(fd, have) && have == want;
}

// A mount point cannot be renamed over: a file system mounted there, or a
// file bind-mounted onto another (same device, so only the mount table
// tells).
bool IsMountPoint(const std::string& path, const struct stat& st) {
  struct stat folder;
  if (stat(Folder(path).c_str(), &folder) != 0 || folder.st_dev != st.st_dev) return true;
  std::ifstream table("/proc/self/mountinfo");
  for (std::string line; std::getline(table, line);) {
    // The fifth field is the mount point, with blanks and backslashes
    // written as octal escapes.
    std::istringstream fields(line);
    std::string field;
    for (int i = 0; i < 5; ++i) fields >> field;
    std::string point;
    for (size_t i = 0; i < field.size(); ++i) {
      if (field[i] == '\\' && i + 3 < field.size()) {
        point += static_cast<char>(std::strtol(field.substr(i + 1, 3).c_str(), nullptr, 8));
        i += 3;
      } else {
        point += field[i];
      }
    }
    if (point == path) return true;
  }
  return false;
}

void SyncFolder(const std::string& path) {
  const int fd = open(Folder(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

bool WriteAll(int fd, const std::string& bytes, off_t at) {
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t n = pwrite(fd, bytes.data() + done, bytes.size() - done, at + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

FileRewrite::~FileRewrite() { Abandon(); }

int FileRewrite::Start(const std::string& path, const struct stat* old, mode_t new_mode) {
  Abandon();
  path_ = path;
  exists_ = old != nullptr;
  if (!exists_) return StartBeside(new_mode);
  old_ = *old;
  if (old_.st_nlink == 1 && !IsMountPoint(path_, old_) && StartBeside(0) == 0) return 0;
  return StartInPlace();
}

int FileRewrite::StartBeside(mode_t new_mode) {
  const std::string base = path_.substr(path_.rfind('/') + 1);
  // The temporary name stays within the folder's name length limit however
  // long the file's own name is.
  std::string name = Folder(path_) + "/." + base.substr(0, 200) + ".norvile-XXXXXX";
  if (name.compare(0, 2, "//") == 0) name.erase(0, 1);
  const int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return errno;
  if (exists_ ? !CarryAttributes(fd, path_, old_) : fchmod(fd, new_mode) != 0) {
    const int e = errno != 0 ? errno : EPERM;
    close(fd);
    unlink(name.c_str());
    return e;
  }
  fd_ = fd;
  temp_ = name;
  return 0;
}

int FileRewrite::StartInPlace() {
  const int fd = open(path_.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return errno;
  struct stat st;
  int e = 0;
  if (fstat(fd, &st) != 0) {
    e = errno;
  } else if (st.st_size > kMaxKeptBytes) {
    e = EFBIG;
  } else {
    old_ = st;
    old_contents_.resize(static_cast<size_t>(st.st_size));
    for (size_t done = 0; done < old_contents_.size() && e == 0;) {
      const ssize_t n = pread(fd, old_contents_.data() + done, old_contents_.size() - done, static_cast<off_t>(done));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) e = errno;
      if (n == 0) old_contents_.resize(done);  // it shrank meanwhile
      done += static_cast<size_t>(n > 0 ? n : 0);
    }
  }
  if (e != 0) {
    close(fd);
    old_contents_.clear();
    return e;
  }
  fd_ = fd;
  in_place_ = true;
  return 0;
}

ssize_t FileRewrite::Write(const void* buf, size_t count) {
  if (fd_ < 0) {
    errno = EBADF;
    return -1;
  }
  if (in_place_) reach_ = std::max(reach_, written_.size() + count);
  const ssize_t n = write(fd_, buf, count);
  if (n < 0)
    failed_ = true;
  else
    written_.append(static_cast<const char*>(buf), static_cast<size_t>(n));
  return n;
}

bool FileRewrite::Commit() {
  if (fd_ < 0 || failed_) {
    Abandon();
    return false;
  }
  if (in_place_) return CommitInPlace();
  bool good = fsync(fd_) == 0;
  if (close(fd_) != 0) good = false;
  fd_ = -1;
  if (good && rename(temp_.c_str(), path_.c_str()) != 0) {
    unlink(temp_.c_str());
    temp_.clear();
    // Refused although the checks passed (a bind mount they could not
    // see, a sticky folder): the file takes the bytes in place instead.
    if (!exists_ || StartInPlace() != 0) return false;
    reach_ = written_.size();
    if (!WriteAll(fd_, written_, 0)) {
      Abandon();
      return false;
    }
    return CommitInPlace();
  }
  if (!good) {
    Abandon();
    return false;
  }
  temp_.clear();
  SyncFolder(path_);
  return true;
}

bool FileRewrite::CommitInPlace() {
  // Cutting the file takes its old end with it.
  if (written_.size() < old_contents_.size()) reach_ = old_contents_.size();
  const bool good = ftruncate(fd_, static_cast<off_t>(written_.size())) == 0 && fsync(fd_) == 0;
  if (!good) RestoreOld();
  close(fd_);
  fd_ = -1;
  in_place_ = false;
  old_contents_.clear();
  written_.clear();
  return good;
}

void FileRewrite::RestoreOld() {
  if (reach_ == 0) return;
  // Only what the new bytes may have reached is written back: a file
  // size limit below the old size would refuse the rest.
  WriteAll(fd_, old_contents_.substr(0, std::min(reach_, old_contents_.size())), 0);
  ftruncate(fd_, static_cast<off_t>(old_contents_.size()));
  // The modification time too, so that the file does not look changed by
  // someone else (only the owner may set it).
  const struct timespec times[2] = {old_.st_atim, old_.st_mtim};
  futimens(fd_, times);
  fsync(fd_);
  reach_ = 0;
}

void FileRewrite::Abandon() {
  if (fd_ >= 0) {
    if (in_place_) RestoreOld();
    close(fd_);
    fd_ = -1;
  }
  if (!temp_.empty()) unlink(temp_.c_str());
  temp_.clear();
  written_.clear();
  old_contents_.clear();
  in_place_ = failed_ = false;
  reach_ = 0;
}

}  // namespace pc
