#include "editor/interface/operations.h"

#include <cstring>

#include "editor/control/entry.h"
#include "editor/engine/engine.h"
#include "editor/engine/remembered_buffer.h"
#include "editor/engine/services.h"
#include "editor/engine/video.h"
#include "platform/machine.h"

namespace norvile {
namespace {

std::string Complete(const std::string& name, bool& ran_to_end, bool upper = true) {
  char out[256];
  Engine& e = EngineOf(RememberedBuffer());
  ran_to_end = FullPathWithDefaultExt(e.setup.DefaultExtension, name.substr(0, 255).c_str(), out, sizeof out);
  // A host string holds 255 characters: a longer name was cut, and what
  // is left of it names some other file.
  if (name.size() > 255) ran_to_end = false;
  const std::string full = AsciizToStr(out, 255);
  return upper ? UpperStr(full) : full;
}

}  // namespace

void ResetEditor(HostDescriptor& desc) { Reset(&desc.d); }

void StartAtLine(HostDescriptor& desc, uint32_t line) {
  if (line == 0) return;
  const uint8_t* text = desc.d.TextSeg + desc.d.TextBase;
  uint16_t start = 0;
  // A line starts after each LF; the one after the text's final line end
  // is only the place where typing goes on, not a line of the file.
  for (uint16_t i = 0; i + 1 < desc.d.TextEnd && line > 1; ++i) {
    if (text[i] == 0x0A) {
      start = static_cast<uint16_t>(i + 1);
      --line;
    }
  }
  desc.d.CursorOffset = start;
}

uint16_t RunEditor(HostDescriptor& desc, const std::string& keys) {
  if (!keys.empty()) std::memcpy(desc.d.PendingKeysPtr, keys.data(), keys.size() > 255 ? 255 : keys.size());
  return Edit(&desc.d);
}

bool TextModified(const HostDescriptor& desc) { return (desc.d.ModifiedFlags & 1) != 0; }

bool AwaitingCommand(const HostDescriptor& desc) {
  if (!desc.d.BufferSeg) return false;
  const Engine& e = EngineOf(desc.d.BufferSeg);
  return e.Editing && e.AwaitingCommand;
}

bool SetWindowBottomBetweenCommands(const HostDescriptor& desc, int bottom) {
  if (!AwaitingCommand(desc)) return false;
  EngineOf(desc.d.BufferSeg).NewWinBottom = static_cast<uint8_t>(bottom);
  return true;
}

std::string EditorFileName(const HostDescriptor& desc) { return AsciizToStr(desc.d.FileNamePtr, 255); }

void WriteAt(ScreenRow row, ScreenCol col, const std::string& text) {
  uint8_t work[256];
  size_t n = text.size() > 255 ? 255 : text.size();
  std::memcpy(work, text.data(), n);
  work[n] = 0;
  WriteStringAt(row, col, work);
}

std::string FullFileName(const std::string& name) {
  bool ran;
  return Complete(name, ran);
}

std::string FullFilePath(const std::string& name) {
  bool ran;
  return Complete(name, ran, false);
}

bool FullFileNameRanToEnd(const std::string& name) {
  bool ran;
  Complete(name, ran);
  // Completion takes a control character for the name's end, and what is
  // in front of it names some other file.
  for (char c : name)
    if (static_cast<uint8_t>(c) < 0x20) return false;
  return ran;
}

bool FileExists(const std::string& name) {
  if (name.empty()) return false;
  uint16_t handle;
  if (pc::Pc().dos().Open(name, 2, handle) != 0) return false;
  return pc::Pc().dos().Close(handle) == 0;
}

std::string AsciizToStr(const char* source, size_t maximum) {
  size_t n = 0;
  while (n < maximum && source[n]) ++n;
  return std::string(source, n);
}

std::string UpperStr(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

}  // namespace norvile
