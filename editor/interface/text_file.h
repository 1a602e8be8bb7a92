// The edited file: loading it into the text buffer, saving it back, and
// the optional ".BAK" copy of the previous version.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "editor/interface/setup.h"

namespace norvile {

// Completes the name, stores the full path in the file-name area and loads
// the file. code: 0 loaded, 1 it cannot be opened or read, 2 it is larger
// than the text buffer. After 1 and 2 the text is empty.
void LoadText(HostDescriptor& desc, const std::string& name, uint16_t& code);

// Writes the text and the byte after it to the stored name. code: 0 saved,
// 1 the file cannot be created, 2 a write failed or was short, 3 the file
// cannot be closed (or put in place of the old one), 4 another program
// changed, replaced or made the file since it was loaded or last written
// by the program itself (nothing is written then unless overwrite is set;
// a file that is gone has nothing to lose). The old file stays as it was
// unless the code is 0; the modified flags are cleared only then.
void SaveText(HostDescriptor& desc, bool backup, uint16_t& code, bool overwrite = false);

// The bytes a save writes for a buffer text: a memo gets end (its ^Z)
// after its text unless it had none, Unix text is converted back.
std::string FileBytes(const TextForm& form, std::string_view text, char end = '\x1A');

// Renames the file (a full path) to the same name with extension ".BAK",
// replacing an older backup. Failures are not reported.
void MakeBackup(const std::string& name);

}  // namespace norvile
