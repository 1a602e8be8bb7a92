/*
 * Hands the arguments after the program's own name to RunInstaller and returns its exit code.
 */
#include <iostream>
#include <string>
#include <vector>

#include "installer/installer.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return norvile::install::RunInstaller(args, std::cout, std::cerr);
}
