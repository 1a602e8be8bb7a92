// Other processes that act on the edited file's name while the editor
// saves: one that swaps the name for a link to another file again and
// again, and one that rewrites the file the moment a save has put it in
// place. A save writes only the file it checked, and a change that came
// after the save is asked about.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>

#include "../case_names.h"
#include "../other_user.h"
#include "terminal_session.h"

namespace e2e {
namespace {

constexpr uid_t kOwner = 1234;   // owns the folder or the file; needs no account
constexpr uid_t kVictim = 1235;  // an ordinary user who edits

// A folder of the test's own that every user can reach, removed at the end.
struct TempDir {
  std::string path;
  explicit TempDir(mode_t mode = 0755) {
    std::string tmpl = "/tmp/norvile-e2e-race-XXXXXX";
    path = mkdtemp(tmpl.data()) ? tmpl : "";
    if (!path.empty()) chmod(path.c_str(), mode);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

// A child process of its own user, killed and reaped at the end.
class Child {
 public:
  template <class Body>
  Child(uid_t uid, Body body) {
    pid_ = fork();
    if (pid_ == 0) {
      if (setresgid(uid, uid, uid) != 0 || setresuid(uid, uid, uid) != 0) _exit(2);
      body();
      _exit(0);
    }
  }
  ~Child() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  bool Started() const { return pid_ > 0; }

 private:
  pid_t pid_;
};

struct Owner {
  uid_t uid;
  mode_t mode;
  ino_t ino;
  bool operator==(const Owner&) const = default;
};
Owner OwnerOf(const std::string& path) {
  struct stat st {};
  stat(path.c_str(), &st);
  return {st.st_uid, st.st_mode & 07777, st.st_ino};
}

// Presses ^J, and answers what the save asks or shows: Y to the change
// question, a key after an error (editing then goes on). A save that shows
// neither within a while is taken as done.
void SaveOnce(Session& s) {
  s.Send("a\n");
  for (int answer = 0; answer < 3; ++answer) {
    bool question = false, message = false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    while (!question && !message && std::chrono::steady_clock::now() < until) {
      question = s.WaitFor(0, 0, "File changed on disk", 10);
      message = !question && (s.WaitFor(0, 0, "Unable", 10) || s.WaitFor(0, 0, "Error", 10));
    }
    if (!question && !message) return;
    s.Send(question ? "y" : " ");
    if (message) {
      ASSERT_TRUE(s.WaitFor(0, 6, "Line ", 10000)) << s.Screen();
      return;
    }
  }
}

// A loop device over a file of zeros, detached at the end; empty when the
// machine cannot make one.
struct LoopDevice {
  std::string image, device;
  explicit LoopDevice(const std::string& folder) : image(folder + "/disk.img") {
    std::ofstream(image) << std::string(65536, '\0');
    int status = -1;
    device = Shell("losetup -f --show " + image + " 2>/dev/null", &status);
    while (!device.empty() && device.back() == '\n') device.pop_back();
    if (status != 0) device.clear();
  }
  ~LoopDevice() {
    if (!device.empty()) Shell("losetup -d " + device);
  }
};

// The name of the edited file is swapped with a link to a file that the
// editing user may write but must not have written (root's own secret, a
// block device, or the victim's profile), in a loop of renames, while the
// editor saves again and again and says yes to every question. The file
// behind the link keeps its bytes, owner and mode.
struct SwapCase {
  const char* what;
  uid_t editor;
  bool sticky;          // a sticky folder like /tmp, else the swapping user's own
  bool second_name;     // the file has a hard link: it is written in place
  bool device = false;  // the link leads to a block device
};
void PrintTo(const SwapCase& c, std::ostream* os) { *os << c.what; }

const SwapCase kSwapCases[] = {
    {"root in another user's folder", 0, false, false},
    {"root in another user's folder, written in place", 0, false, true},
    {"root in another user's folder, written in place, a link to a block device", 0, false, true, true},
    {"a user editing another user's file in a sticky folder", kVictim, true, false},
};

class SwappedName : public ::testing::TestWithParam<SwapCase> {};

TEST_P(SwappedName, NeverHasTheLinksTargetWritten) {
  const SwapCase& c = GetParam();
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as other users";
  if (!HaveProgram("setpriv")) GTEST_SKIP() << "setpriv not installed";
  const testusers::ProgramForUser editor(NORVILE_BINARY, kVictim, kVictim);
  if (editor.path().empty()) GTEST_SKIP() << editor.why();
  {
    Session s(kXterm);
    TempDir home;  // the victim's, or root's secret's folder
    const std::string dir = s.dir(), file = dir + "/x.txt", lnk = dir + "/x.lnk";
    const std::string secret = home.path + (c.editor == 0 ? "/secret" : "/.profile");
    std::ofstream(secret) << "secret\n";
    ASSERT_EQ(chown(home.path.c_str(), c.editor, c.editor), 0);
    ASSERT_EQ(chown(secret.c_str(), c.editor, c.editor), 0);
    ASSERT_EQ(chmod(secret.c_str(), c.editor == 0 ? 0600 : 0644), 0);
    std::unique_ptr<LoopDevice> disk;
    if (c.device) {
      disk = std::make_unique<LoopDevice>(home.path);
      if (disk->device.empty()) GTEST_SKIP() << "no loop device here";
    }
    s.WriteFile("x.txt", "old text\r\n");
    ASSERT_EQ(chown(dir.c_str(), c.sticky ? 0 : kOwner, c.sticky ? 0 : kOwner), 0);
    ASSERT_EQ(chmod(dir.c_str(), c.sticky ? 01777 : 0755), 0);
    ASSERT_EQ(chown(file.c_str(), kOwner, kOwner), 0);
    ASSERT_EQ(chmod(file.c_str(), 0666), 0);
    if (c.second_name) {
      ASSERT_EQ(link(file.c_str(), (dir + "/x2.txt").c_str()), 0);
    }
    ASSERT_EQ(symlink(c.device ? disk->device.c_str() : secret.c_str(), lnk.c_str()), 0);
    ASSERT_EQ(lchown(lnk.c_str(), kOwner, kOwner), 0);
    const Owner before = OwnerOf(secret);

    std::vector<std::string> argv = {editor.path(), "x.txt"};
    if (c.editor != 0) {
      const std::string id = std::to_string(c.editor);
      argv.insert(argv.begin(), {"setpriv", "--reuid=" + id, "--regid=" + id, "--clear-groups"});
    }
    s.SetEnv("HOME", home.path);
    s.StartProgram(argv);
    ASSERT_TRUE(s.WaitFor(1, 0, "old text")) << s.Screen();
    {
      Child swapper(kOwner, [&] {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        for (long i = 0; i < 50'000'000 && std::chrono::steady_clock::now() < until; ++i)
          renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, lnk.c_str(), RENAME_EXCHANGE);
      });
      ASSERT_TRUE(swapper.Started());
      for (int save = 0; save < 12; ++save) SaveOnce(s);
    }
    s.Signal(SIGKILL);
    s.WaitExit();
    EXPECT_EQ(Slurp(secret), "secret\n");
    EXPECT_EQ(OwnerOf(secret), before) << "owner, mode and inode";
    if (c.device) {
      EXPECT_TRUE(Slurp(disk->image) == std::string(65536, '\0')) << "the disk behind the device was written";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SwappedName, ::testing::ValuesIn(kSwapCases), testnames::Sentence());

// Another program rewrites the file as soon as a save has renamed the new
// contents into place (before the save has even flushed the folder): the
// next save asks each time, as the file is no longer what the editor
// wrote.
TEST(SaveRaces, AChangeRightAfterASaveIsAskedAbout) {
  Session s(kXterm);
  s.WriteFile("memo.txt", "old text\r\n");
  const std::string dir = s.dir();
  const int watch = inotify_init1(IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, dir.c_str(), IN_MOVED_TO | IN_CLOSE_WRITE), 0);
  Child rewriter(geteuid(), [&] {
    alignas(inotify_event) char events[4096];
    for (int n = 0;;) {
      const ssize_t got = read(watch, events, sizeof events);
      if (got <= 0) return;
      bool saved = false;
      for (char* p = events; p < events + got; p += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(p)->len)
        saved = saved || std::strcmp(reinterpret_cast<inotify_event*>(p)->name, "memo.txt") == 0;
      if (!saved || Slurp(dir + "/memo.txt").starts_with("their")) continue;
      std::ofstream(dir + "/their.tmp") << "their text " << ++n << "\r\n";
      std::rename((dir + "/their.tmp").c_str(), (dir + "/memo.txt").c_str());
    }
  });
  close(watch);
  ASSERT_TRUE(rewriter.Started());
  s.Start({"memo.txt"});
  ASSERT_TRUE(s.WaitFor(1, 0, "old text")) << s.Screen();
  s.Send("a\n");  // nothing changed yet: saved at once
  for (int round = 1; round <= 5; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(s.WaitForFile("memo.txt", "their text " + std::to_string(round) + "\r\n", 10000)) << s.Screen();
    s.Send("\n");
    ASSERT_TRUE(s.WaitFor(0, 0, "File changed on disk. Overwrite? (y/n)")) << s.Screen();
    s.Send("y");
  }
  ASSERT_TRUE(s.WaitForFile("memo.txt", "their text 6\r\n", 10000)) << s.Screen();
  s.Send("\x1b");  // saved: nothing to ask
  EXPECT_EQ(s.WaitExit(), 0) << s.Screen();
}

}  // namespace
}  // namespace e2e
