// Finding with options and replacing with the question, answered in turn
// with Y, N and Esc, in a real terminal, also in a rhythm without looking;
// the saved file shows which matches were replaced.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "feature_steps.h"

namespace e2e {
namespace {

class FindAndReplace : public Feature {};

// Waits until the terminal's cursor stands at row, col: while the replace
// question waits, the cursor flips between the match and the prompt.
bool CursorVisits(Session& s, int row, int col, int timeout_ms = 5000) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    const Session::Cursor c = s.CursorNow();
    if (c.row == row && c.col == col) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

TEST_P(FindAndReplace, FindWithOptionsThenReplaceAnsweringYesNoAndEsc) {
  Session s(GetParam());
  s.WriteFile("memo.txt",
              "A sword is not a word.\r\n"
              "Words and WORD and words.\r\n"
              "Then (Word) again.\r\n"
              "last word\r\n\x1a");
  s.Start({"memo.txt"});
  ASSERT_TRUE(s.WaitFor(4, 0, "last word")) << s.Screen();
  ASSERT_TRUE(CursorAt(s, {1, 1, 1}));

  // Whole words, any case: sword, Words and words are passed over.
  s.Send("\x11\x06");
  ASSERT_TRUE(s.WaitFor(0, 0, "Find: ")) << s.Screen();
  EXPECT_EQ(LookOf(s.At(0, 0)), PcLook(0x06, colours())) << "the prompt word is highlighted";
  s.Send("word\r");
  ASSERT_TRUE(s.WaitFor(0, 0, "Options: ")) << s.Screen();
  s.Send("wu\r");
  ASSERT_TRUE(CursorAt(s, {1, 22, 1}));
  s.Send("\x0c");
  ASSERT_TRUE(CursorAt(s, {2, 15, 2}));
  s.Send("\x0c");
  ASSERT_TRUE(CursorAt(s, {3, 11, 3}));

  // Every whole-word match of the text, each with the question.
  s.Send("\x11\x01");
  ASSERT_TRUE(s.WaitFor(0, 0, "Find: word")) << s.Screen();
  s.Press(Key::kEnter);
  ASSERT_TRUE(s.WaitFor(0, 0, "Replace with: ")) << s.Screen();
  s.Send("term\r");
  ASSERT_TRUE(s.WaitFor(0, 0, "Options: wu")) << s.Screen();
  s.Send("GWU\r");
  struct Answer {
    const char* what;
    int row, col;  // the cursor behind the match
    const char* key;
    const char* row_after;  // the match's row once answered
  };
  const Answer answers[] = {
      {"Y replaces", 1, 22, "Y", "A sword is not a term."},
      {"N declines", 2, 15, "N", "Words and WORD and words."},
      {"Esc declines and the run goes on", 3, 11, "\x1b", "Then (Word) again."},
      {"y replaces", 4, 10, "y", "last term"},
  };
  for (const Answer& a : answers) {
    ASSERT_TRUE(s.WaitFor(0, 0, "Replace (Y/N): ")) << a.what << "\n" << s.Screen();
    ASSERT_TRUE(CursorVisits(s, a.row, a.col - 1)) << a.what << "\n" << s.Screen();
    ASSERT_TRUE(CursorVisits(s, 0, 15)) << a.what << ": the cursor flips to the prompt";
    EXPECT_EQ(LookOf(s.At(0, 0)), PcLook(0x06, colours())) << a.what;
    EXPECT_EQ(LookOf(s.At(0, 9)), PcLook(0x0E, colours())) << a.what << ": Y in the normal attribute";
    EXPECT_EQ(LookOf(s.At(0, 10)), PcLook(0x06, colours())) << a.what;
    EXPECT_EQ(LookOf(s.At(0, 11)), PcLook(0x0E, colours())) << a.what << ": N in the normal attribute";
    s.Send(a.key);
    EXPECT_TRUE(s.WaitFor(a.row, 0, a.row_after)) << a.what << "\n" << s.Screen();
  }
  // A global run ends behind the last match, without a message.
  ASSERT_TRUE(CursorAt(s, {4, 10, 4}));

  s.Send(kAltX);
  ASSERT_EQ(s.WaitExit(), 0) << s.Screen();
  EXPECT_EQ(s.ReadFile("memo.txt"),
            "A sword is not a term.\r\n"
            "Words and WORD and words.\r\n"
            "Then (Word) again.\r\n"
            "last term\r\n\x1a");
}

// Answers typed in a steady rhythm, 0.3 s apart, without looking at the
// screen: each one answers its own question, none is lost or left over.
TEST_P(FindAndReplace, AnswersTypedInARhythmAreEachTaken) {
  Session s(GetParam());
  const std::string answers = "YNyYnNYyNY";
  std::string text, want;
  for (size_t i = 0; i < answers.size(); ++i) {
    const std::string n = std::to_string(i);
    text += "line " + n + " word\r\n";
    want += "line " + n + (answers[i] == 'Y' || answers[i] == 'y' ? " term" : " word") + "\r\n";
  }
  s.WriteFile("memo.txt", text + "\x1a");
  s.Start({"memo.txt"});
  ASSERT_TRUE(s.WaitFor(1, 0, "line 0 word")) << s.Screen();
  s.Send("\x11\x01word\rterm\rG\r");
  ASSERT_TRUE(s.WaitFor(0, 0, "Replace (Y/N): ")) << s.Screen();
  for (const char answer : answers) {
    s.Send(std::string(1, answer));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  EXPECT_TRUE(s.WaitFor(10, 0, "line 9 term", 10000)) << s.Screen();
  ASSERT_TRUE(CursorAt(s, {10, 12, 10}, 10000));
  s.Send(kAltX);
  ASSERT_EQ(s.WaitExit(10000), 0) << s.Screen();
  EXPECT_EQ(s.ReadFile("memo.txt"), want + "\x1a");
}

INSTANTIATE_TEST_SUITE_P(Terminals, FindAndReplace, kBothEmulators, KindName<::testing::TestParamInfo<TerminalKind>>);

}  // namespace
}  // namespace e2e
