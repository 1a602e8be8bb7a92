// A stored program opened for one change. It stays locked from the reading
// to the replacing, so that two runs at once cannot lose a change, and it
// is replaced so that it keeps its owner, group, permission bits, extended
// attributes and links. The old contents are kept in PROGRAM.bak.
#pragma once

#include <sys/stat.h>

#include <string>

namespace norvile::install {

class ProgramFile {
 public:
  ProgramFile() = default;
  ~ProgramFile();
  ProgramFile(const ProgramFile&) = delete;
  ProgramFile& operator=(const ProgramFile&) = delete;

  // Opens the file at path (the target, when path is a symbolic link),
  // waits until no other run holds it, and reads it.
  bool Open(const std::string& path, std::string& error);
  const std::string& bytes() const { return bytes_; }

  // Puts new_bytes in place of the program, then keeps the old contents as
  // PROGRAM.bak with the program's owner, group and mode. On failure the
  // program and PROGRAM.bak are left as they were.
  bool Replace(const std::string& new_bytes, std::string& backup, std::string& error);

 private:
  bool WriteInPlace(const std::string& from, const std::string& to, std::string& error) const;

  int fd_ = -1;
  std::string target_;
  std::string bytes_;
  struct stat st_ {};
};

}  // namespace norvile::install
