// Over random edits: undoing every step gives the text, the line being
// edited, the cursor, the block and the markers as they were before the
// first one, and redoing every step gives them as they were after the
// last. Where undo and redo are among the edits, the first step may have
// been taken back and dropped: the text is still the one loaded.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/fixture.h"

namespace {

// The keys of the edits: typing, deleting, lines, blocks, markers, moves
// and replaces; in every other run undo and redo among them.
// clang-format off
const std::vector<std::string> kKeys = {
    "a", "b", " ", "e", "<Tab>", "<Enter>", "<BS>", "<Del>", "^T", "^Y", "^Q^Y", "^N", "^Q^L", "^V",
    "<Left>", "<Right>", "<Up>", "<Down>", "<Home>", "<End>", "<PgDn>", "<CtrlPgUp>", "^Q^P", "^W",
    "^K^B", "^K^K", "^K1", "^Q1", "^K^C", "^K^V", "^K^Y", "^K^H",
    "^Q^Ae<Enter>xy<Enter>GN<Enter>", "^Q^Ab<Enter><Enter>GN<Enter>", "^Q^A <Enter>  <Enter>N<Enter>", "^L",
    "^Q^Ai<Enter>I<Enter>G<Enter>yny",
};
// clang-format on
const std::vector<std::string> kUndoKeys = {"^U", "^Q^U"};

// Lines with tabs, trailing blanks (which a stored line drops) and a long one.
const std::string kText = "one two\r\n\tindented line\r\ntrailing   \r\n\r\nsee the e's here\r\n" +
                          std::string(200, 'e') + "\r\nlast line";

struct Document {
  std::string text, line;
  uint16_t line_start, cursor, block_begin, block_end, marker;
  bool operator==(const Document&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Document& d) {
  return os << ::testing::PrintToString(d.text) << "\n line " << ::testing::PrintToString(d.line) << " at "
            << d.line_start << " col " << d.cursor << " block " << d.block_begin << "-" << d.block_end << " marker "
            << d.marker;
}

Document DocumentOf(EditorFixture& f) {
  norvile::Engine& e = f.engine();
  const bool loaded = e.LineState & norvile::kLineLoaded;
  return {f.EngineText(),         loaded ? f.LineColumns(norvile::kLineColumns) : "",
          e.CurLineStart.value(), e.CursorPtr.value(),
          e.BlockBegin.value(),   e.BlockEnd.value(),
          e.Marker[1].value()};
}

TEST(UndoProperty, UndoingEverythingGivesTheStartAndRedoingItTheEnd) {
  std::mt19937 random(20270101);
  for (int run = 0; run < 200; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    EditorFixture f(kText, pc::Adapter::kEga, 3);
    Document start, end;
    f.rig.Then([&] { start = DocumentOf(f); });
    // One group of keys at a time; a message that waits for Esc gets it.
    auto type = [&](const std::string& k) {
      f.rig.Type(k);
      f.rig.Then([&] {
        if (f.Row(0).find("Press <ESC>") != std::string::npos) f.rig.pc().PushKey(rig::Keys("<Esc>")[0]);
      });
    };
    std::string keys = "x";  // the first key is an edit: the start is the state before it
    type(keys);
    const int n = 10 + static_cast<int>(random() % 50);
    const bool undoing = run % 2 == 1;
    for (int i = 0; i < n; ++i) {
      const std::string& k = undoing && random() % 6 == 0 ? kUndoKeys[random() % 2] : kKeys[random() % kKeys.size()];
      keys += k;
      type(k);
    }
    for (int i = 0; i < n + 2; ++i) type("^Q^U");
    f.rig.Then([&] { end = DocumentOf(f); });
    for (int i = 0; i < n + 2; ++i) type("^U");
    f.rig.Then([&] {
      if (undoing)
        EXPECT_EQ(DocumentOf(f).text, start.text) << "undone, keys " << keys;
      else
        EXPECT_EQ(DocumentOf(f), start) << "undone, keys " << keys;
    });
    for (int i = 0; i < n + 2; ++i) type("^Q^U");
    f.rig.Then([&] { EXPECT_EQ(DocumentOf(f), end) << "redone, keys " << keys; });
    ASSERT_EQ(f.Edit("<Esc>"), 1) << keys;
    if (HasFailure()) break;
  }
}

}  // namespace
