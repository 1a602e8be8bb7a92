// The title screen and the help pages as a real terminal shows them:
// frame glyphs, colours by role, and paging through the help and back to
// the text.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "feature_steps.h"

namespace e2e {
namespace {

// Runs the editor in an emulated terminal and compares what it draws with the expected text and
// colours. One test starts it without a file name and reads the screen once it has exited; the
// other edits a text, goes in and out of the help and checks that text and cursor come back. Both
// are repeated for the terminal kinds listed at the end. Rows and columns passed to At and Row
// count from 0.
class Screens : public Feature {};

// Box glyphs take several bytes in UTF-8, so std::string(n, c) cannot repeat them. n counts
// glyphs, not bytes, and 0 or less gives an empty string.
std::string Repeat(const std::string& glyph, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += glyph;
  return s;
}

TEST_P(Screens, TitleScreenWithoutAFileName) {
  Session s(GetParam());
  s.Start({});
  ASSERT_EQ(s.WaitExit(), 0) << s.Screen();
  const std::string side = "│" + std::string(46, ' ') + "│";
  const struct {
    int row;
    std::string text;
  } rows[] = {
      {0, "╒" + Repeat("═", 46) + "╕"},
      {1, "│ NORVILE, version 1.0                         │"},
      {2, "│ Simple Editor for database memo files.       │"},
      {4, "╘" + Repeat("═", 46) + "╛"},
      {5, ""},
      {6, "SYNTAX:"},
      {7, "   NORVILE <filename.ext>"},
      {8, ""},
  };
  for (const auto& r : rows) EXPECT_EQ(s.Row(r.row), r.text) << s.Screen();
  EXPECT_EQ(s.At(3, 0).glyph, "│");
  EXPECT_EQ(s.At(3, 47).glyph, "│");
  EXPECT_EQ(s.At(3, 1).glyph, " ");

  // Brown everywhere but the text inside the box and SYNTAX:, which are
  // yellow.
  const struct {
    int row, col, attribute;
  } cells[] = {{0, 0, 0x06}, {0, 47, 0x06}, {1, 0, 0x06}, {1, 2, 0x0E}, {2, 20, 0x0E}, {3, 2, 0x0E}, {1, 47, 0x06},
               {4, 0, 0x06}, {4, 47, 0x06}, {6, 0, 0x0E}, {6, 6, 0x0E}, {7, 3, 0x06},  {7, 12, 0x06}};
  for (const auto& c : cells)
    EXPECT_EQ(LookOf(s.At(c.row, c.col)), PcLook(c.attribute, colours()))
        << c.row << "," << c.col << " [" << s.At(c.row, c.col).glyph << "]";

  // The program leaves its cursor on row 8, below the syntax line; the
  // line end at its exit puts the shell's prompt under it.
  const Session::Cursor cur = s.CursorNow();
  EXPECT_EQ(cur.row, 9);
  EXPECT_EQ(cur.col, 0);
  EXPECT_TRUE(s.ModesRestored());
}

TEST_P(Screens, HelpPagesCycleAndEscReturnsToTheText) {
  Session s(GetParam());
  s.WriteFile("memo.txt", "first line\r\nsecond line\r\n\x1a");
  s.Start({"memo.txt"});
  ASSERT_TRUE(s.WaitFor(2, 0, "second line")) << s.Screen();
  s.Press(Key::kDown);
  s.Press(Key::kRight);
  s.Send("x");
  ASSERT_TRUE(s.WaitFor(2, 0, "sxecond line")) << s.Screen();
  ASSERT_TRUE(CursorAt(s, {2, 3, 2}));
  // The clock at column 72 moves on; everything else must come back.
  auto picture = [&s] {
    std::vector<std::string> rows = {s.Row(0).substr(0, 72)};
    for (int r = 1; r < 25; ++r) rows.push_back(s.Row(r));
    return rows;
  };
  const std::vector<std::string> text = picture();

  const std::regex date("[01][0-9]/[0-3][0-9]/[0-9][0-9]");
  // The section heading on row 3 stands at heading_col.
  auto expect_page = [&](int page, int heading_col, const std::string& heading) {
    const std::string title = std::string(" EDITOR HELP") + std::string(18, ' ') + "COMMAND REFERENCE (" +
                              std::to_string(page) + ")";
    ASSERT_TRUE(s.WaitFor(0, 0, title)) << s.Screen();
    // The date is written after the page.
    EXPECT_TRUE(s.WaitFor(0, 74, "/")) << s.Screen();
    // The picture goes out row after row, and a busy machine may hand the
    // terminal its top rows first: the page's heading and last rows are
    // waited for.
    const std::string heading_row = "│" + std::string(heading_col - 1, ' ') + heading + " ";
    EXPECT_TRUE(Eventually([&] {
      return s.Row(3).starts_with(heading_row) && s.Row(22) == "└" + Repeat("─", 78) + "┘" &&
             s.Row(24) == std::string(29, ' ') + "Press ESC to exit";
    })) << s.Screen();
    const std::string top = s.Row(0);
    EXPECT_TRUE(top.size() == 80 && std::regex_match(top.substr(72), date)) << "[" << top << "]";
    EXPECT_EQ(s.Row(1), "┌" + Repeat("─", 78) + "┐");
    EXPECT_TRUE(s.Row(3).starts_with(heading_row)) << s.Row(3);
    EXPECT_EQ(s.Row(22), "└" + Repeat("─", 78) + "┘");
    EXPECT_EQ(s.Row(23), std::string(16, ' ') + "Select previous or next screen with PgUp or PgDn");
    EXPECT_EQ(s.Row(24), std::string(29, ' ') + "Press ESC to exit");
    const struct {
      const char* role;
      int row, col, attribute;
    } cells[] = {{"title bar", 0, 1, 0x70}, {"title bar", 0, 12, 0x70}, {"page title", 0, 30, 0x0E},
                 {"frame", 1, 0, 0x0E},     {"frame", 12, 79, 0x0E},    {"heading", 3, heading_col, 0x09},
                 {"footer", 23, 16, 0x06},  {"footer", 24, 29, 0x06}};
    for (const auto& c : cells)
      EXPECT_EQ(LookOf(s.At(c.row, c.col)), PcLook(c.attribute, colours())) << "page " << page << " " << c.role;
    // vt100 has no way to hide its cursor.
    if (colours()) {
      EXPECT_FALSE(s.CursorNow().visible) << "the cursor is off the screen";
    }
  };
  auto expect_text = [&] {
    ASSERT_TRUE(CursorAt(s, {2, 3, 2}));
    EXPECT_TRUE(Eventually([&] { return picture() == text; })) << s.Screen();
    EXPECT_TRUE(s.CursorNow().visible);
  };

  s.Press(Key::kF1);
  expect_page(1, 4, "Cursor Movement:");
  EXPECT_EQ(s.Row(4), "│      Ctrl-E or ↑     Move up" + std::string(49, ' ') + "│");
  EXPECT_EQ(LookOf(s.At(4, 7)), PcLook(0x06, colours())) << "key name";
  EXPECT_EQ(LookOf(s.At(4, 23)), PcLook(0x04, colours())) << "description";
  s.Press(Key::kPageUp);
  expect_page(3, 7, "FIND and REPLACE:");
  s.Press(Key::kEscape);
  expect_text();
  s.Press(Key::kF1);
  expect_page(3, 7, "FIND and REPLACE:");
  s.Press(Key::kPageDown);
  expect_page(1, 4, "Cursor Movement:");
  s.Press(Key::kF1);
  expect_text();

  s.Send(kAltX);
  ASSERT_EQ(s.WaitExit(), 0) << s.Screen();
  EXPECT_EQ(s.ReadFile("memo.txt"), "first line\r\nsxecond line\r\n\x1a");
}

INSTANTIATE_TEST_SUITE_P(Terminals, Screens, ::testing::Values(kXterm, kTmuxTerm, kLinuxConsole, kVt100),
                         KindName<::testing::TestParamInfo<TerminalKind>>);

}  // namespace
}  // namespace e2e
