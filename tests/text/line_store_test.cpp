// The line buffer's load and store on the text layer alone: what a line
// gives back when it is stored, how a change moves what lies behind it,
// and the replacement in a loaded line.
#include <gtest/gtest.h>

#include <cstring>

#include "case_names.h"
#include "editor/text/line_store.h"
#include "text/text_buffer.h"
#include "text_coords_print.h"

namespace {

using norvile::Engine;
using textbuf::TextBuffer;

// Loads the first line, stores it unchanged, and compares the text.
struct RoundTrip {
  const char* name;
  std::string text;
  std::string stored;  // the text after the store, closing CR LF included
  bool unix_text = false;
};

void PrintTo(const RoundTrip& c, std::ostream* os) { *os << c.name; }

class LoadAndStore : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(LoadAndStore, GiveTheLineBackTidied) {
  const RoundTrip& c = GetParam();
  TextBuffer t(c.text);
  Engine& e = t.engine();
  if (c.unix_text) e.d.EditOptions |= norvile::OptUnixText;
  e.Marker[0] = e.TextEnd - 1;  // the final CR
  bool shown_otherwise;
  ASSERT_TRUE(norvile::ReadLine(e, shown_otherwise));
  norvile::StoreLine(e);
  EXPECT_EQ(t.Text(), c.stored);
  EXPECT_EQ(e.Marker[0], e.TextEnd - 1) << "a position behind the line moves with it";
  EXPECT_FALSE(e.LineState & norvile::kLineLoaded);
  EXPECT_LE(t.heard.size(), 1u) << "one change for the whole line";
}

INSTANTIATE_TEST_SUITE_P(
    Lines, LoadAndStore,
    ::testing::Values(RoundTrip{"Plain", "abc\r\nnext\r\n", "abc\r\nnext\r\n\r\n"},
                      RoundTrip{"Tabs", "a\tb\t\tc\r\n", "a\tb\t\tc\r\n\r\n"},
                      RoundTrip{"TrailingBlanksDropped", "abc   \r\n", "abc\r\n\r\n"},
                      RoundTrip{"BareLfGainsCr", "abc\nnext\r\n", "abc\r\nnext\r\n\r\n"},
                      RoundTrip{"NulDropped", std::string("a\0b\r\n", 5), "ab\r\n\r\n"},
                      RoundTrip{"EmptyLastLine", "", "\r\n"},
                      RoundTrip{"UnixKeepsBlanksAndBareLf", "abc  \nnext\r\n", "abc  \nnext\r\n\r\n", true}),
    testnames::Printed());

TEST(LineStore, AChangedLineMovesWhatLiesBehindIt) {
  TextBuffer t("one\r\ntwo\r\n");
  Engine& e = t.engine();
  e.Marker[0] = t.At(5);
  bool shown_otherwise;
  ASSERT_TRUE(norvile::ReadLine(e, shown_otherwise));
  std::memcpy(e.Line + 4, "\tx", 2);  // "one" + TAB + x, the TAB spread to column 9
  std::memset(e.Line + 5, 0, 4);
  e.Line[9] = 'x';
  e.LineBlockBegin = norvile::LineCol(9);
  norvile::StoreLine(e);
  EXPECT_EQ(t.Text(), "one\tx\r\ntwo\r\n\r\n");
  EXPECT_EQ(e.Marker[0], t.At(7));
  EXPECT_EQ(e.BlockBegin, t.At(4)) << "the bound on the x, a column behind the fillers";
  ASSERT_EQ(t.heard.size(), 1u);
  EXPECT_EQ(t.heard[0].removed, "one\r");
  EXPECT_EQ(t.heard[0].inserted, "one\tx\r");
}

// The too long line, loaded as far as the buffer goes: broken by the
// caller, or in Unix text mode left alone.
TEST(LineStore, ALineTooLongIsToBeBrokenButInUnixTextMode) {
  const std::string line = std::string(249, 'a') + "\r\n";
  for (bool unix_text : {false, true}) {
    TextBuffer t(line);
    Engine& e = t.engine();
    if (unix_text) e.d.EditOptions |= norvile::OptUnixText;
    bool shown_otherwise;
    EXPECT_EQ(norvile::ReadLine(e, shown_otherwise), unix_text);
    EXPECT_TRUE(e.LineTooLong);
    EXPECT_EQ(t.Text(), line + "\r\n");
  }
}

// A replacement in a loaded, unchanged line leaves the text and the line
// buffer as a store, a replacement and a fresh load would.
TEST(LineStore, AReplacementInAnUnchangedLineChangesTextAndBufferAlike) {
  TextBuffer t("one two three\r\nnext\r\n");
  Engine& e = t.engine();
  e.BlockBegin = e.BlockEnd = t.At(21);  // no bound in the line: it loads as it stands
  bool shown_otherwise;
  ASSERT_TRUE(norvile::ReadLine(e, shown_otherwise));
  const auto* with = reinterpret_cast<const uint8_t*>("2");
  ASSERT_TRUE(norvile::CanReplaceInUnchangedLine(e, t.At(4), t.At(7), 1));
  norvile::ReplaceInUnchangedLine(e, t.At(4), t.At(7), with, 1);
  EXPECT_EQ(t.Text(), "one 2 three\r\nnext\r\n\r\n");
  const std::string buffer(reinterpret_cast<const char*>(e.Line + 1), norvile::kLineColumns);
  ASSERT_TRUE(norvile::ReadLine(e, shown_otherwise));
  EXPECT_EQ(buffer, std::string(reinterpret_cast<const char*>(e.Line + 1), norvile::kLineColumns));
  EXPECT_EQ(t.heard.size(), 1u);
}

}  // namespace
