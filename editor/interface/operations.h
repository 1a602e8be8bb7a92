// The host's calls into the engine besides InitEditor and the file
// operations. Host strings hold at most 255 characters.
#pragma once

#include <cstdint>
#include <string>

#include "editor/engine/screen_layout.h"
#include "editor/interface/setup.h"

namespace norvile {

void ResetEditor(HostDescriptor& desc);
// After ResetEditor: the edit starts at the beginning of the line (counted
// from 1; past the last line, the last line; 0 leaves the cursor alone).
void StartAtLine(HostDescriptor& desc, uint32_t line);
// Runs the edit loop with keys to read first; gives the exit code.
uint16_t RunEditor(HostDescriptor& desc, const std::string& keys);
bool TextModified(const HostDescriptor& desc);
// Whether the edit loop waits for the first key of a command: outside a
// prompt, a question or a key prefix, where ending the edit loses nothing.
bool AwaitingCommand(const HostDescriptor& desc);
// While the edit loop waits for a command: the window's last row becomes
// bottom before the next one, the edit going on as it was (the line being
// edited, the cursor's column). False at any other time.
bool SetWindowBottomBetweenCommands(const HostDescriptor& desc, int bottom);
std::string EditorFileName(const HostDescriptor& desc);
// Text at a screen position with FFh n attribute switches; the cursor and
// the engine's state stay as they are.
void WriteAt(ScreenRow row, ScreenCol col, const std::string& text);
inline void WriteAt(int row, int col, const std::string& text) { WriteAt(ScreenRow(row), ScreenCol(col), text); }
// Drive and directory completed, cut at the first blank or stop character,
// default extension added, upper case.
std::string FullFileName(const std::string& name);
// The same with the letters' case as typed: the name that finds the file
// the user meant where names differ only in case.
std::string FullFilePath(const std::string& name);
// Whether the name is completed without stopping short.
bool FullFileNameRanToEnd(const std::string& name);
bool FileExists(const std::string& name);

std::string AsciizToStr(const char* source, size_t maximum);
std::string UpperStr(std::string s);

}  // namespace norvile
