// The whole program on displays of other heights than 25 rows: the window
// fills the screen below the status line, everything measured by its
// height follows it, and a new height is taken between commands.
#include <gtest/gtest.h>

#include <string>

#include "rig.h"

namespace {

std::string Lines(int n) {
  std::string text;
  for (int i = 1; i <= n; ++i) text += "line " + std::to_string(i) + "\r\n";
  return text;
}

// The status line's line number.
int StatusLine(const rig::Rig& r) { return std::stoi(r.Row(0).substr(10, 5)); }

int CursorRow(rig::Rig& r) {
  uint8_t row, col;
  r.pc().GetCursor(row, col);
  return row;
}

class Heights : public ::testing::TestWithParam<int> {};

TEST_P(Heights, TheWindowFillsTheScreenAndPagesByItsHeight) {
  const int rows = GetParam();
  rig::Rig r;
  r.fe().display_rows = rows;
  r.WriteFile("memo.txt", Lines(700));
  r.Type("");
  r.Then([&] {
    EXPECT_EQ(r.pc().Rows(), rows);
    EXPECT_EQ(r.Row(rows - 1), "line " + std::to_string(rows - 1));
    EXPECT_EQ(CursorRow(r), 1);
  });
  // The cursor's lowest row is the one above the last.
  r.Type("<CtrlEnd>");
  r.Then([&] {
    EXPECT_EQ(CursorRow(r), rows - 2);
    EXPECT_EQ(StatusLine(r), rows - 2);
  });
  // A page is the window's height less one line.
  r.Type("<CtrlHome><PgDn>");
  r.Then([&] {
    EXPECT_EQ(StatusLine(r), rows - 1);
    EXPECT_EQ(r.Row(1), "line " + std::to_string(rows - 1));
  });
  r.Type("<PgDn><PgUp><PgUp>");
  r.Then([&] { EXPECT_EQ(StatusLine(r), 1); });
  // Moving down from the lowest row scrolls by one line.
  r.Type("<CtrlEnd><Down>");
  r.Then([&] {
    EXPECT_EQ(CursorRow(r), rows - 2);
    EXPECT_EQ(r.Row(1), "line 2");
    EXPECT_EQ(r.Row(rows - 1), "line " + std::to_string(rows));
  });
  r.Type("<Alt-X>");
  EXPECT_EQ(r.RunProgram({"memo.txt"}), 0);
  // The end of the run: the last row cleared, the cursor on the row above.
  EXPECT_EQ(r.Row(rows - 1), "");
  EXPECT_EQ(r.Row(rows - 2), "line " + std::to_string(rows - 1));
  EXPECT_EQ(CursorRow(r), rows - 2);
}

INSTANTIATE_TEST_SUITE_P(Rows, Heights, ::testing::Values(9, 12, 24, 25, 40, 60, 204),
                         [](const auto& param_info) { return std::to_string(param_info.param) + "Rows"; });

TEST(Heights, TheScreenKeepsToWhatVideoMemoryAndTheTitleNeed) {
  const struct { int display, rows; } cases[] = {{3, 9}, {8, 9}, {205, 204}, {1000, 204}};
  for (const auto& c : cases) {
    rig::Rig r;
    r.fe().display_rows = c.display;
    r.Type("<Esc>");
    EXPECT_EQ(r.RunProgram({"memo.txt"}), 0) << c.display;
    EXPECT_EQ(r.pc().Rows(), c.rows) << c.display;
    EXPECT_EQ(CursorRow(r), c.rows - 2) << c.display;
  }
}

// Keys typed, then the display gets a new height, then more keys.
struct Resize {
  const char* what;
  const char* before;  // keys before the display changes
  const char* after;   // keys after it
  int line;            // where the cursor stands at the end
};

void PrintTo(const Resize& c, std::ostream* os) { *os << c.what; }

class Resizes : public ::testing::TestWithParam<Resize> {};

TEST_P(Resizes, TheWindowTakesTheNewHeightBetweenCommands) {
  const Resize& c = GetParam();
  rig::Rig r;
  r.WriteFile("memo.txt", Lines(100));
  r.Type(c.before);
  r.Then([&] { r.fe().display_rows = 40; });
  r.Type(c.after);
  r.Then([&] {
    EXPECT_EQ(r.pc().Rows(), 40);
    EXPECT_EQ(StatusLine(r), c.line);
    EXPECT_EQ(r.Row(39), "line 39") << r.Screen();
  });
  r.Type("X<Alt-X>");
  EXPECT_EQ(r.RunProgram({"memo.txt"}), 0);
  std::string want = Lines(100);
  want.insert(want.find("line " + std::to_string(c.line) + "\r") + 2, "X");
  EXPECT_EQ(r.ReadFile("memo.txt"), want + "\x1A");
}

// A resize is no key: what the next keys do is what they would have done
// without it.
struct KeptAcross {
  const char* what;
  const char* text;
  const char* before;  // keys before the display changes
  const char* after;   // keys after it
  const char* want;    // the text saved
};

const KeptAcross kKeptAcross[] = {
    {"trailing blanks just typed", "", "x  ", "Q", "x  Q"},
    {"a cursor behind the line's end", "abc\r\n", "<End><Right><Right><Right>", "Q", "abc   Q\r\n"},
    {"the column that auto-indent gave", "    one\r\n", "<End><Enter>", "Q", "    one\r\n    Q\r\n"},
    {"the line that ^Q^L restores", "line 1\r\n", "abc", "^QL", "line 1\r\n"},
};

TEST(Heights, AResizeKeepsTheLineBeingEdited) {
  for (const KeptAcross& c : kKeptAcross) {
    for (const int rows : {40, 12}) {
      rig::Rig r;
      r.WriteFile("memo.txt", c.text);
      r.Type(c.before);
      r.Then([&] { r.fe().display_rows = rows; });
      r.Type(c.after);
      r.Then([&] { EXPECT_EQ(r.pc().Rows(), rows) << c.what; });
      r.Type("<Alt-X>");
      EXPECT_EQ(r.RunProgram({"memo.txt"}), 0) << c.what;
      EXPECT_EQ(r.ReadFile("memo.txt"), std::string(c.want) + "\x1A") << c.what << " at " << rows;
    }
  }
}

TEST(Heights, AShorterWindowKeepsTheCursorsLineInView) {
  rig::Rig r;
  r.WriteFile("memo.txt", Lines(100));
  // The window's lowest row, then a line typed into.
  r.Type("<CtrlEnd>x");
  r.Then([&] { r.fe().display_rows = 12; });
  r.Type("y");
  r.Then([&] {
    EXPECT_EQ(CursorRow(r), 10);
    EXPECT_EQ(StatusLine(r), 23);
    EXPECT_EQ(r.Row(1), "line 14") << r.Screen();
    EXPECT_EQ(r.Row(10), "xyline 23") << r.Screen();
    EXPECT_EQ(r.Row(11), "line 24") << r.Screen();
  });
  r.Type("<Alt-X>");
  EXPECT_EQ(r.RunProgram({"memo.txt"}), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Resizes,
    ::testing::Values(Resize{"WhileEditing", "<Down><Down><Right><Right>", "", 3},
                      // A prompt and a prefix go on as they were; the window follows
                      // once they are done.
                      Resize{"InsideAFindPrompt", "^QF", "line 7<Enter><Enter><Home><Right><Right>", 7},
                      Resize{"AfterAPrefix", "<Down>^Q", "R<Down><Right><Right>", 2},
                      Resize{"InsideTheSaveQuestion", "<Down><Down>Z<BS><Esc>", "<Esc><Right><Right>", 3},
                      Resize{"InsideHelp", "<Down><F1>", "<Esc><Right><Right>", 2}),
    [](const auto& param_info) { return std::string(param_info.param.what); });

}  // namespace
