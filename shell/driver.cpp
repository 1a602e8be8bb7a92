// Placeholder so that the program links while the driver is written.
#include "shell/driver.h"

namespace norvile {
int RunProgram(const std::vector<std::string>&) { return 0; }
}  // namespace norvile
