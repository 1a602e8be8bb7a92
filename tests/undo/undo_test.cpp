// Undo (^U) and redo (^Q^U): what one step is, what comes back with it,
// the messages, the bound on the history's memory and Unix text mode.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/interface/text_file.h"
#include "editor/undo/undo.h"
#include "engine/fixture.h"

namespace {

constexpr uint16_t kInsert = 3;  // insert mode and auto-indent, as the program runs

struct Outcome {
  std::string text;
  uint16_t cursor, block_begin, block_end;
  bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Outcome& o) {
  return os << ::testing::PrintToString(o.text) << " cursor " << o.cursor << " block " << o.block_begin << "-"
            << o.block_end;
}

Outcome EditOf(const std::string& text, uint16_t start, const std::string& keys) {
  EditorFixture f(text, pc::Adapter::kEga, kInsert);
  f.rig.WriteFile("PART.TXT", "one\r\ntwo\r\n");
  f.desc.d.CursorOffset = start;
  EXPECT_EQ(f.Edit(keys + "<Esc>"), 1) << keys;
  return {f.Text(), f.desc.d.CursorOffset, f.desc.d.BlockBegin, f.desc.d.BlockEnd};
}

struct StepCase {
  const char* name;
  const char* text;
  uint16_t start;      // CursorOffset
  const char* before;  // keys that lead up to the step
  const char* step;    // the keys of one step
};
void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

class OneStep : public ::testing::TestWithParam<StepCase> {};

// ^U gives the text, the cursor and the block as they were before the
// step; ^Q^U then gives them as they were after it.
TEST_P(OneStep, IsTakenBackByOneUndoAndDoneAgainByOneRedo) {
  const StepCase& c = GetParam();
  const std::string before = c.before, step = c.step;
  const Outcome start = EditOf(c.text, c.start, before);
  const Outcome done = EditOf(c.text, c.start, before + step);
  ASSERT_NE(done.text, start.text) << "the step changes the text";
  EXPECT_EQ(EditOf(c.text, c.start, before + step + "^U"), start);
  EXPECT_EQ(EditOf(c.text, c.start, before + step + "^U^Q^U"), done);
}

const std::string kBlockText = "one\r\ntwo\r\nthree\r\nfour\r\n";
constexpr const char* kMarkTwo = "<Down>^K^B<Down>^K^K<Up><Up>";  // the block is "two\r\n"
constexpr const char* kMarkTwoAndGoDown = "<Down>^K^B<Down>^K^K<Down>";

INSTANTIATE_TEST_SUITE_P(
    Steps, OneStep,
    ::testing::Values(
        StepCase{"TypedRun", "abc\r\n", 1, "", "xyz"}, StepCase{"TypedRunAfterAMove", "abc\r\n", 0, "xy<Right>", "z"},
        StepCase{"TypedRunLeftOnAnotherLine", "abc\r\ndef\r\n", 0, "", "xyz<Down>"},
        StepCase{"TypedRunInOverwriteMode", "abcdef\r\n", 0, "^V", "xyz"},
        StepCase{"DeletedRun", "abcdef\r\n", 2, "", "<Del><Del>^G"},
        StepCase{"BackspacedRun", "abcdef\r\n", 4, "", "<BS><BS><BS>"},
        StepCase{"WordsDeleted", "one two three\r\n", 0, "", "^T^T^T"},
        StepCase{"DeletionAfterTyping", "abc\r\n", 3, "xy", "<BS>"}, StepCase{"Enter", "abcdef\r\n", 3, "", "<Enter>"},
        StepCase{"EnterAfterTyping", "abcdef\r\n", 3, "xy", "<Enter>"},
        StepCase{"JoinWithBackspace", "abc\r\ndef\r\n", 5, "", "<BS>"},
        StepCase{"JoinWithCtrlT", "abc  \r\ndef\r\n", 3, "<End>", "^T"},
        StepCase{"DeleteLine", "a\r\nbcd\r\nc\r\n", 4, "", "^Y"},
        StepCase{"DeleteLineBeingTyped", "a\r\nbcd\r\nc\r\n", 4, "xx", "^Y"},
        StepCase{"DeleteToLineEnd", "hello world\r\n", 5, "", "^Q^Y"}, StepCase{"InsertLine", "abc\r\n", 1, "", "^N"},
        StepCase{"RestoreLine", "abc\r\n", 0, "xyz", "^Q^L"},
        StepCase{"CopyBlock", kBlockText.c_str(), 0, kMarkTwo, "^K^C"},
        StepCase{"MoveBlock", kBlockText.c_str(), 0, kMarkTwoAndGoDown, "^K^V"},
        StepCase{"DeleteBlock", kBlockText.c_str(), 0, kMarkTwo, "^K^Y"},
        StepCase{"ReadBlock", kBlockText.c_str(), 0, "<Down>", "^K^RPART.TXT<Enter>"},
        StepCase{"ReplaceAll", "e e\r\ne\r\nee\r\n", 0, "", "^Q^Ae<Enter>o<Enter>GN<Enter>"},
        StepCase{"ReplaceGrowing", "e e\r\ne\r\nee\r\n", 0, "", "^Q^Ae<Enter>eee<Enter>GN<Enter>"},
        StepCase{"ReplaceAsking", "e e\r\ne\r\n", 0, "", "^Q^Ae<Enter>o<Enter>G<Enter>yny"},
        StepCase{"ReplaceRepeated", "e e e\r\n", 0, "^Q^Ae<Enter>o<Enter>N<Enter>", "^L"},
        StepCase{"TypedOverTrailingBlanks", "ab   \r\ncd\r\n", 0, "<Down><Up>", "x"}),
    [](const auto& p) { return std::string(p.param.name); });

// A run of typing ends at a cursor move and at a command of another kind:
// each undo then takes back one of the runs.
TEST(Undo, TakesBackOneRunAtATime) {
  const std::string keys = "ab<Left>cd<Right>ef<BS><BS>gh";
  const std::vector<std::string> expected = {"acdb\r\n", "acdbef\r\n", "acdb\r\n", "ab\r\n", "\r\n"};
  for (size_t undos = 1; undos <= expected.size(); ++undos) {
    std::string u;
    for (size_t i = 0; i < undos; ++i) u += "^U";
    EXPECT_EQ(EditOf("\r\n", 0, keys + u).text, expected[undos - 1]) << undos << " undos";
  }
}

std::string StatusAfter(const std::string& text, const std::string& keys) {
  EditorFixture f(text, pc::Adapter::kEga, kInsert);
  std::string status;
  f.rig.Type(keys);
  f.rig.Then([&] { status = f.Row(0); });
  f.Edit("<Esc>");
  return status;
}

TEST(Undo, SaysWhenThereIsNothingToTakeBackOrToDoAgain) {
  EXPECT_EQ(StatusAfter("abc\r\n", "^U"), "Nothing to undo");
  EXPECT_EQ(StatusAfter("abc\r\n", "x^U^U"), "Nothing to undo");
  EXPECT_EQ(StatusAfter("abc\r\n", "^Q^U"), "Nothing to redo");
  EXPECT_EQ(StatusAfter("abc\r\n", "x^U^Q^U^Q^U"), "Nothing to redo");
  // A new change drops what could have been done again.
  EXPECT_EQ(StatusAfter("abc\r\n", "x^U<Right>y^Q^U"), "Nothing to redo");
}

// A move after an undo stores the line it leaves; the redo still works.
TEST(Undo, RedoesAfterMovingAboutAndStoringALine) {
  EXPECT_EQ(EditOf("abc\r\ndef\r\n", 0, "xy<Enter>^U<Down><Down>^Q^U").text, "xy\r\nabc\r\ndef\r\n");
  EXPECT_EQ(EditOf("abc\r\ndef\r\n", 0, "xy<Enter>^U<Down>^U").text, "abc\r\ndef\r\n");
}

// Markers and the previous position of ^Q^P come back with the step.
TEST(Undo, PutsBackTheMarkersAndThePreviousPosition) {
  EditorFixture f("one\r\ntwo\r\nthree\r\n", pc::Adapter::kEga, kInsert);
  norvile::Engine& e = f.engine();
  std::vector<uint16_t> before, after;
  auto note = [&](std::vector<uint16_t>& into) {
    into = {e.Marker[0].value(),     e.Marker[1].value(),    e.PrevLineStart.value(),
            e.PrevCursorPtr.value(), e.CurLineStart.value(), e.CursorPtr.value()};
  };
  f.rig.Type("<Down><Down>^K1<Up><Right>");
  f.rig.Then([&] { note(before); });
  f.rig.Type("^Y^Q^P");
  f.rig.Type("^U");
  f.rig.Then([&] { note(after); });
  f.Edit("<Esc>");
  EXPECT_EQ(after, before);
  EXPECT_EQ(f.Text(), "one\r\ntwo\r\nthree\r\n");
}

// The host's error list moves with the text and back.
TEST(Undo, PutsBackTheErrorListOffsets) {
  EditorFixture f("first\r\nsecond\r\n", pc::Adapter::kEga, kInsert);
  uint8_t list[] = {1, 7, 0, 1, 0, 1, 1, 9, 0, 2, 0, 0, 0};
  f.desc.d.ErrorListPtr = list;
  f.Edit("^Y^Y^U^U<Esc>");
  EXPECT_EQ(list[1], 7);
  EXPECT_EQ(list[7], 9);
  EXPECT_EQ(f.Text(), "first\r\nsecond\r\n");
}

// Undo does not save; it sets the change flag as every change does, also
// after the text was saved, and the history outlives the edit's end.
TEST(Undo, SetsTheChangeFlagAfterASave) {
  EditorFixture f("abc\r\n", pc::Adapter::kEga, kInsert);
  ASSERT_EQ(f.Edit("xy<Esc>"), 1);
  f.desc.d.ModifiedFlags = 0;  // as a save leaves it
  ASSERT_EQ(f.Edit("^U<Esc>"), 1);
  EXPECT_EQ(f.Text(), "abc\r\n");
  EXPECT_TRUE(f.desc.d.ModifiedFlags & 1);
}

TEST(Undo, ForgetsTheHistoryOfAnotherText) {
  EditorFixture f("abc\r\n", pc::Adapter::kEga, kInsert);
  ASSERT_EQ(f.Edit("xy<Esc>"), 1);
  f.Load("other\r\n");
  std::string status;
  f.rig.Type("^U");
  f.rig.Then([&] { status = f.Row(0); });
  f.Edit("<Esc>");
  EXPECT_EQ(status, "Nothing to undo");
  EXPECT_EQ(f.Text(), "other\r\n");
}

// The line stored as an edit ends is taken back too, with nothing before
// it; a line broken as it is loaded, before the first key, is no step.
TEST(Undo, TakesBackTheLineStoredAsTheEditEnded) {
  EditorFixture f("ab   \r\ncd\r\n", pc::Adapter::kEga, kInsert);
  ASSERT_EQ(f.Edit("<CtrlEnter>"), 4);
  EXPECT_EQ(f.Text(), "ab\r\ncd\r\n");
  std::string undone;
  f.rig.Type("^U");
  f.rig.Then([&] { undone = f.EngineText(); });
  ASSERT_EQ(f.Edit("<Esc>"), 1);
  EXPECT_EQ(undone.substr(0, 11), "ab   \r\ncd\r\n") << "the next end of the edit stores the line again";
}

TEST(Undo, LeavesTheBreakOfALineLoadedTooLong) {
  const std::string line(300, 'x');
  EXPECT_EQ(StatusAfter(line + "\r\n", "<Esc>^U"), "Nothing to undo");
  EditorFixture f(line + "\r\n", pc::Adapter::kEga, kInsert);
  ASSERT_EQ(f.Edit("<Esc>^U<Esc>"), 1);
  EXPECT_EQ(f.Text(), line.substr(0, 242) + "\r\n" + line.substr(242) + "\r\n");
}

// Thousands of steps are all kept within the bound.
TEST(Undo, KeepsThousandsOfSmallSteps) {
  EditorFixture f("\r\n", pc::Adapter::kEga, kInsert);
  const norvile::undo::History& h = norvile::undo::TheHistory();
  std::string keys;
  for (int i = 0; i < 3000; ++i) keys += (i % 40 == 39) ? "<Enter>" : "x<Left><Right>";
  f.rig.Type(keys);
  f.rig.Then([&] {
    EXPECT_EQ(h.UndoSteps(), 3000u);
    EXPECT_LE(h.Bytes(), norvile::undo::kHistoryLimit);
  });
  f.Edit("<Esc>");
}

// Big steps let the older ones go, and undo says where it stops.
TEST(Undo, LetsTheOldestStepsGoBeyondItsBound) {
  std::string text;
  while (text.size() < 20000) text += "a line of the text to be copied\r\n";
  EditorFixture f(text, pc::Adapter::kEga, kInsert);
  const norvile::undo::History& h = norvile::undo::TheHistory();
  // The whole text copied and the copy deleted again, many times over.
  f.rig.Type("^K^B^Q^C^K^K");
  for (int i = 0; i < 150; ++i) f.rig.Type("^K^C^K^Y^Q^R^K^B^Q^C^K^K");
  size_t kept = 0;
  f.rig.Then([&] {
    EXPECT_LE(h.Bytes(), norvile::undo::kHistoryLimit);
    EXPECT_GT(h.Bytes(), norvile::undo::kHistoryLimit * 3 / 4);
    kept = h.UndoSteps();
  });
  for (int i = 0; i < 300; ++i) f.rig.Type("^U");
  std::string status;
  f.rig.Then([&] { status = f.Row(0); });
  f.Edit("<Esc>");
  EXPECT_LT(kept, 300u);
  EXPECT_GT(kept, 50u);
  EXPECT_EQ(status, "Nothing more to undo: older changes are not kept");
  EXPECT_TRUE(f.Text() == text || f.Text() == text + text) << "the steps left give a copy or none";
}

// Unix text mode: every byte comes back, trailing blanks and line ends.
TEST(Undo, GivesBackTheBytesOfAUnixText) {
  const std::string file = "a  \nb\tc  \r\nlast \n";
  for (const char* keys :
       {"<End>x<Down>^Y^Y^U^U^U", "<Right>^T^T<Down><Enter>^U^U^U", "^Q^Ab<Enter>B<Enter>GN<Enter>^U"}) {
    SCOPED_TRACE(keys);
    EditorFixture f;
    uint16_t code = 99;
    f.rig.WriteFile("NOTES", file);
    f.desc.form = norvile::TextForm{true, true, true};
    norvile::LoadText(f.desc, "NOTES", code);
    norvile::ResetEditor(f.desc);
    EXPECT_EQ(f.Edit(std::string(keys) + "<Alt-X>"), 2);
    norvile::SaveText(f.desc, false, code);
    EXPECT_EQ(f.rig.ReadFile("NOTES"), file);
  }
}

}  // namespace
