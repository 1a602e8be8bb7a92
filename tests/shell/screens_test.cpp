// The stored screens, the image decoder, the help viewer's paging and the
// display blanking around the copy to video memory.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/console.h"
#include "rig.h"
#include "shell/screen_images.h"
#include "shell/screens.h"

namespace {

using norvile::ScreenImage;

// The screen's characters back to UTF-8, for the glyphs the screens use.
std::string Utf8Row(const rig::Rig& r, int row) {
  // The keys are the screen's own byte codes (D5h is the box's upper left corner). A byte outside
  // the table is passed on as it is, which suits the plain ASCII text of the screens.
  static const std::map<uint8_t, std::string> glyphs = {
      {0xD5, "╒"}, {0xCD, "═"}, {0xB8, "╕"}, {0xB3, "│"}, {0xD4, "╘"}, {0xBE, "╛"}, {0xDA, "┌"}, {0xC4, "─"},
      {0xBF, "┐"}, {0xC0, "└"}, {0xD9, "┘"}, {0x18, "↑"}, {0x19, "↓"}, {0x1A, "→"}, {0x1B, "←"}, {0x11, "◄"}};
  std::string s;
  for (char ch : r.Row(row)) {
    auto it = glyphs.find(static_cast<uint8_t>(ch));
    s += it == glyphs.end() ? std::string(1, ch) : it->second;
  }
  return s;
}

// The order matters for reading a failure: the title comes first, then help pages 1 to 3.
std::vector<ScreenImage> AllImages() {
  return {norvile::TitleImage, norvile::HelpImages[0], norvile::HelpImages[1], norvile::HelpImages[2]};
}

// Every cell of the screen shown, in video memory order.
std::vector<uint16_t> ScreenCells(rig::Rig& r) {
  // Cell (row, col) lands at index row * 80 + col, 2000 cells in all, so the result can be
  // compared directly with a list of decoded cells.
  std::vector<uint16_t> cells;
  for (int row = 0; row < 25; ++row)
    for (int col = 0; col < 80; ++col) cells.push_back(r.pc().Cell(row, col));
  return cells;
}

// Walks the stored words without the decoder, so that a fault in the data shows apart from a fault
// in the decoding.
TEST(StoredImages, DescribeTheWholeScreenAndEndWithARun) {
  for (const ScreenImage& image : AllImages()) {
    size_t i = 0;
    int cells = 0;
    while (i < image.count) {
      uint16_t w = image.words[i++];
      // A word with its top five bits set opens a run: the low eleven bits are the length and the
      // next word is the cell to repeat. F803h 7020h stands for three cells of 7020h. Other words
      // are one cell each.
      if ((w & 0xF800) == 0xF800) {
        cells += w & 0x07FF;
        // Steps over the run's cell word. For a run header at index count - 1 this takes i to
        // count + 1, while a final literal would leave it at count; the check after the loop tells
        // the two apart by that.
        ++i;
      } else {
        ++cells;
      }
    }
    EXPECT_EQ(cells, 2000);
    EXPECT_EQ(i, image.count + 1u) << "the last item is a run whose cell lies behind the count";
  }
}

TEST(StoredImages, DecodeReadingExactlyOneWordBeyondTheCount) {
  rig::Rig r;
  // The screen functions are called directly here, without RunProgram, so the test does the
  // buffer's startup itself before the first image is shown.
  norvile::ScreenBufferStartup();
  for (const ScreenImage& image : AllImages()) {
    // A copy of exactly count + 1 words: a read past it is a heap overflow.
    std::vector<uint16_t> words(image.words, image.words + image.count + 1);
    norvile::ShowScreenImage(words.data(), image.count);
    // An undrawn cell reads 0 after decoding, so a nonzero value proves that the image covered it,
    // be it only with a coloured blank.
    for (uint16_t cell : ScreenCells(r)) ASSERT_NE(cell, 0) << "every cell of the stored screens is drawn";
    EXPECT_EQ(r.pc().Cell(24, 79), 0x0620);
    // Changes just the word behind the count. The last cell was a blank in attribute 06h; it must
    // now be an 'A' in 1Fh, which can come from nowhere but this word.
    words.back() = 0x1F41;
    norvile::ShowScreenImage(words.data(), image.count);
    EXPECT_EQ(r.pc().Cell(24, 79), 0x1F41) << "the final run takes its cell from behind the count";
  }
}

// The count may be one less than the number of words: a run that ends the image has its header
// inside the count and its cell just behind it.
struct DecodeCase {
  const char* what;
  std::vector<uint16_t> words;
  uint16_t count;
  std::vector<uint16_t> first_cells;  // all later cells are 0
};
void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.what; }

class Decoding : public ::testing::TestWithParam<DecodeCase> {};

// The title screen is shown first, so cells that the decoder fails to clear would show up as
// leftovers. The expected list is padded with zeros to 2000 cells, which also checks that nothing
// is written behind the last item.
TEST_P(Decoding, FillsTheScreenFromTheItems) {
  rig::Rig r;
  norvile::ScreenBufferStartup();
  norvile::ShowTitleScreen();  // something to clear
  std::vector<uint16_t> words = GetParam().words;
  norvile::ShowScreenImage(words.data(), GetParam().count);
  std::vector<uint16_t> expected = GetParam().first_cells;
  expected.resize(2000, 0);
  EXPECT_EQ(ScreenCells(r), expected);
}

// F800h is a run of no cells: it still uses up 0741h, so 0742h lands in the first cell. A run of
// the cell 07FAh moves on without writing, yet the same word as a literal is drawn. F941h alone
// would read as a run of 321 cells, so such a cell has to be stored as a run of one. FFFFh asks
// for 2047 cells, 47 more than the screen has.
INSTANTIATE_TEST_SUITE_P(
    Items, Decoding,
    ::testing::Values(
        DecodeCase{"CountZeroLeavesAnEmptyScreen", {0x0741}, 0, {}},
        DecodeCase{"RunOfZeroWritesNothingAndTakesTwoWords", {0xF800, 0x0741, 0x0742}, 3, {0x0742}},
        DecodeCase{"LiteralsAndARun", {0x0741, 0x1E42, 0xF803, 0x7020}, 3, {0x0741, 0x1E42, 0x7020, 0x7020, 0x7020}},
        DecodeCase{"SkipLeavesCellsEmpty", {0x0741, 0xF802, 0x07FA, 0x0742}, 4, {0x0741, 0, 0, 0x0742}},
        DecodeCase{"SkipCellAsALiteral", {0x07FA, 0x0741}, 2, {0x07FA, 0x0741}},
        DecodeCase{"HighAttributeAsARunOfOne", {0xF801, 0xF941, 0x0742}, 3, {0xF941, 0x0742}},
        DecodeCase{"RunPastTheScreenStopsAtItsEnd", {0xFFFF, 0x0741}, 1, std::vector<uint16_t>(2000, 0x0741)}),
    [](const auto& test) { return std::string(test.param.what); });

// Without a file name the program shows the title and ends with code 0, and the screen is examined
// after the run. The box is 48 columns wide, two corners and 46 bars, hence the right edge at
// column 47.
TEST(TitleScreen, ShowsTheBoxAndSyntaxInBrownAndYellow) {
  rig::Rig r;
  ASSERT_EQ(r.RunProgram({}), 0);
  EXPECT_EQ(
      Utf8Row(r, 0), "╒" + [] {
        std::string s;
        for (int i = 0; i < 46; ++i) s += "═";
        return s;
      }() + "╕");
  EXPECT_EQ(Utf8Row(r, 1), "│ NORVILE, version 1.0                         │");
  EXPECT_EQ(Utf8Row(r, 2), "│ Simple Editor for database memo files.       │");
  EXPECT_EQ(Utf8Row(r, 3).substr(0, 5), "│ F");
  EXPECT_EQ(r.pc().CharAt(3, 47), 0xB3);
  EXPECT_EQ(r.Row(6), "SYNTAX:");
  EXPECT_EQ(r.Row(7), "   NORVILE <filename.ext>");
  for (int row = 8; row < 25; ++row) EXPECT_EQ(r.Row(row), "");
  // The spots sit on both sides of a colour change: the blank at (1,1) is still brown and the text
  // from (1,2) yellow; "SYNTAX:" ends at column 6, and column 7 is brown again.
  struct Spot {
    int row, col;
    uint8_t attr;
  } spots[] = {{0, 0, 0x06}, {1, 1, 0x06}, {1, 2, 0x0E}, {3, 46, 0x0E}, {3, 47, 0x06},
               {6, 6, 0x0E}, {6, 7, 0x06}, {7, 3, 0x06}, {24, 79, 0x06}};
  for (const Spot& s : spots) EXPECT_EQ(r.pc().AttrAt(s.row, s.col), s.attr) << s.row << "," << s.col;
}

// Help page 1 as the user sees it, with a letter per cell for the role
// that decides its attribute.
// clang-format off
const char* const kPage1[25][2] = {
    {" EDITOR HELP                  COMMAND REFERENCE (1)",
     "TTTTTTTTTTTTTYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYY"},
    {"┌──────────────────────────────────────────────────────────────────────────────┐",
     "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF"},
    {"│                                                                              │",
     "F                                                                              F"},
    {"│   Cursor Movement:                                                           │",
     "F   HHHHHHHHHHHHHHHH                                                           F"},
    {"│      Ctrl-E or ↑     Move up                                                 │",
     "F      KKKKKKKKKKK     DDDDDDD                                                 F"},
    {"│      Ctrl-X or ↓     Move down                                               │",
     "F      KKKKKKKKKKK     DDDDDDDDD                                               F"},
    {"│      Ctrl-D or →     Move right          Ctrl-F or Ctrl→   Word right        │",
     "F      KKKKKKKKKKK     DDDDDDDDDD          KKKKKKKKKKKKKKK   DDDDDDDDDD        F"},
    {"│      Ctrl-S or ←     Move left           Ctrl-A or Ctrl←   Word left         │",
     "F      KKKKKKKKKKK     DDDDDDDDD           KKKKKKKKKKKKKKK   DDDDDDDDD         F"},
    {"│      Home            Beg. of line        Ctrl-Home         Top of screen     │",
     "F      KKKK            DDDDDDDDDDDD        KKKKKKKKK         DDDDDDDDDDDDD     F"},
    {"│      End             End  of line        Ctrl-End          End of screen     │",
     "F      KKK             DDDDDDDDDDDD        KKKKKKKK          DDDDDDDDDDDDD     F"},
    {"│      PgUp            Page up             Ctrl-PgUp         Top of file       │",
     "F      KKKK            DDDDDDD             KKKKKKKKK         DDDDDDDDDDD       F"},
    {"│      PgDn            Page down           Ctrl-PgDn         End of file       │",
     "F      KKKK            DDDDDDDDD           KKKKKKKKK         DDDDDDDDDDD       F"},
    {"│      Ctrl-W          Scroll up                                               │",
     "F      KKKKKK          DDDDDDDDD                                               F"},
    {"│      Ctrl-Z          Scroll down                                             │",
     "F      KKKKKK          DDDDDDDDDDD                                             F"},
    {"│                                                                              │",
     "F                                                                              F"},
    {"│      Ctrl-G or Del   Delete curr. char                                       │",
     "F      KKKKKKKKKKKKK   DDDDDDDDDDDDDDDDD                                       F"},
    {"│      Ctrl-H or ◄─    Delete prev. char                                       │",
     "F      KKKKKKKKKKKK    DDDDDDDDDDDDDDDDD                                       F"},
    {"│      Ctrl-T          Delete word                                             │",
     "F      KKKKKK          DDDDDDDDDDD                                             F"},
    {"│      Ctrl-Y          Delete line                                             │",
     "F      KKKKKK          DDDDDDDDDDD                                             F"},
    {"│      Ctrl-Q-Y        Delete end of line                                      │",
     "F      KKKKKKKK        DDDDDDDDDDDDDDDDDD                                      F"},
    {"│      Ctrl-Q-L        Restore line segment                                    │",
     "F      KKKKKKKK        DDDDDDDDDDDDDDDDDDDD                                    F"},
    {"│                                                                              │",
     "F                                                                              F"},
    {"└──────────────────────────────────────────────────────────────────────────────┘",
     "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF"},
    {"                Select previous or next screen with PgUp or PgDn",
     "YYYYYYYYYYYYYYYY"},
    {"                             Press ESC to exit", ""},
};
// clang-format on

uint8_t RoleAttr(char role) {
  // 'Y' falls through to 'F', as both have the same attribute. A blank in a role string takes the
  // default, 06h.
  switch (role) {
    case 'T': return 0x70;  // title bar
    case 'Y':               // page title, and the blanks before the paging hint
    case 'F': return 0x0E;  // frame
    case 'H': return 0x09;  // section heading
    case 'D': return 0x04;  // description
    default: return 0x06;   // key names and every other cell
  }
}

// The rig's rows come without their trailing blanks, so a drawn row has to lose its own before the
// two are compared.
std::string RightTrimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

TEST(HelpPages, FirstPageMatchesItsDrawingTextAndRoles) {
  rig::Rig r;
  norvile::ScreenBufferStartup();
  norvile::ShowScreenImage(norvile::HelpImages[0].words, norvile::HelpImages[0].count);
  for (int row = 0; row < 25; ++row) {
    EXPECT_EQ(Utf8Row(r, row), RightTrimmed(kPage1[row][0])) << "row " << row;
    // The roles are kept apart from the text because a frame glyph takes several bytes in UTF-8,
    // so an index into the text is no column. In the role string one letter is one cell; a short
    // string is filled up to 80 with blanks, which stand for 06h.
    std::string roles = kPage1[row][1];
    roles.resize(80, ' ');
    for (int col = 0; col < 80; ++col)
      ASSERT_EQ(r.pc().AttrAt(row, col), RoleAttr(roles[col])) << "row " << row << ", column " << col;
  }
}

TEST(HelpPages, OtherPagesShareTheFrameAndColourTheirRoles) {
  rig::Rig r;
  norvile::ScreenBufferStartup();
  // Pages are numbered from 1 as in their titles, so page 2 is HelpImages[1].
  struct Spot {
    int page, row, col;
    std::string text;
    uint8_t attr;
  } spots[] = {
      {2, 0, 30, "COMMAND REFERENCE (2)", 0x0E},
      {2, 3, 7, "Block Commands:", 0x09},
      {2, 19, 10, "Ctrl-K-0 .. Ctrl-K-3", 0x06},
      {2, 6, 36, "Mark current word as block", 0x04},
      {3, 0, 30, "COMMAND REFERENCE (3)", 0x0E},
      {3, 3, 7, "FIND and REPLACE:", 0x09},
      {3, 16, 7, "Exit Commands:", 0x09},
      {3, 19, 10, "Ctrl-K-D or Esc", 0x06},
      {3, 19, 36, "Exit editor (optional save)", 0x04},
  };
  for (const Spot& s : spots) {
    const ScreenImage& page = norvile::HelpImages[s.page - 1];
    norvile::ShowScreenImage(page.words, page.count);
    // Takes the raw row, not its UTF-8 form: with one byte per cell the column can be used as an
    // index.
    EXPECT_EQ(r.Row(s.row).substr(static_cast<size_t>(s.col), s.text.size()), s.text);
    for (size_t i = 0; i < s.text.size(); ++i)
      EXPECT_EQ(r.pc().AttrAt(s.row, s.col + static_cast<int>(i)), s.attr) << s.text;
    // These rows hold the frame, blank lines and key hints, the same on the other pages as in the
    // drawing of page 1.
    for (int row : {1, 2, 21, 22, 23, 24}) EXPECT_EQ(Utf8Row(r, row), RightTrimmed(kPage1[row][0]));
    EXPECT_EQ(r.Row(0).substr(0, 13), " EDITOR HELP ");
    EXPECT_EQ(r.pc().AttrAt(0, 12), 0x70);
  }
}

// Which page the help viewer shows, from its title row.
int PageShown(const rig::Rig& r) {
  // The text searched for is 19 characters long, so the page's digit stands at at + 19. Returns 0
  // when no help page is shown; a page number of two digits would be misread.
  std::string row = r.Row(0);
  size_t at = row.find("COMMAND REFERENCE (");
  return at == std::string::npos ? 0 : row[at + 19] - '0';
}

// Type and Then only queue keys and checks; they take place in order inside RunProgram, so the
// list of pages is compared after it.
TEST(HelpViewer, PagesWrapAndTheLastPageIsRememberedAcrossF1) {
  rig::Rig r;
  r.WriteFile("memo.txt", "one\r\ntwo\r\n");
  std::vector<int> pages;
  auto note = [&] { pages.push_back(PageShown(r)); };
  r.Type("<F1>");
  r.Then([&] {
    note();
    EXPECT_EQ(r.Row(0).substr(72), "12/22/26");
    EXPECT_EQ(r.pc().AttrAt(0, 72), 0x0E) << "the date in the colour set's normal attribute";
    uint8_t row, col;
    r.pc().GetCursor(row, col);
    EXPECT_EQ(row, 26) << "the cursor is off the screen";
  });
  // From page 1 this goes to 2 and 3, wraps forward to 1, then wraps back to 3. Page 3 is thus the
  // one to be found again when F1 reopens the viewer.
  for (const char* key : {"<PgDn>", "<PgDn>", "<PgDn>", "<PgUp>"}) {
    r.Type(key);
    r.Then(note);
  }
  r.Type("<Esc>");
  r.Then([&] { EXPECT_EQ(r.Row(1), "one") << "the editor repainted its text"; });
  r.Type("<F1>");
  r.Then(note);
  r.Type("<F1>");  // F1 leaves the viewer too
  r.Then([&] { EXPECT_EQ(r.Row(2), "two"); });
  r.Type("<Esc>");
  EXPECT_EQ(r.RunProgram({"memo.txt"}), 0);
  EXPECT_EQ(pages, (std::vector<int>{1, 2, 3, 1, 3, 3}));
}

TEST(HelpViewer, OtherKeysRedrawTheSamePageAndTheDate) {
  rig::Rig r;
  r.WriteFile("memo.txt", "one\r\n");
  // Overwrites the characters of all 2000 cells, at the even offsets, and leaves the attributes.
  // It also moves the clock to another day, so a viewer that ignores the key, or keeps the old
  // date, is found out.
  auto scribble = [&] {
    uint8_t* mem = r.pc().VideoMemory(pc::kColourSegment);
    for (int i = 0; i < 4000; i += 2) mem[i] = 'x';
    r.fe().now.day = 23;
  };
  std::string expected_top;
  r.Type("<F1><PgDn>");
  r.Then([&] {
    // Has to be read before the scribble, which would replace the row with x's. Only its first 72
    // columns are compared later, since the date behind them changes.
    expected_top = r.Row(0);
    scribble();
  });
  for (const char* key : {"a", "<Enter>", "<F2>", "<Left>"}) {
    r.Type(key);
    // The key is captured by value because the check runs after this loop has ended; a reference
    // to it would dangle by then.
    r.Then([&, key] {
      EXPECT_EQ(PageShown(r), 2) << key;
      EXPECT_EQ(r.Row(0).substr(0, 72), expected_top.substr(0, 72)) << key;
      EXPECT_EQ(r.Row(0).substr(72), "12/23/26") << key;
      EXPECT_EQ(r.Row(3), "\xB3      Block Commands:" + std::string(57, ' ') + "\xB3") << key;
      // Spoils the screen again, so that the next key has to bring about a redraw of its own.
      scribble();
    });
  }
  // The first Esc leaves the viewer, the second the editor; the text is unchanged, so no save
  // question needs an answer.
  r.Type("<Esc><Esc>");
  EXPECT_EQ(r.RunProgram({"memo.txt"}), 0);
}

struct DisplayCase {
  const char* what;
  pc::Adapter adapter;
  uint16_t segment;
  std::vector<uint8_t> mode_control_writes;
};
void PrintTo(const DisplayCase& c, std::ostream* os) { *os << c.what; }

class Blanking : public ::testing::TestWithParam<DisplayCase> {};

// The two values differ in bit 3, which enables the picture in the colour adapter's mode control
// register at 3D8h: 25h switches it off, 2Dh on again. For monochrome displays the expected list
// is empty, so a write to any port fails the test.
TEST_P(Blanking, ColourDisplayIsSwitchedOffForTheCopy) {
  rig::Rig r(GetParam().adapter);
  ASSERT_EQ(r.RunProgram({}), 0);
  std::vector<uint8_t> writes;
  for (const auto& w : r.pc().port_writes()) {
    EXPECT_EQ(w.port, 0x3D8);
    writes.push_back(w.value);
  }
  EXPECT_EQ(writes, GetParam().mode_control_writes);
  // Video memory holds the character and then its attribute. The box's corner in brown shows that
  // the copy reached the segment of this adapter.
  const uint8_t* mem = r.pc().VideoMemory(GetParam().segment);
  EXPECT_EQ(mem[0], 0xD5);
  EXPECT_EQ(mem[1], 0x06);
}

INSTANTIATE_TEST_SUITE_P(
    Adapters, Blanking,
    ::testing::Values(DisplayCase{"Colour", pc::Adapter::kEga, pc::kColourSegment, {0x25, 0x2D}},
                      DisplayCase{"FirstColourAdapter", pc::Adapter::kCga, pc::kColourSegment, {0x25, 0x2D}},
                      DisplayCase{"Monochrome", pc::Adapter::kMda, pc::kMonoSegment, {}},
                      DisplayCase{"MonochromeEga", pc::Adapter::kEgaMono, pc::kMonoSegment, {}}),
    [](const auto& test) { return std::string(test.param.what); });

}  // namespace
