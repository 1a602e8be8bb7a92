// Reading a stored program and replacing it safely: the new contents go to
// a new file beside it that is renamed over it, with its permission bits,
// and the old contents stay in PROGRAM.bak.
#pragma once

#include <string>

namespace norvile::install {

bool ReadProgram(const std::string& path, std::string& bytes, std::string& error);

// Keeps old_bytes as path.bak, then puts new_bytes in place of the file at
// path (the target, when path is a symbolic link). On failure the program
// is left as it was.
bool ReplaceProgram(const std::string& path, const std::string& old_bytes, const std::string& new_bytes,
                    std::string& backup, std::string& error);

}  // namespace norvile::install
