// The title screen and the help pages as the user sees them, coded into
// their stored form while the program is compiled.
#include "shell/screen_images.h"

#include <array>
#include <cstddef>
#include <string_view>

#include "shell/screens.h"

namespace norvile {
namespace {

constexpr int kRows = kScreenRows;
constexpr int kCols = kScreenColumns;

using Rows = std::array<std::string_view, kRows>;
using Grid = std::array<std::array<uint8_t, kCols>, kRows>;
using Cells = std::array<uint16_t, kScreenCells>;

// ---------------------------------------------------------------------------
// The screens. Each row is written from column 0 and padded with blanks;
// rows left out are blank.

constexpr Rows kTitleText = {
    "╒══════════════════════════════════════════════╕",
    "│ NORVILE, version 1.0                         │",
    "│ Simple Editor for database memo files.       │",
    "│ F1 in the editor shows the command keys.     │",
    "╘══════════════════════════════════════════════╛",
    "",
    "SYNTAX:",
    "   NORVILE <filename.ext>",
};

// Rows that the three help pages share.
constexpr std::string_view kFrameTop =
    "┌──────────────────────────────────────────────────────────────────────────────┐";
// The bars stand in columns 0 and 79. Body rows written out in full repeat them there, since
// HelpAttributes colours those two columns as frame and looks for text only between them.
constexpr std::string_view kFrameSide =
    "│                                                                              │";
constexpr std::string_view kFrameBottom =
    "└──────────────────────────────────────────────────────────────────────────────┘";
// The 16 leading blanks fill columns 0 to 15, which HelpAttributes colours apart from the hint;
// change the indent and that range together.
constexpr std::string_view kFooterPaging = "                Select previous or next screen with PgUp or PgDn";
constexpr std::string_view kFooterEsc = "                             Press ESC to exit";

// Position decides colour here. HelpAttributes expects the title in row 0, the frame in rows 1 and
// 22, commands in rows 3 to 20 and the paging hint in row 23. Keys must begin at columns 7 and 43
// and descriptions at 23 and 61, as kTwoColumns says. A row moved or indented differently still
// compiles but gets the wrong colours.
constexpr Rows kHelp1Text = {
    " EDITOR HELP                  COMMAND REFERENCE (1)",
    kFrameTop,
    kFrameSide,
    "│   Cursor Movement:                                                           │",
    "│      Ctrl-E or ↑     Move up                                                 │",
    "│      Ctrl-X or ↓     Move down                                               │",
    "│      Ctrl-D or →     Move right          Ctrl-F or Ctrl→   Word right        │",
    "│      Ctrl-S or ←     Move left           Ctrl-A or Ctrl←   Word left         │",
    "│      Home            Beg. of line        Ctrl-Home         Top of screen     │",
    "│      End             End  of line        Ctrl-End          End of screen     │",
    "│      PgUp            Page up             Ctrl-PgUp         Top of file       │",
    "│      PgDn            Page down           Ctrl-PgDn         End of file       │",
    "│      Ctrl-W          Scroll up                                               │",
    "│      Ctrl-Z          Scroll down                                             │",
    "│                                                                              │",
    "│      Ctrl-G or Del   Delete curr. char                                       │",
    "│      Ctrl-H or ◄─    Delete prev. char                                       │",
    "│      Ctrl-T          Delete word                                             │",
    "│      Ctrl-Y          Delete line                                             │",
    "│      Ctrl-Q-Y        Delete end of line                                      │",
    "│      Ctrl-Q-L        Restore line segment                                    │",
    kFrameSide,
    kFrameBottom,
    kFooterPaging,
    kFooterEsc,
};

// One column of commands: keys begin at column 10 and descriptions at 36, as in kOneColumn. The
// heading begins at column 7, left of the keys, and that alone makes it a heading.
constexpr Rows kHelp2Text = {
    " EDITOR HELP                  COMMAND REFERENCE (2)",
    kFrameTop,
    kFrameSide,
    "│      Block Commands:                                                         │",
    "│         Ctrl-K-B                  Begin block                                │",
    "│         Ctrl-K-K                  End block                                  │",
    "│         Ctrl-K-T                  Mark current word as block                 │",
    "│         Ctrl-K-C                  Copy block                                 │",
    "│         Ctrl-K-V                  Move block                                 │",
    "│         Ctrl-K-H                  Hide block                                 │",
    "│                                                                              │",
    "│         Ctrl-K-R                  Read block from file                       │",
    "│         Ctrl-K-W                  Write block to file                        │",
    "│         Ctrl-K-Y                  Delete block                               │",
    "│         Ctrl-K-P                  Print block                                │",
    "│                                                                              │",
    "│         Ctrl-Q-B                  Move to top of block                       │",
    "│         Ctrl-Q-K                  Move to bottom of block                    │",
    "│                                                                              │",
    "│         Ctrl-K-0 .. Ctrl-K-3      Set marker 0..3                            │",
    "│         Ctrl-Q-0 .. Ctrl-Q-3      Jump to marker 0..3                        │",
    kFrameSide,
    kFrameBottom,
    kFooterPaging,
    kFooterEsc,
};

constexpr Rows kHelp3Text = {
    " EDITOR HELP                  COMMAND REFERENCE (3)",
    kFrameTop,
    kFrameSide,
    "│      FIND and REPLACE:                                                       │",
    "│         Ctrl-Q-F                  Find                                       │",
    "│         Ctrl-Q-A                  Find and replace                           │",
    "│         Ctrl-L                    Find next                                  │",
    "│                                                                              │",
    "│      Toggle and Insert:                                                      │",
    "│         Ctrl-V or Ins             Toggle insert mode                         │",
    "│         Ctrl-O-I                  Toggle autoindent mode                     │",
    "│         Ctrl-O-T                  Toggle fixed tabs                          │",
    "│         Ctrl-N                    Insert new line                            │",
    "│         Ctrl-P                    Insert control char                        │",
    "│         Ctrl-I or Tab             Insert tab char                            │",
    "│                                                                              │",
    "│      Exit Commands:                                                          │",
    "│         F1                        EDITOR HELP                                │",
    "│         Ctrl-RETURN               Save and Resume editing                    │",
    "│         Ctrl-K-D or Esc           Exit editor (optional save)                │",
    "│         Ctrl-K-X or Alt-X         Save and Exit editor                       │",
    kFrameSide,
    kFrameBottom,
    kFooterPaging,
    kFooterEsc,
};

// ---------------------------------------------------------------------------
// Attributes by role. Everything stands on black except the help title bar.

constexpr uint8_t kRed = 0x04;
constexpr uint8_t kBrown = 0x06;
constexpr uint8_t kLightBlue = 0x09;
constexpr uint8_t kYellow = 0x0E;
constexpr uint8_t kBlackOnGrey = 0x70;

// Where the fields of a help page's body begin: key, description, and on
// a page with two columns of commands key and description again. A row
// whose text begins left of the first field is a section heading.
struct HelpLayout {
  // Columns count characters from 0 with the frame's bar as column 0. Each field reaches to the
  // next start, the last one to the bar on the right.
  int starts[4];
  int fields;
};
constexpr HelpLayout kTwoColumns = {{7, 23, 43, 61}, 4};
// The two zeros are never read, because fields stops the loop in HelpAttributes after the second
// start.
constexpr HelpLayout kOneColumn = {{10, 36, 0, 0}, 2};

// ---------------------------------------------------------------------------
// From the readable rows to cells.

// Code page 437 for the characters beyond ASCII that the screens use.
struct Glyph {
  char32_t unicode;
  uint8_t cp437;
};
// Only characters beyond ASCII need an entry. The arrows have codes below 20h, which are control
// codes in ASCII but pictures in a screen cell.
constexpr Glyph kGlyphs[] = {
    {U'╒', 0xD5}, {U'═', 0xCD}, {U'╕', 0xB8}, {U'│', 0xB3}, {U'╘', 0xD4}, {U'╛', 0xBE}, {U'┌', 0xDA}, {U'─', 0xC4},
    {U'┐', 0xBF}, {U'└', 0xC0}, {U'┘', 0xD9}, {U'↑', 0x18}, {U'↓', 0x19}, {U'→', 0x1A}, {U'←', 0x1B}, {U'◄', 0x11},
};

// One character of UTF-8 text at s[i] as a CP437 byte; i moves past it.
// A character without a place in the table stops the compilation.
constexpr uint8_t NextGlyph(std::string_view s, size_t& i) {
  const auto byte = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
  const uint8_t lead = byte(i);
  // ASCII characters have the same value in code page 437, so they skip the table.
  if (lead < 0x80) {
    ++i;
    return lead;
  }
  // Two and three byte forms cover the characters in kGlyphs; a four byte lead gives 0 and is
  // refused below.
  size_t length = (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : 0;
  // A throw reached during constant evaluation is a compile error, so a bad screen text never gets
  // into the program.
  if (length == 0 || i + length > s.size()) throw "screen text: not UTF-8";
  // The lead byte gives its low 5 or 4 bits and each later byte 6 more. For '│', bytes E2 94 82:
  // 2, then 2 << 6 | 14h = 94h, then 94h << 6 | 2 = 2502h, which the table turns into B3h.
  char32_t unicode = lead & (length == 2 ? 0x1F : 0x0F);
  for (size_t k = 1; k < length; ++k) unicode = unicode << 6 | (byte(i + k) & 0x3F);
  i += length;
  for (const Glyph& g : kGlyphs)
    if (g.unicode == unicode) return g.cp437;
  throw "screen text: character not in the glyph table";
}

// Decodes the rows into one byte per cell. The column c counts characters while i counts bytes, as
// a box character takes three bytes in the source but one cell on the screen.
constexpr Grid Characters(const Rows& rows) {
  Grid g{};
  for (int r = 0; r < kRows; ++r) {
    g[r].fill(' ');
    int c = 0;
    for (size_t i = 0; i < rows[r].size(); ++c) {
      // Tested before the write, so exactly kCols characters fit and one more stops the
      // compilation.
      if (c == kCols) throw "screen text: row wider than the screen";
      g[r][c] = NextGlyph(rows[r], i);
    }
  }
  return g;
}

// Works by fixed positions and does not look at the text: the box's inner text in rows 1 to 3 and
// the heading in row 6 must stay where kTitleText has them.
constexpr Grid TitleAttributes() {
  Grid a{};
  for (int r = 0; r < kRows; ++r) a[r].fill(kBrown);
  for (int r = 1; r <= 3; ++r)  // the text inside the box
    for (int c = 2; c <= 46; ++c) a[r][c] = kYellow;
  for (int c = 0; c <= 6; ++c) a[6][c] = kYellow;  // "SYNTAX:"
  return a;
}

// Gives the text in columns from to to - 1 of a row, from its first to its
// last non-blank cell (blanks inside included), the attribute.
constexpr void MarkText(const Grid& text, Grid& a, int row, int from, int to, uint8_t attr) {
  // first stays -1 when the range is blank, and then nothing is coloured.
  int first = -1, last = -1;
  for (int c = from; c < to; ++c)
    if (text[row][c] != ' ') {
      if (first < 0) first = c;
      last = c;
    }
  for (int c = first; first >= 0 && c <= last; ++c) a[row][c] = attr;
}

// Colours a help page in layers, later ones over earlier: brown everywhere, then title bar and
// frame, then the fields found in the text. The text must be the decoded grid, because the columns
// are cell positions.
constexpr Grid HelpAttributes(const Grid& text, const HelpLayout& layout) {
  Grid a{};
  for (int r = 0; r < kRows; ++r) a[r].fill(kBrown);
  for (int c = 0; c <= 12; ++c) a[0][c] = kBlackOnGrey;  // " EDITOR HELP "
  for (int c = 13; c <= 50; ++c) a[0][c] = kYellow;      // the page title
  a[1].fill(kYellow);
  a[22].fill(kYellow);
  for (int r = 2; r <= 21; ++r) a[r][0] = a[r][kCols - 1] = kYellow;
  // Blanks look alike in either colour on black, but the attribute is part of the stored cell.
  // These 16 therefore become a run of their own, apart from the brown cells after them.
  for (int c = 0; c <= 15; ++c) a[23][c] = kYellow;  // the blanks before the paging hint
  for (int r = 3; r <= 20; ++r) {
    // Begins at 1 to pass the frame's bar. An empty row ends with first at kCols - 1, is no
    // heading, and has no field to mark.
    int first = 1;
    while (first < kCols - 1 && text[r][first] == ' ') ++first;
    if (first < layout.starts[0]) {
      MarkText(text, a, r, 1, kCols - 1, kLightBlue);
      continue;
    }
    for (int f = 0; f < layout.fields; ++f) {
      // Even fields are keys in brown, odd ones descriptions in red. "Move right" on the first
      // page lies in the field from 23 to 42 and turns red only in columns 23 to 32.
      const int to = f + 1 < layout.fields ? layout.starts[f + 1] : kCols - 1;
      MarkText(text, a, r, layout.starts[f], to, f % 2 ? kRed : kBrown);
    }
  }
  return a;
}

// Packs the attribute into the high byte and the character into the low byte: a yellow 'N' is
// 0E4Eh, a brown blank 0620h. Rows follow each other without a gap, so a run may go on from one
// row into the next.
constexpr Cells Compose(const Grid& text, const Grid& attr) {
  Cells cells{};
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) cells[r * kCols + c] = static_cast<uint16_t>(attr[r][c] << 8 | text[r][c]);
  return cells;
}

// ---------------------------------------------------------------------------
// The coder. Three or more equal cells become a run (two words), fewer stay
// literals; a cell that would read as a marker is always a run. The last
// cells of the screen are always a run, so that every image ends with one.

constexpr uint16_t kMaxRun = 0x07FF;

constexpr bool IsMarker(uint16_t w) { return (w & kMarkerMask) == kMarkerMask; }

// Hands the coded words to emit one by one, in screen order. CodedLength and Coded both go through
// it, so the length counted and the words stored cannot differ.
template <typename Emit>
constexpr void Code(const Cells& cells, Emit emit) {
  for (int i = 0; i < kScreenCells;) {
    const uint16_t cell = cells[i];
    // A run stops at kMaxRun, since its length shares a word with the marker bits; equal cells
    // beyond that start a new run. The title's blank tail, 55 cells of row 7 and 17 whole rows, is
    // 1415 cells and fits in one.
    int n = 1;
    while (i + n < kScreenCells && cells[i + n] == cell && n < kMaxRun) ++n;
    const bool last = i + n == kScreenCells;
    if (cell == kSkipCell) {
      // A run of this cell would read as a skip.
      if (last) throw "screen image: cannot end with the skip cell";
      // Written singly however many there are, which costs space but keeps their meaning.
      for (int k = 0; k < n; ++k) emit(cell);
    } else if (n >= 3 || last || IsMarker(cell)) {
      // Marker and length first, then the cell to repeat. A lone cell that has all the marker bits
      // set also comes here, as a run of 1, because as a literal it would be taken for a length.
      emit(static_cast<uint16_t>(kMarkerMask | n));
      emit(cell);
    } else {
      for (int k = 0; k < n; ++k) emit(cell);
    }
    i += n;
  }
}

// First pass: only counts the words, so that the result can be the array size in the second pass.
constexpr size_t CodedLength(const Cells& cells) {
  size_t n = 0;
  Code(cells, [&](uint16_t) { ++n; });
  return n;
}

// Second pass: N must be CodedLength of the same cells. A smaller N would write past the array,
// which constant evaluation refuses; a larger one would leave zero words at the end.
template <size_t N>
constexpr std::array<uint16_t, N> Coded(const Cells& cells) {
  std::array<uint16_t, N> words{};
  size_t k = 0;
  Code(cells, [&](uint16_t w) { words[k++] = w; });
  return words;
}

// Cells that the counted words of an image describe, when the image ends
// with a run; -1 otherwise.
template <size_t N>
constexpr int DescribedCells(const std::array<uint16_t, N>& words) {
  // The count leaves out the last word, the cell that the final run repeats. The loop thus ends on
  // that run's marker and still steps over its cell.
  const size_t count = N - 1;
  size_t i = 0;
  int cells = 0;
  while (i < count) {
    const uint16_t w = words[i++];
    if (IsMarker(w)) {
      cells += w & kMaxRun;
      ++i;
    } else {
      ++cells;
    }
  }
  // After a final run i has passed the uncounted word and equals N. After a final literal it would
  // stop at N - 1, and the result is -1.
  return i == N ? cells : -1;
}

constexpr Grid kTitleGlyphs = Characters(kTitleText);
constexpr Grid kHelp1Glyphs = Characters(kHelp1Text);
constexpr Grid kHelp2Glyphs = Characters(kHelp2Text);
constexpr Grid kHelp3Glyphs = Characters(kHelp3Text);

constexpr Cells kTitleCells = Compose(kTitleGlyphs, TitleAttributes());
constexpr Cells kHelp1Cells = Compose(kHelp1Glyphs, HelpAttributes(kHelp1Glyphs, kTwoColumns));
constexpr Cells kHelp2Cells = Compose(kHelp2Glyphs, HelpAttributes(kHelp2Glyphs, kOneColumn));
constexpr Cells kHelp3Cells = Compose(kHelp3Glyphs, HelpAttributes(kHelp3Glyphs, kOneColumn));

// Each image is sized and coded from the same cells. These arrays need static storage, as ImageOf
// keeps only a pointer to their words.
constexpr auto kTitleWords = Coded<CodedLength(kTitleCells)>(kTitleCells);
constexpr auto kHelp1Words = Coded<CodedLength(kHelp1Cells)>(kHelp1Cells);
constexpr auto kHelp2Words = Coded<CodedLength(kHelp2Cells)>(kHelp2Cells);
constexpr auto kHelp3Words = Coded<CodedLength(kHelp3Cells)>(kHelp3Cells);

// The compiler reads each coded image back: it must fill the screen exactly and end with a run, or
// the build stops.
static_assert(DescribedCells(kTitleWords) == kScreenCells);
static_assert(DescribedCells(kHelp1Words) == kScreenCells);
static_assert(DescribedCells(kHelp2Words) == kScreenCells);
static_assert(DescribedCells(kHelp3Words) == kScreenCells);

template <size_t N>
constexpr ScreenImage ImageOf(const std::array<uint16_t, N>& words) {
  return {words.data(), static_cast<uint16_t>(N - 1)};
}

}  // namespace

const ScreenImage TitleImage = ImageOf(kTitleWords);
// In page order, so index 0 is the page titled (1).
const ScreenImage HelpImages[3] = {ImageOf(kHelp1Words), ImageOf(kHelp2Words), ImageOf(kHelp3Words)};

}  // namespace norvile
