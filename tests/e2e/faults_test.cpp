// Disks and folders that fail the editor while it runs: a file size limit
// standing for a full disk, a file or folder that can no longer be
// written. The old file stays as it was and the text is never lost.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "../other_user.h"
#include "terminal_session.h"

namespace e2e {
namespace {

constexpr const char* kCtrlJ = "\n";

std::vector<std::string> Entries(const Session& s) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(s.dir())) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// 4000 bytes, more than the file size limit below lets through.
std::string OldText() {
  std::string t;
  for (int i = 0; i < 50; ++i) t += std::string(78, 'o') + "\r\n";
  return t;
}
constexpr const char* kFileSizeLimit = "--fsize=2048:unlimited";

// Lifts the limit of the running editor, as freeing disk space would.
void LiftFileSizeLimit(const Session& s) {
  ASSERT_EQ(std::system(("prlimit --pid " + std::to_string(s.Pid()) + " --fsize=unlimited").c_str()), 0);
}

// With a second name the file is written in place rather than replaced:
// a failure there must put the old bytes back.
TEST(Faults, FullDiskKeepsTheOldFileAndEditingGoesOn) {
  if (!HaveProgram("prlimit")) GTEST_SKIP() << "prlimit not installed";
  for (const bool hard_link : {false, true}) {
    SCOPED_TRACE(hard_link ? "with a hard link" : "one name");
    Session s(kXterm);
    const std::string old = OldText();
    s.WriteFile("memo.txt", old);
    std::vector<std::string> names = {"memo.txt"};
    if (hard_link) {
      ASSERT_EQ(link((s.dir() + "/memo.txt").c_str(), (s.dir() + "/other.txt").c_str()), 0);
      names.push_back("other.txt");
    }
    s.StartProgram({"prlimit", kFileSizeLimit, NORVILE_BINARY, "memo.txt"});
    ASSERT_TRUE(s.WaitFor(1, 0, "ooo")) << s.Screen();
    const std::string message = "Error while writing output to " + DosName(s, "MEMO.TXT");

    // Ctrl-Enter, then Alt-X: each save fails, says so, and editing resumes.
    s.Send("x");
    ASSERT_TRUE(s.WaitFor(1, 0, "xooo")) << s.Screen();
    for (const char* save : {kCtrlJ, kAltX}) {
      s.Send(save);
      ASSERT_TRUE(s.WaitFor(0, 0, message)) << save << "\n" << s.Screen();
      for (const std::string& name : names) EXPECT_EQ(s.ReadFile(name), old) << name << " byte for byte";
      EXPECT_EQ(Entries(s), names) << "no half-written file is left";
      s.Send("k");  // any key goes back to the editor
      ASSERT_TRUE(s.WaitFor(0, 6, "Line ")) << s.Screen();
    }
    s.Send("y");
    ASSERT_TRUE(s.WaitFor(1, 0, "xyooo")) << s.Screen();
    LiftFileSizeLimit(s);
    s.Send(kAltX);
    EXPECT_EQ(s.WaitExit(), 1) << s.Screen();
    for (const std::string& name : names) EXPECT_EQ(s.ReadFile(name), "xy" + old + "\x1A") << name;
    EXPECT_EQ(s.Row(0), message) << "the first message is shown again at the end";
    EXPECT_TRUE(s.ModesRestored());
  }
}

// The screen's rows joined, so that a message wrapped at the edge reads whole.
std::string ScreenText(Session& s) {
  std::string all;
  std::istringstream screen(s.Screen());
  for (std::string line; std::getline(screen, line);) all += line.substr(3);
  return all;
}

std::string Lines(int count, int length) {
  std::string t;
  for (int i = 0; i < count; ++i)
    t += std::string(static_cast<size_t>(length), static_cast<char>('a' + i % 26)) + "\r\n";
  return t;
}

// A file with a second name is written in place. The disk fails part way
// (the first 4 KiB went through, then EIO) and then refuses the writes
// that would put the old bytes back (EROFS): the old contents are in a
// file of their own beside it, which standard error names at the end.
TEST(Faults, ADiskFailingDuringAnInPlaceWriteLeavesTheOldContentsInAFile) {
  Session s(kXterm);
  const std::string old = Lines(100, 78);
  s.WriteFile("memo.txt", old);
  ASSERT_EQ(link((s.dir() + "/memo.txt").c_str(), (s.dir() + "/other.txt").c_str()), 0);
  struct stat st {};
  ASSERT_EQ(stat((s.dir() + "/memo.txt").c_str(), &st), 0);
  s.StartProgram({"env", "LD_PRELOAD=" FAILING_DISK_LIBRARY, "NORVILE_FAIL_INODE=" + std::to_string(st.st_ino),
                  "NORVILE_FAIL_AFTER=4096", "ASAN_OPTIONS=detect_leaks=0:verify_asan_link_order=0", NORVILE_BINARY,
                  "memo.txt"});
  ASSERT_TRUE(s.WaitFor(1, 0, "aaa")) << s.Screen();
  s.Send("x");
  ASSERT_TRUE(s.WaitFor(1, 0, "xaaa")) << s.Screen();
  s.Send(kCtrlJ);
  ASSERT_TRUE(s.WaitFor(0, 0, "Error while writing output to " + DosName(s, "MEMO.TXT"))) << s.Screen();
  s.Send("k");
  ASSERT_TRUE(s.WaitFor(0, 6, "Line ")) << s.Screen();
  s.Send("\x1b");
  ASSERT_TRUE(s.WaitFor(0, 0, "Save Changes? (y/n)")) << s.Screen();
  s.Send("n");
  EXPECT_EQ(s.WaitExit(), 1) << s.Screen();
  const std::string note = "norvile: the old contents of " + s.dir() + "/memo.txt are in ";
  const std::string screen = ScreenText(s);
  const size_t at = screen.find(note);
  ASSERT_NE(at, std::string::npos) << s.Screen();
  std::string kept = screen.substr(at + note.size());
  kept = kept.substr(0, kept.find(' '));
  EXPECT_EQ(kept.substr(0, s.dir().size() + 1), s.dir() + "/") << "beside the file";
  EXPECT_EQ(Slurp(kept), old) << kept;
  ASSERT_EQ(stat(kept.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
}

// A colleague's file in a shared folder is written in place. The write
// fails part way (a file size limit) and the old bytes are put back, but
// only the owner may set the time back: the file as the editor left it is its own, and the
// next save asks nothing.
TEST(Faults, AFailedWriteThatCouldNotPutTheTimeBackAsksNothingLater) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make files of other users";
  if (!HaveProgram("setpriv") || !HaveProgram("prlimit")) GTEST_SKIP() << "setpriv or prlimit not installed";
  const testusers::ProgramForUser editor(NORVILE_BINARY, 65534, 65534);
  if (editor.path().empty()) GTEST_SKIP() << editor.why();
  Session s(kXterm);
  const std::string old = Lines(20, 73);  // 1500 bytes: twice that is over the limit
  s.WriteFile("memo.txt", old);
  ASSERT_EQ(chown(s.dir().c_str(), 1234, 2345), 0);
  ASSERT_EQ(chmod(s.dir().c_str(), 02775), 0);
  ASSERT_EQ(chown((s.dir() + "/memo.txt").c_str(), 1234, 2345), 0);
  ASSERT_EQ(chmod((s.dir() + "/memo.txt").c_str(), 0664), 0);
  s.StartProgram({"setpriv", "--reuid=65534", "--regid=65534", "--groups=2345", "prlimit", kFileSizeLimit,
                  editor.path(), "memo.txt"});
  ASSERT_TRUE(s.WaitFor(1, 0, "aaa")) << s.Screen();
  // The whole text copied behind itself: ^K^B at the top, ^K^K at the end, ^K^C.
  s.Send("\x0b\x02\x11\x03\x0b\x0b\x0b\x03");
  ASSERT_TRUE(s.WaitFor(0, 6, "Line 21 ")) << s.Screen();
  s.Send(kCtrlJ);
  ASSERT_TRUE(s.WaitFor(0, 0, "Error while writing output to " + DosName(s, "MEMO.TXT"))) << s.Screen();
  EXPECT_EQ(s.ReadFile("memo.txt"), old);
  s.Send("k");
  ASSERT_TRUE(s.WaitFor(0, 6, "Line ")) << s.Screen();
  // Back under the limit: the copy deleted (^K^Y), one letter typed.
  s.Send("\x0b\x19x");
  ASSERT_TRUE(s.WaitFor(0, 6, "Line 21 ")) << s.Screen();
  s.Send(kAltX);
  EXPECT_EQ(s.WaitExit(), 1) << "saved without a question\n" << s.Screen();
  EXPECT_EQ(s.ReadFile("memo.txt"), old + "x\x1A");
  EXPECT_EQ(Entries(s), std::vector<std::string>{"memo.txt"});
}

// The file, or the folder that holds it, stops being writable while it is
// edited. A read-only file cannot be saved until it is writable again; a
// writable file in a read-only folder is written in place. Root may write
// anything, so the editor then runs as nobody.
TEST(Faults, FileOrFolderMadeReadOnlyWhileEditing) {
  struct Case {
    const char* what;
    bool folder;
  };
  const Case cases[] = {{"read-only file", false}, {"unwritable folder", true}};
  const bool root = geteuid() == 0;
  if (root && !HaveProgram("setpriv")) GTEST_SKIP() << "setpriv not installed";
  const testusers::ProgramForUser editor(NORVILE_BINARY, 65534, 65534);
  if (root && editor.path().empty()) GTEST_SKIP() << editor.why();
  for (const Case& c : cases) {
    Session s(kXterm);
    s.WriteFile("memo.txt", "old text\r\n");
    const std::string path = c.folder ? s.dir() : s.dir() + "/memo.txt";
    std::vector<std::string> argv = {NORVILE_BINARY, "memo.txt"};
    if (root) {
      ASSERT_EQ(chown(s.dir().c_str(), 65534, 65534), 0);
      ASSERT_EQ(chown((s.dir() + "/memo.txt").c_str(), 65534, 65534), 0);
      argv = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", editor.path(), "memo.txt"};
    }
    s.StartProgram(argv);
    ASSERT_TRUE(s.WaitFor(1, 0, "old text")) << c.what << "\n" << s.Screen();
    s.Send("new ");
    ASSERT_TRUE(s.WaitFor(1, 0, "new old text")) << c.what << "\n" << s.Screen();
    ASSERT_EQ(chmod(path.c_str(), c.folder ? 0555 : 0444), 0);
    if (!c.folder) {
      s.Send(kAltX);
      EXPECT_TRUE(s.WaitFor(0, 0, "Unable to create output file " + DosName(s, "MEMO.TXT"))) << c.what << "\n"
                                                                                             << s.Screen();
      EXPECT_EQ(s.ReadFile("memo.txt"), "old text\r\n") << c.what;
      s.Send("k");
      ASSERT_TRUE(s.WaitFor(0, 6, "Line ")) << c.what << "\n" << s.Screen();
      ASSERT_EQ(chmod(path.c_str(), 0644), 0);
    }
    s.Send(kAltX);
    EXPECT_EQ(s.WaitExit(), c.folder ? 0 : 1) << c.what << "\n" << s.Screen();
    EXPECT_EQ(s.ReadFile("memo.txt"), "new old text\r\n\x1A") << c.what;
    EXPECT_EQ(Entries(s), std::vector<std::string>{"memo.txt"}) << c.what;
    chmod(s.dir().c_str(), 0755);
  }
}

// Block files on a full disk: a new file is not left half-written, an old
// one keeps its contents; a missing folder has nothing to read. The text
// stays as it was throughout.
TEST(Faults, BlockFilesOnAFullDiskOrAMissingFolder) {
  if (!HaveProgram("prlimit")) GTEST_SKIP() << "prlimit not installed";
  Session s(kXterm);
  const std::string old = OldText();
  s.WriteFile("memo.txt", old);
  s.WriteFile("old.blk", "old block\r\n\x1A");
  s.StartProgram({"prlimit", kFileSizeLimit, NORVILE_BINARY, "memo.txt"});
  ASSERT_TRUE(s.WaitFor(1, 0, "ooo")) << s.Screen();
  // The whole text is the block: ^K^B at the top, ^K^K at the end.
  s.Send("\x0b\x02\x11\x03\x0b\x0b");
  ASSERT_TRUE(s.WaitFor(0, 6, "Line 51 ")) << s.Screen();

  s.Send("\x0b\x17");
  ASSERT_TRUE(s.WaitFor(0, 0, "Write block to file: ")) << s.Screen();
  s.Send("new.blk\r");
  ASSERT_TRUE(s.WaitFor(0, 0, "Disk full. Press <ESC>")) << s.Screen();
  s.Send("\x1b");
  ASSERT_TRUE(s.WaitFor(0, 6, "Line ")) << s.Screen();
  EXPECT_FALSE(s.Exists("new.blk"));

  s.Send("\x0b\x17");
  ASSERT_TRUE(s.WaitFor(0, 0, "Write block to file: ")) << s.Screen();
  s.Send("old.blk\r");
  ASSERT_TRUE(s.WaitFor(0, 0, "Overwrite old " + DosName(s, "OLD.BLK") + " (Y/N)? ")) << s.Screen();
  s.Send("y");
  ASSERT_TRUE(s.WaitFor(0, 0, "Disk full. Press <ESC>")) << s.Screen();
  s.Send("\x1b");
  ASSERT_TRUE(s.WaitFor(0, 6, "Line ")) << s.Screen();
  EXPECT_EQ(s.ReadFile("old.blk"), "old block\r\n\x1A");

  s.Send("\x0b\x12");
  ASSERT_TRUE(s.WaitFor(0, 0, "Read block from file: ")) << s.Screen();
  s.Send("nodir\\in.blk\r");
  const std::string not_found = "File " + DosName(s, "NODIR/IN.BLK") + " not found. Press <ESC>";
  ASSERT_TRUE(s.WaitFor(0, 0, not_found)) << s.Screen();
  s.Send("\x1b");
  ASSERT_TRUE(s.WaitFor(0, 0, "Read block from file: ")) << "the name is asked again\n" << s.Screen();
  s.Send("\x15");  // ^U gives up
  ASSERT_TRUE(s.WaitFor(0, 0, "*** INTERRUPTED")) << s.Screen();
  s.Send("\x1b");
  ASSERT_TRUE(s.WaitFor(0, 6, "Line ")) << s.Screen();

  LiftFileSizeLimit(s);
  s.Send(kAltX);
  EXPECT_EQ(s.WaitExit(), 0) << s.Screen();
  EXPECT_EQ(s.ReadFile("memo.txt"), old + "\x1A") << "the text is as it was";
  EXPECT_EQ(Entries(s), (std::vector<std::string>{"memo.txt", "old.blk"}));
}

}  // namespace
}  // namespace e2e
