#include "editor/interface/rescue.h"

#include <algorithm>

#include "editor/editing/line_buffer.h"
#include "editor/engine/engine.h"
#include "editor/interface/operations.h"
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

// Writes the text to the first free rescue name of base (never to the
// edited file's own name). Gives the file's DOS name, empty when this
// folder cannot take it.
std::string WriteRescue(const std::string& base, const std::string& edited, const uint8_t* text, size_t length) {
  pc::DosVolume& dos = pc::Pc().dos();
  for (int n = 0; n < kRescueNames; ++n) {
    const std::string name = RescueName(base, n);
    if (UpperStr(name) == UpperStr(edited)) continue;
    uint16_t handle, done = 0;
    // Only a new file: whatever has the name already, a link above all,
    // is left alone and the next name tried. It is the owner's alone, as
    // the edited file may be: others may see the folder.
    const uint16_t err = dos.CreateNew(name, handle, true);
    if (err == pc::kDosFileExists) continue;
    if (err != pc::kDosOk) return {};
    bool ok = dos.Write(handle, text, static_cast<uint16_t>(length), done) == 0 && done == length;
    const uint8_t eof = 0x1A;
    ok = ok && dos.Write(handle, &eof, 1, done) == 0 && done == 1;
    if (dos.Close(handle) != 0) ok = false;
    if (ok) return name;
    dos.Delete(name);  // a part of the text helps no one
    return {};
  }
  return {};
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
      for (uint16_t c = 1; c < ContentEnd(e); ++c)
        if (e.Line[c] != 0x00) ++length_after;
      if (e.d.TextEnd + length_after - e.LoadedLineLength <= e.d.TextLimit) {
        e.DisplayEnabled = 0;
        StoreLine(e);
      }
    }
    text = buffer + e.d.TextBase;
    length = static_cast<size_t>(e.d.TextEnd - 1 - e.d.TextBase);  // without the CR LF of the edit
    modified = e.d.ModifiedFlags & 1;
  } else {
    text = desc.d.TextSeg + desc.d.TextBase;
    length = desc.d.TextEnd;
    modified = desc.d.ModifiedFlags & 1;
  }
  if (!modified) return result;
  result.needed = true;
  const std::string edited = EditorFileName(desc);
  pc::DosVolume& dos = pc::Pc().dos();
  std::string written = WriteRescue(edited, edited, text, length);
  if (written.empty()) {
    // The file's folder cannot take it: the home folder, under the file's name.
    const std::string home = dos.HomeFolder();
    const std::string file = edited.substr(edited.find_last_of("\\:") + 1);
    if (!home.empty()) written = WriteRescue(home + "\\" + file, edited, text, length);
  }
  if (!written.empty()) result.written_to = dos.UnixPath(written);
  return result;
}

}  // namespace norvile
