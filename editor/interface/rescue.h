// The rescue file: when the program must end at once (the terminal hung up,
// or it was told to terminate) a changed text is written beside the edited
// file, never over it.
#pragma once

#include <string>

#include "editor/interface/setup.h"

namespace norvile {

// C:\DIR\MEMO.TXT with "SAV" gives C:\DIR\MEMO.SAV; a name without an
// extension gains one (a dot in a folder's name is no extension).
std::string NameWithExtension(const std::string& name, const std::string& ext);

// Writes the text, if it was changed, as the edited file's name with the
// extension SAV, followed by one ^Z as a saved file is. Works also while
// the edit loop was running. Gives whether a file was written.
bool RescueChangedText(HostDescriptor& desc);

}  // namespace norvile
