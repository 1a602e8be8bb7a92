// The rescue file: when the program must end at once (the terminal hung up,
// or a signal told it to end) a changed text is written to a file of its
// own, never over the edited file nor over anything else.
#pragma once

#include <string>

#include "editor/interface/setup.h"

namespace norvile {

// C:\DIR\MEMO.TXT with "SAV" gives C:\DIR\MEMO.SAV; a name without an
// extension gains one (a dot in a folder's name is no extension).
std::string NameWithExtension(const std::string& name, const std::string& ext);

// The n-th name a rescue of name may take: the extension SAV, then SA1 to
// SA9, S10 to S99 and 100 to 999.
std::string RescueName(const std::string& name, int n);
constexpr int kRescueNames = 1000;

struct RescueResult {
  bool needed = false;     // the text was changed
  std::string written_to;  // the rescue file's Unix path; empty when none could be written
};

// Writes the text, if it was changed, in the form a save would give the
// file, to a new file beside the edited one named by RescueName (the first
// that no file, link or folder has in any case), or else in the user's
// home folder, or else in the folder for temporary files under a name
// that tells whose it is. The file and its folder are flushed to disk.
// Works also while the edit loop was running.
RescueResult RescueChangedText(HostDescriptor& desc);

// For a fault of the program itself: PrepareFaultRescue, once the file is
// loaded, opens the edited file's folder and names the rescue files;
// RescueAfterFault, called in the fault's signal handler, then writes a
// changed text as the text buffer holds it to the first of them that is
// free and says so on standard error, with async-signal-safe calls only.
void PrepareFaultRescue(const HostDescriptor& desc);
void RescueAfterFault();

}  // namespace norvile
