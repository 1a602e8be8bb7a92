#include "editor/interface/text_file.h"

#include <cstring>

#include "editor/interface/operations.h"
#include "platform/machine.h"

namespace norvile {
namespace {

constexpr uint8_t kCtrlZ = 0x1A;
// A ^Z this close to the end of the file ends the text.
constexpr uint16_t kCtrlZWindow = 512;

uint8_t* TextStart(HostDescriptor& desc) { return desc.d.TextSeg + desc.d.TextBase; }

}  // namespace

void LoadText(HostDescriptor& desc, const std::string& name, uint16_t& code) {
  EditorDescriptor& d = desc.d;
  code = 0;
  d.TextEnd = 0;
  const std::string full = FullFileName(name);
  std::memcpy(d.FileNamePtr, full.c_str(), full.size() + 1);
  pc::DosVolume& dos = pc::Pc().dos();
  uint16_t handle = 0;
  bool open = dos.Open(full, 2, handle) == pc::kDosOk;
  uint32_t size = 0;
  if (!open || dos.FileSize(handle, size) != pc::kDosOk) {
    code = 1;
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
      d.TextEnd = done;
      const uint8_t* text = TextStart(desc);
      for (uint16_t i = d.TextEnd >= kCtrlZWindow ? d.TextEnd - kCtrlZWindow : 0; i < d.TextEnd; ++i) {
        if (text[i] == kCtrlZ) {
          d.TextEnd = i;
          break;
        }
      }
      if (d.TextEnd > d.TextLimit) code = 2;
    }
    if (code != 0) d.TextEnd = 0;
  }
  if (open) dos.Close(handle);
  TextStart(desc)[d.TextEnd] = 0;
}

void SaveText(HostDescriptor& desc, bool backup, uint16_t& code) {
  EditorDescriptor& d = desc.d;
  code = 0;
  const std::string name = AsciizToStr(d.FileNamePtr, 255);
  if (backup) MakeBackup(name);
  pc::DosVolume& dos = pc::Pc().dos();
  uint16_t handle;
  if (dos.Create(name, handle) != pc::kDosOk) {
    code = 1;
    return;
  }
  const uint16_t count = static_cast<uint16_t>(d.TextEnd + 1);
  uint16_t done = 0;
  if (dos.Write(handle, TextStart(desc), count, done) != pc::kDosOk || done != count) code = 2;
  // Closing puts the new file in place of the old one; only a save that
  // got that far counts as done.
  if (dos.Close(handle) != pc::kDosOk && code == 0) code = 3;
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
