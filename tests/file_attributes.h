// Extended attributes of a file as tests compare them, and an access ACL
// to give a file, in the form the kernel keeps.
#pragma once

#include <sys/types.h>
#include <sys/xattr.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>

namespace testfiles {

inline std::map<std::string, std::string> Xattrs(const std::string& path) {
  std::map<std::string, std::string> out;
  char names[4096];
  const ssize_t n = listxattr(path.c_str(), names, sizeof names);
  for (ssize_t at = 0; at < n; at += static_cast<ssize_t>(std::strlen(names + at)) + 1) {
    char value[4096];
    const ssize_t v = getxattr(path.c_str(), names + at, value, sizeof value);
    out[names + at] = std::string(value, v > 0 ? static_cast<size_t>(v) : 0);
  }
  return out;
}

// A version word, then tag, permissions and id per entry in tag order:
// the owner rw, user uid rw, the group and others nothing, the mask rw.
// Set as system.posix_acl_access it makes the mode 0660.
inline std::string UserAcl(uint32_t uid) {
  std::string acl;
  auto put = [&acl](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) acl += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  put(2, 4);
  const uint32_t entries[][3] = {{0x01, 6, ~0u}, {0x02, 6, uid}, {0x04, 0, ~0u}, {0x10, 6, ~0u}, {0x20, 0, ~0u}};
  for (const auto& e : entries) {
    put(e[0], 2);
    put(e[1], 2);
    put(e[2], 4);
  }
  return acl;
}

}  // namespace testfiles
