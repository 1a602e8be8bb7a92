// DOS files on the Unix folder: lookup in any case, the typed spelling of
// new files, what refuses to open, big sizes, and replacing a file safely
// with all that belongs to it.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "file_attributes.h"
#include "platform/charset.h"
#include "rig.h"

namespace {

class Volume : public ::testing::Test {
 protected:
  pc::DosVolume& dos() { return r.pc().dos(); }

  // The whole file read through the volume; false when it does not open.
  bool ReadAll(const std::string& name, std::string& out) {
    uint16_t h;
    if (dos().Open(name, 0, h) != pc::kDosOk) return false;
    uint8_t buf[256];
    uint16_t done;
    out.clear();
    while (dos().Read(h, buf, sizeof buf, done) == pc::kDosOk && done > 0)
      out.append(reinterpret_cast<char*>(buf), done);
    dos().Close(h);
    return true;
  }

  uint16_t Save(const std::string& name, const std::string& bytes) {
    uint16_t h;
    if (uint16_t err = dos().Create(name, h)) return err;
    uint16_t done;
    dos().Write(h, reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint16_t>(bytes.size()), done);
    return dos().Close(h);
  }

  ino_t Inode(const std::string& name) {
    struct stat st {};
    stat(r.WorkPath(name).c_str(), &st);
    return st.st_ino;
  }

  std::vector<std::string> Entries(const std::string& dir = "") {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(r.WorkPath(dir))) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  rig::Rig r;
};

TEST_F(Volume, FindsNamesInAnyCaseTheExactSpellingFirst) {
  r.WriteFile("a.txt", "lower");
  r.WriteFile("A.TXT", "upper");
  r.WriteFile("Mixed.Txt", "mixed");
  std::string got;
  ASSERT_TRUE(ReadAll("C:\\WORK\\a.txt", got));
  EXPECT_EQ(got, "lower");
  ASSERT_TRUE(ReadAll("C:\\WORK\\A.TXT", got));
  EXPECT_EQ(got, "upper");
  ASSERT_TRUE(ReadAll("C:\\work\\MIXED.TXT", got));
  EXPECT_EQ(got, "mixed");
  ASSERT_TRUE(ReadAll("mixed.txt", got));
  EXPECT_EQ(got, "mixed");
  EXPECT_FALSE(ReadAll("D:\\WORK\\a.txt", got));
}

// Names resolved together, each folder read once, stand for the same
// paths as each resolved alone: in any case, new ones as typed or in the
// locale's characters, in other folders, on no drive.
TEST_F(Volume, NamesResolvedTogetherAreThoseResolvedAlone) {
  r.WriteFile("a.txt", "");
  r.WriteFile("A.TXT", "");
  r.WriteFile("Mixed.Txt", "");
  r.WriteFile("old\x82.txt", "");
  std::filesystem::create_directory(r.WorkPath("Sub"));
  r.WriteFile("Sub/Deep.txt", "");
  dos().ToDosArgument("notes.txt");
  const std::vector<std::string> names = {
      "C:\\WORK\\GONE.TXT",      "C:\\WORK\\a.txt",     "C:\\WORK\\A.TXT",
      "C:\\WORK\\MIXED.TXT",     "mixed.TXT",           "OLD\x82.TXT",
      "C:\\WORK\\NOTES.TXT",     "C:\\WORK\\NOTES.SAV", "C:\\WORK\\R\x82SUM.TXT",
      "C:\\WORK\\SUB\\DEEP.TXT", "SUB\\NEW.TXT",        "C:\\NOWHERE\\X.TXT",
      "D:\\WORK\\a.txt",
  };
  std::vector<std::string> alone;
  for (const std::string& name : names) alone.push_back(dos().UnixPath(name));
  EXPECT_EQ(dos().UnixPaths(names), alone);
  EXPECT_EQ(alone[1], r.WorkPath("a.txt"));
  EXPECT_EQ(alone[3], r.WorkPath("Mixed.Txt"));
  EXPECT_EQ(alone[6], r.WorkPath("notes.txt"));
  EXPECT_EQ(alone[9], r.WorkPath("Sub/Deep.txt"));
}

TEST_F(Volume, NewFilesTakeTheTypedSpellingAndOldOnesKeepTheirs) {
  EXPECT_EQ(dos().ToDosArgument("notes.txt"), "notes.txt");
  EXPECT_EQ(Save("C:\\WORK\\NOTES.TXT", "n"), pc::kDosOk);
  r.WriteFile("Memo.Txt", "old");
  EXPECT_EQ(Save("C:\\WORK\\MEMO.TXT", "new"), pc::kDosOk);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"Memo.Txt", "notes.txt"}));
  EXPECT_EQ(r.ReadFile("Memo.Txt"), "new");
}

TEST_F(Volume, ReadOnlyFileOpensOnlyForReading) {
  r.WriteFile("ro.txt", "keep");
  chmod(r.WorkPath("ro.txt").c_str(), 0444);
  uint16_t h;
  EXPECT_EQ(dos().Open("ro.txt", 2, h), pc::kDosAccessDenied);
  EXPECT_EQ(dos().Create("ro.txt", h), pc::kDosAccessDenied);
  std::string got;
  EXPECT_TRUE(ReadAll("ro.txt", got));
  EXPECT_EQ(got, "keep");
  EXPECT_EQ(dos().OpenHandleCount(), 0);
}

TEST_F(Volume, DirectoriesAndFifosNeverOpenAsFiles) {
  std::filesystem::create_directory(r.WorkPath("sub"));
  ASSERT_EQ(mkfifo(r.WorkPath("pipe").c_str(), 0644), 0);
  for (const char* name : {"sub", "pipe", "C:\\WORK"}) {
    uint16_t h;
    EXPECT_NE(dos().Open(name, 0, h), pc::kDosOk) << name;
    EXPECT_NE(dos().Open(name, 2, h), pc::kDosOk) << name;
    EXPECT_NE(dos().Create(name, h), pc::kDosOk) << name;
  }
  EXPECT_EQ(dos().OpenHandleCount(), 0);
}

// The name is switched between a file and a FIFO that a writer holds open
// but never writes to, while the volume opens and reads it again and
// again: a FIFO that slips in between the check and the open must be
// refused, not read (the read would wait for ever).
TEST_F(Volume, FifoSwappedInWhileOpeningIsRefused) {
  r.WriteFile("file", "text");
  ASSERT_EQ(mkfifo(r.WorkPath("fifo").c_str(), 0644), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::thread([&] {
      for (int i = 0;; ++i) {
        const std::string link = r.WorkPath("link" + std::to_string(i % 2));
        if (symlink(i % 2 ? "fifo" : "file", link.c_str()) != 0 ||
            rename(link.c_str(), r.WorkPath("name").c_str()) != 0)
          _exit(3);
      }
    }).detach();
    std::thread([&] {
      std::vector<int> writers;
      for (;;) writers.push_back(open(r.WorkPath("fifo").c_str(), O_WRONLY));
    }).detach();
    int opened = 0;
    for (int i = 0; i < 5000; ++i) {
      std::string got;
      if (ReadAll("name", got)) {
        if (got != "text") _exit(2);
        ++opened;
      }
    }
    _exit(opened > 0 ? 0 : 4);
  }
  int status = 0;
  for (int waited = 0; waited < 1000 && waitpid(child, &status, WNOHANG) == 0; ++waited) usleep(10000);
  if (waitpid(child, &status, WNOHANG) == 0) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    FAIL() << "a read of the name waited for the FIFO";
  }
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(Volume, SizeBeyondThirtyTwoBitsIsAllOnes) {
  const struct {
    off_t size;
    uint32_t reported;
  } cases[] = {{10, 10}, {0xFFFFFFFFLL, 0xFFFFFFFFu}, {0x100000005LL, 0xFFFFFFFFu}, {0x500000000LL, 0xFFFFFFFFu}};
  for (const auto& c : cases) {
    r.WriteFile("big", "");
    ASSERT_EQ(truncate(r.WorkPath("big").c_str(), c.size), 0);  // sparse
    uint16_t h;
    ASSERT_EQ(dos().Open("big", 0, h), pc::kDosOk);
    uint32_t size = 0;
    EXPECT_EQ(dos().FileSize(h, size), pc::kDosOk);
    EXPECT_EQ(size, c.reported) << c.size;
    dos().Close(h);
  }
}

// With a second name the file is written in place, and a failure must put
// the old bytes back; a real file size limit fails the write part-way.
TEST_F(Volume, FailedWritesKeepTheOldFile) {
  const struct {
    const char* what;
    long free_space;
    bool close_fails;
    rlim_t size_limit;
  } cases[] = {{"close fails", -1, true, RLIM_INFINITY},
               {"disk full part-way", 2, false, RLIM_INFINITY},
               {"disk full", 0, false, RLIM_INFINITY},
               {"file size limit", -1, false, 8}};
  const std::string old(20, 'o');
  signal(SIGXFSZ, SIG_IGN);
  for (const bool hard_link : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (hard_link ? ", hard link" : ""));
      r.WriteFile("m.txt", old);
      std::vector<std::string> names = {"m.txt"};
      if (hard_link) {
        ASSERT_EQ(link(r.WorkPath("m.txt").c_str(), r.WorkPath("n.txt").c_str()), 0);
        names.push_back("n.txt");
      }
      const ino_t inode = Inode("m.txt");
      dos().SetFreeSpace(c.free_space);
      dos().SetCloseFails(c.close_fails);
      rlimit saved;
      getrlimit(RLIMIT_FSIZE, &saved);
      const rlimit limit = {c.size_limit, saved.rlim_max};
      setrlimit(RLIMIT_FSIZE, &limit);
      const uint16_t err = Save("m.txt", "new contents, longer than the old");
      setrlimit(RLIMIT_FSIZE, &saved);
      EXPECT_NE(err, pc::kDosOk);
      for (const std::string& name : names) EXPECT_EQ(r.ReadFile(name), old) << name;
      EXPECT_EQ(Entries(), names);
      EXPECT_EQ(Inode("m.txt"), inode);
      for (const std::string& name : names) unlink(r.WorkPath(name).c_str());
      dos().SetFreeSpace(-1);
      dos().SetCloseFails(false);
    }
  }
}

// Root replaces the file by a new one (a new inode) that carries all the
// old one had, and nothing the folder would give a new file.
TEST_F(Volume, ReplacingKeepsWhatBelongsToTheFile) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give files to other users";
  const std::string acl = testfiles::UserAcl(1234);
  const std::string path = r.WorkPath("m.txt");
  const struct {
    const char* what;
    std::function<bool()> prepare;
  } cases[] = {
      {"owner, group and set-group-id",
       [&] { return chown(path.c_str(), 1234, 2345) == 0 && chmod(path.c_str(), 02640) == 0; }},
      {"user attribute", [&] { return setxattr(path.c_str(), "user.origin", "memo", 4, 0) == 0; }},
      {"ACL", [&] { return setxattr(path.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) == 0; }},
      // A new file in this folder would get the ACL; the saved one must not.
      {"folder's default ACL",
       [&] { return setxattr(r.WorkPath("").c_str(), "system.posix_acl_default", acl.data(), acl.size(), 0) == 0; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    r.WriteFile("m.txt", "old");
    ASSERT_TRUE(c.prepare()) << std::strerror(errno);
    struct stat before, after;
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    const auto xattrs = testfiles::Xattrs(path);
    EXPECT_EQ(Save("m.txt", "new"), pc::kDosOk);
    EXPECT_EQ(r.ReadFile("m.txt"), "new");
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino) << "replaced, not written in place";
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(testfiles::Xattrs(path), xattrs);
    EXPECT_EQ(Entries(), std::vector<std::string>{"m.txt"});
    unlink(path.c_str());
    removexattr(r.WorkPath("").c_str(), "system.posix_acl_default");
  }
}

TEST_F(Volume, ReplacingKeepsPermissionsAndSymbolicLinks) {
  std::filesystem::create_directory(r.WorkPath("real"));
  r.WriteFile("real/target.txt", "old");
  chmod(r.WorkPath("real/target.txt").c_str(), 0640);
  ASSERT_EQ(symlink("real/target.txt", r.WorkPath("link.txt").c_str()), 0);
  EXPECT_EQ(Save("link.txt", "new"), pc::kDosOk);
  EXPECT_TRUE(std::filesystem::is_symlink(r.WorkPath("link.txt")));
  EXPECT_EQ(r.ReadFile("real/target.txt"), "new");
  struct stat st;
  ASSERT_EQ(stat(r.WorkPath("real/target.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(Entries("real"), std::vector<std::string>{"target.txt"});
}

// The edited file is replaced only while it is the file last read or
// written: another file under its name is a change (nothing is written),
// and a link where there was none is never written through, not even when
// the change is to be overwritten. A link that the file was reached
// through is followed; a file that is gone is made anew.
TEST_F(Volume, CreateOverWritesOnlyTheFileItExpects) {
  enum class Act { kNothing, kRewrite, kSwapForLink, kDelete };
  const struct {
    const char* what;
    bool through_link;  // the name was a link to real.txt when stamped
    Act act;
    uint16_t checked, unchecked;  // CreateOver's answer with and without the check
  } cases[] = {
      {"unchanged", false, Act::kNothing, pc::kDosOk, pc::kDosOk},
      {"rewritten by another program", false, Act::kRewrite, pc::kDosFileChanged, pc::kDosOk},
      {"the name now a link", false, Act::kSwapForLink, pc::kDosFileChanged, pc::kDosAccessDenied},
      {"reached through a link", true, Act::kNothing, pc::kDosOk, pc::kDosOk},
      {"deleted", false, Act::kDelete, pc::kDosOk, pc::kDosOk},
  };
  for (const auto& c : cases) {
    for (const bool check : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (check ? ", checked" : ", unchecked"));
      r.WriteFile("real.txt", "real");
      r.WriteFile("secret.txt", "secret");
      if (c.through_link) {
        ASSERT_EQ(symlink("real.txt", r.WorkPath("m.txt").c_str()), 0);
      } else {
        r.WriteFile("m.txt", "old");
      }
      const pc::FileStamp stamp = dos().Stamp("m.txt");
      EXPECT_EQ(stamp.link, c.through_link);
      if (c.act == Act::kRewrite) r.WriteFile("m.txt", "theirs");
      if (c.act == Act::kSwapForLink || c.act == Act::kDelete) {
        ASSERT_EQ(unlink(r.WorkPath("m.txt").c_str()), 0);
      }
      if (c.act == Act::kSwapForLink) {
        ASSERT_EQ(symlink("secret.txt", r.WorkPath("m.txt").c_str()), 0);
      }
      uint16_t h;
      const uint16_t err = dos().CreateOver("m.txt", stamp, check, h);
      EXPECT_EQ(err, check ? c.checked : c.unchecked);
      if (err == pc::kDosOk) {
        uint16_t done;
        dos().Write(h, reinterpret_cast<const uint8_t*>("new"), 3, done);
        EXPECT_EQ(dos().Close(h), pc::kDosOk);
        EXPECT_EQ(r.ReadFile(c.through_link ? "real.txt" : "m.txt"), "new");
      }
      EXPECT_EQ(r.ReadFile("secret.txt"), "secret");
      EXPECT_EQ(dos().OpenHandleCount(), 0);
      for (const char* name : {"m.txt", "real.txt", "secret.txt"}) unlink(r.WorkPath(name).c_str());
    }
  }
}

TEST_F(Volume, LongNamesCanBeReplaced) {
  const std::string name(250, 'n');
  r.WriteFile(name, "old");
  EXPECT_EQ(Save(name, "new"), pc::kDosOk);
  EXPECT_EQ(r.ReadFile(name), "new");
}

// Sets the character set for one test, and UTF-8 again after it.
struct CharsetFor {
  explicit CharsetFor(const char* codeset) { pc::SetCharset(pc::Charset::Named(codeset)); }
  ~CharsetFor() { pc::SetCharset(pc::Charset()); }
};

TEST_F(Volume, NamesBeyondAsciiAreTheLocalesCharactersOnDisk) {
  // Under UTF-8: code page 437's é is é on disk, both ways.
  r.WriteFile("r\xC3\xA9sum\xC3\xA9.txt", "cv");
  std::string got;
  EXPECT_TRUE(ReadAll("r\x82sum\x82.txt", got));
  EXPECT_EQ(got, "cv");
  EXPECT_EQ(Save("C:\\WORK\\CAF\x82.TXT", "x"), pc::kDosOk);
  EXPECT_TRUE(r.Exists("CAF\xC3\xA9.TXT"));
  EXPECT_EQ(dos().ToDosArgument("caf\xC3\xA9.txt"), "caf\x82.txt");
  // A name that code page 437 cannot hold keeps its bytes, and is found
  // by them; so is a name written with code page 437's own bytes.
  EXPECT_EQ(dos().ToDosArgument("\xE6\x97\xA5.txt"), "\xE6\x97\xA5.txt");
  r.WriteFile("\xE6\x97\xA5.txt", "sun");
  EXPECT_TRUE(ReadAll("\xE6\x97\xA5.txt", got));
  EXPECT_EQ(got, "sun");
  r.WriteFile("old\x82.txt", "raw");
  EXPECT_TRUE(ReadAll("OLD\x82.TXT", got));
  EXPECT_EQ(got, "raw");

  // Under ISO-8859-1 é is one byte, and Σ has no place at all.
  CharsetFor latin1("ISO-8859-1");
  EXPECT_EQ(Save("na\x82ve.txt", "y"), pc::kDosOk);
  EXPECT_TRUE(r.Exists("na\xE9ve.txt"));
  uint16_t h;
  EXPECT_NE(dos().Create("\xE4.txt", h), pc::kDosOk);
  EXPECT_NE(dos().Open("\xE4.txt", 0, h), pc::kDosOk);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"CAF\xC3\xA9.TXT", "na\xE9ve.txt", "old\x82.txt",
                                                 "r\xC3\xA9sum\xC3\xA9.txt", "\xE6\x97\xA5.txt"}));
  // The file named on the command line is made as it was typed, even where
  // the set cannot spell it the other way round.
  const std::string arg = dos().ToDosArgument("\xF8.txt");  // ø: not in code page 437
  EXPECT_EQ(Save(arg, "z"), pc::kDosOk);
  EXPECT_TRUE(r.Exists("\xF8.txt"));
}

}  // namespace
