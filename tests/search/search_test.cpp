// Find, find next and find and replace, run through their commands.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "editor/editing/line_buffer.h"
#include "engine/fixture.h"

namespace {

std::string Find(const std::string& what, const std::string& options) {
  return "^Q^F" + what + "<Enter>" + options + "<Enter>";
}
std::string Replace(const std::string& what, const std::string& with, const std::string& options) {
  return "^Q^A" + what + "<Enter>" + with + "<Enter>" + options + "<Enter>";
}

constexpr char kNotFound[] = "Search string not found. Press <ESC>";

// Where the cursor stands (as a text position) and what the status row
// shows once the keys are used up and the editor waits.
struct Outcome {
  int cursor = -1;
  std::string status;
  std::string text;
};

Outcome RunUntilWaiting(EditorFixture& f, const std::string& keys) {
  Outcome out;
  f.rig.Type(keys);
  f.rig.Then([&] {
    norvile::Engine& e = f.engine();
    out.cursor = norvile::CursorTextPos(e) - e.TextBase();
    out.status = f.Row(0);
    out.text = f.EngineText();
  });
  // The first Esc answers a message that waits for it, the second ends the
  // edit (it is left over when the first one does).
  EXPECT_EQ(f.Edit("<Esc><Esc>"), 1);
  return out;
}

struct FindCase {
  const char* name;
  const char* text;
  uint16_t cursor;
  std::string keys;
  int expected_cursor;
  bool not_found;
  uint16_t block_begin = 0, block_end = 0;
};

void PrintTo(const FindCase& c, std::ostream* os) { *os << c.name; }

class FindRequest : public ::testing::TestWithParam<FindCase> {};

TEST_P(FindRequest, PutsTheCursorAndReports) {
  const FindCase& c = GetParam();
  EditorFixture f(c.text);
  f.desc.d.CursorOffset = c.cursor;
  f.desc.d.BlockBegin = c.block_begin;
  f.desc.d.BlockEnd = c.block_end;
  const Outcome out = RunUntilWaiting(f, c.keys);
  EXPECT_EQ(out.cursor, c.expected_cursor);
  if (c.not_found) {
    EXPECT_EQ(out.status.substr(0, sizeof kNotFound - 1), kNotFound);
  } else {
    EXPECT_EQ(out.status.find("not found"), std::string::npos) << out.status;
  }
}

const std::string kTwelve = "a ab a ab a ab a ab a ab a ab a ab a ab a ab a ab a ab a ab a ab\r\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, FindRequest,
    ::testing::Values(
        // Plain finds, ^L and the not-found message.
        FindCase{"EndsAfterTheFirstMatch", "xab ab\r\n", 0, Find("ab", ""), 3, false},
        FindCase{"FindNextGoesOn", "xab ab\r\n", 0, Find("ab", "") + "^L", 6, false},
        FindCase{"NothingMoreLeavesTheCursor", "xab ab\r\n", 0, Find("ab", "") + "^L^L", 6, true},
        FindCase{"EnterRepeatsTheAnswers", "xab ab\r\n", 0, Find("ab", "") + "^Q^F<Enter><Enter>", 6, false},
        FindCase{"StartsAtTheCursor", "ab ab\r\n", 1, Find("ab", ""), 5, false},
        FindCase{"CaseCounts", "x aBc\r\n", 0, Find("ABC", ""), 0, true},
        // Whole words.
        FindCase{"WordNotInsideWords", "cab abc\r\n", 0, Find("ab", "W"), 0, true},
        FindCase{"WordInParentheses", "cab (ab)\r\n", 0, Find("ab", "W"), 7, false},
        FindCase{"WordAtTheTextStart", "ab cd\r\n", 0, Find("ab", "W"), 2, false},
        FindCase{"MatchBeforeTheClosingLineEnd", "cd ab", 0, Find("ab", "W"), 5, false},
        FindCase{"WordAfterALetterAtTheEnd", "cdab", 0, Find("ab", "W"), 0, true},
        // Ignoring case: only letters pair up.
        FindCase{"IgnoreCase", "x aBc\r\n", 0, Find("ABC", "U"), 5, false},
        FindCase{"BracketIsNoBrace", "a{b\r\n", 0, Find("[b", "U"), 0, true},
        // Sound-alike matching, whole words.
        FindCase{"SmithSmyth", "Smyth\r\n", 0, Find("Smith", "S"), 5, false},
        FindCase{"SmithSmythe", "Smythe\r\n", 0, Find("Smith", "S"), 6, false},
        FindCase{"SmithLowerCase", "smith\r\n", 0, Find("Smith", "S"), 5, false},
        FindCase{"SmithNotSmithers", "Smithers\r\n", 0, Find("Smith", "S"), 0, true},
        FindCase{"SmithNotXmith", "Xmith\r\n", 0, Find("Smith", "S"), 0, true},
        FindCase{"IraIraq", "to Iraq\r\n", 0, Find("Ira", "S"), 7, false},
        FindCase{"NewYorkHyphen", "New-York\r\n", 0, Find("New York", "S"), 8, false},
        FindCase{"NewYorkTwoBlanks", "New  York\r\n", 0, Find("New York", "S"), 9, false},
        // Backwards, counts and option letters.
        FindCase{"BackwardsNearestBefore", "ab ab ab\r\n", 5, Find("ab", "B"), 3, false},
        FindCase{"BackwardsNextRepeats", "ab ab ab\r\n", 5, Find("ab", "B") + "^L", 0, false},
        FindCase{"CountPastTheLastMatch", "ab ab\r\n", 1, Find("ab", "2"), 5, true},
        FindCase{"CountThree", "ab ab ab ab\r\n", 0, Find("ab", "3"), 8, false},
        FindCase{"CountZeroIsOne", "ab ab\r\n", 0, Find("ab", "0"), 2, false},
        FindCase{"CountOneIsOne", "ab ab\r\n", 0, Find("ab", "1"), 2, false},
        FindCase{"DigitsAnywhereLowerCaseLetter", kTwelve.c_str(), 0, Find("a", "1 2w"), 56, false},
        FindCase{"DigitsWithoutWord", kTwelve.c_str(), 0, Find("a", "12"), 28, false},
        // Over the whole text.
        FindCase{"GlobalEndsAfterTheLast", "ab x\r\nab\r\n", 7, Find("ab", "G"), 8, false},
        FindCase{"GlobalNothingGoesToTheStart", "abc\r\ndef\r\n", 6, Find("xyz", "G"), 0, false},
        FindCase{"GlobalBackwardsEndsOnTheFirst", "x ab ab\r\n", 0, Find("ab", "GB"), 2, false},
        // Inside the block.
        FindCase{"LocalFinds", "xx abc def yy\r\n", 13, Find("def", "L"), 10, false, 3, 10},
        FindCase{"LocalNotPastTheEnd", "xx abc def yy\r\n", 13, Find("def", "L"), 3, false, 3, 9},
        FindCase{"LocalBackwardsNotPastTheEnd", "xx abc def yy\r\n", 0, Find("def", "LB"), 9, false, 3, 9},
        FindCase{"LocalEmptyBlock", "xx abc def yy\r\n", 13, Find("abc", "L"), 3, false, 3, 3},
        FindCase{"LocalGlobal", "ab ab ab ab\r\n", 0, Find("ab", "LG") + "^Q^R" + Find("ab", "gl"), 8, false, 2, 9},
        FindCase{"LocalEdgesAreWordBounds", "xabx\r\n", 0, Find("ab", "WL"), 3, false, 1, 3},
        // The empty find text.
        FindCase{"EmptyMatchesAtTheCursor", "ab\r\ncd\r\n", 4, Find("", ""), 4, false},
        FindCase{"EmptyBeyondTheLineEnd", "ab\r\ncd\r\n", 0, "<End><Right><Right>" + Find("", ""), 2, false},
        FindCase{"FindNextFirstOfAll", "ab\r\ncd\r\n", 1, "^L", 1, false},
        FindCase{"EmptyGlobalEnds", "ab\r\ncd\r\n", 5, Find("", "G"), 0, false},
        FindCase{"EmptyLocalEnds", "ab\r\ncd\r\n", 0, Find("", "LB"), 5, false, 1, 5}),
    [](const auto& p) { return std::string(p.param.name); });

// The text is padded behind with lines of x so that `free` bytes are free
// while the edit runs (-1: do not pad).
struct ReplaceCase {
  const char* name;
  const char* text;
  std::string keys;
  const char* result;
  int free = -1;
  const char* status = nullptr;  // how the status row starts when the keys are used up
  uint16_t block_begin = 0, block_end = 0;
  uint16_t cursor = 0;
};

std::string Padding(int bytes) {
  std::string pad;
  while (bytes > 0) {
    const int line = bytes > 62 ? 60 : bytes - 2;
    if (line < 0) {
      pad += std::string(static_cast<size_t>(bytes), 'x');
      break;
    }
    pad += std::string(static_cast<size_t>(line), 'x') + "\r\n";
    bytes -= line + 2;
  }
  return pad;
}

void PrintTo(const ReplaceCase& c, std::ostream* os) { *os << c.name; }

class ReplaceRequest : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(ReplaceRequest, GivesTheText) {
  const ReplaceCase& c = GetParam();
  EditorFixture f(c.text, pc::Adapter::kEga, 3, 8192);
  std::string pad;
  if (c.free >= 0) {
    // During the edit the text has its closing CR LF: one byte more.
    const int room = f.desc.d.TextLimit - static_cast<int>(std::string(c.text).size()) - 1;
    pad = Padding(room - c.free);
    f.Load(c.text + pad);
  }
  f.desc.d.CursorOffset = c.cursor;
  f.desc.d.BlockBegin = c.block_begin;
  f.desc.d.BlockEnd = c.block_end;
  const Outcome out = RunUntilWaiting(f, c.keys);
  EXPECT_EQ(f.Text(), c.result + pad);
  if (c.status) {
    EXPECT_EQ(out.status.substr(0, std::string(c.status).size()), c.status);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReplaceRequest,
    ::testing::Values(
        // Three questions only: the inserted b's are never searched.
        ReplaceCase{"GlobalGoesOnBehind", "a a a\r\n", Replace("a", "bb", "G") + "yyy", "bb bb bb\r\n"},
        ReplaceCase{"GlobalGrowingMatch", "a a\r\n", Replace("a", "aa", "GN"), "aa aa\r\n"},
        ReplaceCase{"EmptyReplacementDeletes", "a-b-c\r\n", Replace("-", "", "G") + "yn", "ab-c\r\n"},
        ReplaceCase{"NoAskingReplacesTheNext", "a a\r\n", Replace("a", "b", "N"), "b a\r\n"},
        ReplaceCase{"GlobalNoAsking", "a a\r\na\r\n", Replace("a", "b", "GN"), "b b\r\nb\r\n"},
        ReplaceCase{"CountThree", "a a a a a\r\n", Replace("a", "b", "3") + "nyn", "a b a a a\r\n"},
        ReplaceCase{"OtherKeysDecline", "a a a\r\n", Replace("a", "b", "G") + "<Esc>N^Y", "a a b\r\n"},
        // Alt-P's scan code is 19h, ^Y: it must not answer the second match.
        ReplaceCase{"ExtendedKeyIsOneAnswer", "a a a\r\n", Replace("a", "b", "G") + "<Alt-P>ny", "a a b\r\n"},
        // Alt-Y's scan code is 15h, ^U.
        ReplaceCase{"ExtendedKeyIsNoInterrupt", "a a\r\n", Replace("a", "b", "G") + "<Alt-Y>y", "a b\r\n"},
        ReplaceCase{"InterruptKeepsTheEarlier", "a a a\r\n", Replace("a", "b", "G") + "y^U", "b a a\r\n", -1,
                    "*** INTERRUPTED. Press <ESC>"},
        ReplaceCase{"BackwardsFromTheEnd", "a1 a2 a3\r\n", Replace("a", "bb", "GB") + "ynn", "a1 a2 bb3\r\n"},
        ReplaceCase{"SoundAlikeWholeWords", "Smyth, Smithers and Smythe\r\n", Replace("Smith", "Jones", "SGN"),
                    "Jones, Smithers and Jones\r\n"},
        ReplaceCase{"LocalRangeGrows", "a a a a\r\n", Replace("a", "bb", "LN"), "a bb bb a\r\n", -1, nullptr, 2, 5},
        ReplaceCase{"FindNextReplacesAgain", "a a a\r\n", Replace("a", "b", "N") + "^L", "b b a\r\n"},
        ReplaceCase{"FindClearsTheReplaceFlag", "a a a\r\n", Replace("a", "b", "N") + Find("", "") + "^L", "b a a\r\n"},
        ReplaceCase{"EmptyFindInsertsAtTheCursor", "ab\r\n", Replace("", "X", "") + "y", "aXb\r\n", -1, nullptr, 0, 0,
                    1},
        // Typed-ahead keys: no cursor moves, several matches in one line.
        ReplaceCase{"NoAskingWithKeysWaiting", "a a a\r\nxa a\r\n", Replace("a", "xyz", "GN") + "<Home>",
                    "xyz xyz xyz\r\nxxyz xyz\r\n"},
        ReplaceCase{"LeavesNothingFree", "a\r\n", Replace("a", "bb", "N"), "bb\r\n", 1, "WARNING: 0 byte(s) left"},
        ReplaceCase{"OneByteTooMany", "a a\r\n", Replace("a", "bb", "GN"), "bb a\r\n", 1,
                    "ERROR: Out of space. Press <ESC>"}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace

namespace {

// The question: its attributes, and the hardware cursor staying four
// waits of 100 delay units on the match, then as long after the question.
TEST(ReplaceQuestion, ShowsTheMatchAndTheQuestionInTurn) {
  EditorFixture f("xx a\r\n");
  f.rig.Type(Replace("a", "b", ""));
  struct Sample {
    uint8_t row, col;
    uint64_t slept;
  };
  std::vector<Sample> samples;
  for (int i = 0; i < 9; ++i)
    f.rig.Then([&] {
      Sample s{};
      f.rig.pc().GetCursor(s.row, s.col);
      s.slept = f.rig.fe().slept_us;
      samples.push_back(s);
    });
  std::string question;
  std::vector<uint8_t> attrs;
  f.rig.Then([&] {
    question = f.Row(0);
    for (int c = 0; c < 15; ++c) attrs.push_back(f.Attr(0, c));
  });
  ASSERT_EQ(f.Edit("y<Esc>"), 1);
  EXPECT_EQ(f.Text(), "xx b\r\n");

  EXPECT_EQ(question.substr(0, 14), "Replace (Y/N):");  // rows come without trailing blanks
  const norvile::Engine& e = f.engine();
  const uint8_t hi = e.ActiveAttrs[norvile::kHighlight], normal = e.ActiveAttrs[norvile::kNormal];
  ASSERT_NE(hi, normal);
  const std::vector<uint8_t> expected_attrs = {hi, hi, hi, hi, hi, hi, hi, hi, hi, normal, hi, normal, hi, hi, hi};
  EXPECT_EQ(attrs, expected_attrs);

  ASSERT_EQ(samples.size(), 9u);
  for (size_t i = 0; i < samples.size(); ++i) {
    const bool on_match = (i / 4) % 2 == 0;
    EXPECT_EQ(samples[i].row, on_match ? 1 : 0) << i;
    EXPECT_EQ(samples[i].col, on_match ? 4 : 15) << i;
    EXPECT_EQ(samples[i].slept - samples[0].slept, i * 100 * 500) << i;
  }
}

// An answer that arrives during one of the waits is read before the next
// one, wherever in the flip it comes: the question waits no longer than
// the waits up to the answer's arrival.
TEST(ReplaceQuestion, TakesAnAnswerBeforeTheWaitAfterItCame) {
  struct Answer {
    int wait;  // during which wait of its question it arrives: 1 to 4 on the match, 5 to 8 after the
               // question, 9 to 12 on the match again
    const char* key;
  };
  const Answer answers[] = {{1, "y"}, {2, "n"}, {4, "y"}, {5, "<Esc>"}, {7, "y"}, {8, "y"}, {11, "^Y"}};
  EditorFixture f("a a a a a a a\r\n");
  f.rig.Type(Replace("a", "b", "G"));
  uint64_t waits = 0;
  for (const Answer& a : answers) {
    for (int i = 1; i < a.wait; ++i) f.rig.Then([] {});
    f.rig.Type(a.key);
    waits += static_cast<uint64_t>(a.wait);
  }
  ASSERT_EQ(f.Edit("<Esc>"), 1);
  EXPECT_EQ(f.Text(), "b a b a b b b\r\n");
  EXPECT_EQ(f.rig.fe().slept_us, waits * 100 * 500);
}

// Visiting a line loads and stores it, which may move its bytes: the match
// is then looked for again instead of being replaced where it no longer
// stands.
TEST(ReplaceMatch, LooksAgainWhenStoringTheLineMovedIt) {
  // Keys typed ahead would replace without visiting the lines: the end of
  // the edit comes later.
  // Trailing blanks go when the line is stored: "b " is no longer there,
  // and the line keeps its CR.
  EditorFixture f("ab  \r\ncd\r\n");
  f.desc.d.CursorOffset = 6;
  f.rig.Type(Replace("b ", "X", "GN"));
  ASSERT_EQ(f.Edit("<Esc>"), 1);
  EXPECT_EQ(f.Text(), "ab\r\ncd\r\n");

  // A line too long to edit is broken when loaded, moving what lies behind
  // the break by two bytes.
  const std::string long_line = std::string(260, 'x') + " foo\r\n";
  EditorFixture g(long_line + "end\r\n");
  g.desc.d.CursorOffset = static_cast<uint16_t>(long_line.size());
  g.rig.Type(Replace("foo", "bar", "GN"));
  ASSERT_EQ(g.Edit("<Esc><Esc>"), 1);  // the line-too-long message, then the end
  EXPECT_EQ(g.Text(), std::string(242, 'x') + "\r\n" + std::string(18, 'x') + " bar\r\nend\r\n");

  // The line of a replacement is tidied when the cursor leaves it for the
  // next match in the line below.
  EditorFixture h("xa\r\nya\r\n");
  h.rig.Type(Replace("a", "b ", "GN"));
  ASSERT_EQ(h.Edit("<Esc>"), 1);
  EXPECT_EQ(h.Text(), "xb\r\nyb\r\n");
}

}  // namespace
