// Alt-E and Alt-X over a list of error positions that a host hands in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/fixture.h"

namespace {

// The program's exit keys without Alt-X, so that Alt-X reaches NextError.
constexpr uint8_t kExitKeysWithoutAltX[] = {2, 0x00, 0x3B, 1, 0x1B, 0};

struct ListedError {
  uint16_t position;
  uint16_t number;
};

// A host's list: flag, position, number, and a link byte that is 1 on all
// but the last entry; a zero flag byte ends it.
std::vector<uint8_t> ErrorList(const std::vector<ListedError>& errors) {
  std::vector<uint8_t> list;
  for (size_t i = 0; i < errors.size(); ++i) {
    const ListedError& e = errors[i];
    list.insert(list.end(), {1, static_cast<uint8_t>(e.position), static_cast<uint8_t>(e.position >> 8),
                             static_cast<uint8_t>(e.number), static_cast<uint8_t>(e.number >> 8),
                             static_cast<uint8_t>(i + 1 < errors.size() ? 1 : 0)});
  }
  list.push_back(0);
  return list;
}

const char* ErrorText(uint16_t number) {
  static std::string text;
  text = "text of " + std::to_string(number);
  return text.c_str();
}

const std::string kNone = "*** No Errors Found. Press <ESC>";

// Lines start at 0, 12 and 25.
const std::string kText = "first line\r\nsecond line\r\nthird line\r\n";
const std::vector<ListedError> kErrors = {{0, 1}, {15, 7}, {30, 12}};

struct ErrorListFixture : EditorFixture {
  std::vector<uint8_t> list;
  explicit ErrorListFixture(const std::vector<ListedError>& errors = kErrors) : EditorFixture(kText) {
    list = ErrorList(errors);
    desc.d.ErrorListPtr = list.data();
    desc.d.ErrorTextFunc = ErrorText;
    desc.d.ExitKeysPtr = kExitKeysWithoutAltX;
  }
  // Runs the keys, notes the message row when the command has run, and
  // leaves with Esc (a report of none waits for an Esc of its own first);
  // gives the cursor's offset in the text.
  uint16_t Run(const std::string& keys, std::string& message) {
    rig.Type(keys);
    rig.Then([&] {
      message = Row(0);
      if (message == kNone) rig.Type("<Esc>");
    });
    EXPECT_EQ(Edit("<Esc>"), 1);
    return desc.d.CursorOffset;
  }
};

struct JumpCase {
  const char* what;
  const char* move;  // puts the cursor
  const char* command;
  uint16_t landing;
  std::string message;
};
void PrintTo(const JumpCase& c, std::ostream* os) { *os << c.what; }

class Jumps : public ::testing::TestWithParam<JumpCase> {};

TEST_P(Jumps, LandOnTheListedErrorAndShowIt) {
  ErrorListFixture f;
  std::string message;
  const uint16_t landing = f.Run(std::string(GetParam().move) + GetParam().command, message);
  EXPECT_EQ(message, GetParam().message);
  EXPECT_EQ(landing, GetParam().landing);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Jumps,
    ::testing::Values(JumpCase{"NextAtTextStartFindsAnErrorAtZero", "", "<Alt-X>", 0, "Error 1: text of 1"},
                      JumpCase{"PreviousAtTextStartFindsNone", "", "<Alt-E>", 0, kNone},
                      JumpCase{"NextSkipsTheErrorUnderTheCursor", "<Down><Right><Right><Right>", "<Alt-X>", 30,
                               "Error 12: text of 12"},
                      JumpCase{"PreviousSkipsTheErrorUnderTheCursor", "<Down><Right><Right><Right>", "<Alt-E>", 0,
                               "Error 1: text of 1"},
                      JumpCase{"NextFromBetweenErrors", "<Down><Right>", "<Alt-X>", 15, "Error 7: text of 7"},
                      JumpCase{"PreviousFromBetweenErrors", "<Down><End>", "<Alt-E>", 15, "Error 7: text of 7"},
                      JumpCase{"NextBehindTheLastFindsNone", "<Down><Down><End>", "<Alt-X>", 35, kNone},
                      JumpCase{"PreviousBehindTheLastFindsIt", "<Down><Down><End>", "<Alt-E>", 30,
                               "Error 12: text of 12"},
                      // Past the end of "first line" the cursor counts as at its end (10).
                      JumpCase{"CursorBeyondTheLineEndCountsAsAtItsEnd", "<End><Right><Right><Right>", "<Alt-E>", 0,
                               "Error 1: text of 1"}),
    [](const auto& test) { return std::string(test.param.what); });

TEST(ErrorList, NoneFoundWaitsForEscAndLeavesTheCursor) {
  ErrorListFixture f;
  std::string message;
  f.rig.Type("<Down><Down><End><Alt-X>");
  f.rig.Then([&] { message = f.Row(0); });
  f.rig.Type("x<Right>");  // not Esc: ignored while the message waits
  f.rig.Type("<Esc>");
  f.rig.Then([&] { EXPECT_EQ(f.Row(0).find("***"), std::string::npos) << "the message is gone after Esc"; });
  EXPECT_EQ(f.Edit("<Esc>"), 1);
  EXPECT_EQ(message, kNone);
  EXPECT_EQ(f.desc.d.CursorOffset, 35);
  EXPECT_EQ(f.Text(), kText) << "the keys typed into the wait did nothing";
}

TEST(ErrorList, MessageIsHeldInTheErrorAttributeUntilTheNextKey) {
  ErrorListFixture f;
  f.rig.Type("<Down><Right><Alt-X>");
  f.rig.Then([&] {
    EXPECT_EQ(f.Row(0), "Error 7: text of 7");
    for (int col : {0, 6, 9, 17}) EXPECT_EQ(f.Attr(0, col), 0x1E) << col;
  });
  // The key that ends the message is handled as usual.
  EXPECT_EQ(f.Edit("<Right><Esc>"), 1);
  EXPECT_EQ(f.desc.d.CursorOffset, 16);
}

TEST(ErrorList, StepsThroughTheListBothWays) {
  ErrorListFixture f({{3, 1}, {15, 7}, {30, 12}});
  std::vector<std::string> seen;
  for (const char* key : {"<Alt-X>", "<Alt-X>", "<Alt-X>", "<Alt-E>", "<Alt-E>"}) {
    f.rig.Type(key);
    f.rig.Then([&] { seen.push_back(f.Row(0)); });
  }
  EXPECT_EQ(f.Edit("<Esc>"), 1);
  EXPECT_EQ(seen, (std::vector<std::string>{"Error 1: text of 1", "Error 7: text of 7", "Error 12: text of 12",
                                            "Error 7: text of 7", "Error 1: text of 1"}));
  EXPECT_EQ(f.desc.d.CursorOffset, 3);
}

TEST(ErrorList, AnErrorStaysWithItsTextWhenALineIsInsertedAboveIt) {
  ErrorListFixture f;
  std::string message;
  // "inserted" and a line end go in before "second line": 10 bytes.
  const uint16_t landing = f.Run("<Down>inserted<Enter><CtrlPgUp><End><Alt-X>", message);
  EXPECT_EQ(message, "Error 7: text of 7");
  EXPECT_EQ(landing, 25);
  EXPECT_EQ(f.Text().substr(landing, 8), "ond line");
}

TEST(ErrorList, EditCanStartOnTheNextError) {
  ErrorListFixture f;
  f.desc.d.EditOptions |= norvile::OptGotoError;
  f.desc.d.CursorOffset = 13;
  std::string message;
  f.rig.Then([&] { message = f.Row(0); });
  EXPECT_EQ(f.Edit("<Esc>"), 1);
  EXPECT_EQ(message, "Error 7: text of 7");
  EXPECT_EQ(f.desc.d.CursorOffset, 15);
}

TEST(ErrorList, WithoutATextFunctionTheTextIsEmpty) {
  ErrorListFixture f;
  f.desc.d.ErrorTextFunc = nullptr;
  std::string message;
  const uint16_t landing = f.Run("<Down><Right><Alt-X>", message);
  EXPECT_EQ(message, "Error 7:");  // "Error 7: " with its blank cut by Row
  EXPECT_EQ(landing, 15);
}

TEST(ErrorList, WithoutAListNothingIsFound) {
  ErrorListFixture f;
  f.desc.d.ErrorListPtr = nullptr;
  std::string message;
  f.Run("<Alt-X>", message);
  EXPECT_EQ(message, kNone);
}

// The program hands the engine an empty list: Alt-E finds nothing.
TEST(ErrorList, ProgramReportsNoErrors) {
  rig::Rig r;
  r.WriteFile("memo.txt", kText);
  std::string message;
  r.Type("<Down><Alt-E>");
  r.Then([&] {
    // Up to the clock's column 72.
    message = r.Row(0).substr(0, 72);
    message.erase(message.find_last_not_of(' ') + 1);
    EXPECT_EQ(r.pc().AttrAt(0, 0), 0x1E);
  });
  r.Type("<Esc>");
  r.Type("<Esc>");
  EXPECT_EQ(r.RunProgram({"memo.txt"}), 0);
  EXPECT_EQ(message, kNone);
}

}  // namespace
