// Another program deletes or changes the file while it is edited. The
// editor does not watch the file: a save writes the editor's text over
// whatever stands there then.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "rig.h"

namespace {

struct Change {
  const char* what;
  std::function<void(rig::Rig&)> act;
};

void PrintTo(const Change& c, std::ostream* os) { *os << c.what; }

class ChangedOnDisk : public ::testing::TestWithParam<Change> {};

TEST_P(ChangedOnDisk, SaveWritesTheEditorsText) {
  rig::Rig r;
  r.WriteFile("memo.txt", "old text\r\n");
  const std::string arg = r.pc().dos().ToDosArgument("memo.txt");  // as the program's main gives it
  r.Type("new ");
  r.Then([&] { GetParam().act(r); });
  r.Type("<Alt-X>");
  EXPECT_EQ(r.RunProgram({arg}), 0);
  EXPECT_EQ(r.ReadFile("memo.txt"), "new old text\r\n\x1A");
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(r.WorkPath(""))) names.push_back(e.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"memo.txt"});
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ChangedOnDisk,
    ::testing::Values(Change{"Deleted", [](rig::Rig& r) { ASSERT_EQ(unlink(r.WorkPath("memo.txt").c_str()), 0); }},
                      // As editors and tools that save through a new file do.
                      Change{"ReplacedByRename",
                             [](rig::Rig& r) {
                               r.WriteFile("other.tmp", "their text\r\n");
                               ASSERT_EQ(std::rename(r.WorkPath("other.tmp").c_str(), r.WorkPath("memo.txt").c_str()), 0);
                             }},
                      Change{"RewrittenInPlace", [](rig::Rig& r) { r.WriteFile("memo.txt", "their longer text\r\n"); }}),
    [](const auto& param_info) { return std::string(param_info.param.what); });

}  // namespace
