// The terminal going away while the text is changed: the text goes to the
// rescue file beside the edited one and the program ends with code 255.
#include <gtest/gtest.h>

#include "rig.h"

namespace {

TEST(Hangup, ChangedTextGoesToTheRescueFile) {
  rig::Rig r;
  r.WriteFile("memo.txt", "old text\r\n\x1A");
  r.Type("new ");
  r.Then([] { throw pc::Hangup{}; });
  EXPECT_EQ(r.RunProgram({"memo.txt"}), 255);
  EXPECT_EQ(r.ReadFile("memo.txt"), "old text\r\n\x1A");
  EXPECT_EQ(r.ReadFile("MEMO.SAV"), "new old text\r\n\x1A");
}

TEST(Hangup, UnchangedTextWritesNothing) {
  rig::Rig r;
  r.WriteFile("memo.txt", "old text\r\n\x1A");
  r.Type("<Down>");
  r.Then([] { throw pc::Hangup{}; });
  EXPECT_EQ(r.RunProgram({"memo.txt"}), 255);
  EXPECT_FALSE(r.Exists("MEMO.SAV"));
  EXPECT_FALSE(r.Exists("memo.sav"));
}

}  // namespace
