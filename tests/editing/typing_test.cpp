// Typing, Enter, ^N, tabs and the mode toggles.
#include <gtest/gtest.h>

#include "engine/fixture.h"

namespace {

// Without kInsert in options a case runs in overwrite mode; result is the whole text after Esc,
// line ends included.
struct TypingCase {
  const char* name;
  const char* text;
  uint16_t options;
  const char* keys;
  const char* result;
};

void PrintTo(const TypingCase& c, std::ostream* os) { *os << c.name; }

class Typing : public ::testing::TestWithParam<TypingCase> {};

TEST_P(Typing, GivesTheText) {
  EditorFixture f(GetParam().text, pc::Adapter::kEga, GetParam().options);
  ASSERT_EQ(f.Edit(std::string(GetParam().keys) + "<Esc>"), 1);
  EXPECT_EQ(f.Text(), GetParam().result);
}

constexpr uint16_t kInsert = 1, kIndent = 2, kFixedTabs = 8;

INSTANTIATE_TEST_SUITE_P(
    Cases, Typing,
    ::testing::Values(
        TypingCase{"OverwriteOnTab", "\tabc\r\n", 0, "x", "xabc\r\n"},
        TypingCase{"OverwriteBehindTheEnd", "abc\r\n", 0, "<Right><Right><Right><Right><Right><Right>x", "abc   x\r\n"},
        TypingCase{"InsertMovesTheRest", "abc\r\n", kInsert, "<Right>x", "axbc\r\n"},
        TypingCase{"EnterOnAWord", "hello world\r\n", kInsert | kIndent, "<Right><Right><Right><Right><Right><Right>^M",
                   "hello\r\nworld\r\n"},
        TypingCase{"EnterOnTheBlank", "hello world\r\n", kInsert | kIndent, "<Right><Right><Right><Right><Right>^M",
                   "hello\r\n world\r\n"},
        TypingCase{"AutoIndent", "    foo\r\n", kInsert | kIndent, "<End>^Mx", "    foo\r\n    x\r\n"},
        TypingCase{"NoIndentAfterATab", "\tfoo\r\n", kInsert | kIndent, "<End>^Mx", "\tfoo\r\nx\r\n"},
        TypingCase{"NoIndentWithAutoIndentOff", "    foo\r\n", kInsert, "<End>^Mx", "    foo\r\nx\r\n"},
        TypingCase{"EnterInOverwriteOnTheLastLine", "abc", 0, "<End>^Mx", "xbc"},
        TypingCase{"EnterInOverwriteGoesDown", "abc\r\ndef\r\n", 0, "<End>^Mx", "abc\r\nxef\r\n"},
        TypingCase{"CtrlNAtTheLineStart", "abc\r\n", kInsert, "^Nx", "x\r\nabc\r\n"},
        TypingCase{"SmartTab", "if (a) then\r\nb\r\n", kInsert, "<Down>^I", "if (a) then\r\n   b\r\n"},
        TypingCase{"SmartTabOverwriteMovesOnly", "if (a) then\r\nb\r\n", 0, "<Down>^Ix", "if (a) then\r\nb  x\r\n"},
        // Just behind the end of the line above, the tab looks on into the
        // current line, which starts in column 1.
        TypingCase{"SmartTabJustBehindTheLineAbove", "ab cd\r\n0123456789\r\n", kInsert,
                   "<Down><Right><Right><Right><Right><Right>^Ix", "ab cd\r\nx0123456789\r\n"},
        TypingCase{"SmartTabFirstLine", "abc\r\n", kInsert, "^Ix", "xabc\r\n"},
        TypingCase{"FixedTab", "abc\r\n", kInsert | kFixedTabs, "^I", "\tabc\r\n"},
        TypingCase{"TypingPastTheEndFillsBlanks", "ab\r\n0123456789012345678901234567890\r\n", kInsert,
                   "<Down><End><Up>x", "ab                             x\r\n0123456789012345678901234567890\r\n"},
        TypingCase{"ToggleInsertOff", "abc\r\n", kInsert, "^Vx", "xbc\r\n"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(Typing, SmartTabNeverStoresTheLineAboveItBorrows) {
  // The line above has trailing blanks and bare LF line ends: storing it
  // would change its length and move the current line under the cursor.
  EditorFixture f("ab  cd   \nxy\nz\r\n", pc::Adapter::kEga, kInsert);
  // "ab  cd   " and its LF take ten bytes, so offset 10 is the x.
  f.desc.d.CursorOffset = 10;  // starts on "xy": the line above is never visited
  // The first tab goes to column 5, where cd starts, and the second to column 7, just behind it:
  // six blanks in all before q.
  ASSERT_EQ(f.Edit("^I^Iq<Esc>"), 1);
  // Only the edited line gains a CR; the kept trailing blanks and bare LF show that the first line
  // was not stored.
  EXPECT_EQ(f.Text(), "ab  cd   \n      qxy\r\nz\r\n");
}

TEST(Typing, Column249IsRefusedWithABeep) {
  EditorFixture f("", pc::Adapter::kEga, 0);
  std::string keys(248, 'a');
  // The 248 a's fill the line, then b and c are refused with one beep each. The modified flag
  // still has to be set, because the a's went in.
  ASSERT_EQ(f.Edit(keys + "bc<Esc>"), 1);
  EXPECT_EQ(f.Text(), std::string(248, 'a'));
  EXPECT_EQ(f.rig.fe().beeps, 2);
  EXPECT_TRUE(norvile::TextModified(f.desc));
}

// In insert mode a key on a full line would push the last character out, so both x and the tab are
// refused, each with its own beep.
TEST(Typing, InsertingIntoAFullLineLosesNothing) {
  const std::string full(248, 'a');
  EditorFixture f(full + "\r\n", pc::Adapter::kEga, kInsert | kFixedTabs);
  ASSERT_EQ(f.Edit("x^I<Esc>"), 1);
  EXPECT_EQ(f.Text(), full + "\r\n");
  EXPECT_EQ(f.rig.fe().beeps, 2);
  // A tab whose spread would push the end past column 248 is refused too.
  const std::string near(244, 'b');
  // A tab in column 1 takes eight columns, and 244 + 8 = 252 is more than 248.
  EditorFixture g(near + "\r\n", pc::Adapter::kEga, kInsert | kFixedTabs);
  ASSERT_EQ(g.Edit("^I<Esc>"), 1);
  EXPECT_EQ(g.Text(), near + "\r\n");
}

// Rows seen at every keyboard poll while keys were still queued.
std::vector<std::string> g_rows_while_queued;

TEST(Typing, QueuedKeysAreServedBeforeTheScreen) {
  std::string text;
  for (int i = 0; i < 30; ++i) text += "line " + std::to_string(i) + "\r\n";
  EditorFixture f(text);
  ASSERT_EQ(f.Edit("<Esc>"), 1);  // the first page is drawn
  ASSERT_EQ(f.Row(5), "line 4");
  const std::string status = f.Row(0);
  g_rows_while_queued.clear();
  // The callback captures nothing, so it leaves its rows in the file-level vector. It records only
  // while keys are waiting, since a repaint is allowed once the queue is empty.
  f.desc.d.IdleFunc = [](uint16_t, uint16_t) {
    if (!pc::Pc().KeyBufferEmpty()) g_rows_while_queued.push_back(pc::Pc().RowText(5) + pc::Pc().RowText(0));
  };
  f.desc.d.EditOptions |= norvile::OptResume;  // no new start: nothing is drawn first
  f.Edit("^C^Cabc^C");
  // Without a recorded poll the loop below would pass without checking anything.
  ASSERT_FALSE(g_rows_while_queued.empty());
  // RowText gives all 80 columns, so both expected rows are padded with blanks: 6 + 74 for the
  // text row.
  const std::string before = "line 4" + std::string(74, ' ') + status + std::string(80 - status.size(), ' ');
  for (const std::string& rows : g_rows_while_queued) EXPECT_EQ(rows, before);
  EXPECT_NE(f.Row(5).substr(0, 6), "line 4");  // drawn once the keys were used up
}

// Each mode has a fixed place on the line: with Insert and Indent off, their 14 columns stay blank
// and Tab still starts behind them.
TEST(Toggles, ShowOnTheStatusLine) {
  EditorFixture f("x\r\n");
  f.Edit("");
  EXPECT_EQ(f.Row(0).substr(24, 13), "Insert Indent");
  EditorFixture g("x\r\n");
  g.Edit("^V^Q^I^O^T");
  EXPECT_EQ(g.Row(0).substr(24, 17), "              Tab");
}

}  // namespace
