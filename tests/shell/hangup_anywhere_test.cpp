// The terminal can go away whenever the program waits for a key, not only
// while a line is typed: at a prompt, a question, a message or a help
// page. Wherever it happens, a changed text reaches the rescue file whole.
#include <gtest/gtest.h>

#include "rig.h"

namespace {

struct WaitPoint {
  const char* what;
  std::string file;
  std::vector<std::string> groups;  // the hang-up comes after the last
  std::string rescued;
  bool disk_full = false;  // until the hang-up
};

void PrintTo(const WaitPoint& c, std::ostream* os) { *os << c.what; }

class HangupWhileWaiting : public ::testing::TestWithParam<WaitPoint> {};

TEST_P(HangupWhileWaiting, RescuesTheWholeText) {
  const WaitPoint& c = GetParam();
  rig::Rig r;
  r.WriteFile("memo.txt", c.file);
  if (c.disk_full) r.pc().dos().SetFreeSpace(3);
  for (const std::string& g : c.groups) r.Type(g);
  r.Then([&] {
    r.pc().dos().SetFreeSpace(-1);
    throw pc::Hangup{};
  });
  EXPECT_EQ(r.RunProgram({"memo.txt"}), 255);
  EXPECT_EQ(r.ReadFile("memo.txt"), c.file);
  EXPECT_EQ(r.ReadFile("MEMO.SAV"), c.rescued);
}

const std::string kOld = "old text\r\n";
const std::string kWide = std::string(10000, 'w') + "\r\n";

INSTANTIATE_TEST_SUITE_P(
    Points, HangupWhileWaiting,
    ::testing::Values(WaitPoint{"SaveQuestion", kOld, {"new <Esc>"}, "new " + kOld + "\x1A"},
                      WaitPoint{"HelpPage", kOld, {"new <F1>"}, "new " + kOld + "\x1A"},
                      WaitPoint{"FindPrompt", kOld, {"new ^QFte"}, "new " + kOld + "\x1A"},
                      WaitPoint{
                          "ReplaceQuestion", kOld, {"new ^QAtext<Enter>word<Enter><Enter>"}, "new " + kOld + "\x1A"},
                      WaitPoint{"BlockNamePrompt", kOld, {"new <Home>^K^B<End>^K^K^K^Wout"}, "new " + kOld + "\x1A"},
                      WaitPoint{"KeyAfterAFailedSave", kOld, {"new ^J"}, "new " + kOld + "\x1A", true},
                      // The message waits with the first 250 columns in the
                      // line buffer: none of the line may be lost.
                      WaitPoint{"LineTooLongMessage", kOld + kWide, {"new <Down>"}, "new " + kOld + kWide + "\x1A"}),
    [](const auto& param_info) { return std::string(param_info.param.what); });

}  // namespace
