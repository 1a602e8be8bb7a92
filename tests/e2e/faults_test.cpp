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

#include "../other_user.h"
#include "terminal_session.h"

namespace e2e {
namespace {

constexpr const char* kAltX = "\x1bx";
constexpr const char* kCtrlJ = "\n";
const TerminalKind kXterm{Emulator::kVterm, "xterm-256color", 256};

bool HaveProgram(const char* name) {
  return std::system(("command -v " + std::string(name) + " >/dev/null 2>&1").c_str()) == 0;
}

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
