#include "platform/dos_volume.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/charset.h"
#include "platform/machine.h"

namespace pc {
namespace {

// The entry of dir whose name equals name, exactly or else ignoring case.
// Empty when there is none. With a cache, a folder is read through once
// however many names are resolved in it.
std::string FindEntry(const std::string& dir, const std::string& name, DosVolume::LookupCache* cache) {
  const std::string path = dir + "/" + name;
  // DOS names come in upper case, Unix names are mostly in lower case: that
  // spelling is tried before the folder is read through.
  std::string lower = name;
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  std::string found;
  const auto listed = cache ? cache->listings.find(dir) : DosVolume::LookupCache::Listings::iterator();
  if (cache && listed != cache->listings.end() && listed->second.readable && name.find('/') == std::string::npos) {
    // The folder's entries as read before stand for the lookups.
    const std::vector<std::string>& entries = listed->second.names;
    auto has = [&](const std::string& n) { return std::find(entries.begin(), entries.end(), n) != entries.end(); };
    if (has(name)) {
      found = name;
    } else if (lower != name && has(lower)) {
      found = lower;
    } else {
      for (const std::string& e : entries)
        if (strcasecmp(e.c_str(), name.c_str()) == 0) {
          found = e;
          break;
        }
    }
    return found;
  }
  struct stat st;
  if (lstat(path.c_str(), &st) == 0) {
    found = name;
  } else if (lower != name && lstat((dir + "/" + lower).c_str(), &st) == 0) {
    found = lower;
  } else if (DIR* d = opendir(dir.empty() ? "/" : dir.c_str())) {
    const bool record = cache && listed == cache->listings.end();
    DosVolume::LookupCache::Listing* listing = record ? &cache->listings[dir] : nullptr;
    if (listing) listing->readable = true;
    while (dirent* e = readdir(d)) {
      if (listing) listing->names.emplace_back(e->d_name);
      if (found.empty() && strcasecmp(e->d_name, name.c_str()) == 0) {
        found = e->d_name;
        if (!listing) break;
      }
    }
    closedir(d);
  }
  return found;
}

// The entry of dir that the DOS name component part (code page 437)
// names: spelt in the locale's characters, in any case, or else spelt with
// part's own bytes (a name that the character sets cannot tell apart).
// Empty when there is none.
std::string ExistingName(const std::string& dir, const std::string& part, DosVolume::LookupCache* cache) {
  std::string local;
  const bool converts = CurrentCharset().ToLocal(part, local);
  if (converts)
    if (std::string e = FindEntry(dir, local, cache); !e.empty()) return e;
  return converts && local == part ? std::string() : FindEntry(dir, part, cache);
}

// A Unix name in code page 437 for DOS; a name that the locale's set or
// code page 437 cannot hold keeps its bytes.
std::string DosName(const std::string& unix_name) {
  std::string dos;
  return CurrentCharset().FromLocal(unix_name, dos) ? dos : unix_name;
}

void Split(std::string_view s, char sep, std::vector<std::string>& parts) {
  for (size_t at = 0; at < s.size();) {
    const size_t end = std::min(s.find(sep, at), s.size());
    if (end > at) parts.emplace_back(s.substr(at, end - at));
    at = end + 1;
  }
}

// Whether a and b are the same name once their ASCII letters are capitals.
bool SameInCapitals(const std::string& a, const std::string& b) {
  auto up = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return up(x) == up(y); });
}

FileStamp StampOf(const struct stat& st, bool link) {
  return FileStamp{true, st.st_dev, st.st_ino, st.st_size, st.st_mtim, link};
}

// A field of the password entry of uid (0 the name, 5 the home folder),
// read from /etc/passwd: the name service's lookup cannot be linked into
// a static program.
std::string PasswdField(uid_t uid, int field) {
  // Plain reads: the C++ streams would bring their locales into the program.
  std::string passwd;
  if (const int fd = open("/etc/passwd", O_RDONLY | O_CLOEXEC); fd >= 0) {
    char chunk[4096];
    for (ssize_t n; (n = read(fd, chunk, sizeof chunk)) > 0;) passwd.append(chunk, static_cast<size_t>(n));
    close(fd);
  }
  const std::string id = std::to_string(uid);
  for (size_t start = 0; start < passwd.size();) {
    const size_t end = std::min(passwd.find('\n', start), passwd.size());
    const std::string line = passwd.substr(start, end - start);
    start = end + 1;
    std::vector<std::string> fields;
    size_t at = 0;
    for (size_t colon; (colon = line.find(':', at)) != std::string::npos; at = colon + 1)
      fields.push_back(line.substr(at, colon - at));
    fields.push_back(line.substr(at));
    if (fields.size() == 7 && fields[2] == id) return fields[static_cast<size_t>(field)];
  }
  return {};
}

std::string UnixHome() {
  if (const char* h = getenv("HOME"); h && h[0] == '/') return h;
  const std::string home = PasswdField(getuid(), 5);
  return !home.empty() && home[0] == '/' ? home : std::string();
}

// The folders for temporary files: $TMPDIR, then /tmp.
std::vector<std::string> UnixTemps() {
  const char* t = getenv("TMPDIR");
  if (t && t[0] == '/' && std::string(t) != "/tmp") return {t, "/tmp"};
  return {"/tmp"};
}

uint16_t ErrnoToDos(int e) {
  switch (e) {
    case ENOENT: return kDosFileNotFound;
    case ENOTDIR: return kDosPathNotFound;
    default: return kDosAccessDenied;
  }
}

}  // namespace

DosVolume::DosVolume(std::string root, std::string cwd) : root_(std::move(root)), cwd_(std::move(cwd)) {
  while (root_.size() > 1 && root_.back() == '/') root_.pop_back();
  // Paths are built as root_ + "/" + name, so a root of "/" has to become empty or they would
  // start with two slashes.
  if (root_ == "/") root_.clear();
}

// Created files still open are abandoned by their FileRewrite.
DosVolume::~DosVolume() {
  for (auto& [h, f] : files_)
    if (f.fd >= 0) ::close(f.fd);
}

bool DosVolume::CurrentDirectory(uint8_t drive, std::string& out) const {
  // DOS numbers the drives from 1 here, with 0 for the current one, so 3 is C:.
  if (drive != 0 && drive != 3) return false;
  struct stat st;
  std::string unix_cwd = root_ + cwd_;
  if (stat(unix_cwd.empty() ? "/" : unix_cwd.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) ||
      access(unix_cwd.empty() ? "/" : unix_cwd.c_str(), R_OK | X_OK) != 0)
    return false;
  out.clear();
  // "/home/docs" comes out as home\docs: DOS gives this path without drive or leading backslash,
  // and the root as an empty string.
  for (char c : DosName(cwd_)) out += c == '/' ? '\\' : c;
  while (!out.empty() && out.front() == '\\') out.erase(out.begin());
  while (!out.empty() && out.back() == '\\') out.pop_back();
  return true;
}

std::string DosVolume::Resolve(const std::string& dos_name, bool& ok, LookupCache* cache) const {
  ok = !exact_dos_.empty() && dos_name == exact_dos_;
  if (ok) return exact_path_;
  std::string rest = dos_name;
  if (rest.size() >= 2 && rest[1] == ':') {
    char d = static_cast<char>(rest[0] & ~0x20);
    if (d != 'C') return {};
    rest.erase(0, 2);
  }
  std::vector<std::string> parts;
  if (rest.empty() || rest[0] != '\\') Split(cwd_, '/', parts);
  const size_t unix_parts = parts.size();  // the current directory's, in Unix spelling
  Split(rest, '\\', parts);
  // The command line's spelling of this same path, part by part: it names
  // the parts that do not exist yet.
  std::vector<std::string> typed;
  if (!typed_spelling_.empty() && typed_spelling_.compare(0, root_.size(), root_) == 0)
    Split(std::string_view(typed_spelling_).substr(root_.size()), '/', typed);
  bool typed_here = typed.size() == parts.size();
  for (size_t i = 0; typed_here && i < parts.size(); ++i) typed_here = SameInCapitals(typed[i], parts[i]);
  std::string path = root_;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i < unix_parts) {
      const std::string entry = FindEntry(path, parts[i], cache);
      path += "/" + (entry.empty() ? parts[i] : entry);
      continue;
    }
    std::string name = ExistingName(path, parts[i], cache);
    // A new name: as it was typed, else in the locale's characters, which
    // must have all of its own.
    if (name.empty() && typed_here) name = typed[i];
    if (name.empty() && !CurrentCharset().ToLocal(parts[i], name)) return {};
    path += "/" + name;
  }
  if (path.empty()) path = "/";
  ok = true;
  return path;
}

std::string DosVolume::UnixPath(const std::string& dos_name) const {
  bool ok;
  std::string p = Resolve(dos_name, ok);
  return ok ? p : std::string();
}

std::vector<std::string> DosVolume::UnixPaths(const std::vector<std::string>& dos_names) const {
  LookupCache cache;
  std::vector<std::string> paths;
  for (const std::string& name : dos_names) {
    bool ok;
    std::string p = Resolve(name, ok, &cache);
    paths.push_back(ok ? std::move(p) : std::string());
  }
  return paths;
}

uint16_t DosVolume::NewHandle(OpenFile f) {
  uint16_t h = 5;
  while (files_.count(h)) ++h;
  files_[h] = std::move(f);
  return h;
}

uint16_t DosVolume::Open(const std::string& name, uint8_t mode, uint16_t& handle) {
  bool ok;
  std::string path = Resolve(name, ok);
  if (!ok) return kDosInvalidDrive;
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return ErrnoToDos(errno);
  // Only regular files open as files; a file without write bits is
  // read-only for everyone, as the DOS attribute is.
  if (!S_ISREG(st.st_mode)) return kDosAccessDenied;
  if (mode != 0 && (st.st_mode & 0222) == 0) return kDosAccessDenied;
  // The name may name something else by now (a FIFO put in its place would
  // block the reads): what was opened is checked again.
  int fd = ::open(path.c_str(), (mode == 0 ? O_RDONLY : O_RDWR) | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return ErrnoToDos(errno);
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || (mode != 0 && (st.st_mode & 0222) == 0)) {
    ::close(fd);
    return kDosAccessDenied;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  OpenFile f;
  f.fd = fd;
  struct stat entry;
  f.link = lstat(path.c_str(), &entry) == 0 && S_ISLNK(entry.st_mode);
  handle = NewHandle(std::move(f));
  return kDosOk;
}

uint16_t DosVolume::Create(const std::string& name, uint16_t& handle) {
  return CreateFile(name, nullptr, true, handle);
}

uint16_t DosVolume::CreateOver(const std::string& name, const FileStamp& stamp, bool check, uint16_t& handle) {
  return CreateFile(name, check ? &stamp : nullptr, stamp.link, handle);
}

uint16_t DosVolume::CreateFile(const std::string& name, const FileStamp* check, bool follow, uint16_t& handle) {
  bool ok;
  const std::string path = Resolve(name, ok);
  if (!ok) return kDosInvalidDrive;
  const size_t slash = path.rfind('/');
  const std::string folder = slash == 0 ? "/" : path.substr(0, slash), leaf = path.substr(slash + 1);
  if (leaf.empty() || leaf == "." || leaf == "..") return kDosAccessDenied;
  // The folder is opened once, and the file through it once: what was
  // opened is what is checked and what is written.
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return ErrnoToDos(errno);
  auto fail = [dir](int fd, uint16_t code) {
    if (fd >= 0) ::close(fd);
    ::close(dir);
    return code;
  };
  struct stat st;
  int fd = -1;
  bool link = false;  // a symbolic link stands where none is to be followed
  // A first look keeps devices and FIFOs from being opened at all.
  if (fstatat(dir, leaf.c_str(), &st, follow ? 0 : AT_SYMLINK_NOFOLLOW) == 0) {
    if (S_ISLNK(st.st_mode)) {
      link = true;
    } else if (!S_ISREG(st.st_mode) || (st.st_mode & 0222) == 0) {
      return fail(-1, kDosAccessDenied);
    } else {
      fd = openat(dir, leaf.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW));
      if (fd < 0 && errno == ELOOP && !follow)
        link = true;
      else if (fd < 0 && errno != ENOENT)
        return fail(-1, ErrnoToDos(errno));
      else if (fd >= 0 && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || (st.st_mode & 0222) == 0))
        return fail(fd, kDosAccessDenied);
    }
  } else if (errno != ENOENT) {
    return fail(-1, ErrnoToDos(errno));
  }
  const FileStamp now = fd >= 0 || link ? StampOf(st, follow) : FileStamp{};
  if (check && now.exists && (!check->exists || link || !(now == *check))) return fail(fd, kDosFileChanged);
  // Never written through, nor replaced by a file of its own.
  if (link) return fail(-1, kDosAccessDenied);
  mode_t mask = umask(0);
  umask(mask);
  OpenFile f;
  f.path = path;
  f.replaced = now;
  f.rewrite = std::make_unique<FileRewrite>();
  std::vector<std::string> keep = UnixTemps();
  keep.insert(keep.begin(), UnixHome());
  if (int e = f.rewrite->Start(dir, folder, leaf, fd, follow, fd >= 0 ? &st : nullptr, 0666 & ~mask, keep))
    return ErrnoToDos(e);
  handle = NewHandle(std::move(f));
  return kDosOk;
}

uint16_t DosVolume::CreateNew(const std::string& name, uint16_t& handle, bool private_file) {
  bool ok;
  std::string path = Resolve(name, ok);
  if (!ok) return kDosInvalidDrive;
  struct stat st;
  if (lstat(path.c_str(), &st) == 0) return kDosFileExists;
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, private_file ? 0600 : 0666);
  if (fd < 0) return errno == EEXIST ? kDosFileExists : ErrnoToDos(errno);
  OpenFile f;
  f.fd = fd;
  f.path = path;
  handle = NewHandle(std::move(f));
  return kDosOk;
}

uint16_t DosVolume::Commit(uint16_t handle) {
  auto it = files_.find(handle);
  if (it == files_.end() || it->second.rewrite) return handle < 5 ? kDosOk : kDosInvalidHandle;
  if (fsync(it->second.fd) != 0) return kDosWriteFault;
  const std::string& path = it->second.path;
  const size_t slash = path.rfind('/');
  const int dir = ::open(slash == 0 ? "/" : path.substr(0, slash).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const bool good = dir >= 0 && fsync(dir) == 0;
  if (dir >= 0) ::close(dir);
  return good ? kDosOk : kDosWriteFault;
}

std::string DosVolume::DosFolder(const std::string& unix_path) const {
  if (unix_path.empty() || unix_path.compare(0, root_.size(), root_) != 0 ||
      (unix_path.size() > root_.size() && unix_path[root_.size()] != '/'))
    return {};
  std::string dos = "C:";
  for (char c : unix_path.substr(root_.size())) dos += c == '/' ? '\\' : c;
  while (dos.size() > 3 && dos.back() == '\\') dos.pop_back();
  return dos.size() > 2 ? dos : "C:\\";
}

std::string DosVolume::HomeFolder() const { return DosFolder(UnixHome()); }

std::vector<std::string> DosVolume::TempFolders() const {
  std::vector<std::string> folders;
  for (const std::string& t : UnixTemps())
    if (std::string dos = DosFolder(t); !dos.empty()) folders.push_back(dos);
  return folders;
}

std::string DosVolume::UserName() const {
  const std::string name = PasswdField(getuid(), 0);
  return name.empty() ? std::to_string(getuid()) : name;
}

uint16_t DosVolume::Read(uint16_t handle, uint8_t* buf, uint16_t count, uint16_t& done) {
  done = 0;
  if (handle < 5) return handle <= 4 ? kDosOk : kDosInvalidHandle;
  auto it = files_.find(handle);
  if (it == files_.end()) return kDosInvalidHandle;
  // One read may return less than was asked for, so it is repeated; for a file, kDosOk with done
  // below count therefore means its end was reached.
  while (done < count) {
    ssize_t n = ::read(it->second.fd, buf + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return ErrnoToDos(errno);
    }
    if (n == 0) break;
    done = static_cast<uint16_t>(done + n);
  }
  return kDosOk;
}

uint16_t DosVolume::Write(uint16_t handle, const uint8_t* buf, uint16_t count, uint16_t& done) {
  done = 0;
  if (handle == kPrinterHandle) {
    if (frontend_)
      for (uint16_t i = 0; i < count; ++i) frontend_->PrinterByte(buf[i]);
    done = count;
    return kDosOk;
  }
  if (handle < 5) {
    done = count;
    return kDosOk;
  }
  auto it = files_.find(handle);
  if (it == files_.end()) return kDosInvalidHandle;
  OpenFile& f = it->second;
  uint16_t want = count;
  // A negative free_space_ sets no limit. With 100 bytes free and a count of 512, 100 are written,
  // done is 100, free_space_ falls to 0 and the file is marked failed.
  if (free_space_ >= 0 && want > free_space_) want = static_cast<uint16_t>(free_space_);
  while (done < want) {
    ssize_t n = f.rewrite ? f.rewrite->Write(buf + done, want - done) : ::write(f.fd, buf + done, want - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      f.failed = true;
      // A full disk shows as a short write, as under DOS.
      return errno == ENOSPC ? kDosOk : kDosWriteFault;
    }
    done = static_cast<uint16_t>(done + n);
  }
  if (free_space_ >= 0) free_space_ -= done;
  // The caller learns of a short write through done alone. The mark makes Close abandon a rewrite
  // even if the caller ignored that count.
  if (done < count) f.failed = true;
  return kDosOk;
}

uint16_t DosVolume::Close(uint16_t handle) {
  if (handle == kPrinterHandle) {
    if (frontend_) frontend_->PrinterFlush();
    return kDosOk;
  }
  auto it = files_.find(handle);
  if (it == files_.end()) return handle < 5 ? kDosOk : kDosInvalidHandle;
  OpenFile f = std::move(it->second);
  files_.erase(it);
  if (f.rewrite) {
    const bool good = !f.failed && !close_fails_ && f.rewrite->Commit();
    if (!good) f.rewrite->Abandon();
    // What the file is now, as this write left it, also after a failure
    // that could not put everything back as it was.
    if (const struct stat& left = f.rewrite->Left(); left.st_ino != 0)
      own_writes_.push_back({f.path, f.replaced, StampOf(left, false)});
    if (!f.rewrite->KeptOld().empty()) kept_old_.emplace_back(f.path, f.rewrite->KeptOld());
    return good ? kDosOk : kDosWriteFault;
  }
  return ::close(f.fd) == 0 ? kDosOk : kDosWriteFault;
}

uint16_t DosVolume::Delete(const std::string& name) {
  bool ok;
  std::string path = Resolve(name, ok);
  if (!ok) return kDosInvalidDrive;
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return ErrnoToDos(errno);
  // unlink depends on the folder's permissions, not the file's, so a read-only file has to be
  // refused here. A symbolic link is removed itself, not its target, whose write bits are not
  // looked at.
  if (S_ISDIR(st.st_mode) || (S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0)) return kDosAccessDenied;
  return unlink(path.c_str()) == 0 ? kDosOk : ErrnoToDos(errno);
}

uint16_t DosVolume::Rename(const std::string& from, const std::string& to) {
  bool ok1, ok2;
  std::string a = Resolve(from, ok1), b = Resolve(to, ok2);
  if (!ok1 || !ok2) return kDosInvalidDrive;
  struct stat st;
  // rename would replace b silently, hence the check. Since Resolve ignores case, changing only
  // the case of a name finds the same file and is refused too.
  if (lstat(b.c_str(), &st) == 0) return kDosAccessDenied;  // DOS never replaces
  return rename(a.c_str(), b.c_str()) == 0 ? kDosOk : ErrnoToDos(errno);
}

uint16_t DosVolume::FileSize(uint16_t handle, uint32_t& size) {
  auto it = files_.find(handle);
  if (it == files_.end()) return kDosInvalidHandle;
  struct stat st;
  if (fstat(it->second.fd, &st) != 0) return kDosAccessDenied;
  // Sizes beyond 32 bits are capped: a file of 5 GiB is reported as FFFFFFFFh.
  size = st.st_size > 0xFFFFFFFFLL ? 0xFFFFFFFFu : static_cast<uint32_t>(st.st_size);
  return kDosOk;
}

FileStamp DosVolume::Stamp(const std::string& name) const {
  FileStamp stamp{};
  bool ok;
  const std::string path = Resolve(name, ok);
  struct stat st;
  if (!ok || stat(path.c_str(), &st) != 0) return stamp;
  struct stat entry;
  return StampOf(st, lstat(path.c_str(), &entry) == 0 && S_ISLNK(entry.st_mode));
}

FileStamp DosVolume::Stamp(uint16_t handle) const {
  auto it = files_.find(handle);
  struct stat st;
  if (it == files_.end() || it->second.fd < 0 || fstat(it->second.fd, &st) != 0) return FileStamp{};
  return StampOf(st, it->second.link);
}

std::string DosVolume::ExactDosName(const std::string& unix_arg) {
  if (unix_arg.empty()) return unix_arg;
  exact_path_ = unix_arg[0] == '/' ? unix_arg : root_ + cwd_ + "/" + unix_arg;
  const bool inside = exact_path_.compare(0, root_.size(), root_) == 0;
  exact_dos_ = "C:" + DosName(inside ? exact_path_.substr(root_.size()) : exact_path_);
  for (char& c : exact_dos_)
    if (c == '/') c = '\\';
  return exact_dos_;
}

std::string DosVolume::ToDosArgument(const std::string& unix_arg) {
  std::string abs = unix_arg;
  if (abs.empty()) return abs;
  std::string unix_cwd = root_ + cwd_;
  if (abs[0] != '/') abs = unix_cwd + "/" + abs;
  typed_spelling_ = abs;
  std::string shown;
  // With an empty root_ and the current directory "/home/docs", the argument "/home/docs/a/b.txt"
  // is shown as a\b.txt and "/etc/hosts" as C:\etc\hosts. A path outside root_ keeps its full form
  // without a drive.
  if (unix_arg[0] != '/') {
    shown = DosName(unix_arg);
  } else if (abs.compare(0, unix_cwd.size() + 1, unix_cwd + "/") == 0 && !unix_cwd.empty()) {
    shown = DosName(abs.substr(unix_cwd.size() + 1));
  } else if (abs.compare(0, root_.size(), root_) == 0) {
    shown = "C:" + DosName(abs.substr(root_.size()));
  } else {
    shown = DosName(abs);
  }
  for (char& c : shown)
    if (c == '/') c = '\\';
  return shown;
}

}  // namespace pc
