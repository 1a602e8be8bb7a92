// The edited file: which file the text came from and goes back to, in
// what form, and how it stood on disk. The load names it once; the save,
// the check for changes on disk and the rescue take its name from here,
// and the file-name area that the engine shows is derived from it.
#pragma once

#include <cstddef>
#include <string>

#include "editor/interface/unix_text.h"
#include "platform/dos_volume.h"

namespace norvile {

constexpr size_t kFileNameArea = 256;   // full paths of up to 255 characters
constexpr size_t kUnixPathArea = 4096;  // Unix text mode: any path the system takes

struct EditedFile {
  // Before loading: whether the file may be Unix text and how a new one is
  // written; after it: how the loaded file goes back.
  TextForm form;
  // The full path in the case typed (in Unix text mode as given), by which
  // the file is opened and saved.
  char FilePath[kUnixPathArea];
  // The file as it stood when it was loaded or last saved.
  pc::FileStamp OnDisk;
};

struct HostDescriptor;

// Names the edited file (before its load): the name completed in the case
// typed, or in Unix text mode taken as it is (a full name from
// DosVolume::ExactDosName); the file-name area gets FileAreaName.
void NameEditedFile(HostDescriptor& desc, const std::string& name);

// What the file-name area holds for the file: its path in upper case, or
// in Unix text mode as much of the path's end as the area holds.
std::string FileAreaName(const EditedFile& file);

// The name the file is opened, saved and checked by, and the rescue goes
// beside: its path, unless the host gave the file-name area another name
// since (Unix text mode keeps the path).
std::string FileAccessName(const HostDescriptor& desc);

// Whether the DOS name names the edited file (in any case).
bool IsEditedFile(const HostDescriptor& desc, const std::string& name);

// The edited file's name for messages: in Unix text mode its Unix path
// (in code page 437, ? for what that lacks), else the file-name area's.
std::string ShownFileName(const HostDescriptor& desc);

}  // namespace norvile
