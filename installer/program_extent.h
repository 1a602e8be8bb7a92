// Whether a stored program is whole: an ELF program's headers say how long
// it is, and one cut short (after the installation area, say) would crash
// once changed and run.
#pragma once

#include <string>
#include <string_view>

namespace norvile::install {

// False, with a message, for an ELF file shorter than its headers say.
// Files of other formats are taken as whole.
bool IsWhole(std::string_view program, std::string& error);

}  // namespace norvile::install
