// Another program deletes or changes the file while it is edited. A save
// over a change asks first; a file that is gone is simply written again.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "rig.h"

namespace {

const std::string kQuestion = "File changed on disk. Overwrite? (y/n)";

std::vector<std::string> Entries(const rig::Rig& r) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(r.WorkPath(""))) names.push_back(e.path().filename());
  return names;
}

struct Change {
  const char* what;
  std::function<void(rig::Rig&)> act;
  std::string on_disk;  // what the file holds after the change
};

void PrintTo(const Change& c, std::ostream* os) { *os << c.what; }

class ChangedOnDisk : public ::testing::TestWithParam<Change> {};

// Each way of leaving with a save asks; N goes back to editing with nothing
// written, Y saves; after that save nothing is asked again.
TEST_P(ChangedOnDisk, SavingAsksBeforeOverwriting) {
  for (const char* save : {"<CtrlEnter>", "<Alt-X>", "^K^X", "<Esc>y"}) {
    SCOPED_TRACE(save);
    rig::Rig r;
    r.fe().now = {2024, 5, 1, 14, 5, 0, 0};
    r.WriteFile("memo.txt", "old text\r\n");
    const std::string arg = r.pc().dos().ToDosArgument("memo.txt");
    r.Type("new ");
    r.Then([&] { GetParam().act(r); });
    r.Type(save);
    r.Then([&] {
      EXPECT_EQ(r.Row(0), kQuestion + std::string(72 - kQuestion.size(), ' ') + " 2:05 pm");
      EXPECT_EQ(r.pc().AttrAt(0, 0), 0x1E);
      uint8_t row, col;
      r.pc().GetCursor(row, col);
      EXPECT_EQ(col, kQuestion.size() + 1);
    });
    r.Type("qn");  // other keys are no answer
    r.Then([&] {
      EXPECT_EQ(r.ReadFile("memo.txt"), GetParam().on_disk);
      EXPECT_EQ(r.Row(1), "new old text") << "editing goes on";
    });
    r.Type(std::string("x") + save);
    r.Type("Y");
    r.Then([&] { EXPECT_EQ(r.ReadFile("memo.txt"), "new xold text\r\n\x1A"); });
    r.Type("z<Alt-X>");
    EXPECT_EQ(r.RunProgram({arg}), 0) << r.Screen();
    EXPECT_EQ(r.ReadFile("memo.txt"),
              std::string(save) == "<CtrlEnter>" ? "new xzold text\r\n\x1A" : "new xold text\r\n\x1A");
    EXPECT_EQ(Entries(r), std::vector<std::string>{"memo.txt"});
  }
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ChangedOnDisk,
    ::testing::Values(
        // As editors and tools that save through a new file do.
        Change{"ReplacedByRename",
               [](rig::Rig& r) {
                 r.WriteFile("other.tmp", "their text\r\n");
                 ASSERT_EQ(std::rename(r.WorkPath("other.tmp").c_str(), r.WorkPath("memo.txt").c_str()), 0);
               },
               "their text\r\n"},
        Change{"RewrittenLonger", [](rig::Rig& r) { r.WriteFile("memo.txt", "their longer text\r\n"); },
               "their longer text\r\n"},
        // Same size, same file: only the modification time tells.
        Change{"RewrittenSameSize",
               [](rig::Rig& r) {
                 r.WriteFile("memo.txt", "OLD TEXT\r\n");
                 const timespec later[2] = {{0, UTIME_NOW}, {2000000000, 0}};
                 ASSERT_EQ(utimensat(AT_FDCWD, r.WorkPath("memo.txt").c_str(), later, 0), 0);
               },
               "OLD TEXT\r\n"}),
    [](const auto& param_info) { return std::string(param_info.param.what); });

TEST(ChangedOnDisk, NothingIsAskedWhenNothingCouldBeLost) {
  const struct {
    const char* what;
    std::function<void(rig::Rig&)> act;
    const char* keys;
    const char* saved;  // nullptr: no file
  } cases[] = {
      {"deleted file is written again", [](rig::Rig& r) { ASSERT_EQ(unlink(r.WorkPath("memo.txt").c_str()), 0); },
       "<Alt-X>", "new old text\r\n\x1A"},
      {"leaving without saving", [](rig::Rig& r) { r.WriteFile("memo.txt", "their text\r\n"); }, "<Esc>n",
       "their text\r\n"},
      {"an unchanged file", [](rig::Rig&) {}, "<Alt-X>", "new old text\r\n\x1A"},
  };
  for (const auto& c : cases) {
    rig::Rig r;
    r.WriteFile("memo.txt", "old text\r\n");
    const std::string arg = r.pc().dos().ToDosArgument("memo.txt");
    r.Type("new ");
    r.Then([&] { c.act(r); });
    r.Type(c.keys);
    EXPECT_EQ(r.RunProgram({arg}), 0) << c.what << "\n" << r.Screen();
    EXPECT_EQ(r.ReadFile("memo.txt"), c.saved) << c.what;
  }
}

// A new file that someone else made meanwhile is a change as well.
TEST(ChangedOnDisk, NewFileMadeMeanwhileIsAskedAbout) {
  rig::Rig r;
  const std::string arg = r.pc().dos().ToDosArgument("memo.txt");
  r.Type("mine");
  r.Then([&] { r.WriteFile("memo.txt", "theirs"); });
  r.Type("<Alt-X>");
  r.Then([&] { EXPECT_EQ(r.Row(0).substr(0, kQuestion.size()), kQuestion); });
  r.Type("n<Esc>n");
  EXPECT_EQ(r.RunProgram({arg}), 0) << r.Screen();
  EXPECT_EQ(r.ReadFile("memo.txt"), "theirs");
}

}  // namespace
