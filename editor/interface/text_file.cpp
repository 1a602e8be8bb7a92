#include "editor/interface/text_file.h"

#include <cstring>
#include <string_view>

#include "editor/interface/edited_file.h"
#include "editor/interface/operations.h"
#include "platform/machine.h"
#include "platform/text_chars.h"

namespace norvile {
namespace {

constexpr uint8_t kCtrlZ = 0x1A;
// A ^Z this close to the end of the file ends the text.
constexpr uint16_t kCtrlZWindow = 512;

uint8_t* TextStart(HostDescriptor& desc) { return desc.d.TextSeg + desc.d.TextBase; }

// Where a memo file's text ends: at the first ^Z near the end, if any.
size_t MemoTextEnd(std::string_view file) {
  const size_t from = file.size() >= kCtrlZWindow ? file.size() - kCtrlZWindow : 0;
  const size_t z = file.find(static_cast<char>(kCtrlZ), from);
  return z == std::string_view::npos ? file.size() : z;
}

// The file's bytes, up to size of them (fewer if it is shorter than it said).
bool ReadWhole(pc::DosVolume& dos, uint16_t handle, uint32_t size, std::string& file) {
  file.resize(size);
  uint32_t got = 0;
  for (uint16_t done = 1; got < size && done != 0; got += done) {
    const uint32_t want = size - got < 0xFFFF ? size - got : 0xFFFF;
    if (dos.Read(handle, reinterpret_cast<uint8_t*>(file.data()) + got, static_cast<uint16_t>(want), done) !=
        pc::kDosOk)
      return false;
  }
  file.resize(got);
  return true;
}

// Unix text mode: every file is taken as Unix text, its ^Z bytes as
// ordinary bytes. UTF-8 takes up to three bytes for a character of the
// buffer, so the file is read whole before the limit is checked on what
// it converts to.
void LoadUnixMode(HostDescriptor& desc, uint16_t handle, uint32_t size, uint16_t& code) {
  EditorDescriptor& d = desc.d;
  std::string file, text;
  if (size > 3u * d.TextLimit)
    code = 2;
  else if (!ReadWhole(pc::Pc().dos(), handle, size, file))
    code = 1;
  else if (!UnixTextToBuffer(file, desc.form, text))
    code = 3;
  else if (text.size() > d.TextLimit)
    code = 2;
  if (code != 0) return;
  std::memcpy(TextStart(desc), text.data(), text.size());
  d.TextEnd = static_cast<uint16_t>(text.size());
}

bool WriteWhole(pc::DosVolume& dos, uint16_t handle, const uint8_t* bytes, size_t count) {
  for (uint16_t done = 0; count > 0; bytes += done, count -= done) {
    const uint16_t want = static_cast<uint16_t>(count < 0xFFFF ? count : 0xFFFF);
    if (dos.Write(handle, bytes, want, done) != pc::kDosOk || done != want) return false;
  }
  return true;
}

// The file as the program's own write left it is the one to expect;
// whether it is reached through a link stays as it was.
void Adopt(HostDescriptor& desc, const pc::FileStamp& left) {
  const bool link = desc.OnDisk.link;
  desc.OnDisk = left;
  desc.OnDisk.link = link;
}

// The program's own writes to the edited file since it was last read or
// written (a block written over it) are no change of another program: the
// stamp follows them.
void FollowOwnWrites(HostDescriptor& desc, const std::string& name) {
  pc::DosVolume& dos = pc::Pc().dos();
  const std::string path = dos.UnixPath(name);
  for (const pc::OwnWrite& w : dos.TakeOwnWrites()) {
    const bool same = w.replaced.exists
                          ? desc.OnDisk.exists && w.replaced.dev == desc.OnDisk.dev && w.replaced.ino == desc.OnDisk.ino
                          : !desc.OnDisk.exists && w.path == path;
    if (same) Adopt(desc, w.left);
  }
}

}  // namespace

std::string FileBytes(const TextForm& form, std::string_view text, char end) {
  if (form.unix_text) return BufferToUnixText(text, form);
  return form.no_ctrl_z ? std::string(text) : std::string(text) + end;
}

void LoadText(HostDescriptor& desc, const std::string& name, uint16_t& code) {
  EditorDescriptor& d = desc.d;
  code = 0;
  d.TextEnd = 0;
  NameEditedFile(desc, name);
  const std::string path = desc.FilePath;
  // A new file in Unix text mode is written as the locale writes text.
  pc::EditedText().Start(!desc.form.unix_text ? pc::TextChars::Kind::kCodePage
                         : desc.form.utf8     ? pc::TextChars::Kind::kUtf8
                                              : pc::TextChars::Kind::kBytes);
  if (desc.form.unix_text) {
    desc.form.no_ctrl_z = desc.form.lf_lines = desc.form.last_line_ended = true;
    d.EditOptions |= OptUnixText;
  }
  pc::DosVolume& dos = pc::Pc().dos();
  uint16_t handle = 0;
  bool open = dos.Open(path, 2, handle) == pc::kDosOk;
  desc.OnDisk = open ? dos.Stamp(handle) : dos.Stamp(path);
  dos.TakeOwnWrites();  // none of them can be this file's now
  uint32_t size = 0;
  if (!open || dos.FileSize(handle, size) != pc::kDosOk) {
    code = 1;
  } else if (desc.form.unix_text) {
    LoadUnixMode(desc, handle, size, code);
  } else if (size > static_cast<uint32_t>(d.TextLimit) + 1) {
    code = 2;
  } else {
    // One byte over the limit is read as well: a full text saved with its
    // ^Z is that long, and the ^Z cut below brings it back under.
    uint16_t done = 0;
    if (dos.Read(handle, TextStart(desc), static_cast<uint16_t>(size), done) != pc::kDosOk) {
      code = 1;
    } else {
      // What was actually read is the text, whatever the size said.
      d.TextEnd = static_cast<uint16_t>(MemoTextEnd({reinterpret_cast<const char*>(TextStart(desc)), done}));
      if (d.TextEnd > d.TextLimit) code = 2;
    }
  }
  if (code != 0) d.TextEnd = 0;
  if (open) dos.Close(handle);
  TextStart(desc)[d.TextEnd] = 0;
}

void SaveText(HostDescriptor& desc, bool backup, uint16_t& code, bool overwrite) {
  EditorDescriptor& d = desc.d;
  const std::string name = FileAccessName(desc);
  FollowOwnWrites(desc, name);
  if (backup) MakeBackup(name);
  // A memo file gets the byte after its text, the ^Z; Unix text goes back
  // as it came.
  const std::string bytes = FileBytes(desc.form, {reinterpret_cast<const char*>(TextStart(desc)), d.TextEnd},
                                      static_cast<char>(TextStart(desc)[d.TextEnd]));
  pc::DosVolume& dos = pc::Pc().dos();
  uint16_t handle;
  const uint16_t err = dos.CreateOver(name, desc.OnDisk, !overwrite, handle);
  if (err != pc::kDosOk) {
    code = err == pc::kDosFileChanged ? 4 : 1;
    return;
  }
  code = WriteWhole(dos, handle, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()) ? 0 : 2;
  // Closing puts the new contents in place of the old ones; only a save
  // that got that far counts as done.
  if (dos.Close(handle) != pc::kDosOk && code == 0) code = 3;
  // The file as this save left it (also a failed one that could not put
  // the old time back) is the program's own from now on.
  for (const pc::OwnWrite& w : dos.TakeOwnWrites()) Adopt(desc, w.left);
  if (code == 0) d.ModifiedFlags = 0;
}

void MakeBackup(const std::string& name) {
  if (!FileExists(name)) return;
  const size_t mark = name.find_last_of(".\\:");
  std::string backup;
  if (mark == std::string::npos || name[mark] != '.')
    backup = name + ".BAK";
  else
    backup = name.substr(0, mark + 1) + "BAK";
  pc::DosVolume& dos = pc::Pc().dos();
  if (FileExists(backup)) dos.Delete(backup);
  dos.Rename(name, backup);
}

}  // namespace norvile
