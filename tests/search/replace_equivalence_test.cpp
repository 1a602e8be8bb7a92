// A replace without questions leaves out the drawing of matches that no
// picture shows. Run with a picture asked for at every match and with
// pictures asked for seldom or never, it must end with the same text,
// screen, cursor and status line, and every picture that could go out
// meanwhile must be one that the run with every match drawn shows too.
#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>

#include "editor/editing/line_buffer.h"
#include "engine/fixture.h"

namespace {

// Lines of words with many e's; every 9th line is long enough to scroll
// the window sideways, every 7th ends in blanks (the store drops them),
// every 5th holds a tab.
std::string Text(int lines) {
  static const char* words[] = {"every", "line", "here", "the", "text", "eel", "keeps", "memo", "seen"};
  std::string t;
  for (int i = 0; i < lines; ++i) {
    std::string line;
    const size_t length = i % 9 == 4 ? 150 : 20 + static_cast<size_t>(i * 7 % 45);
    for (int w = i; line.size() < length; ++w) line += std::string(line.empty() ? "" : " ") + words[w % 9];
    if (i % 5 == 2) line.insert(6, "\t");
    if (i % 7 == 3) line += "   ";
    t += line + "\r\n";
  }
  return t;
}

struct Case {
  const char* name;
  std::string text;
  std::string keys;  // up to and with the replace request
  uint16_t block_begin = 0, block_end = 0;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

std::string Replace(const std::string& what, const std::string& with, const std::string& options) {
  return "^Q^A" + what + "<Enter>" + with + "<Enter>" + options + "<Enter>";
}

struct Outcome {
  std::string text, screen;
  int cursor_row = -1, cursor_col = -1, text_cursor = -1;
  std::set<std::string> pictures;
};

std::string Picture(pc::Machine& m) {
  const uint8_t* page = m.VideoMemory(m.DisplaySegment());
  uint8_t row, col;
  m.GetCursor(row, col);
  return std::string(reinterpret_cast<const char*>(page), 4000) + char(row) + char(col);
}

Outcome RunWithPictures(const Case& c, int frame_every) {
  Outcome out;
  EditorFixture f(c.text);
  f.desc.d.BlockBegin = c.block_begin;
  f.desc.d.BlockEnd = c.block_end;
  f.rig.fe().frame_every = frame_every;
  f.rig.fe().on_frame = [&](pc::Machine& m) { out.pictures.insert(Picture(m)); };
  f.rig.Type(c.keys);
  f.rig.Then([&] {
    norvile::Engine& e = f.engine();
    out.text = f.EngineText();
    out.screen = Picture(f.rig.pc());
    out.text_cursor = norvile::CursorTextPos(e) - e.TextBase();
    uint8_t row, col;
    f.rig.pc().GetCursor(row, col);
    out.cursor_row = row;
    out.cursor_col = col;
  });
  f.Edit("<Esc><Esc>");
  return out;
}

class QuietReplace : public ::testing::TestWithParam<Case> {};

TEST_P(QuietReplace, EndsAsTheRunThatDrawsEveryMatch) {
  const Case& c = GetParam();
  const Outcome every = RunWithPictures(c, 1);
  ASSERT_FALSE(every.text.empty());
  EXPECT_NE(every.text, c.text + "\r\n") << "nothing was replaced";
  for (int frame_every : {0, 7}) {
    const Outcome seldom = RunWithPictures(c, frame_every);
    EXPECT_EQ(seldom.text, every.text) << "a picture every " << frame_every;
    EXPECT_EQ(seldom.screen, every.screen) << "a picture every " << frame_every;
    EXPECT_EQ(seldom.text_cursor, every.text_cursor) << "a picture every " << frame_every;
    EXPECT_EQ(seldom.cursor_row, every.cursor_row) << "a picture every " << frame_every;
    EXPECT_EQ(seldom.cursor_col, every.cursor_col) << "a picture every " << frame_every;
    int strange = 0;
    for (const std::string& p : seldom.pictures) strange += every.pictures.count(p) == 0;
    EXPECT_EQ(strange, 0) << "pictures the run with every match drawn never shows, a picture every " << frame_every;
  }
}

const std::string kLong = Text(60);
// Lines of 230 columns that a longer replacement takes past the line
// buffer's room part of the way along.
const std::string kNearlyFull = [] {
  std::string t;
  for (int i = 0; i < 30; ++i) t += std::string(200 + i % 3, 'a') + " every seen eel here keeps e\r\n";
  return t;
}();

// Both cases of a letter between each other.
const std::string kMixedCase = [] {
  std::string t;
  for (int i = 0; i < 40; ++i) t += std::string(i % 4 == 0 ? "eE " : "Ee ") + "seE every EEL keeps e thE end\r\n";
  return t;
}();

INSTANTIATE_TEST_SUITE_P(Cases, QuietReplace,
                         ::testing::Values(Case{"EveryEByO", kLong, Replace("e", "o", "GN")},
                                           Case{"LongerReplacement", kLong, Replace("e", "xyz", "GN")},
                                           Case{"ShorterReplacement", kLong, Replace("ee", "", "GN")},
                                           // A line that ends in a blank is tidied when it is stored.
                                           Case{"BlanksAtLinesEnds", kLong, Replace("e", " ", "GN")},
                                           Case{"IgnoringCaseWholeWords", kLong, Replace("EVERY", "each", "GNUW")},
                                           Case{"Backwards", kLong, "^Q^C" + Replace("e", "o", "GNB")},
                                           Case{"ACountFromTheMiddle", kLong, "^X^X^X^X" + Replace("e", "ee", "40N")},
                                           Case{"InTheBlock", kLong, Replace("e", "o", "LN"), 700, 2400},
                                           Case{"MatchesOnlyFarRight", kLong, Replace("keeps memo", "K", "GN")},
                                           Case{"AShortText", "ever\r\nseen\r\n", Replace("e", "o", "GN")},
                                           Case{"LinesGrowingPastTheirRoom", kNearlyFull, Replace("e", "xyz", "GN")},
                                           // One byte for one, the window scrolled sideways to each
                                           // match; and one byte in either case.
                                           Case{"OneByteFarRight", kNearlyFull, Replace("e", "o", "GN")},
                                           Case{"OneByteIgnoringCase", kMixedCase, Replace("e", "o", "GNU")}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
