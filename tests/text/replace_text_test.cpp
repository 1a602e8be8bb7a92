// The one writer of the text: what it puts in, where the tracked positions
// and the error list go, what the observer hears, and what it refuses.
#include <gtest/gtest.h>

#include "case_names.h"
#include "text/text_buffer.h"
#include "text_coords_print.h"

namespace {

using norvile::Engine;
using norvile::TextNotice;
using textbuf::TextBuffer;

// "0123456789\r\nabc\r\n" with markers at 2, 3, 5 and 12 (offsets); each
// case replaces at 3.
struct ReplaceCase {
  const char* name;
  uint16_t removed;
  const char* with;
  const char* text;  // the text after, closing CR LF included
  int markers[4];    // where the markers go
};

void PrintTo(const ReplaceCase& c, std::ostream* os) { *os << c.name; }

class Replace : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(Replace, PutsTheBytesInMovesThePositionsAndTellsTheObserver) {
  const ReplaceCase& c = GetParam();
  TextBuffer t("0123456789\r\nabc\r\n");
  Engine& e = t.engine();
  const int before[4] = {2, 3, 5, 12};
  for (int i = 0; i < 4; ++i) e.Marker[i] = t.At(before[i]);
  t.Replace(3, c.removed, c.with);
  EXPECT_EQ(t.Text(), c.text);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(e.Marker[i], t.At(c.markers[i])) << "marker from " << before[i];
  ASSERT_EQ(t.heard.size(), 1u);
  EXPECT_EQ(t.heard[0].pos, t.At(3));
  EXPECT_EQ(t.heard[0].removed, std::string("0123456789").substr(3, c.removed));
  EXPECT_EQ(t.heard[0].inserted, c.with);
}

// A position at the place stays; one inside removed bytes goes to their
// start; the others move with the bytes behind.
INSTANTIATE_TEST_SUITE_P(
    Cases, Replace,
    ::testing::Values(ReplaceCase{"Opens", 0, "XY", "012XY3456789\r\nabc\r\n\r\n", {2, 3, 7, 14}},
                      ReplaceCase{"Closes", 3, "", "0126789\r\nabc\r\n\r\n", {2, 3, 3, 9}},
                      ReplaceCase{"KeepsTheLength", 2, "XY", "012XY56789\r\nabc\r\n\r\n", {2, 3, 5, 12}},
                      ReplaceCase{"Grows", 1, "XYZ", "012XYZ456789\r\nabc\r\n\r\n", {2, 3, 7, 14}},
                      ReplaceCase{"Shrinks", 3, "X", "012X6789\r\nabc\r\n\r\n", {2, 3, 3, 10}}),
    testnames::Printed());

TEST(Replace, ErrorListFollowsAndStopsAtTheTextStart) {
  TextBuffer t("aaaa\r\nbbbb\r\n");
  Engine& e = t.engine();
  uint8_t list[13] = {1, 2, 0, 7, 0, 1, 1, 8, 0, 9, 0, 0, 0};
  e.d.ErrorListPtr = list;
  t.Replace(5, 1, "xyz");
  EXPECT_EQ(list[1], 2);   // before the change
  EXPECT_EQ(list[7], 10);  // behind it
  t.Replace(0, 4, "");
  EXPECT_EQ(list[1], 0);
  EXPECT_EQ(list[7], 6);
}

// A line start inside removed bytes, or behind a byte that is no longer an
// LF, goes to the start of the line that now holds it.
TEST(Replace, LineStartsStayLineStarts) {
  TextBuffer t("ab\r\ncd\r\nef\r\n");
  Engine& e = t.engine();
  e.CurLineStart = t.At(4);
  e.WindowTopLine = t.At(8);
  e.PrevLineStart = t.At(4);
  t.Replace(2, 2, "XY");  // the first CR LF overwritten
  EXPECT_EQ(e.CurLineStart, t.At(0));
  EXPECT_EQ(e.WindowTopLine, t.At(8));
  t.Replace(6, 2, "");  // the second CR LF removed
  EXPECT_EQ(e.WindowTopLine, t.At(0));
  EXPECT_EQ(t.Text(), "abXYcdef\r\n\r\n");
}

// Free space after an opening: nothing, the warning, or the error, which
// leaves the text and the observer as they were.
struct SpaceCase {
  const char* name;
  int free_after;  // -1: one byte more than there is
};

void PrintTo(const SpaceCase& c, std::ostream* os) { *os << c.name; }

class Space : public ::testing::TestWithParam<SpaceCase> {};

TEST_P(Space, WarnsBelow500AndRefusesPastTheLimit) {
  TextBuffer t("x\r\n", 0x2000);
  Engine& e = t.engine();
  const int free_after = GetParam().free_after;
  const std::string with(static_cast<size_t>(e.TextLimit - e.TextEnd - free_after), 'y');
  const std::string before = t.Text();
  if (free_after < 0) {
    EXPECT_THROW(t.Replace(0, 0, with), norvile::AbandonCommand);
    EXPECT_EQ(t.Text(), before);
    EXPECT_TRUE(t.heard.empty());
    ASSERT_EQ(t.notices.size(), 1u);
    EXPECT_EQ(t.notices[0].notice, TextNotice::kOutOfSpace);
    return;
  }
  t.Replace(0, 0, with);
  EXPECT_EQ(t.Text(), with + before);
  if (free_after >= 500) {
    EXPECT_TRUE(t.notices.empty());
  } else {
    ASSERT_EQ(t.notices.size(), 1u);
    EXPECT_EQ(t.notices[0].notice, TextNotice::kLowSpace);
    EXPECT_EQ(t.notices[0].free_bytes, free_after);
  }
}

INSTANTIATE_TEST_SUITE_P(Limits, Space,
                         ::testing::Values(SpaceCase{"Leaves500", 500}, SpaceCase{"Leaves499", 499},
                                           SpaceCase{"LeavesNone", 0}, SpaceCase{"NeedsOneMore", -1}),
                         testnames::Printed());

// "abc\r\n" and the closing CR LF: offsets 0 to 6, the final LF at 6.
struct RefusedCase {
  const char* name;
  int pos;
  uint16_t removed;
  const char* with;
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class Refused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(Refused, EndsTheCommandAndKeepsTheText) {
  TextBuffer t("abc\r\n");
  t.engine().Marker[0] = t.At(6);  // on the final LF: put back in front of it
  const std::string before = t.Text();
  EXPECT_THROW(t.Replace(GetParam().pos, GetParam().removed, GetParam().with), norvile::AbandonCommand);
  EXPECT_EQ(t.Text(), before);
  EXPECT_TRUE(t.heard.empty());
  ASSERT_EQ(t.notices.size(), 1u);
  EXPECT_EQ(t.notices[0].notice, TextNotice::kRefusedChange);
  EXPECT_EQ(t.engine().Marker[0], t.At(5));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Refused,
    ::testing::Values(RefusedCase{"BeforeTheText", -1, 0, "x"}, RefusedCase{"OpeningAtTheFinalLf", 6, 0, "x"},
                      RefusedCase{"RemovingTheFinalCrLf", 5, 2, ""}, RefusedCase{"ShrinkingOverTheFinalCr", 3, 3, "x"},
                      RefusedCase{"ReplacingTheFinalCr", 5, 1, "x"}, RefusedCase{"OverwritingTheFinalLf", 6, 1, "x"},
                      RefusedCase{"BehindTheText", 9, 1, "x"}),
    testnames::Printed());

// The last line's store writes its CR over the final one: allowed.
TEST(Replace, TheFinalCrMayBeWrittenOver) {
  TextBuffer t("abc\r\n");
  t.Replace(5, 1, "xy\r");
  EXPECT_EQ(t.Text(), "abc\r\nxy\r\n");
}

TEST(Frame, TheHostsTextEndsWithAControlZ) {
  TextBuffer t("ab\r\n");
  Engine& e = t.engine();
  norvile::DropClosingCrLf(e);
  EXPECT_EQ(e.TextEnd, t.At(4));
  EXPECT_EQ(e.at(e.TextEnd), 0x1A);
  norvile::AddClosingCrLf(e);
  EXPECT_EQ(t.Text(), "ab\r\n\r\n");
  EXPECT_TRUE(t.heard.empty()) << "the frame is no change of the text";
}

}  // namespace
