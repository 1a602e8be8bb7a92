// Writing new contents for a file so that a failure never damages the old
// one, and a success leaves the file what it was: same owner, group, mode,
// ACL and extended attributes, same links, same place.
//
// Where a new file beside the old one can carry all of that, the contents
// go there and it is renamed over the old name (the file gets a new inode).
// Otherwise (another user's file, hard links, a mount point, a folder that
// cannot be written) the contents are written into the file itself, with a
// copy of the old contents kept in memory and put back if anything fails.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <string>

namespace pc {

class FileRewrite {
 public:
  FileRewrite() = default;
  // An unfinished rewrite is abandoned: the old file stays as it was.
  ~FileRewrite();
  FileRewrite(const FileRewrite&) = delete;
  FileRewrite& operator=(const FileRewrite&) = delete;

  // Prepares new contents for path, whose last part is no symbolic link.
  // old: its status when it exists, else nullptr and the file is made with
  // new_mode. Gives 0 or an errno value; nothing is changed on failure.
  int Start(const std::string& path, const struct stat* old, mode_t new_mode);
  // As write(2): the count written, or -1 with errno set.
  ssize_t Write(const void* buf, size_t count);
  // Puts everything written in place and flushes it to disk. False when
  // that failed; the old file is then as it was.
  bool Commit();
  // Drops what was written and leaves the old file as it was.
  void Abandon();

 private:
  int StartBeside(mode_t new_mode);
  int StartInPlace();
  bool CommitInPlace();
  void RestoreOld();

  std::string path_;
  struct stat old_ = {};
  bool exists_ = false;
  int fd_ = -1;
  std::string temp_;          // the new file beside the old one
  std::string written_;       // all bytes written, to go in place if the rename is refused
  bool in_place_ = false;     // writing into the file itself
  std::string old_contents_;  // in place: what the file held before
  size_t reach_ = 0;          // in place: how far the new bytes may have reached
  bool failed_ = false;
};

}  // namespace pc
