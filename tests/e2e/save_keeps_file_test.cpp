// A save leaves the file what it was: owner, group, mode, ACL, extended
// attributes, file flags, links and mounts stay; files that only a write into them can
// change (another user's, in a folder that cannot be written) are saved.
// Each case runs the editor in a real terminal on the real file system,
// as root or as the unprivileged user nobody.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>

#include "../case_names.h"
#include "../file_attributes.h"
#include "../other_user.h"
#include "terminal_session.h"

namespace e2e {
namespace {

constexpr uid_t kNobody = 65534;
constexpr uid_t kColleague = 1234;  // another user; needs no account
constexpr gid_t kShared = 2345;     // a group both belong to

std::vector<std::string> Entries(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// What belongs to a file besides its bytes.
struct Attributes {
  uid_t uid;
  gid_t gid;
  mode_t mode;
  // Falls from 2 to 1 if a save puts a new file in place of a hard-linked one.
  nlink_t links;
  std::map<std::string, std::string> xattrs;
  // Times and the inode number are left out, so a new file put in place of the old one passes if
  // the rest matches.
  bool operator==(const Attributes&) const = default;
};

// 07777 drops the file type and keeps the permission, set-ID and sticky bits. If stat fails, the
// test is marked as failed but goes on with a zeroed stat.
Attributes AttributesOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
  return {st.st_uid, st.st_gid, st.st_mode & 07777, st.st_nlink, testfiles::Xattrs(path)};
}

void PrintTo(const Attributes& a, std::ostream* os) {
  *os << a.uid << ":" << a.gid << " mode " << std::oct << a.mode << std::dec << " links " << a.links;
  for (const auto& [name, value] : a.xattrs) *os << " " << name << "(" << value.size() << " bytes)";
}

ino_t Inode(const std::string& path) {
  struct stat st {};
  stat(path.c_str(), &st);
  return st.st_ino;
}

struct Case {
  const char* what;
  // Prepares the scratch folder (memo.txt holds the old text); false
  // with *skip set when the case cannot be made here.
  std::function<bool(const Session&, std::string* skip)> prepare;
  bool as_nobody;
  const char* saved_as = "memo.txt";  // where the new text lands
  std::function<std::vector<std::string>(const Session&)> wrap = nullptr;
  std::function<void(const Session&)> check = nullptr;
};

// chmod comes last because chown may clear the set-ID bits. The first failure ends the chain,
// leaving errno for the test's message.
bool Own(const std::string& path, uid_t uid, gid_t gid, mode_t mode) {
  return chown(path.c_str(), uid, gid) == 0 && chmod(path.c_str(), mode) == 0;
}

// The file flags that chattr sets (-1 when they cannot be read), or sets
// them.
constexpr int kNoDumpNoAtime = FS_NODUMP_FL | FS_NOATIME_FL;
int FileFlags(const std::string& path, int set = -1) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  int flags = set;
  const bool ok = fd >= 0 && ioctl(fd, set < 0 ? FS_IOC_GETFLAGS : FS_IOC_SETFLAGS, &flags) == 0;
  if (fd >= 0) close(fd);
  return ok ? flags : -1;
}

// The file nobody's, in nobody's folder, with an extended attribute set;
// where the file system takes no such attribute, the case is skipped with
// what kind of attribute it lacks.
bool NobodysFileWith(const Session& s, std::string* skip, mode_t mode, const char* attribute, const std::string& value,
                     const char* kind) {
  const std::string path = s.dir() + "/memo.txt";
  if (!Own(s.dir(), kNobody, kNobody, 0755) || !Own(path, kNobody, kNobody, mode)) return false;
  if (setxattr(path.c_str(), attribute, value.data(), value.size(), 0) == 0) return true;
  const int error = errno;
  *skip = std::string("no ") + kind + " here: " + std::strerror(error);
  return false;
}

const Case kCases[] = {
    {"root keeps the owner and group",
     [](const Session& s, std::string*) { return Own(s.dir() + "/memo.txt", kColleague, kShared, 0640); }, false},
    {"a colleague's file in a shared folder",
     [](const Session& s, std::string*) {
       // nobody may write here through group 2345, but a new file would belong to 65534, and
       // nobody cannot give it to 1234.
       return Own(s.dir(), kColleague, kShared, 02775) && Own(s.dir() + "/memo.txt", kColleague, kShared, 0664);
     },
     true},
    {"a hard link",
     [](const Session& s, std::string*) {
       // Renaming a new file over memo.txt would leave other.txt with the old text, so the save
       // has to write into the shared inode.
       return Own(s.dir(), kNobody, kNobody, 0755) && Own(s.dir() + "/memo.txt", kNobody, kNobody, 0644) &&
              link((s.dir() + "/memo.txt").c_str(), (s.dir() + "/other.txt").c_str()) == 0;
     },
     true, "memo.txt", nullptr,
     [](const Session& s) {
       EXPECT_EQ(s.ReadFile("other.txt"), "new old text\r\n\x1A") << "the other name has the new text";
       EXPECT_EQ(Inode(s.dir() + "/other.txt"), Inode(s.dir() + "/memo.txt"));
     }},
    {"an ACL entry",
     [](const Session& s, std::string* skip) {
       return NobodysFileWith(s, skip, 0600, "system.posix_acl_access", testfiles::UserAcl(kColleague), "ACLs");
     },
     true},
    {"extended attributes",
     [](const Session& s, std::string* skip) {
       return NobodysFileWith(s, skip, 0644, "user.origin", "memo", "user attributes");
     },
     true},
    {"file flags",
     [](const Session& s, std::string* skip) {
       const int flags = FileFlags(s.dir() + "/memo.txt");
       if (flags >= 0 && FileFlags(s.dir() + "/memo.txt", flags | kNoDumpNoAtime) >= 0) return true;
       *skip = std::string("no file flags here: ") + std::strerror(errno);
       return false;
     },
     false, "memo.txt", nullptr,
     [](const Session& s) { EXPECT_EQ(FileFlags(s.dir() + "/memo.txt") & kNoDumpNoAtime, kNoDumpNoAtime); }},
    // The user cannot see the attribute, so a new file could not be known
    // to carry it: the file is written in place.
    {"a trusted attribute the user cannot see",
     [](const Session& s, std::string* skip) {
       return NobodysFileWith(s, skip, 0644, "trusted.origin", "memo", "trusted attributes");
     },
     true},
    {"a folder the user cannot write",
     [](const Session& s, std::string*) {
       // Mode 0555 bars nobody from creating or renaming files here, though memo.txt itself stays
       // writable.
       return Own(s.dir() + "/memo.txt", kNobody, kNobody, 0644) && Own(s.dir(), kNobody, kNobody, 0555);
     },
     true},
    {"another user's file in a sticky folder",
     [](const Session& s, std::string*) {
       // The sticky bit bars nobody from renaming over or removing 1234's file; mode 0666 still
       // lets it be written into.
       return Own(s.dir(), 0, 0, 01777) && Own(s.dir() + "/memo.txt", kColleague, kColleague, 0666);
     },
     true},
    // The editor runs in a mount namespace of its own in which memo.txt
    // is source.txt bind-mounted, as a container's /etc/hosts is.
    {"a bind-mounted file",
     [](const Session& s, std::string* skip) {
       s.WriteFile("source.txt", s.ReadFile("memo.txt"));
       if (std::system(
               ("unshare -m sh -c 'mount --bind " + s.dir() + "/source.txt " + s.dir() + "/memo.txt' 2>/dev/null")
                   .c_str()) == 0)
         return true;
       *skip = "mount --bind is not allowed here";
       return false;
     },
     false, "source.txt",
     [](const Session&) {
       return std::vector<std::string>{
           "unshare", "-m", "sh", "-c", "mount --bind source.txt memo.txt && exec \"$0\" memo.txt", NORVILE_BINARY};
     },
     [](const Session& s) { EXPECT_EQ(s.ReadFile("memo.txt"), "old text\r\n") << "outside the namespace"; }},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

class SaveKeepsTheFile : public ::testing::TestWithParam<Case> {};

TEST_P(SaveKeepsTheFile, WhatItWas) {
  const Case& c = GetParam();
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make files of other users";
  if (c.as_nobody && !HaveProgram("setpriv")) GTEST_SKIP() << "setpriv not installed";
  if (c.wrap && !HaveProgram("unshare")) GTEST_SKIP() << "unshare not installed";
  Session s(kXterm);
  s.WriteFile("memo.txt", "old text\r\n");
  std::string skip;
  if (!c.prepare(s, &skip)) {
    if (!skip.empty()) GTEST_SKIP() << skip;
    FAIL() << "cannot prepare: " << std::strerror(errno);
  }
  const std::string saved = s.dir() + "/" + c.saved_as;
  const Attributes before = AttributesOf(saved);
  const std::vector<std::string> entries = Entries(s.dir());
  const testusers::ProgramForUser editor(NORVILE_BINARY, kNobody, kNobody);
  if (c.as_nobody && editor.path().empty()) GTEST_SKIP() << editor.why();
  std::vector<std::string> argv = c.wrap ? c.wrap(s) : std::vector<std::string>{NORVILE_BINARY, "memo.txt"};
  if (c.as_nobody)
    argv = {"setpriv",     "--reuid=65534", "--regid=65534", "--groups=" + std::to_string(kShared),
            editor.path(), "memo.txt"};
  s.StartProgram(argv);
  ASSERT_TRUE(s.WaitFor(1, 0, "old text")) << s.Screen();
  s.Send("new ");
  ASSERT_TRUE(s.WaitFor(1, 0, "new old text")) << s.Screen();
  s.Send("\x1bx");  // Alt-X
  EXPECT_EQ(s.WaitExit(), 0) << s.Screen();
  EXPECT_EQ(s.ReadFile(c.saved_as), "new old text\r\n\x1A");
  EXPECT_EQ(AttributesOf(saved), before);
  EXPECT_EQ(Entries(s.dir()), entries) << "nothing is left beside it";
  if (c.check) c.check(s);
}

// A file written in place that gets shorter is cut to its new length:
// every name holds the new text byte for byte.
TEST(SaveInPlace, AShorterTextCutsTheFile) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make files of other users";
  if (!HaveProgram("setpriv")) GTEST_SKIP() << "setpriv not installed";
  const testusers::ProgramForUser editor(NORVILE_BINARY, kNobody, kNobody);
  if (editor.path().empty()) GTEST_SKIP() << editor.why();
  for (const bool as_nobody : {false, true}) {
    SCOPED_TRACE(as_nobody ? "a colleague's file, saved by nobody" : "a hard link, saved by root");
    Session s(kXterm);
    s.WriteFile("memo.txt", "first line\r\nsecond line\r\nthird line\r\n\x1A");
    std::vector<std::string> argv = {NORVILE_BINARY, "memo.txt"};
    if (as_nobody) {
      ASSERT_TRUE(Own(s.dir(), kColleague, kShared, 02775) && Own(s.dir() + "/memo.txt", kColleague, kShared, 0664));
      argv = {"setpriv",     "--reuid=65534", "--regid=65534", "--groups=" + std::to_string(kShared),
              editor.path(), "memo.txt"};
    } else {
      ASSERT_EQ(link((s.dir() + "/memo.txt").c_str(), (s.dir() + "/other.txt").c_str()), 0);
    }
    const ino_t inode = Inode(s.dir() + "/memo.txt");
    s.StartProgram(argv);
    ASSERT_TRUE(s.WaitFor(1, 0, "first line")) << s.Screen();
    s.Send("\x19\x19");  // ^Y twice: two lines go
    ASSERT_TRUE(s.WaitFor(1, 0, "third line")) << s.Screen();
    s.Send("\x1bx");
    EXPECT_EQ(s.WaitExit(), 0) << s.Screen();
    EXPECT_EQ(s.ReadFile("memo.txt"), "third line\r\n\x1A");
    if (!as_nobody) {
      EXPECT_EQ(s.ReadFile("other.txt"), "third line\r\n\x1A");
    }
    EXPECT_EQ(Inode(s.dir() + "/memo.txt"), inode) << "written in place";
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SaveKeepsTheFile, ::testing::ValuesIn(kCases), testnames::Sentence());

}  // namespace
}  // namespace e2e
