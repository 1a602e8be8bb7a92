// Files that are not plain text, or not files at all, named on the
// command line: each one is either refused with a message and code 1 or
// edited like any text, and nothing hangs.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "rig.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> WorkFiles(const rig::Rig& r) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(r.WorkPath(""))) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

struct Refusal {
  const char* what;
  std::function<void(rig::Rig&)> make;  // makes work/x.txt
};

void PrintTo(const Refusal& c, std::ostream* os) { *os << c.what; }

class RefusedNames : public ::testing::TestWithParam<Refusal> {};

// What is not a regular file cannot be opened, and its name is taken, so
// it cannot be a new file either.
TEST_P(RefusedNames, EndWithIllegalPathAndLeaveItAlone) {
  rig::Rig r;
  GetParam().make(r);
  const auto before = WorkFiles(r);
  EXPECT_EQ(r.RunProgram({"x.txt"}), 1);
  EXPECT_EQ(r.Row(0), "Illegal path or filename C:\\WORK\\X.TXT");
  EXPECT_EQ(WorkFiles(r), before);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, RefusedNames,
    ::testing::Values(
        Refusal{"Directory", [](rig::Rig& r) { fs::create_directory(r.WorkPath("x.txt")); }},
        // Opening a FIFO for reading would wait for a writer.
        Refusal{"Fifo", [](rig::Rig& r) { ASSERT_EQ(mkfifo(r.WorkPath("x.txt").c_str(), 0644), 0); }},
        Refusal{"EndlessDevice", [](rig::Rig& r) { fs::create_symlink("/dev/zero", r.WorkPath("x.txt")); }},
        Refusal{"DanglingLink", [](rig::Rig& r) { fs::create_symlink("gone.txt", r.WorkPath("x.txt")); }}),
    [](const auto& param_info) { return std::string(param_info.param.what); });

TEST(HostileFiles, SymbolicLinkEditsItsTargetAndStaysALink) {
  rig::Rig r;
  fs::create_directory(r.root() + "/other");
  std::ofstream(r.root() + "/other/target.txt", std::ios::binary) << "old\r\n";
  fs::create_symlink("../other/target.txt", r.WorkPath("link.txt"));
  r.Type("new <Alt-X>");
  EXPECT_EQ(r.RunProgram({"link.txt"}), 0);
  ASSERT_TRUE(fs::is_symlink(r.WorkPath("link.txt")));
  EXPECT_EQ(fs::read_symlink(r.WorkPath("link.txt")), "../other/target.txt");
  EXPECT_EQ(r.ReadFile("link.txt"), "new old\r\n\x1A");
  EXPECT_EQ(WorkFiles(r), std::vector<std::string>{"link.txt"}) << "no temporary file left beside the link";
}

// Every byte value but the line ends and ^Z, in 21 lines of 12: shown in
// the window's way and saved back unchanged.
TEST(HostileFiles, BinaryBytesAreShownAndSavedUnchanged) {
  std::string file;
  for (int b = 1, col = 0; b < 256; ++b) {
    if (b == '\r' || b == '\n' || b == 0x1A) continue;
    file += static_cast<char>(b);
    if (++col % 12 == 0) file += "\r\n";
  }
  rig::Rig r;
  r.WriteFile("bin.dat", file);
  r.Then([&] {
    EXPECT_EQ(r.pc().CharAt(1, 0), 'A');   // 01h, a control character
    EXPECT_EQ(r.pc().CharAt(1, 16), 'K');  // 0Bh, after the tab in column 9
    EXPECT_EQ(r.pc().CharAt(2, 0), 0x0F + 0x40);
    EXPECT_EQ(r.pc().CharAt(21, 10), 0xFE);
    EXPECT_EQ(r.pc().CharAt(21, 11), 0x01);  // FFh
    EXPECT_EQ(r.Row(22), "");
  });
  r.Type("<CtrlEnd><Alt-X>");
  EXPECT_EQ(r.RunProgram({"bin.dat"}), 0);
  EXPECT_EQ(r.ReadFile("bin.dat"), file + "\x1A");
}

// A 00h byte stands where a tab's filler would: the line that is stored
// loses it, lines never visited keep theirs.
TEST(HostileFiles, NulBytesAreDroppedFromTheLinesThatAreStored) {
  rig::Rig r;
  r.WriteFile("nul.txt", std::string("a\0b\r\nc\0d\r\n", 10));
  r.Type("<Alt-X>");
  EXPECT_EQ(r.RunProgram({"nul.txt"}), 0);
  EXPECT_EQ(r.ReadFile("nul.txt"), std::string("ab\r\nc\0d\r\n\x1A", 10));
}

TEST(HostileFiles, LineOfTenThousandColumnsIsBrokenOnceItIsShown) {
  rig::Rig r;
  std::string line;
  for (int i = 0; i < 10000; ++i) line += static_cast<char>('a' + i % 26);
  r.WriteFile("wide.txt", line + "\r\n");
  r.Then([&] { EXPECT_EQ(r.Row(0).substr(0, 40), "Line too long - CR inserted. Press <ESC>"); });
  r.Type("<Esc>");
  r.Then([&] {
    EXPECT_EQ(r.Row(1), line.substr(0, 79));
    EXPECT_EQ(r.Row(2), line.substr(242, 79));
  });
  r.Type("<Alt-X>");
  EXPECT_EQ(r.RunProgram({"wide.txt"}), 0);
  EXPECT_EQ(r.ReadFile("wide.txt"), line.substr(0, 242) + "\r\n" + line.substr(242) + "\r\n\x1A");
}

// A NUL-only file is one long line of what look like tab fillers.
TEST(HostileFiles, FileOfNulBytesIsOneLongLineThatCanBeLeft) {
  rig::Rig r;
  const std::string file(5000, '\0');
  r.WriteFile("zeros.bin", file);
  r.Type("<Esc>");  // the too-long message
  r.Type("<Esc>n");
  EXPECT_EQ(r.RunProgram({"zeros.bin"}), 0);
  EXPECT_EQ(r.ReadFile("zeros.bin"), file);
}

// The largest text: it loads, refuses to grow, and what is saved loads
// again.
TEST(HostileFiles, FullSizeTextRoundTrips) {
  std::string file;
  while (file.size() < 59410) file += std::string(78, 'x') + "\r\n";
  file.resize(59410);
  rig::Rig r;
  r.WriteFile("full.txt", file);
  // The typed character waits in the line; storing it finds no room.
  r.Type("z<Alt-X>");
  r.Then([&] { EXPECT_EQ(r.Row(0).substr(0, 32), "ERROR: Out of space. Press <ESC>"); });
  r.Type("<Esc><BS><Alt-X>");
  EXPECT_EQ(r.RunProgram({"full.txt"}), 0);
  EXPECT_EQ(r.ReadFile("full.txt"), file + "\x1A");

  rig::Rig again;
  again.WriteFile("full.txt", file + "\x1A");
  again.Type("<Alt-X>");
  EXPECT_EQ(again.RunProgram({"full.txt"}), 0);
  EXPECT_EQ(again.ReadFile("full.txt"), file + "\x1A");
}

// A full path must fit its 255 characters whole: cut short it would name
// some other file.
TEST(HostileFiles, PathLongerThan255CharactersIsRefused) {
  const std::string dir(200, 'd');
  const std::string shorter(46, 'f');  // what a cut at 255 characters would leave
  const struct {
    const char* what;
    std::string arg;
  } cases[] = {
      {"absolute", "C:\\WORK\\" + dir + "\\" + std::string(100, 'f')},
      {"relative", dir + "\\" + std::string(100, 'f')},
      {"one long name", std::string(300, 'f')},
  };
  for (const auto& c : cases) {
    rig::Rig r;
    fs::create_directory(r.WorkPath(dir));
    std::ofstream(r.WorkPath(dir + "/" + shorter)) << "other file\r\n";
    r.Type("x<Alt-X>");
    EXPECT_EQ(r.RunProgram({c.arg}), 1) << c.what;
    EXPECT_EQ(r.Row(0), ("Illegal path or filename " + c.arg).substr(0, 80)) << c.what;
    EXPECT_EQ(r.ReadFile(dir + "/" + shorter), "other file\r\n") << c.what;
    EXPECT_EQ(WorkFiles(r), std::vector<std::string>{dir}) << c.what;
  }
}

}  // namespace
