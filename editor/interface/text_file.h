// The edited file: loading it into the text buffer, saving it back, and
// the optional ".BAK" copy of the previous version.
#pragma once

#include <cstdint>
#include <string>

#include "editor/interface/setup.h"

namespace norvile {

// Completes the name, stores the full path in the file-name area and loads
// the file. code: 0 loaded, 1 it cannot be opened or read, 2 it is larger
// than the text buffer. After 1 and 2 the text is empty.
void LoadText(HostDescriptor& desc, const std::string& name, uint16_t& code);

// Writes the text and the byte after it to the stored name. code: 0 saved,
// 1 the file cannot be created, 2 a write failed or was short, 3 the file
// cannot be closed (or put in place of the old one). The old file stays as
// it was unless the code is 0; the modified flags are cleared only then.
void SaveText(HostDescriptor& desc, bool backup, uint16_t& code);

// Writes count bytes as the whole new contents of the named file (see
// DosVolume::Create): gives the code of SaveText.
uint16_t WriteWholeFile(const std::string& name, const uint8_t* bytes, size_t count);

// The edited file's name for messages: in Unix text mode its Unix path
// (in code page 437, ? for what that lacks), else the file-name area's.
std::string ShownFileName(const HostDescriptor& desc);

// Whether another program changed, replaced or made the file since it was
// loaded or last saved. A file that is gone now has nothing to lose.
bool FileChangedOnDisk(const HostDescriptor& desc);

// Renames the file (a full path) to the same name with extension ".BAK",
// replacing an older backup. Failures are not reported.
void MakeBackup(const std::string& name);

}  // namespace norvile
