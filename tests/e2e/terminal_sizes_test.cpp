// The editor in terminals of other sizes than 80 by 25: the window takes
// every row the terminal has, pages by its height, keeps the cursor in
// view in a narrow terminal, and follows a resize while editing.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "feature_steps.h"

namespace e2e {
namespace {

// Line n (from 1) of a text of 88-column lines: its number, then letters
// that tell every column apart.
std::string NumberedLine(int n) {
  char head[8];
  std::snprintf(head, sizeof head, "%03d:", n);
  std::string line = head;
  for (int c = 4; c < 88; ++c) line += static_cast<char>('a' + c % 26);
  return line;
}

std::string NumberedText(int lines) {
  std::string text;
  for (int n = 1; n <= lines; ++n) text += NumberedLine(n) + "\r\n";
  return text + "\x1a";
}

// The first characters of line n as a terminal cols wide shows them (the
// window's rows hold 79 columns of text).
std::string Shown(int n, int cols) { return NumberedLine(n).substr(0, static_cast<size_t>(std::min(cols, 79))); }

struct Size {
  int cols, rows;
};

void PrintTo(const Size& s, std::ostream* os) { *os << s.cols << "x" << s.rows; }

class Sizes : public ::testing::TestWithParam<std::tuple<TerminalKind, Size>> {
 protected:
  void SetUp() override {
    if (!Available(kind().emulator)) GTEST_SKIP() << "terminal emulator not installed";
  }
  const TerminalKind& kind() const { return std::get<0>(GetParam()); }
  Size size() const { return std::get<1>(GetParam()); }
};

// Waits until the terminal's cursor stands at row, col.
::testing::AssertionResult CursorOn(Session& s, int row, int col) {
  if (Eventually([&] {
        const Session::Cursor c = s.CursorNow();
        return c.visible && c.row == row && c.col == col;
      }))
    return ::testing::AssertionSuccess();
  const Session::Cursor c = s.CursorNow();
  return ::testing::AssertionFailure() << "cursor at " << c.row << "," << c.col << (c.visible ? "" : " hidden")
                                       << ", want " << row << "," << col << "\n"
                                       << s.Screen();
}

TEST_P(Sizes, TheWindowFillsTheTerminalAndPagesByItsHeight) {
  const auto [cols, rows] = size();
  Session s(kind(), cols, rows);
  s.WriteFile("long.txt", NumberedText(100));
  s.Start({"long.txt"});
  // Rows 1 to rows - 1 show lines 1 to rows - 1.
  ASSERT_TRUE(s.WaitFor(rows - 1, 0, Shown(rows - 1, cols))) << s.Screen();
  EXPECT_EQ(s.Row(1), Shown(1, cols));
  ASSERT_TRUE(CursorOn(s, 1, 0));

  // The cursor's lowest row is the one above the window's last.
  s.Press(Key::kEnd, true);
  ASSERT_TRUE(CursorOn(s, rows - 2, 0));
  EXPECT_EQ(s.Row(rows - 1), Shown(rows - 1, cols)) << s.Screen();

  // A page is the window's height less one line.
  s.Press(Key::kHome, true);
  ASSERT_TRUE(CursorOn(s, 1, 0));
  s.Press(Key::kPageDown);
  const int page = rows - 2;
  ASSERT_TRUE(s.WaitFor(1, 0, Shown(1 + page, cols))) << s.Screen();
  EXPECT_TRUE(s.WaitFor(rows - 1, 0, Shown(rows - 1 + page, cols))) << s.Screen();
  EXPECT_TRUE(CursorOn(s, 1, 0));

  // On an 88-column line End scrolls the window sideways and leaves the
  // cursor in view, however narrow the terminal: behind the line's last
  // character, in the window's last column but one.
  s.Press(Key::kEnd);
  const int at = std::min(cols, 80) - 2;
  ASSERT_TRUE(CursorOn(s, 1, at));
  EXPECT_EQ(s.At(1, at - 1).glyph, std::string(1, NumberedLine(1 + page).back())) << s.Screen();
  s.Press(Key::kHome);
  ASSERT_TRUE(CursorOn(s, 1, 0));
  EXPECT_EQ(s.Row(1), Shown(1 + page, cols)) << "panned back";

  s.Send(kAltX);
  EXPECT_EQ(s.WaitExit(), 0) << s.Screen();
  EXPECT_EQ(s.ReadFile("long.txt"), NumberedText(100));
  // The shell's prompt comes on the terminal's last row, cleared.
  EXPECT_EQ(s.Row(rows - 1), "");
  EXPECT_EQ(s.CursorNow().row, rows - 1);
}

class Resizes : public Feature {};
class ShortTerminal : public Feature {};

// The rows of the screen below the status line.
std::vector<std::string> TextRows(Session& s, int rows) {
  std::vector<std::string> out;
  for (int r = 1; r < rows; ++r) out.push_back(s.Row(r));
  return out;
}

TEST_P(Resizes, TheWindowTakesTheNewHeightWithTheCursorOnItsCharacter) {
  Session s(GetParam(), 80, 25);
  s.WriteFile("long.txt", NumberedText(100));
  s.Start({"long.txt"});
  ASSERT_TRUE(s.WaitFor(24, 0, Shown(24, 80))) << s.Screen();
  for (int i = 0; i < 5; ++i) s.Press(Key::kDown);
  for (int i = 0; i < 10; ++i) s.Press(Key::kRight);
  ASSERT_TRUE(CursorAt(s, {6, 11, 6}));

  s.Resize(100, 40);
  ASSERT_TRUE(s.WaitFor(39, 0, Shown(39, 80))) << s.Screen();
  EXPECT_TRUE(CursorAt(s, {6, 11, 6}));
  EXPECT_EQ(s.At(6, 10).glyph, std::string(1, NumberedLine(6)[10]));
  // 39 text rows: the cursor goes down to row 38.
  s.Press(Key::kEnd, true);
  ASSERT_TRUE(CursorAt(s, {38, 11, 38}));

  // Smaller again: the cursor's line comes into the shorter window.
  s.Resize(80, 25);
  ASSERT_TRUE(CursorAt(s, {38, 11, 23}));
  EXPECT_TRUE(Eventually([&] { return s.Row(1) == Shown(16, 80) && s.Row(24) == Shown(39, 80); })) << s.Screen();
  s.Send("X");
  ASSERT_TRUE(s.WaitFor(23, 10, "X")) << s.Screen();
  s.Send(kAltX);
  ASSERT_EQ(s.WaitExit(), 0) << s.Screen();
  std::string want = NumberedText(100);
  want.insert(37 * (88 + 2) + 10, "X");
  EXPECT_EQ(s.ReadFile("long.txt"), want);
}

TEST_P(Resizes, HelpInATallTerminalLeavesTheTextRowsAsTheyWere) {
  Session s(GetParam(), 120, 40);
  s.WriteFile("long.txt", NumberedText(100));
  s.Start({"long.txt"});
  ASSERT_TRUE(s.WaitFor(39, 0, Shown(39, 80))) << s.Screen();
  s.Press(Key::kDown);
  ASSERT_TRUE(CursorAt(s, {2, 1, 2}));
  const std::vector<std::string> before = TextRows(s, 40);
  s.Press(Key::kF1);
  ASSERT_TRUE(s.WaitFor(24, 29, "Press ESC to exit")) << s.Screen();
  // The help page covers rows 0 to 24 only.
  for (int r = 25; r < 40; ++r) EXPECT_EQ(s.Row(r), before[static_cast<size_t>(r - 1)]) << r;
  s.Press(Key::kEscape);
  ASSERT_TRUE(CursorAt(s, {2, 1, 2}));
  EXPECT_TRUE(Eventually([&] { return TextRows(s, 40) == before; })) << s.Screen();
  s.Send(kAltX);
  EXPECT_EQ(s.WaitExit(), 0) << s.Screen();
}

// A resize is no key: the next keys do what they would have done without
// it, to the line being edited.
TEST_P(Resizes, TheLineBeingEditedStaysAsItWas) {
  const struct {
    const char* what;
    const char* first;   // the text's first line
    const char* before;  // keys before the resize
    Where at;            // where they leave the cursor
    const char* after;   // keys after it
    const char* want;    // the first lines saved
    const char* row_29;  // what row 29 shows once the window is taller
  } cases[] = {
      {"trailing blanks just typed", "", "x  ", {1, 4, 1}, "Q", "x  Q", "f 29"},
      {"a cursor behind the line's end", "abc", "\x1b[F\x1b[C\x1b[C\x1b[C", {1, 7, 1}, "Q", "abc   Q", "f 29"},
      {"the column auto-indent gave", "    one", "\x1b[F\r", {2, 5, 2}, "Q", "    one\r\n    Q", "f 28"},
      {"the line ^Q^L restores", "line 1", "abc", {1, 4, 1}, "\x11L", "line 1", "f 29"},
  };
  std::string filler;
  for (int i = 2; i <= 40; ++i) filler += "f " + std::to_string(i) + "\r\n";
  for (const auto& c : cases) {
    Session s(GetParam(), 80, 25);
    s.WriteFile("memo.txt", std::string(c.first) + "\r\n" + filler + "\x1a");
    s.Start({"memo.txt"});
    ASSERT_TRUE(s.WaitFor(24, 0, "f 24")) << c.what << "\n" << s.Screen();
    s.Send(c.before);
    ASSERT_TRUE(CursorAt(s, c.at)) << c.what;
    s.Resize(80, 30);
    ASSERT_TRUE(s.WaitFor(29, 0, c.row_29)) << c.what << "\n" << s.Screen();
    EXPECT_TRUE(CursorAt(s, c.at)) << c.what;
    s.Send(c.after);
    s.Send(kAltX);
    ASSERT_EQ(s.WaitExit(), 0) << c.what << "\n" << s.Screen();
    EXPECT_EQ(s.ReadFile("memo.txt"), std::string(c.want) + "\r\n" + filler + "\x1a") << c.what;
  }
}

class SmallScreens : public Feature {};

// In a terminal smaller than a help page the cursor keys pan over it, so
// that its last row and right column can be seen; PgDn still turns pages.
TEST_P(SmallScreens, HelpPansToEveryCellOfItsPage) {
  const struct {
    Size size;
    int downs, rights;
  } cases[] = {{{80, 24}, 1, 0}, {{60, 20}, 5, 3}};
  for (const auto& c : cases) {
    Session s(GetParam(), c.size.cols, c.size.rows);
    s.WriteFile("memo.txt", "first line\r\n\x1a");
    s.Start({"memo.txt"});
    ASSERT_TRUE(CursorAt(s, {1, 1, 1}));
    s.Press(Key::kF1);
    ASSERT_TRUE(s.WaitFor(1, 0, "┌")) << s.Screen();
    for (int i = 0; i < c.downs + 2; ++i) s.Press(Key::kDown);  // more than there is: it stops
    for (int i = 0; i < c.rights + 2; ++i) s.Press(Key::kRight);
    const int last_row = c.size.rows - 1, left = 80 - c.size.cols;
    ASSERT_TRUE(s.WaitFor(last_row, 29 - left, "Press ESC to exit")) << c.size.cols << "\n" << s.Screen();
    EXPECT_TRUE(s.WaitFor(last_row - 2, c.size.cols - 1, "┘")) << s.Screen();
    s.Press(Key::kPageDown);
    ASSERT_TRUE(s.WaitFor(last_row, 29 - left, "Press ESC to exit")) << s.Screen();
    for (int i = 0; i < c.downs; ++i) s.Press(Key::kUp);
    for (int i = 0; i < c.rights; ++i) s.Press(Key::kLeft);
    ASSERT_TRUE(s.WaitFor(0, 0, " EDITOR HELP")) << s.Screen();
    s.Press(Key::kEscape);
    ASSERT_TRUE(CursorAt(s, {1, 1, 1}));
    EXPECT_TRUE(s.WaitFor(1, 0, "first line")) << s.Screen();
    s.Send(kAltX);
    EXPECT_EQ(s.WaitExit(), 0) << s.Screen();
  }
}

// A message on the top row shows from its beginning in a narrow terminal.
TEST_P(SmallScreens, AMessageShowsFromItsBeginning) {
  Session s(GetParam(), 40, 25);
  s.WriteFile("memo.txt", "first line\r\n\x1a");
  s.Start({"memo.txt"});
  ASSERT_TRUE(CursorAt(s, {1, 1, 1}));
  s.Send(
      "\x11"
      "Fzzz\r\r");
  ASSERT_TRUE(s.WaitFor(0, 0, "Search string not found")) << s.Screen();
  s.Send("\x1b");
  ASSERT_TRUE(CursorAt(s, {1, 1, 1}));
  s.Send(kAltX);
  EXPECT_EQ(s.WaitExit(), 0) << s.Screen();
}

INSTANTIATE_TEST_SUITE_P(Terminals, SmallScreens, kBothEmulators, KindName<::testing::TestParamInfo<TerminalKind>>);

INSTANTIATE_TEST_SUITE_P(Terminals, Resizes, kBothEmulators, KindName<::testing::TestParamInfo<TerminalKind>>);

TEST_P(ShortTerminal, FollowsTheCursorUpAndDown) {
  // Six rows show part of the nine that the screen has at least.
  Session s(GetParam(), 40, 6);
  s.WriteFile("long.txt", NumberedText(100));
  s.Start({"long.txt"});
  ASSERT_TRUE(s.WaitFor(1, 0, Shown(1, 40))) << s.Screen();
  ASSERT_TRUE(CursorOn(s, 1, 0));
  // The window's lowest row (row 7) comes into view with a row below it.
  s.Press(Key::kEnd, true);
  ASSERT_TRUE(CursorOn(s, 4, 0));
  EXPECT_EQ(s.Row(4), Shown(7, 40)) << s.Screen();
  EXPECT_EQ(s.Row(5), Shown(8, 40));
  s.Press(Key::kHome, true);
  ASSERT_TRUE(CursorOn(s, 1, 0));
  EXPECT_TRUE(s.WaitFor(0, 6, "Line 1 ")) << s.Screen();
  s.Send(kAltX);
  EXPECT_EQ(s.WaitExit(), 0) << s.Screen();
}

INSTANTIATE_TEST_SUITE_P(Terminals, ShortTerminal, kBothEmulators, KindName<::testing::TestParamInfo<TerminalKind>>);

std::string SizeName(const ::testing::TestParamInfo<std::tuple<TerminalKind, Size>>& info) {
  const auto& [kind, size] = info.param;
  return Describe(kind) + "_" + std::to_string(size.cols) + "x" + std::to_string(size.rows);
}

INSTANTIATE_TEST_SUITE_P(Terminals, Sizes,
                         ::testing::Combine(kBothEmulators,
                                            ::testing::Values(Size{80, 25}, Size{80, 24}, Size{120, 40}, Size{60, 20})),
                         SizeName);

}  // namespace
}  // namespace e2e
