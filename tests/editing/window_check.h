// Checks shared by the movement and deletion tests: the window that the
// commands left on screen, with their scrolls and partial redraws, must be
// the window that a full repaint of the same state draws.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "editor/engine/display.h"
#include "engine/fixture.h"
#include "invariants.h"

namespace window_check {

// The line number (from 0) of the line starting at p.
inline int LineIndex(norvile::Engine& e, norvile::TextPos p) {
  int n = 0;
  for (norvile::TextPos q = e.TextBase(); q < p; ++q)
    if (e.at(q) == 0x0A) ++n;
  return n;
}

// While Edit waits for a key: the cursor rules hold, the status line shows
// the cursor's line and column, and every text row is as a full repaint
// draws it.
inline void ExpectWindowAsRepainted(EditorFixture& f, const std::string& context) {
  SCOPED_TRACE("after " + context);
  norvile::Engine& e = f.engine();
  pc::Machine& m = f.rig.pc();
  EXPECT_GE(e.CursorRow, 1);
  EXPECT_LE(e.CursorRow, e.WinLastRow - 1);
  EXPECT_LT(e.CursorCol, e.WinLastCol);
  EXPECT_EQ(e.HScroll + e.CursorCol + 1, e.CursorPtr.value());
  EXPECT_NE(e.LineAt(e.CursorPtr), 0x00) << "the cursor rests on a tab filler";
  EXPECT_EQ(norvile::LineOfRow(e, e.CursorRow), e.CurLineStart) << "the cursor's line is not on its row";
  uint8_t row = 0, col = 0;
  m.GetCursor(row, col);
  EXPECT_EQ(row, e.OutWin[1] + e.CursorRow);
  EXPECT_EQ(col, e.OutWin[0] + e.CursorCol);

  const std::string status = f.Row(0);
  ASSERT_GE(status.size(), 23u);
  EXPECT_EQ(status.substr(6, 5), "Line ");
  EXPECT_EQ(std::stoi(status.substr(11, 5)), LineIndex(e, e.CurLineStart) + 1);
  EXPECT_EQ(status.substr(16, 4), "Col ");
  EXPECT_EQ(std::stoi(status.substr(20, 3)), e.HScroll + e.CursorCol + 1);

  const std::string differing = invariants::WindowDiffersFromRepaint(e, m);
  if (!differing.empty()) ADD_FAILURE() << differing;
}

// Runs Edit on groups of keys (separated by |), each typed when the
// editor has handled the group before, checking the window after each.
inline void RunChecked(EditorFixture& f, const std::string& groups) {
  size_t from = 0;
  for (;;) {
    const size_t bar = groups.find('|', from);
    const std::string group = groups.substr(from, bar == std::string::npos ? std::string::npos : bar - from);
    f.rig.Type(group);
    f.rig.Then([&f, group] { ExpectWindowAsRepainted(f, group); });
    if (bar == std::string::npos) break;
    from = bar + 1;
  }
  EXPECT_EQ(f.Edit(""), -1);
}

}  // namespace window_check
