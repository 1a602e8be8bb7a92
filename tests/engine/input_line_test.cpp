// The input line, the yes/no question, the Press-Esc wait, ^U and long
// messages, reached as a command reaches them: from inside a running edit.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "editing/window_check.h"
#include "editor/engine/prompts.h"
#include "editor/engine/remembered_buffer.h"
#include "fixture.h"

namespace {

using norvile::Engine;

constexpr uint8_t kNormalAttr = 0x0E, kHighlightAttr = 0x06;

// Key words that a PC gives for keys the rig has no name for.
constexpr uint16_t kAlt2 = 0x7900;        // scan code 79h, a lower-case y
constexpr uint16_t kAltF7 = 0x6E00;       // 6Eh, n
constexpr uint16_t kShiftF6 = 0x5900;     // 59h, Y
constexpr uint16_t kAltBracket = 0x1B00;  // 1Bh, the Esc character
constexpr uint16_t kEsc = 0x011B;

void SetAnswer(norvile::InputField& field, const std::string& text) {
  field.Length = static_cast<uint8_t>(text.size());
  std::memcpy(field.Text, text.data(), text.size());
}

// The harness's commands run inside the edit's wait for a key; this ends
// one and sends the edit on to its next step, as a return to the loop does.
[[noreturn]] void EndCommand() { throw norvile::AbandonCommand{}; }

// The find prompt as a command opens it, once the edit waits for a key;
// the accepted answer lands in *answer.
void OpenFindPrompt(EditorFixture& f, const std::string& previous, std::string* answer) {
  f.rig.Then([&f, previous, answer] {
    Engine& e = f.engine();
    SetAnswer(e.FindInput, previous);
    norvile::TakeMessageLine(e, false);
    norvile::WriteHighlight(e, "Find");
    norvile::InputLine(e, e.FindInput);
    *answer = std::string(reinterpret_cast<const char*>(e.FindInput.Text), e.FindInput.Length);
    EXPECT_EQ(e.FindInput.Text[e.FindInput.Length], 0) << "no terminator";
    EXPECT_TRUE(e.DisplayEnabled);
    EndCommand();
  });
}

struct InputCase {
  const char* name;
  const char* keys;
  const char* answer;
};

void PrintTo(const InputCase& c, std::ostream* os) { *os << c.name; }

class InputLine : public ::testing::TestWithParam<InputCase> {};

TEST_P(InputLine, EditsThePreviousAnswer) {
  EditorFixture f("text\r\n");
  std::string answer = "(not accepted)";
  OpenFindPrompt(f, "hello", &answer);
  f.rig.Type(GetParam().keys);
  EXPECT_EQ(f.Edit(""), -1);
  EXPECT_EQ(answer, GetParam().answer);
  EXPECT_TRUE(f.engine().DisplayEnabled);
}

INSTANTIATE_TEST_SUITE_P(
    Field, InputLine,
    ::testing::Values(
        InputCase{"Accepted", "<Enter>", "hello"}, InputCase{"FirstKeyEmptiesIt", "j<Enter>", "j"},
        InputCase{"CtrlFTakesTheRest", "j^F<Enter>", "jello"}, InputCase{"CtrlRRecalls", "^R<Enter>", "hello"},
        InputCase{"CtrlRAfterTyping", "j^R<Enter>", "jello"}, InputCase{"LeftTwice", "<Left><Left><Enter>", "hel"},
        InputCase{"LeftAndRight", "^S^S^D<Enter>", "hell"}, InputCase{"Backspace", "<BS><Enter>", "hell"},
        InputCase{"CtrlKBErases", "^K^B<F7><Enter>", "hel"}, InputCase{"CtrlAErasesAll", "^A<Enter>", ""},
        InputCase{"CtrlAThenRight", "^A^D^D<Enter>", "he"}, InputCase{"TypingReplaces", "<Left><Left>X<Enter>", "helX"},
        InputCase{"TypingPastTheOldEnd", "<Left><Left>XYZ<Enter>", "helXYZ"},
        InputCase{"ThirtyOfThirtyOne", "abcdefghijklmnopqrstuvwxyz01234<Enter>", "abcdefghijklmnopqrstuvwxyz0123"},
        InputCase{"OtherCommandsIgnored", "^Z^Q^C<Enter>", "hello"},
        InputCase{"IgnoredSequenceKeepsTheFirstKey", "^KZ<F2>x<Enter>", "x"},
        InputCase{"CtrlPTakesAControlCharacter", "^P^A<Enter>", "\x01"},
        InputCase{"CtrlPAfterTyping", "ab^P^M<Enter>", "ab\r"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(InputLine, ShowsTheAnswerAndControlCharactersAsTwoCells) {
  EditorFixture f("text\r\n");
  std::string answer;
  OpenFindPrompt(f, "hello", &answer);
  f.rig.Then([&f] {
    EXPECT_EQ(f.Row(0), "Find: hello");
    EXPECT_EQ(f.Attr(0, 4), kHighlightAttr);
    EXPECT_EQ(f.Attr(0, 6), kNormalAttr);
  });
  f.rig.Type("x^P^A");
  f.rig.Then([&f] { EXPECT_EQ(f.Row(0), "Find: x^A"); });
  f.rig.Type("<BS>");
  f.rig.Then([&f] { EXPECT_EQ(f.Row(0), "Find: x"); });
  f.rig.Type("^K");  // no key prefix is shown inside the input line
  f.rig.Then([&f] { EXPECT_EQ(f.Row(0), "Find: x"); });
  f.rig.Type("^Byz");
  f.rig.Then([&f] { EXPECT_EQ(f.Row(0), "Find: yz"); });
  f.rig.Type("^A<Enter>");
  f.rig.Then([&f] { EXPECT_NE(f.Row(0).find("Line"), std::string::npos) << f.Row(0); });
  EXPECT_EQ(f.Edit(""), -1);
  EXPECT_EQ(answer, "");
}

TEST(InputLine, ExitKeysEndTheEdit) {
  for (const auto& [keys, code] : std::vector<std::pair<const char*, int>>{{"ab<Esc>", 1}, {"<F1>", 0}}) {
    EditorFixture f("text\r\n");
    std::string answer = "(not accepted)";
    OpenFindPrompt(f, "hello", &answer);
    EXPECT_EQ(f.Edit(keys), code) << keys;
    EXPECT_EQ(answer, "(not accepted)");
    EXPECT_EQ(f.Text(), "text\r\n");
  }
}

TEST(InputLine, CtrlUInterruptsAndReturnsToTheText) {
  EditorFixture f("text\r\n", pc::Adapter::kEga, 1);
  std::string answer = "(not accepted)";
  OpenFindPrompt(f, "hello", &answer);
  f.rig.Type("ab^U");
  f.rig.Then([&f] {
    EXPECT_EQ(f.Row(0), "*** INTERRUPTED. Press <ESC>");
    EXPECT_EQ(f.Attr(0, 0), 0x1E);  // the error attribute
  });
  f.rig.Type("x<Enter>");  // ignored by the Esc wait
  f.rig.Then([&f] { EXPECT_EQ(f.Row(0), "*** INTERRUPTED. Press <ESC>"); });
  f.rig.Type("<Esc>");
  f.rig.Then([&f] { window_check::ExpectWindowAsRepainted(f, "the interrupt"); });
  ASSERT_EQ(f.Edit("y<Esc>"), 1);
  EXPECT_EQ(answer, "(not accepted)");
  EXPECT_EQ(f.Text(), "ytext\r\n");
  EXPECT_TRUE(f.engine().DisplayEnabled);
}

// The waits read whole keys: the scan code of an extended key is never
// taken for a character, even when it equals y, n or Esc.
TEST(Questions, YesNoTakesOnlyYOrN) {
  struct Case {
    std::vector<uint16_t> keys;
    bool yes;
  } cases[] = {
      {{kAlt2, kAltF7, kShiftF6, kEsc, 'x', 'n'}, false}, {{kAltF7, 'y'}, true}, {{'N'}, false}, {{kAlt2, 'Y'}, true}};
  for (const Case& c : cases) {
    EditorFixture f("text\r\n");
    int answer = -1;
    std::string shown;
    f.rig.Then([&f, &answer, &shown] {
      Engine& e = f.engine();
      norvile::TakeMessageLine(e, true);
      norvile::WriteHighlight(e, "Overwrite old X");
      answer = norvile::AskYesNo(e) ? 1 : 0;
      shown = f.Row(0);
      EndCommand();
    });
    f.rig.fe().Keys(c.keys);
    EXPECT_EQ(f.Edit(""), -1);
    EXPECT_EQ(answer, c.yes ? 1 : 0);
    EXPECT_EQ(shown, std::string("Overwrite old X (Y/N)? ") + (c.yes ? "Y" : "N"));
  }
}

TEST(Questions, PressEscWaitsForTheEscKeyItself) {
  EditorFixture f("text\r\n");
  bool done = false;
  f.rig.Then([&f, &done] {
    Engine& e = f.engine();
    norvile::TakeMessageLine(e, true);
    norvile::WriteError(e, "Disk full");
    norvile::PressEsc(e);
    done = true;
    EndCommand();
  });
  f.rig.fe().Keys({kAltBracket, 'a', 'y', 0x1C0D});
  f.rig.Then([&done, &f] {
    EXPECT_FALSE(done);
    EXPECT_EQ(f.Row(0), "Disk full. Press <ESC>");
  });
  f.rig.fe().Keys({kEsc});
  EXPECT_EQ(f.Edit(""), -1);
  EXPECT_TRUE(done);
  EXPECT_EQ(f.Text(), "text\r\n");
}

// A message longer than the status line runs into the text rows; the
// window is drawn again after it, the cursor's row too.
TEST(Messages, LongMessageIsWipedFromTheWindow) {
  for (const char* moves : {"", "^X^X"}) {
    EditorFixture f("first line\r\nsecond line\r\nthird line\r\nfourth\r\n");
    f.rig.Type(moves);
    f.rig.Then([&f] {
      Engine& e = f.engine();
      norvile::TakeMessageLine(e, true);
      norvile::WriteError(e, std::string(150, '#').c_str());
      norvile::PressEsc(e);
      EndCommand();
    });
    f.rig.Then([&f] { EXPECT_EQ(f.Row(1).substr(0, 10), "##########"); });
    f.rig.Type("<Esc>");
    f.rig.Then([&f] {
      window_check::ExpectWindowAsRepainted(f, "the message");
      EXPECT_EQ(f.Row(1), "first line");
      EXPECT_EQ(f.Row(2), "second line");
    });
    EXPECT_EQ(f.Edit(""), -1);
  }
}

TEST(Messages, LongAnswerOnTheInputLineIsWipedToo) {
  EditorFixture f("first line\r\nsecond line\r\n");
  f.rig.Then([&f] {
    Engine& e = f.engine();
    SetAnswer(e.FileNameInput, std::string(64, 'n'));
    norvile::TakeMessageLine(e, false);
    norvile::WriteHighlight(e, "Write block to file");
    norvile::InputLine(e, e.FileNameInput);
    EndCommand();
  });
  f.rig.Then([&f] { EXPECT_EQ(f.Row(1), "nnnnn line"); });  // 21 + 64 cells
  f.rig.Type("<Enter>");
  f.rig.Then([&f] {
    window_check::ExpectWindowAsRepainted(f, "the prompt");
    EXPECT_EQ(f.Row(1), "first line");
  });
  EXPECT_EQ(f.Edit(""), -1);
}

TEST(Messages, LongHeldMessageStaysUntilItsKey) {
  EditorFixture f("first line\r\nsecond line\r\n", pc::Adapter::kEga, 1);
  f.rig.Then([&f] {
    Engine& e = f.engine();
    norvile::TakeMessageLine(e, true);
    norvile::WriteError(e, std::string(100, '#').c_str());
    e.LineState |= norvile::kMessageHeld;
    EndCommand();
  });
  f.rig.Then([&f] { EXPECT_EQ(f.Row(1), std::string(20, '#')); });
  f.rig.Type("z");
  f.rig.Then([&f] {
    window_check::ExpectWindowAsRepainted(f, "the key");
    EXPECT_EQ(f.Row(1), "zfirst line");
  });
  EXPECT_EQ(f.Edit(""), -1);
}

// Leaving the edit from inside a prompt and going on after the save
// question: the window is drawn and typing shows again.
TEST(Prompts, EditingGoesOnAfterEscAtAPromptAndAtTheSaveQuestion) {
  rig::Rig r;
  r.WriteFile("t.txt", "abc\r\n");
  r.Type("x");
  r.Then([] {
    Engine& e = norvile::EngineOf(norvile::RememberedBuffer());
    norvile::TakeMessageLine(e, false);
    norvile::WriteHighlight(e, "Find");
    norvile::InputLine(e, e.FindInput);
  });
  r.Type("<Esc>");
  r.Then([&r] { EXPECT_NE(r.Row(0).find("Save Changes"), std::string::npos) << r.Row(0); });
  r.Type("<Esc>y");
  r.Then([&r] {
    EXPECT_EQ(r.Row(1), "xyabc");
    EXPECT_NE(r.Row(0).find("Line"), std::string::npos) << r.Row(0);
  });
  r.Type("<Esc>n");
  EXPECT_NE(r.RunProgram({"t.txt"}), -1);
  EXPECT_EQ(r.ReadFile("t.txt"), "abc\r\n");
}

}  // namespace
