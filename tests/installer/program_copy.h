// A stored editor program in a temporary folder for the installation
// program to work on: a small file holding a copy of the shipped area, or a
// copy of the built editor when the build has one.
#pragma once

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "editor/engine/area_layout.h"
#include "editor/engine/shipped_area.h"
#include "installer/installer.h"

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string ShippedAreaBytes() {
  return std::string(norvile::kShippedArea.begin(), norvile::kShippedArea.end());
}

// Where the copy comes from: "" for the small file.
inline std::vector<std::string> ProgramSources() {
  std::vector<std::string> sources = {""};
#ifdef NORVILE_EDITOR_PROGRAM
  sources.push_back(NORVILE_EDITOR_PROGRAM);
#endif
  return sources;
}

inline std::string SourceName(const ::testing::TestParamInfo<std::string>& p) {
  return p.param.empty() ? "AreaFile" : "BuiltEditor";
}

struct RunResult {
  int code;
  std::string out, err;
};

class ProgramCopy {
 public:
  explicit ProgramCopy(const std::string& source = "") {
    std::string dir = (std::filesystem::temp_directory_path() / "norvile-install-XXXXXX").string();
    folder_ = ::mkdtemp(dir.data());
    path_ = folder_ + "/norvile";
    original_ = source.empty() ? "program code before the area" + ShippedAreaBytes() + "and after it"
                               : ReadBytes(source);
    Write(original_);
  }
  ~ProgramCopy() { std::filesystem::remove_all(folder_); }
  ProgramCopy(const ProgramCopy&) = delete;
  ProgramCopy& operator=(const ProgramCopy&) = delete;

  // Replaces the program file's contents (mode 0751, to see it kept).
  void Write(const std::string& bytes) const {
    WriteBytes(path_, bytes);
    ::chmod(path_.c_str(), 0751);
  }

  RunResult Run(std::vector<std::string> args) const {
    args.insert(args.begin(), path_);
    std::ostringstream out, err;
    const int code = norvile::install::RunInstaller(args, out, err);
    return {code, out.str(), err.str()};
  }

  std::string Bytes() const { return ReadBytes(path_); }
  // The area in the program file as it is now.
  std::string Area() const {
    const std::string bytes = Bytes();
    const size_t at = bytes.find(norvile::AreaMarker());
    return at == std::string::npos ? std::string() : bytes.substr(at, norvile::kAreaSize);
  }
  const std::string& path() const { return path_; }
  const std::string& folder() const { return folder_; }
  const std::string& original() const { return original_; }

 private:
  std::string folder_, path_, original_;
};
