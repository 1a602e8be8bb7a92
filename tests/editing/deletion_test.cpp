// Deleting characters, words, line ends, lines and line breaks, and ^Q^L.
#include <string>

#include <gtest/gtest.h>

#include "editing/window_check.h"
#include "engine/fixture.h"

namespace {

using window_check::ExpectWindowAsRepainted;
using window_check::LineIndex;

constexpr uint16_t kInsert = 1;

struct DeleteCase {
  const char* name;
  const char* text;
  uint16_t start;  // CursorOffset
  const char* keys;
  const char* result;
};

void PrintTo(const DeleteCase& c, std::ostream* os) { *os << c.name; }

class Deletes : public ::testing::TestWithParam<DeleteCase> {};

// Every deletion sets the modified flag, also when nothing goes; the
// screen it leaves is the one a repaint shows.
TEST_P(Deletes, GiveTheTextAndSetTheModifiedFlag) {
  const DeleteCase& c = GetParam();
  EditorFixture f(c.text, pc::Adapter::kEga, kInsert);
  f.desc.d.CursorOffset = c.start;
  f.rig.Type(c.keys);
  f.rig.Then([&f] { ExpectWindowAsRepainted(f, "the deletion"); });
  ASSERT_EQ(f.Edit("<Esc>"), 1);
  EXPECT_EQ(f.Text(), c.result);
  EXPECT_TRUE(f.desc.d.ModifiedFlags & 1);
}

INSTANTIATE_TEST_SUITE_P(
    Deletion, Deletes,
    ::testing::Values(
        // ^G, Del: the character under the cursor, never the line break.
        DeleteCase{"CharInTheMiddle", "abc\r\n", 1, "^G", "ac\r\n"},
        DeleteCase{"CharOnATab", "\tab\r\n", 0, "<Del>", "ab\r\n"},
        DeleteCase{"CharAtTheLineEnd", "abc\r\ndef\r\n", 3, "^G", "abc\r\ndef\r\n"},
        // Backspace, DEL, ^H: the character left, in column 1 a join.
        DeleteCase{"LeftInTheMiddle", "abc\r\n", 2, "<BS>", "ac\r\n"},
        DeleteCase{"LeftWithDEL", "abc\r\n", 2, "<x7F>", "ac\r\n"},
        DeleteCase{"LeftRemovesAWholeTab", "a\tx\r\n", 2, "^H", "ax\r\n"},
        DeleteCase{"LeftJoinsInColumn1", "abc\r\ndef\r\n", 5, "<BS>x", "abcxdef\r\n"},
        DeleteCase{"LeftJoinsBehindBlanks", "ab  \r\ncd\r\n", 6, "<BS>", "abcd\r\n"},
        DeleteCase{"LeftOnTheFirstLineStart", "abc\r\n", 0, "<BS>", "abc\r\n"},
        // ^T: a word, a run of blanks or one delimiter; behind the end a join.
        DeleteCase{"WordKeepsTheBlanks", "foo  bar\r\n", 0, "^T", "  bar\r\n"},
        DeleteCase{"WordThenBlanks", "foo  bar\r\n", 0, "^T^T", "bar\r\n"},
        DeleteCase{"WordFromItsMiddle", "foobar baz\r\n", 3, "^T", "foo baz\r\n"},
        DeleteCase{"WordUpToADelimiter", "ab,cd\r\n", 0, "^T", ",cd\r\n"},
        DeleteCase{"OneDelimiter", "(x)\r\n", 0, "^T", "x)\r\n"},
        DeleteCase{"WordJoinsAtTheEnd", "abc\r\ndef\r\n", 3, "^T", "abcdef\r\n"},
        DeleteCase{"WordJoinsAtTheCursorColumn", "abc\r\ndef\r\n", 3, "^D^D^D^D^T", "abc    def\r\n"},
        DeleteCase{"WordOnTheLastLine", "abc", 3, "^D^D^T", "abc"},
        DeleteCase{"JoinBringsHiddenBytesIntoView", "ab\rXY\ncd\r\n", 2, "^T", "abXYcd\r\n"},
        DeleteCase{"LeftJoinBehindAHiddenPart", "ab\rX\ncd\r\n", 5, "<BS>", "abXcd\r\n"},
        // ^Q^Y: the rest of the line.
        DeleteCase{"ToLineEnd", "hello world\r\nnext\r\n", 5, "^Q^Y", "hello\r\nnext\r\n"},
        DeleteCase{"ToLineEndFromColumn1", "hello\r\nnext\r\n", 0, "^Q^Y", "\r\nnext\r\n"},
        // ^Y: the whole line; the last line is only emptied.
        DeleteCase{"LineFirst", "a\r\nb\r\nc\r\n", 0, "^Y", "b\r\nc\r\n"},
        DeleteCase{"LineFromItsMiddle", "a\r\nbcd\r\nc\r\n", 4, "^Yx", "a\r\nxc\r\n"},
        DeleteCase{"LineLastWithoutLineEnd", "abc\r\ndef", 5, "^Y", "abc\r\n"},
        DeleteCase{"LineLastEmptyLine", "abc\r\n", 5, "^Y^Y", "abc\r\n"},
        DeleteCase{"LineBareLF", "ab\ncd\n", 0, "^Y", "cd\r\n"},  // the new line is stored too
        // ^Q^L: the line as last stored.
        DeleteCase{"RestoreInTheLine", "abc\r\ndef\r\n", 0, "xyz^Q^L", "abc\r\ndef\r\n"},
        DeleteCase{"RestoreAfterLeaving", "abc\r\ndef\r\n", 0, "xyz^X^E^Q^L", "xyzabc\r\ndef\r\n"},
        DeleteCase{"RestoreAfterAJoin", "abc\r\ndef\r\n", 0, "^Q^D^Tx^Q^L", "abcdef\r\n"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(Deletes, JoinsAndLineDeletionsAtTheWindowEdges) {
  std::string text;
  for (int i = 0; i < 40; ++i) text += "row " + std::to_string(i) + "\r\n";
  EditorFixture f(text, pc::Adapter::kEga, kInsert);
  f.rig.Type("^Q^X^Q^D^T");
  f.rig.Then([&f] {
    ExpectWindowAsRepainted(f, "the join");
    EXPECT_EQ(f.Row(23), "row 22row 23");
    EXPECT_EQ(f.Row(24), "row 24");
  });
  f.rig.Type("^Y");
  f.rig.Then([&f] {
    ExpectWindowAsRepainted(f, "the line deletion");
    EXPECT_EQ(f.Row(23), "row 24");
    EXPECT_EQ(f.Row(24), "row 25");
  });
  // Backspace on the window's first row joins onto the line above it.
  f.rig.Type("^C^Q^E<BS>");
  f.rig.Then([&f] {
    ExpectWindowAsRepainted(f, "the join above the window");
    EXPECT_EQ(f.Row(1), "row 24row 25");
    EXPECT_EQ(f.Row(2), "row 26");
  });
  ASSERT_EQ(f.Edit("<Esc>"), 1);
}

TEST(Deletes, RestoreShowsTheOldLineAgain) {
  EditorFixture f("abc\r\n", pc::Adapter::kEga, kInsert);
  f.rig.Type("xyz");
  f.rig.Then([&f] { EXPECT_EQ(f.Row(1), "xyzabc"); });
  f.rig.Type("^Q^L");
  f.rig.Then([&f] {
    EXPECT_EQ(f.Row(1), "abc");
    EXPECT_EQ(f.engine().CursorPtr.value(), 4);  // the cursor keeps its column
  });
  ASSERT_EQ(f.Edit("<Esc>"), 1);
}

TEST(Deletes, LeftNeverGoesLeftOfColumn1) {
  // 00h bytes of the text look like tab fillers; a backspace over them
  // stops in column 1.
  EditorFixture f(std::string("\0\0x\r\nabc\r\n", 10), pc::Adapter::kEga, kInsert);
  ASSERT_EQ(f.Edit("<BS><BS>y<Esc>"), 1);
  EXPECT_EQ(f.Text(), "yx\r\nabc\r\n");
}

// Positions in a deleted line follow the text: those inside go to where
// the line was, those behind move back by what was removed.
TEST(Deletes, TrackedPositionsFollowDeletedLines) {
  EditorFixture f("aa\r\nbbb\r\ncc\r\n", pc::Adapter::kEga, kInsert);
  f.desc.d.BlockBegin = 1;  // in the first line
  f.desc.d.BlockEnd = 6;    // in the deleted line
  f.rig.Then([&f] {
    norvile::Engine& e = f.engine();
    e.Marker[0] = e.TextBase() + 5;   // in the deleted line
    e.Marker[1] = e.TextBase() + 10;  // in the line behind
  });
  f.rig.Type("^X^Y");
  f.rig.Then([&f] {
    norvile::Engine& e = f.engine();
    EXPECT_EQ(e.Marker[0], e.TextBase() + 4);
    EXPECT_EQ(e.Marker[1], e.TextBase() + 5);
    EXPECT_EQ(LineIndex(e, e.CurLineStart), 1);
  });
  // Joining: a position in the joined line moves back by the CR LF.
  f.rig.Type("^E^Q^D^T");
  f.rig.Then([&f] {
    norvile::Engine& e = f.engine();
    EXPECT_EQ(e.Marker[1], e.TextBase() + 3);
  });
  ASSERT_EQ(f.Edit("<Esc>"), 1);
  EXPECT_EQ(f.Text(), "aacc\r\n");
  EXPECT_EQ(f.desc.d.BlockBegin, 1);
  EXPECT_EQ(f.desc.d.BlockEnd, 2);
}

// The whole program on a file of several pages: PC keys and control keys,
// then Alt-X saves.
TEST(Deletes, EditingAMultiPageFileSavesTheExactBytes) {
  auto line = [](int i) { return std::string("line ") + (i < 10 ? "0" : "") + std::to_string(i) + "\r\n"; };
  std::string text, expected = "00\r\n";
  for (int i = 0; i < 60; ++i) text += line(i);
  for (int i = 1; i < 60; ++i) {
    if (i == 23) continue;  // ^Y
    if (i == 25)
      expected += "line 2\r\n";  // Backspace at its end
    else if (i == 48)
      expected += "line 4\r\n";  // ^Q^Y from column 7
    else if (i == 59)
      expected += "line 59";  // the last line break joined away
    else
      expected += line(i);
  }
  rig::Rig r;
  r.WriteFile("pages.txt", text);
  r.Type("<PgDn>^Y<Down><End><BS>^C^Q^Y<CtrlPgUp>^T<Del>^Q^C<BS><Alt-X>");
  EXPECT_EQ(r.RunProgram({"pages.txt"}), 0);
  EXPECT_EQ(r.ReadFile("pages.txt"), expected + "\x1A");
}

}  // namespace
