// DOS file services on a Unix folder. Drive C: is the folder (the file
// system's root for the real program, a temporary folder on the test rig);
// other drives hold no disk. Names are looked up case-insensitively, the
// exact spelling first, as on a FAT volume seen from Unix.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/file_rewrite.h"

namespace pc {

class Frontend;

// What tells one version of a file from another: which file stands under
// the name, its size and its modification time; and whether the name was a
// symbolic link to it, which a save then follows again.
struct FileStamp {
  bool exists;
  dev_t dev;
  ino_t ino;
  off_t size;
  timespec mtime;
  bool link;
  bool operator==(const FileStamp& o) const {
    return exists == o.exists && dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
           mtime.tv_nsec == o.mtime.tv_nsec;
  }
};

// DOS error numbers the services give (0 is success).
constexpr uint16_t kDosOk = 0;
constexpr uint16_t kDosFileNotFound = 2;
constexpr uint16_t kDosPathNotFound = 3;
constexpr uint16_t kDosAccessDenied = 5;
constexpr uint16_t kDosInvalidHandle = 6;
constexpr uint16_t kDosInvalidDrive = 15;
constexpr uint16_t kDosWriteFault = 29;
constexpr uint16_t kDosFileExists = 80;
// Not a DOS error: the file to be replaced is no longer the one expected.
constexpr uint16_t kDosFileChanged = 0x100;

// A write of the program's own to a file: which file it replaced (exists
// false for a new one), at which path, and the file as the write left it.
struct OwnWrite {
  std::string path;
  FileStamp replaced;
  FileStamp left;
};

// Standard handles: 0 input, 1 output, 2 error, 3 auxiliary, 4 printer.
constexpr uint16_t kPrinterHandle = 4;

class DosVolume {
 public:
  // root: the Unix folder that is C:\. cwd: the current directory of C:
  // as a Unix path below root (absolute), for example "/home/me".
  DosVolume(std::string root, std::string cwd);
  ~DosVolume();
  DosVolume(const DosVolume&) = delete;
  DosVolume& operator=(const DosVolume&) = delete;

  void set_frontend(Frontend* f) { frontend_ = f; }

  // Function 19h: the current drive, 0 = A:. Always C: here.
  uint8_t CurrentDrive() const { return 2; }
  // Function 47h: current directory of drive (1 = A:, 0 = default) without
  // drive letter and leading backslash. False when it cannot be reported.
  bool CurrentDirectory(uint8_t drive, std::string& out) const;

  // Function 3Dh: open an existing regular file. mode 0 read, 2 read/write.
  uint16_t Open(const std::string& name, uint8_t mode, uint16_t& handle);
  // Function 3Ch: create or truncate. The new contents take the old ones'
  // place when the handle is closed after every write went through, and
  // the file keeps its owner, mode, ACL, attributes, flags and links;
  // otherwise the old file stays as it was (see FileRewrite).
  uint16_t Create(const std::string& name, uint16_t& handle);
  // Create for the edited file, which was stamp when last read or written:
  // a symbolic link is followed only when the file was reached through one
  // then, and one that stands there instead is refused. With check set, a
  // file that is another one now (or that came meanwhile) is left alone
  // and kDosFileChanged given. A file that is gone is made anew.
  uint16_t CreateOver(const std::string& name, const FileStamp& stamp, bool check, uint16_t& handle);
  // Function 5Bh: create a new file; fails if one of that name exists.
  // A private file is readable by its owner alone, whatever the umask.
  uint16_t CreateNew(const std::string& name, uint16_t& handle, bool private_file = false);
  // Functions 3Fh and 40h.
  uint16_t Read(uint16_t handle, uint8_t* buf, uint16_t count, uint16_t& done);
  uint16_t Write(uint16_t handle, const uint8_t* buf, uint16_t count, uint16_t& done);
  // Function 68h: flushes a file made by CreateNew and its folder to disk.
  uint16_t Commit(uint16_t handle);
  // Function 3Eh.
  uint16_t Close(uint16_t handle);
  // Functions 41h and 56h.
  uint16_t Delete(const std::string& name);
  uint16_t Rename(const std::string& from, const std::string& to);
  // Function 42h to the end: the size, FFFFFFFFh when beyond 32 bits.
  uint16_t FileSize(uint16_t handle, uint32_t& size);

  // The stamp of the file a name stands for, symbolic links followed.
  FileStamp Stamp(const std::string& name) const;
  // The stamp of an opened file, as it was opened.
  FileStamp Stamp(uint16_t handle) const;

  // The program's own writes to files since the last call, oldest first.
  std::vector<OwnWrite> TakeOwnWrites() { return std::exchange(own_writes_, {}); }
  // Files whose old contents a failed in-place write could not put back,
  // since the last call: each file's path and that of the file that keeps
  // its old contents.
  std::vector<std::pair<std::string, std::string>> TakeKeptOld() { return std::exchange(kept_old_, {}); }

  // The program's command-line argument in DOS form: slashes become
  // backslashes, an absolute path gains C:, a path inside the working
  // directory is given relative to it. The spelling is remembered, so that
  // creating that file later keeps the letters' case as typed.
  std::string ToDosArgument(const std::string& unix_arg);
  // For Unix text mode, where a name is any name the file system takes:
  // the argument as a full DOS name, case kept, that stands for exactly
  // that Unix path whatever it holds (blanks, DOS's stop characters,
  // backslashes, any length).
  std::string ExactDosName(const std::string& unix_arg);

  // The Unix path a DOS name stands for (existing components found in any
  // case). Empty when the drive holds no disk.
  std::string UnixPath(const std::string& dos_name) const;
  // The same for several names at once, each folder read through once:
  // what the folders held at that moment decides for every name.
  std::vector<std::string> UnixPaths(const std::vector<std::string>& dos_names) const;

  // What the lookups of one UnixPaths call learnt: each folder's entries,
  // where it could be read.
  struct LookupCache {
    struct Listing {
      bool readable = false;
      std::vector<std::string> names;
    };
    using Listings = std::map<std::string, Listing>;
    Listings listings;
  };

  // The user's home folder ($HOME, else the password entry's) as a DOS
  // name. Empty when it lies outside the volume.
  std::string HomeFolder() const;
  // The folders for temporary files ($TMPDIR, then /tmp) as DOS names,
  // those that lie outside the volume left out.
  std::vector<std::string> TempFolders() const;
  // The user's login name, else the user id as a number.
  std::string UserName() const;

  const std::string& root() const { return root_; }

  // Test hooks: writes fail after this many more bytes (disk full), and
  // closing a written file fails.
  void SetFreeSpace(long bytes) { free_space_ = bytes; }
  void SetCloseFails(bool b) { close_fails_ = b; }
  int OpenHandleCount() const { return static_cast<int>(files_.size()); }

 private:
  struct OpenFile {
    int fd = -1;                           // an opened or new file
    std::unique_ptr<FileRewrite> rewrite;  // or a created one
    bool failed = false;
    bool link = false;  // opened through a symbolic link
    std::string path;   // a created one's, and the stamp of what it replaces
    FileStamp replaced{};
  };
  std::string Resolve(const std::string& dos_name, bool& ok, LookupCache* cache = nullptr) const;
  uint16_t NewHandle(OpenFile f);
  uint16_t CreateFile(const std::string& name, const FileStamp* check, bool follow, uint16_t& handle);
  std::string DosFolder(const std::string& unix_path) const;

  std::string root_;
  std::string cwd_;
  std::string typed_spelling_;
  std::string exact_dos_, exact_path_;  // ExactDosName's
  Frontend* frontend_ = nullptr;
  std::map<uint16_t, OpenFile> files_;
  std::vector<OwnWrite> own_writes_;
  std::vector<std::pair<std::string, std::string>> kept_old_;
  long free_space_ = -1;
  bool close_fails_ = false;
};

}  // namespace pc
