#include "editor/interface/rescue.h"

#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "editor/editing/line_buffer.h"
#include "editor/engine/engine.h"
#include "editor/interface/edited_file.h"
#include "editor/interface/operations.h"
#include "editor/interface/text_file.h"
#include "platform/machine.h"

namespace norvile {

std::string NameWithExtension(const std::string& name, const std::string& ext) {
  const size_t at = name.find_last_of(".\\:");
  if (at == std::string::npos || name[at] != '.') return name + "." + ext;
  return name.substr(0, at + 1) + ext;
}

std::string RescueName(const std::string& name, int n) {
  if (n == 0) return NameWithExtension(name, "SAV");
  const std::string digits = std::to_string(n);
  return NameWithExtension(name, std::string("SA").substr(0, 3 - std::min<size_t>(3, digits.size())) + digits);
}

namespace {

// Writes the bytes to the first free rescue name of base (never to the
// edited file's own name), flushed with its folder. Gives the file's DOS
// name, empty when this folder cannot take it.
std::string WriteRescue(const std::string& base, const HostDescriptor& desc, const std::string& bytes) {
  pc::DosVolume& dos = pc::Pc().dos();
  for (int n = 0; n < kRescueNames; ++n) {
    const std::string name = RescueName(base, n);
    if (IsEditedFile(desc, name)) continue;
    uint16_t handle;
    // Only a new file: whatever has the name already, a link above all,
    // is left alone and the next name tried. It is the owner's alone, as
    // the edited file may be: others may see the folder.
    const uint16_t err = dos.CreateNew(name, handle, true);
    if (err == pc::kDosFileExists) continue;
    if (err != pc::kDosOk) return {};
    bool ok = true;
    for (size_t at = 0; ok && at < bytes.size();) {
      const uint16_t want = static_cast<uint16_t>(std::min<size_t>(bytes.size() - at, 0xFFFF));
      uint16_t done = 0;
      ok = dos.Write(handle, reinterpret_cast<const uint8_t*>(bytes.data()) + at, want, done) == 0 && done == want;
      at += want;
    }
    ok = ok && dos.Commit(handle) == 0;
    if (dos.Close(handle) != 0) ok = false;
    if (ok) return name;
    dos.Delete(name);  // a part of the text helps no one
    return {};
  }
  return {};
}

// The edited file's path as the save reaches it (as typed), with the name
// in capitals: what the rescue names beside it are made of.
std::string RescueBase(const HostDescriptor& desc) {
  const std::string access = FileAccessName(desc);
  const size_t cut = access.find_last_of("\\:") + 1;
  return access.substr(0, cut) + UpperStr(access.substr(cut));
}

// What a rescue after a fault of the program needs, prepared beforehand:
// in the signal handler nothing may be allocated or looked up. The folder
// and the names follow each other, each ended by its NUL and the names by
// an empty one, so that only as many bytes are written as they need (the
// room is for the longest).
constexpr int kFaultNames = 10;
constexpr size_t kFolderRoom = 4096, kNameRoom = 256;
struct FaultRescue {
  const HostDescriptor* desc;  // null: nothing prepared
  int dir;                     // the edited file's folder
  char strings[kFolderRoom + kFaultNames * kNameRoom + 1];
};
FaultRescue g_fault;

void Put(const char* s) {
  for (size_t n = std::strlen(s); n > 0;) {
    const ssize_t w = write(STDERR_FILENO, s, n);
    if (w <= 0) return;
    s += w;
    n -= static_cast<size_t>(w);
  }
}

}  // namespace

RescueResult RescueChangedText(HostDescriptor& desc) {
  RescueResult result;
  uint8_t* buffer = desc.d.BufferSeg;
  if (!buffer || !desc.d.TextSeg) return result;
  Engine& e = EngineOf(buffer);
  const uint8_t* text;
  size_t length;
  bool modified;
  if (e.Editing) {
    // The current line may hold typing that the text does not have yet:
    // store it when there is room (a store without room would ask for Esc).
    // A line still to be broken is whole in the text, while the buffer
    // holds only its first columns: storing those would split it.
    if ((e.LineState & kLineLoaded) && !e.LineTooLong) {
      int length_after = 1;
      for (LineCol c(1); c < ContentEnd(e); ++c)
        if (e.LineAt(c) != 0x00) ++length_after;
      if (e.TextEnd.value() + length_after - e.LoadedLineLength <= e.TextLimit.value()) {
        e.DisplayEnabled = false;
        StoreLine(e);
      }
    }
    text = buffer + e.TextBase().value();
    length = static_cast<size_t>(e.TextEnd - 1 - e.TextBase());  // without the CR LF of the edit
    modified = e.d.ModifiedFlags & 1;
  } else {
    text = desc.d.TextSeg + desc.d.TextBase;
    length = desc.d.TextEnd;
    modified = desc.d.ModifiedFlags & 1;
  }
  if (!modified) return result;
  result.needed = true;
  // In the form the file would be saved in.
  const std::string bytes = FileBytes(desc.form, {reinterpret_cast<const char*>(text), length});
  pc::DosVolume& dos = pc::Pc().dos();
  // Beside the file, in the folder that the save reaches; else in the
  // home folder; else, named after its user, where temporary files go.
  const std::string base = RescueBase(desc);
  const std::string file = base.substr(base.find_last_of("\\:") + 1);
  std::string written = WriteRescue(base, desc, bytes);
  if (const std::string home = dos.HomeFolder(); written.empty() && !home.empty())
    written = WriteRescue(home + "\\" + file, desc, bytes);
  for (const std::string& temp : dos.TempFolders())
    if (written.empty()) written = WriteRescue(temp + "\\norvile-" + dos.UserName() + "-" + file, desc, bytes);
  if (!written.empty()) result.written_to = dos.UnixPath(written);
  return result;
}

void PrepareFaultRescue(const HostDescriptor& desc) {
  FaultRescue& r = g_fault;
  if (r.desc && r.dir >= 0) close(r.dir);
  r.desc = nullptr;
  const std::string base = RescueBase(desc);
  const std::string edited = UpperStr(FileAccessName(desc));  // as IsEditedFile compares
  std::vector<std::string> names;
  for (int n = 0; n < kRescueNames && static_cast<int>(names.size()) < kFaultNames; ++n)
    if (std::string name = RescueName(base, n); UpperStr(name) != edited) names.push_back(std::move(name));
  // The names all lie in one folder: it is read through once for all.
  std::string folder;
  std::vector<std::string> paths = pc::Pc().dos().UnixPaths(names);
  for (std::string& path : paths) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos || path.size() - slash > kNameRoom || slash >= kFolderRoom) return;
    folder = slash == 0 ? "/" : path.substr(0, slash);
    path.erase(0, slash + 1);
  }
  char* at = r.strings;
  auto put = [&at](const std::string& s) {
    std::memcpy(at, s.c_str(), s.size() + 1);
    at += s.size() + 1;
  };
  put(folder);
  for (const std::string& name : paths) put(name);
  *at = 0;
  r.dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  r.desc = &desc;
}

void RescueAfterFault() {
  const FaultRescue& r = g_fault;
  if (!r.desc || r.dir < 0) return;
  const HostDescriptor& desc = *r.desc;
  uint8_t* buffer = desc.d.BufferSeg;
  if (!buffer || !desc.d.TextSeg) return;
  const Engine& e = EngineOf(buffer);
  // The text as it stands; what the line buffer holds is not stored now.
  const bool editing = e.Editing;
  const uint16_t base = editing ? e.TextBase().value() : desc.d.TextBase;
  const uint16_t end = editing ? (e.TextEnd - 1).value() : desc.d.TextBase + desc.d.TextEnd;
  if (!((editing ? e.d.ModifiedFlags : desc.d.ModifiedFlags) & 1) || end < base) return;
  const uint8_t* text = (editing ? buffer : desc.d.TextSeg) + base;
  static const uint8_t eof = 0x1A;
  iovec parts[2] = {{const_cast<uint8_t*>(text), static_cast<size_t>(end - base)},
                    {const_cast<uint8_t*>(&eof), desc.form.no_ctrl_z ? 0u : 1u}};
  const char* folder = r.strings;
  for (const char* name = folder + std::strlen(folder) + 1; name[0]; name += std::strlen(name) + 1) {
    const int fd = openat(r.dir, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return;
    const bool ok = writev(fd, parts, 2) == static_cast<ssize_t>(parts[0].iov_len + parts[1].iov_len) && fsync(fd) == 0;
    close(fd);
    if (!ok) {
      unlinkat(r.dir, name, 0);
      return;
    }
    fsync(r.dir);
    Put("norvile: the changed text was written to ");
    Put(folder);
    Put(std::strcmp(folder, "/") == 0 ? "" : "/");
    Put(name);
    Put("\n");
    return;
  }
}

}  // namespace norvile
