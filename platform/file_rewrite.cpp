#include "platform/file_rewrite.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/random.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <string_view>

namespace pc {
namespace {

// A file kept in memory while it is rewritten in place may not be larger
// than this; a larger one is refused rather than put at risk.
constexpr off_t kMaxKeptBytes = off_t{256} << 20;

// The file flags (chattr) a new file must carry to stand for the old one.
// Immutable and append-only are not among them: a file with those cannot
// be opened for writing at all.
constexpr int kCarriedFlags = FS_SECRM_FL | FS_UNRM_FL | FS_COMPR_FL | FS_SYNC_FL | FS_NODUMP_FL | FS_NOATIME_FL |
                              FS_JOURNAL_DATA_FL | FS_NOTAIL_FL | FS_NOCOMP_FL | FS_NOCOW_FL | FS_DAX_FL;

using Xattrs = std::map<std::string, std::string>;

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// All extended attributes of an open file. A file system without them
// has none.
bool FdXattrs(int fd, Xattrs& out) {
  out.clear();
  ssize_t n = flistxattr(fd, nullptr, 0);
  if (n < 0) return errno == ENOTSUP;
  std::string names(static_cast<size_t>(n), '\0');
  n = flistxattr(fd, names.data(), names.size());
  if (n < 0) return false;
  names.resize(static_cast<size_t>(n));
  for (size_t at = 0; at < names.size();) {
    const std::string name = names.c_str() + at;
    at += name.size() + 1;
    ssize_t v = fgetxattr(fd, name.c_str(), nullptr, 0);
    if (v < 0) return false;
    std::string value(static_cast<size_t>(v), '\0');
    v = fgetxattr(fd, name.c_str(), value.data(), value.size());
    if (v < 0) return false;
    value.resize(static_cast<size_t>(v));
    out[name] = value;
  }
  return true;
}

// Whether this process sees every extended attribute: without
// CAP_SYS_ADMIN the trusted ones are hidden, so a new file could not be
// known to carry them.
bool SeesAllAttributes() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2] = {};
  if (syscall(SYS_capget, &header, data) != 0) return false;
  return data[CAP_SYS_ADMIN / 32].effective & (1u << (CAP_SYS_ADMIN % 32));
}

// Gives the new file fd what the old file has in file flags. True when
// they then match; a file system without flags has none to carry.
bool CarryFlags(int fd, int old) {
  int want = 0, have = 0;
  if (ioctl(old, FS_IOC_GETFLAGS, &want) != 0) return errno == ENOTTY || errno == EINVAL || errno == EOPNOTSUPP;
  if (ioctl(fd, FS_IOC_GETFLAGS, &have) != 0) return (want & kCarriedFlags) == 0;
  if ((have & kCarriedFlags) == (want & kCarriedFlags)) return true;
  int set = (have & ~kCarriedFlags) | (want & kCarriedFlags);
  return ioctl(fd, FS_IOC_SETFLAGS, &set) == 0 && ioctl(fd, FS_IOC_GETFLAGS, &have) == 0 &&
         (have & kCarriedFlags) == (want & kCarriedFlags);
}

// Gives the new file fd everything the old file has beyond its bytes:
// owner, group, extended attributes (the ACL among them), file flags and
// mode. True only when the new file then matches the old one in all of
// these; an unprivileged user cannot give a file to someone else, for
// example.
bool CarryAttributes(int fd, int old_fd, const struct stat& old) {
  if (fchown(fd, old.st_uid, old.st_gid) != 0) return false;
  Xattrs want, have;
  if (!FdXattrs(old_fd, want) || !FdXattrs(fd, have)) return false;
  // What the folder's defaults gave the new file goes (an inherited ACL).
  for (const auto& [name, value] : have)
    if (!want.count(name) && fremovexattr(fd, name.c_str()) != 0) return false;
  for (const auto& [name, value] : want)
    if (fsetxattr(fd, name.c_str(), value.data(), value.size(), 0) != 0) return false;
  if (!CarryFlags(fd, old_fd)) return false;
  // The mode last: a change of owner clears the set-id bits, and an ACL
  // set or removed above moves the group bits.
  if (fchmod(fd, old.st_mode & 07777) != 0) return false;
  struct stat now;
  if (fstat(fd, &now) != 0 || now.st_uid != old.st_uid || now.st_gid != old.st_gid ||
      (now.st_mode & 07777) != (old.st_mode & 07777))
    return false;
  return FdXattrs(fd, have) && have == want;
}

// Whether the mount table has a mount at path (its fifth field, with
// blanks and backslashes written as octal escapes).
bool MountedAt(const std::string& path) {
  // Read with plain calls: the C++ streams would bring their locales
  // into the program.
  std::string table;
  if (const int fd = open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC); fd >= 0) {
    char chunk[4096];
    for (ssize_t n; (n = read(fd, chunk, sizeof chunk)) > 0;) table.append(chunk, static_cast<size_t>(n));
    close(fd);
  }
  for (size_t at = 0; at < table.size();) {
    const size_t end = std::min(table.find('\n', at), table.size());
    const std::string_view line(table.data() + at, end - at);
    at = end + 1;
    size_t from = 0;
    for (int i = 0; i < 4 && from != std::string_view::npos; ++i) {
      from = line.find(' ', from);
      if (from != std::string_view::npos) ++from;
    }
    if (from == std::string_view::npos) continue;
    const std::string field(line.substr(from, line.find(' ', from) - from));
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

// A mount point cannot be renamed over: a file system mounted there, or a
// file bind-mounted onto another (same device, so only the kernel's mount
// root attribute or the mount table tells).
bool IsMountPoint(int fd, int dir, const std::string& path) {
  struct statx stx {};
  if (statx(fd, "", AT_EMPTY_PATH, 0, &stx) == 0 && (stx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT))
    return stx.stx_attributes & STATX_ATTR_MOUNT_ROOT;
  struct stat folder, file;
  if (fstat(dir, &folder) != 0 || fstat(fd, &file) != 0 || folder.st_dev != file.st_dev) return true;
  return MountedAt(path);
}

std::string Join(const std::string& dir, const std::string& name) { return (dir == "/" ? "" : dir) + "/" + name; }

// A new file of dir named after base (within the folder's name length
// limit however long base is) with a random ending; -1 with errno set
// when none can be made.
int NewFileIn(int dir, const std::string& base, const char* tag, std::string& name) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    unsigned char random[6] = {};
    if (getrandom(random, sizeof random, 0) != sizeof random) return -1;
    name = "." + base.substr(0, 200) + tag;
    for (unsigned char r : random) name += kLetters[r % (sizeof kLetters - 1)];
    const int fd = openat(dir, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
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

void CloseFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

}  // namespace

FileRewrite::~FileRewrite() {
  Abandon();
  CloseAll();
}

void FileRewrite::CloseAll() {
  if (fd_ == file_) fd_ = -1;
  CloseFd(fd_);
  CloseFd(file_);
  CloseFd(dir_);
  CloseFd(kept_dir_);
}

int FileRewrite::Start(int dir, const std::string& dir_path, const std::string& name, int file, bool via_link,
                       const struct stat* old, mode_t new_mode, const std::vector<std::string>& keep_folders) {
  Abandon();
  CloseAll();
  kept_old_.clear();
  left_ = {};
  dir_ = dir;
  dir_path_ = dir_path;
  name_ = name;
  file_ = file;
  keep_folders_ = keep_folders;
  if (!old) return StartBeside(new_mode);
  old_ = *old;
  // The name to replace is the one that leads to the checked file: the
  // entry itself, or for a symbolic link the file's own name, which its
  // descriptor tells and which is checked to lead there as well. A file
  // that is no longer under its name is written in place.
  bool named = false;
  struct stat st;
  if (fstatat(dir_, name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(st, old_)) {
    named = true;
  } else if (via_link) {
    char real[4096];
    const ssize_t n = readlink(("/proc/self/fd/" + std::to_string(file_)).c_str(), real, sizeof real - 1);
    const std::string path(real, n > 0 ? static_cast<size_t>(n) : 0);
    const size_t slash = path.rfind('/');
    if (n > 0 && path[0] == '/' && slash != std::string::npos) {
      const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
      const int real_dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (real_dir >= 0 && fstatat(real_dir, path.c_str() + slash + 1, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
          SameFile(st, old_)) {
        CloseFd(dir_);
        dir_ = real_dir;
        dir_path_ = folder;
        name_ = path.substr(slash + 1);
        named = true;
      } else if (real_dir >= 0) {
        close(real_dir);
      }
    }
  }
  if (named && old_.st_nlink == 1 && SeesAllAttributes() && !IsMountPoint(file_, dir_, Join(dir_path_, name_)) &&
      StartBeside(0) == 0)
    return 0;
  return StartInPlace();
}

int FileRewrite::StartBeside(mode_t new_mode) {
  std::string name;
  const int fd = NewFileIn(dir_, name_, ".norvile-", name);
  if (fd < 0) return errno;
  if (file_ >= 0 ? !CarryAttributes(fd, file_, old_) : fchmod(fd, new_mode) != 0) {
    const int e = errno != 0 ? errno : EPERM;
    close(fd);
    unlinkat(dir_, name.c_str(), 0);
    return e;
  }
  fd_ = fd;
  temp_ = name;
  return 0;
}

int FileRewrite::StartInPlace() {
  struct stat st;
  if (fstat(file_, &st) != 0) return errno;
  if (st.st_size > kMaxKeptBytes) return EFBIG;
  old_ = st;
  old_contents_.resize(static_cast<size_t>(st.st_size));
  for (size_t done = 0; done < old_contents_.size();) {
    const ssize_t n = pread(file_, old_contents_.data() + done, old_contents_.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int e = errno;
      old_contents_.clear();
      return e;
    }
    if (n == 0) old_contents_.resize(done);  // it shrank meanwhile
    done += static_cast<size_t>(n);
  }
  fd_ = file_;
  // Where no file can keep the old contents (a full disk) the file is not
  // touched: the writes fail as the disk refused the copy.
  if (!KeepOldOnDisk()) {
    old_contents_.clear();
    keep_error_ = errno != 0 ? errno : ENOSPC;
    failed_ = true;
    return 0;
  }
  in_place_ = true;
  return 0;
}

// The old contents go to a new file of the owner's alone, beside the file
// when its folder takes one, else in the first of the other folders that
// does; flushed before the file is touched.
bool FileRewrite::KeepOldOnDisk() {
  if (old_contents_.empty()) return true;
  std::vector<std::string> folders = {dir_path_};
  folders.insert(folders.end(), keep_folders_.begin(), keep_folders_.end());
  for (size_t i = 0; i < folders.size(); ++i) {
    const int dir = i == 0 ? dup(dir_) : open(folders[i].c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) continue;
    std::string name;
    const int fd = NewFileIn(dir, name_, ".norvile-old-", name);
    if (fd >= 0) {
      const bool good = WriteAll(fd, old_contents_, 0) && fsync(fd) == 0;
      if (close(fd) == 0 && good && fsync(dir) == 0) {
        kept_dir_ = dir;
        kept_name_ = name;
        kept_path_ = Join(folders[i], name);
        return true;
      }
      unlinkat(dir, name.c_str(), 0);
    }
    close(dir);
  }
  return false;
}

void FileRewrite::DropKept() {
  if (kept_dir_ >= 0) unlinkat(kept_dir_, kept_name_.c_str(), 0);
  CloseFd(kept_dir_);
  kept_name_.clear();
  kept_path_.clear();
}

ssize_t FileRewrite::Write(const void* buf, size_t count) {
  if (fd_ < 0 || keep_error_ != 0) {
    errno = fd_ < 0 ? EBADF : keep_error_;
    return -1;
  }
  if (in_place_) reach_ = std::max(reach_, written_.size() + count);
  const ssize_t n = pwrite(fd_, buf, count, static_cast<off_t>(written_.size()));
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
  bool good = fsync(fd_) == 0 && fstat(fd_, &left_) == 0;
  if (close(fd_) != 0) good = false;
  fd_ = -1;
  if (!good) {
    left_ = {};
    Abandon();
    return false;
  }
  // The name must still lead to the file that was checked (or, for a new
  // file, to nothing); a new file never replaces one that came meanwhile.
  struct stat now;
  const bool there = fstatat(dir_, name_.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0;
  if (file_ >= 0 ? !there || !SameFile(now, old_) : there) {
    left_ = {};
    Abandon();
    return false;
  }
  int renamed = file_ >= 0 ? renameat(dir_, temp_.c_str(), dir_, name_.c_str())
                           : renameat2(dir_, temp_.c_str(), dir_, name_.c_str(), RENAME_NOREPLACE);
  if (renamed != 0 && file_ < 0 && (errno == EINVAL || errno == ENOSYS))
    renamed = renameat(dir_, temp_.c_str(), dir_, name_.c_str());
  if (renamed != 0) {
    unlinkat(dir_, temp_.c_str(), 0);
    temp_.clear();
    left_ = {};
    // Refused although the checks passed (a bind mount they could not
    // see, a sticky folder): the file takes the bytes in place instead.
    if (file_ < 0 || StartInPlace() != 0 || keep_error_ != 0) {
      Abandon();
      return false;
    }
    reach_ = written_.size();
    if (!WriteAll(fd_, written_, 0)) {
      Abandon();
      return false;
    }
    return CommitInPlace();
  }
  temp_.clear();
  written_.clear();
  fsync(dir_);
  return true;
}

bool FileRewrite::CommitInPlace() {
  // Cutting the file takes its old end with it.
  if (written_.size() < old_contents_.size()) reach_ = old_contents_.size();
  const bool good = ftruncate(fd_, static_cast<off_t>(written_.size())) == 0 && fsync(fd_) == 0;
  const bool kept = good || RestoreOld();
  if (fstat(fd_, &left_) != 0) left_ = {};
  if (kept)
    DropKept();
  else
    kept_old_ = kept_path_;
  in_place_ = false;
  fd_ = -1;
  old_contents_.clear();
  written_.clear();
  return good;
}

bool FileRewrite::RestoreOld() {
  if (reach_ == 0) return true;
  // Only what the new bytes may have reached is written back: a file
  // size limit below the old size would refuse the rest.
  bool good = WriteAll(fd_, old_contents_.substr(0, std::min(reach_, old_contents_.size())), 0);
  good = ftruncate(fd_, static_cast<off_t>(old_contents_.size())) == 0 && good;
  // The modification time too, so that the file does not look changed by
  // someone else (only the owner may set it).
  const struct timespec times[2] = {old_.st_atim, old_.st_mtim};
  futimens(fd_, times);
  good = fsync(fd_) == 0 && good;
  reach_ = 0;
  return good;
}

void FileRewrite::Abandon() {
  if (in_place_) {
    const bool kept = RestoreOld();
    if (fstat(fd_, &left_) != 0) left_ = {};
    if (kept)
      DropKept();
    else
      kept_old_ = kept_path_;
    fd_ = -1;
  }
  if (fd_ >= 0 && fd_ != file_) CloseFd(fd_);
  fd_ = -1;
  keep_error_ = 0;
  if (!temp_.empty()) unlinkat(dir_, temp_.c_str(), 0);
  temp_.clear();
  written_.clear();
  old_contents_.clear();
  in_place_ = failed_ = false;
  reach_ = 0;
}

}  // namespace pc
