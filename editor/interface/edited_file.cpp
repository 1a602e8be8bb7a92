/*
 * Keeps the edited file's name twice, as the path in FilePath and as the engine's name area
 * derived from it, and picks between them for opening, comparing and showing.
 */
#include "editor/interface/edited_file.h"

#include <cstring>

#include "editor/interface/operations.h"
#include "editor/interface/setup.h"
#include "platform/charset.h"
#include "platform/machine.h"

namespace norvile {

void NameEditedFile(HostDescriptor& desc, const std::string& name) {
  const std::string path = desc.form.unix_text ? name.substr(0, sizeof desc.FilePath - 1) : FullFilePath(name);
  std::memcpy(desc.FilePath, path.c_str(), path.size() + 1);
  const std::string area = FileAreaName(desc);
  // FilePath must be filled first, as the area's name is read from it; at most 255 characters come
  // back, so the NUL still fits.
  std::memcpy(desc.d.FileNamePtr, area.c_str(), area.size() + 1);
}

std::string FileAreaName(const EditedFile& file) {
  const std::string path = AsciizToStr(file.FilePath, sizeof file.FilePath - 1);
  const size_t room = kFileNameArea - 1;
  // A path of 300 characters loses its first 45.
  if (file.form.unix_text) return path.substr(path.size() > room ? path.size() - room : 0);
  return UpperStr(path);
}

std::string FileAccessName(const HostDescriptor& desc) {
  if (desc.form.unix_text) return desc.FilePath;
  const std::string area = EditorFileName(desc);
  const std::string typed = AsciizToStr(desc.FilePath, sizeof desc.FilePath - 1);
  // Equal but for case, the typed spelling wins; a differing area means the host renamed the file.
  return UpperStr(typed) == area ? typed : area;
}

bool IsEditedFile(const HostDescriptor& desc, const std::string& name) {
  return UpperStr(name) == UpperStr(FileAccessName(desc));
}

std::string ShownFileName(const HostDescriptor& desc) {
  if (!desc.form.unix_text) return EditorFileName(desc);
  const std::string unix_path = pc::Pc().dos().UnixPath(desc.FilePath);
  std::string shown;
  if (pc::CurrentCharset().FromLocal(unix_path, shown)) return shown;
  shown = unix_path;
  // Works per byte: a two-byte UTF-8 character becomes two question marks.
  for (char& c : shown)
    if (static_cast<uint8_t>(c) >= 0x80) c = '?';
  return shown;
}

}  // namespace norvile
