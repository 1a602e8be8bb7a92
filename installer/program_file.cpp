#include "installer/program_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace norvile::install {
namespace {

std::string Reason() { return std::strerror(errno); }

bool WriteAll(int fd, const std::string& bytes) {
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

// Writes bytes to a new file beside target, flushed to disk, with the
// given permission bits, and renames it to final_name.
bool PutFile(const std::string& target, const std::string& final_name, const std::string& bytes, mode_t mode,
             std::string& error) {
  std::string temp = target + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    error = "cannot create a new file beside " + target + ": " + Reason();
    return false;
  }
  bool ok = WriteAll(fd, bytes) && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
  if (!ok) error = "cannot write " + temp + ": " + Reason();
  if (::close(fd) != 0 && ok) {
    ok = false;
    error = "cannot write " + temp + ": " + Reason();
  }
  if (ok && ::rename(temp.c_str(), final_name.c_str()) != 0) {
    ok = false;
    error = "cannot rename " + temp + " to " + final_name + ": " + Reason();
  }
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

void SyncFolder(const std::string& file) {
  const std::string folder = std::filesystem::path(file).parent_path().string();
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

}  // namespace

bool ReadProgram(const std::string& path, std::string& bytes, std::string& error) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    error = ec ? "cannot read it: " + ec.message() : "it is not a regular file";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) {
    error = "cannot read it";
    return false;
  }
  return true;
}

bool ReplaceProgram(const std::string& path, const std::string& old_bytes, const std::string& new_bytes,
                    std::string& backup, std::string& error) {
  std::error_code ec;
  const std::string target = std::filesystem::canonical(path, ec).string();
  struct stat st {};
  if (ec || ::stat(target.c_str(), &st) != 0) {
    error = "cannot find it again: " + (ec ? ec.message() : Reason());
    return false;
  }
  const mode_t mode = st.st_mode & 07777;
  backup = target + ".bak";
  // The copy first: if it cannot be made, the program is not touched.
  if (!PutFile(target, backup, old_bytes, mode, error)) return false;
  if (!PutFile(target, target, new_bytes, mode, error)) return false;
  SyncFolder(target);
  return true;
}

}  // namespace norvile::install
