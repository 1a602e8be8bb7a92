// Writing new contents for a file so that a failure never damages the old
// one, and a success leaves the file what it was: same owner, group, mode,
// ACL, extended attributes and file flags, same links, same place.
//
// Everything works from descriptors: the folder that holds the name and
// the file that was opened and checked, never a second lookup of a name
// that someone else could have changed meanwhile.
//
// Where a new file beside the old one can carry all of that, the contents
// go there and it is renamed over the old name (the file gets a new inode).
// Otherwise (another user's file, hard links, a mount point, a folder that
// cannot be written, attributes the user may not see) the contents are
// written into the opened file itself. Its old contents are then kept in a
// new file on disk and in memory, put back if anything fails, and the kept
// file is removed once the new contents are flushed.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <string>
#include <vector>

namespace pc {

class FileRewrite {
 public:
  FileRewrite() = default;
  // An unfinished rewrite is abandoned: the old file stays as it was.
  ~FileRewrite();
  FileRewrite(const FileRewrite&) = delete;
  FileRewrite& operator=(const FileRewrite&) = delete;

  // Prepares new contents for the entry name of the folder dir (whose path
  // is dir_path). file: the regular file opened for reading and writing
  // that the name led to, through a symbolic link when via_link is set,
  // old its status; or -1 and nullptr for a new file, made with new_mode.
  // Both descriptors are taken over. keep_folders: where the old contents
  // may be kept when the file's own folder cannot take them. Gives 0 or an
  // errno value; nothing is changed on failure.
  int Start(int dir, const std::string& dir_path, const std::string& name, int file, bool via_link,
            const struct stat* old, mode_t new_mode, const std::vector<std::string>& keep_folders);
  // As write(2): the count written, or -1 with errno set.
  ssize_t Write(const void* buf, size_t count);
  // Puts everything written in place and flushes it to disk. False when
  // that failed; the old file is then as it was, or its old contents are
  // in the file that KeptOld names.
  bool Commit();
  // Drops what was written and leaves the old file as it was.
  void Abandon();

  // After Commit: the status of the file as this rewrite left it (its
  // identity, size and time), taken from its own descriptor; st_nlink is
  // 0 when nothing is known.
  const struct stat& Left() const { return left_; }
  // After a failed in-place write whose old contents could not be put
  // back: the path of the file that holds them. Empty otherwise.
  const std::string& KeptOld() const { return kept_old_; }

 private:
  int StartBeside(mode_t new_mode);
  int StartInPlace();
  bool KeepOldOnDisk();
  bool CommitInPlace();
  bool RestoreOld();
  void DropKept();
  void CloseAll();

  int dir_ = -1;  // the folder that holds the name
  std::string dir_path_;
  std::string name_;
  int file_ = -1;  // the checked old file
  struct stat old_ = {};
  std::vector<std::string> keep_folders_;
  int fd_ = -1;               // where the bytes go: the new file, or file_ in place
  std::string temp_;          // the new file's name in dir_
  std::string written_;       // all bytes written, to go in place if the rename is refused
  bool in_place_ = false;     // writing into the file itself
  std::string old_contents_;  // in place: what the file held before
  size_t reach_ = 0;          // in place: how far the new bytes may have reached
  int kept_dir_ = -1;         // in place: the folder of the file that keeps the old contents
  std::string kept_name_, kept_path_;
  std::string kept_old_;
  struct stat left_ = {};
  int keep_error_ = 0;  // why no file could keep the old contents
  bool failed_ = false;
};

}  // namespace pc
