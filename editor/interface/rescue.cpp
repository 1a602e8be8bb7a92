#include "editor/interface/rescue.h"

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

bool RescueChangedText(HostDescriptor& desc) {
  uint8_t* buffer = desc.d.BufferSeg;
  if (!buffer || !desc.d.TextSeg) return false;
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
  if (!modified) return false;
  const std::string edited = EditorFileName(desc);
  std::string rescue = NameWithExtension(edited, "SAV");
  if (UpperStr(rescue) == UpperStr(edited)) rescue += ".SAV";
  pc::DosVolume& dos = pc::Pc().dos();
  uint16_t handle, done = 0;
  if (dos.Create(rescue, handle) != 0) return false;
  bool ok = dos.Write(handle, text, static_cast<uint16_t>(length), done) == 0 && done == length;
  const uint8_t eof = 0x1A;
  ok = ok && dos.Write(handle, &eof, 1, done) == 0 && done == 1;
  if (dos.Close(handle) != 0) ok = false;
  return ok;
}

}  // namespace norvile
