// The text primitives: line scans, ShiftText with its space rules and the
// positions that follow every change.
#include <gtest/gtest.h>

#include "case_names.h"
#include "editor/editing/line_buffer.h"
#include "editor/text/text.h"
#include "engine/fixture.h"

namespace {

using norvile::Engine;

// An engine started on a text (CR LF appended).
struct TextFixture : StartedEngine {
  explicit TextFixture(const std::string& text, uint16_t buffer_size = 65504) : StartedEngine(text, buffer_size) {}
  norvile::TextPos At(int offset) { return engine().TextBase() + offset; }
};

TEST(LineScans, FindNextPreviousAndStartOfLines) {
  TextFixture f("ab\r\ncd\r\nef\r\n");
  Engine& e = f.engine();
  norvile::TextPos p;
  EXPECT_TRUE(norvile::NextLine(e, f.At(0), p));
  EXPECT_EQ(p, f.At(4));
  EXPECT_TRUE(norvile::NextLine(e, f.At(9), p));
  EXPECT_EQ(p, f.At(12));                           // the empty last line of the edit
  EXPECT_FALSE(norvile::NextLine(e, f.At(12), p));  // the last line has no next
  EXPECT_FALSE(norvile::PreviousLine(e, f.At(0), p));
  EXPECT_TRUE(norvile::PreviousLine(e, f.At(4), p));
  EXPECT_EQ(p, f.At(0));
  EXPECT_TRUE(norvile::PreviousLine(e, f.At(8), p));
  EXPECT_EQ(p, f.At(4));
  EXPECT_EQ(norvile::LineStartOf(e, f.At(6)), f.At(4));
  EXPECT_EQ(norvile::LineStartOf(e, f.At(4)), f.At(4));
}

// Bare-LF lines at the text's start are lines for every walk: going back
// from the third line reaches the second, and the count of rows agrees.
TEST(LineScans, PreviousLineCountsBareLfLinesAtTheStart) {
  TextFixture f("\n\nx\r\n");
  Engine& e = f.engine();
  norvile::TextPos p;
  EXPECT_TRUE(norvile::PreviousLine(e, f.At(2), p));
  EXPECT_EQ(p, f.At(1));
  EXPECT_TRUE(norvile::PreviousLine(e, f.At(1), p));
  EXPECT_EQ(p, f.At(0));
  EXPECT_FALSE(norvile::PreviousLine(e, f.At(0), p));
}

TEST(ShiftText, TrackedPositionsFollowOpeningsAndRemovals) {
  TextFixture f("0123456789\r\nabc\r\n");
  Engine& e = f.engine();
  e.Marker[0] = f.At(3);  // at the opening: stays on the first new byte
  e.Marker[1] = f.At(4);  // behind it: moves
  e.Marker[2] = f.At(2);  // before it: stays
  norvile::ShiftText(e, f.At(3), 5);
  EXPECT_EQ(e.Marker[0], f.At(3));
  EXPECT_EQ(e.Marker[1], f.At(9));
  EXPECT_EQ(e.Marker[2], f.At(2));
  EXPECT_EQ(e.TextEnd, f.At(23));
  norvile::ShiftText(e, f.At(3), -5);
  EXPECT_EQ(f.EngineText(), "0123456789\r\nabc\r\n\r\n");
  EXPECT_EQ(e.Marker[1], f.At(4));
  // A position inside removed bytes goes to the start of the stretch; a
  // line start there becomes the start of the line holding that position.
  e.Marker[3] = f.At(13);
  e.Prev2LineStart = f.At(12);
  norvile::ShiftText(e, f.At(10), -3);  // "\r\na" removed
  EXPECT_EQ(e.Marker[3], f.At(10));
  EXPECT_EQ(e.Prev2LineStart, f.At(0));
  EXPECT_EQ(f.EngineText().substr(0, 14), "0123456789bc\r\n");
}

TEST(ShiftText, ErrorListFollowsChanges) {
  TextFixture f("aaaa\r\nbbbb\r\n");
  Engine& e = f.engine();
  uint8_t list[13] = {1, 2, 0, 7, 0, 1, 1, 8, 0, 9, 0, 0, 0};
  e.d.ErrorListPtr = list;
  norvile::ShiftText(e, f.At(5), 3);
  EXPECT_EQ(list[1], 2);   // before the change
  EXPECT_EQ(list[7], 11);  // behind it
  norvile::ShiftText(e, f.At(0), -4);
  EXPECT_EQ(list[1], 0);  // taken below the text start: 0
  EXPECT_EQ(list[7], 7);
  list[0] = 0;  // a list whose first entry is not valid is left alone
  norvile::ShiftText(e, f.At(0), 2);
  EXPECT_EQ(list[7], 7);
}

// Free space after an opening decides between nothing, the warning and
// the error; the text is unchanged after the error.
struct SpaceCase {
  int free_after;  // bytes left free after the opening; -1 is one too many
  const char* status;
};

void PrintTo(const SpaceCase& c, std::ostream* os) {
  if (c.free_after >= 0)
    *os << "leaves " << c.free_after << " free";
  else
    *os << "needs one more than free";
}

class FreeSpace : public ::testing::TestWithParam<SpaceCase> {};

TEST_P(FreeSpace, WarnsBelow500AndRefusesPastTheLimit) {
  TextFixture f("x\r\n");
  Engine& e = f.engine();
  const int free_now = e.TextLimit - e.TextEnd;
  const int n = free_now - GetParam().free_after;
  const std::string before = f.EngineText();
  bool abandoned = false;
  f.rig.Type("<Esc>");
  try {
    norvile::ShiftText(e, f.At(0), n);
  } catch (norvile::AbandonCommand&) {
    abandoned = true;
  }
  EXPECT_EQ(f.Row(0).substr(0, std::string(GetParam().status).size()), GetParam().status);
  EXPECT_EQ(abandoned, GetParam().free_after < 0);
  if (abandoned) {
    EXPECT_EQ(f.EngineText(), before);
  }
}

INSTANTIATE_TEST_SUITE_P(Limits, FreeSpace,
                         ::testing::Values(SpaceCase{500, ""}, SpaceCase{499, "WARNING: 499 byte(s) left"},
                                           SpaceCase{0, "WARNING: 0 byte(s) left"},
                                           SpaceCase{-1, "ERROR: Out of space. Press <ESC>"}),
                         testnames::Printed());

// A change at a place outside the text, or one that would take the final
// CR LF, is a fault of the command that asks for it: the command ends and
// the text stays as it was.
struct RefusedCase {
  const char* name;
  int pos;  // from the text's start; "abc\r\n" and Edit's CR LF: 0 to 6
  int n;
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class RefusedChange : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedChange, EndsTheCommandAndKeepsTheText) {
  TextFixture f("abc\r\n");
  const std::string before = f.EngineText();
  EXPECT_THROW(norvile::ShiftText(f.engine(), f.At(GetParam().pos), GetParam().n), norvile::AbandonCommand);
  EXPECT_EQ(f.EngineText(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedChange,
    ::testing::Values(RefusedCase{"OpenBeforeTheText", -1, 2}, RefusedCase{"OpenBetweenTheFinalCrAndLf", 6, 2},
                      RefusedCase{"OpenBehindTheText", 8, 2}, RefusedCase{"RemoveBeforeTheText", -1, -1},
                      RefusedCase{"RemoveTheFinalCrLf", 5, -2}, RefusedCase{"RemoveBehindTheText", 8, -1}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(RefusedChange, AStoreOutsideTheTextPutsTheLineStartsBack) {
  TextFixture f("abc\r\ndef\r\n");
  norvile::Engine& e = f.engine();
  const std::string before = f.EngineText();
  // The current line's start two bytes past the text's end, as a scroll
  // that lost track of it left it.
  e.CurLineStart = f.At(13);
  e.LineState |= norvile::kLineLoaded;
  EXPECT_THROW(norvile::StoreLine(e), norvile::AbandonCommand);
  EXPECT_EQ(f.EngineText(), before);
  EXPECT_EQ(e.CurLineStart, f.At(10)) << "the last line";
  EXPECT_FALSE(e.LineState & norvile::kLineLoaded) << "a line that was never in the text is not stored";
}

TEST(InsertLineBreak, GivesTheLF) {
  TextFixture f("abcd\r\n");
  EXPECT_EQ(norvile::InsertLineBreak(f.engine(), f.At(2)), f.At(3));
  EXPECT_EQ(f.EngineText(), "ab\r\ncd\r\n\r\n");
}

}  // namespace
