// The screen writer under a real terminal emulator (libvterm): whatever the
// pictures and their order, what the emulator shows after each update is
// the picture asked for, with the cursor where it was asked to be.
#if __has_include(<vterm.h>)
#include <gtest/gtest.h>
#include <vterm.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/terminal/screen_writer.h"

#include <term.h>

namespace pc {
namespace {

// A picture is stored row by row, so the cell at (row, col) has index row * kCols + col: row 3,
// column 20 is 3 * 80 + 20 = 260. Its length must match the emulator's current number of rows,
// which differs from kRows after a Resize.
constexpr int kRows = 25, kCols = 80;
using Picture = std::vector<Look>;

// One terminfo entry and the looks its pictures may use. When colour is false, text_fg plays no
// part and both colours are -1, so bold and reverse tell the kinds of text apart instead.
struct TerminalKind {
  const char* term;
  bool colour;
  int text_fg;  // bright colours only where the terminal has 16
};

void PrintTo(const TerminalKind& k, std::ostream* os) { *os << k.term; }

class Emulated {
 public:
  // term_cols: the terminal's width, beyond the 80 columns drawn.
  explicit Emulated(const TerminalKind& kind, int term_cols = kCols) : kind_(kind) {
    int status = 0;
    if (setupterm(const_cast<char*>(kind.term), -1, &status) != 0) return;
    const TerminalCaps caps = TerminalCaps::FromTerminfo();
    // Writing the last cell would scroll such a terminal: it is never written.
    corner_unwritable_ = caps.am && !caps.xenl;
    writer_ = std::make_unique<ScreenWriter>(caps);
    writer_->SetSize(kRows, kCols, term_cols > kCols, false);
    vt_ = vterm_new(kRows, term_cols);
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_reset(screen_, 1);
  }
  ~Emulated() {
    if (vt_) vterm_free(vt_);
  }
  bool ready() const { return vt_ != nullptr; }

  // Shows pic with the cursor at (row, col); the bytes it took.
  size_t Show(const Picture& pic, int row, int col) {
    // A fresh string for each call makes the size count this update alone, which the
    // typed-character test depends on.
    std::string out;
    writer_->Update(pic, row, col, true, out);
    vterm_input_write(vt_, out.data(), out.size());
    last_ = out;
    return out.size();
  }
  const std::string& last() const { return last_; }

  // The terminal and the writer take another number of rows.
  void Resize(int rows) {
    rows_ = rows;
    vterm_set_size(vt_, rows, kCols);
    writer_->SetSize(rows, kCols, false, false);
  }
  // What the writer gives when the program leaves, then bytes of another
  // program.
  void Leave(const std::string& then) {
    std::string out;
    writer_->ResetRegion(out);
    out += then;
    vterm_input_write(vt_, out.data(), out.size());
  }
  // A cell's glyph and colours, to compare cells beyond the picture.
  std::string CellAt(int row, int col) const {
    VTermScreenCell cell;
    vterm_screen_get_cell(screen_, VTermPos{row, col}, &cell);
    return std::to_string(cell.chars[0]) + "/" + std::to_string(Colour(cell.fg)) + "/" +
           std::to_string(Colour(cell.bg));
  }
  char32_t Glyph(int row, int col) const {
    VTermScreenCell cell;
    vterm_screen_get_cell(screen_, VTermPos{row, col}, &cell);
    return cell.chars[0] ? cell.chars[0] : U' ';
  }

  // The first cell that differs from pic, as text; empty when none does.
  std::string Differs(const Picture& pic, int row, int col) const {
    for (int r = 0; r < rows_; ++r)
      for (int c = 0; c < kCols; ++c) {
        if (corner_unwritable_ && r == rows_ - 1 && c == kCols - 1) continue;
        const Look want = pic[static_cast<size_t>(r * kCols + c)];
        VTermScreenCell cell;
        vterm_screen_get_cell(screen_, VTermPos{r, c}, &cell);
        const char32_t glyph = cell.chars[0] ? cell.chars[0] : U' ';
        const bool ok = glyph == look::Glyph(want) && Colour(cell.fg) == (kind_.colour ? look::Fg(want) : -1) &&
                        Colour(cell.bg) == (kind_.colour ? look::Bg(want) : -1) &&
                        bool(cell.attrs.bold) == bool(look::Flags(want) & look::kBold) &&
                        bool(cell.attrs.underline) == bool(look::Flags(want) & look::kUnderline) &&
                        bool(cell.attrs.reverse) == bool(look::Flags(want) & look::kReverse) &&
                        bool(cell.attrs.blink) == bool(look::Flags(want) & look::kBlink);
        if (!ok)
          return "cell " + std::to_string(r) + "," + std::to_string(c) + " shows U+" +
                 std::to_string(static_cast<unsigned>(glyph)) + " fg " + std::to_string(Colour(cell.fg)) + " bg " +
                 std::to_string(Colour(cell.bg)) + ", wanted U+" + std::to_string(look::Glyph(want)) + " fg " +
                 std::to_string(look::Fg(want)) + " bg " + std::to_string(look::Bg(want));
      }
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    if (pos.row != row || pos.col != col)
      return "cursor at " + std::to_string(pos.row) + "," + std::to_string(pos.col) + ", wanted " +
             std::to_string(row) + "," + std::to_string(col);
    return {};
  }

 private:
  // Brings the emulator's colours to the numbers used in looks: -1 for a default colour, else the
  // palette index. A direct RGB colour gives -2, which equals no colour the painter uses and so
  // counts as a difference.
  static int Colour(const VTermColor& c) {
    if (VTERM_COLOR_IS_DEFAULT_FG(&c) || VTERM_COLOR_IS_DEFAULT_BG(&c)) return -1;
    return VTERM_COLOR_IS_INDEXED(&c) ? c.indexed.idx : -2;
  }

  TerminalKind kind_;
  std::unique_ptr<ScreenWriter> writer_;
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  std::string last_;
  int rows_ = kRows;
  bool corner_unwritable_ = false;
};

// An editor-like picture: a status row and text rows of words.
struct Painter {
  // These must come from the same TerminalKind as the Emulated, since Differs judges colours by
  // that kind. Where text_fg is 3, as for linux, Text and Status give the same look.
  bool colour;
  int text_fg;
  Look Text(char32_t g) const { return colour ? look::Make(g, text_fg, 0, 0) : look::Make(g, -1, -1, 0); }
  Look Status(char32_t g) const { return colour ? look::Make(g, 3, 0, 0) : look::Make(g, -1, -1, look::kBold); }
  Look Marked(char32_t g) const { return colour ? look::Make(g, 7, 4, 0) : look::Make(g, -1, -1, look::kReverse); }

  Picture Blank() const {
    Picture p(static_cast<size_t>(kRows * kCols), Text(U' '));
    for (int c = 0; c < kCols; ++c) p[static_cast<size_t>(c)] = Status(U' ');
    return p;
  }
  // Cuts the text at the right edge so that it cannot run into the next row: ten characters at
  // column 75 leave five. The row itself is not checked. The member pointer picks the look, such
  // as &Painter::Status.
  void Write(Picture& p, int row, int col, const std::u32string& s, Look (Painter::*how)(char32_t) const) const {
    for (size_t i = 0; i < s.size() && col + static_cast<int>(i) < kCols; ++i)
      p[static_cast<size_t>(row * kCols + col + static_cast<int>(i))] = (this->*how)(s[i]);
  }
  void Line(Picture& p, int row, const std::u32string& s) const {
    // Blanking the row first removes the end of a longer text that stood there before.
    for (int c = 0; c < kCols; ++c) p[static_cast<size_t>(row * kCols + c)] = Text(U' ');
    Write(p, row, 0, s, &Painter::Text);
  }
};

// Makes repeatable text from n alone, so equal numbers give equal rows and a scrolled window
// really holds moved lines. Words are added until there are at least 50 + n % 20 characters; the
// last adds at most a space and six letters, so the longest result is 69 - 1 + 7 = 75 and fits in
// 80 columns.
std::u32string Words(int n) {
  static const char32_t* words[] = {U"the", U"editor", U"keeps", U"every", U"line", U"here", U"memo", U"│═╬☺"};
  std::u32string s;
  unsigned seed = static_cast<unsigned>(n) * 2654435761u;
  while (s.size() < 50 + static_cast<size_t>(n % 20)) {
    seed = seed * 1103515245 + 12345;
    if (!s.empty()) s += U' ';
    // The higher bits choose the word, as the low bits of such a generator repeat quickly. For n =
    // 0 the first seed is 12345, which shifted by 16 gives 0, so the text begins with "the".
    s += words[(seed >> 16) % 8];
  }
  return s;
}

class ScreenWriterTest : public ::testing::TestWithParam<TerminalKind> {};

// The steps of an editing session, each a change of the picture and a
// cursor place.
TEST_P(ScreenWriterTest, EveryUpdateShowsThePictureAskedFor) {
  Emulated t(GetParam());
  if (!t.ready()) GTEST_SKIP() << "no terminfo entry for " << GetParam().term;
  const Painter pt{GetParam().colour, GetParam().text_fg};
  Picture pic = pt.Blank();
  std::vector<std::u32string> rows_text;
  for (int i = 0; i < 60; ++i) rows_text.push_back(Words(i));
  int top = 0;
  auto window = [&] {
    for (int r = 1; r < kRows; ++r) pt.Line(pic, r, rows_text[static_cast<size_t>(top + r - 1)]);
  };
  auto status = [&](int line, int col) {
    pt.Write(pic, 0, 0,
             U"      Line " + std::u32string(1, U'0' + line % 10) + U"    Col " + std::u32string(1, U'0' + col % 10) +
                 U"   Insert",
             &Painter::Status);
  };
  struct Step {
    const char* what;
    std::function<void(int&, int&)> change;  // changes pic; sets the cursor
  };
  const std::vector<Step> steps = {
      {"first picture", [&](int& r, int& c) { window(), status(1, 1), r = 1, c = 0; }},
      {"a character typed in the middle of a line",
       [&](int& r, int& c) {
         rows_text[0].insert(30, U"x");
         window(), status(1, 32), r = 1, c = 31;
       }},
      {"a character deleted", [&](int& r, int& c) { rows_text[0].erase(10, 1), window(), r = 1, c = 10; }},
      {"the window scrolled up by a line", [&](int& r, int& c) { ++top, window(), status(25, 1), r = 23, c = 0; }},
      {"and down again", [&](int& r, int& c) { --top, window(), status(2, 1), r = 2, c = 5; }},
      {"a page down", [&](int& r, int& c) { top += 23, window(), status(3, 1), r = 1, c = 0; }},
      {"a block marked over two rows_text and past their ends",
       [&](int& r, int& c) {
         for (int x = 20; x < kCols; ++x) pic[static_cast<size_t>(3 * kCols + x)] = pt.Marked(U' ');
         pt.Write(pic, 3, 20, rows_text[static_cast<size_t>(top + 2)].substr(20), &Painter::Marked);
         for (int x = 0; x < 10; ++x)
           pic[static_cast<size_t>(4 * kCols + x)] =
               pt.Marked(rows_text[static_cast<size_t>(top + 3)][static_cast<size_t>(x)]);
         r = 4, c = 10;
       }},
      {"the block hidden", [&](int& r, int& c) { window(), r = 4, c = 10; }},
      {"a line shortened, its tail erased",
       [&](int& r, int& c) { rows_text[static_cast<size_t>(top + 5)].resize(7), window(), r = 6, c = 7; }},
      {"the last column and the bottom-right cell written",
       [&](int& r, int& c) {
         pt.Write(pic, 0, 72, U" 6:33 pm", &Painter::Status);
         pt.Write(pic, 24, 70, U"0123456789", &Painter::Text);
         r = 24, c = 79;
       }},
      {"a message over the status row",
       [&](int& r, int& c) { pt.Write(pic, 0, 0, U"Save Changes? (y/n)", &Painter::Marked), r = 0, c = 19; }},
      {"rows_text inserted in the middle",
       [&](int& r, int& c) {
         rows_text.insert(rows_text.begin() + top + 4, {U"new one", U"new two"});
         window(), status(5, 1), r = 5, c = 0;
       }},
  };
  for (const Step& s : steps) {
    int row = 0, col = 0;
    s.change(row, col);
    t.Show(pic, row, col);
    EXPECT_EQ(t.Differs(pic, row, col), "") << s.what;
  }
}

// Random changes of every kind, many times over.
TEST_P(ScreenWriterTest, RandomChangesAreShownExactly) {
  Emulated t(GetParam());
  if (!t.ready()) GTEST_SKIP() << "no terminfo entry for " << GetParam().term;
  const Painter pt{GetParam().colour, GetParam().text_fg};
  std::mt19937 rng(7);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  Picture pic = pt.Blank();
  for (int r = 1; r < kRows; ++r) pt.Line(pic, r, Words(r));
  const Look looks[] = {pt.Text(U'a'), pt.Status(U'a'), pt.Marked(U'a')};
  for (int step = 0; step < 300; ++step) {
    switch (pick(6)) {
      case 0: {  // rows shifted up or down in a region down to the bottom
        const int top = 1 + pick(kRows - 2), k = 1 + pick(3);
        auto at = [&](int r) { return pic.begin() + r * kCols; };
        if (pick(2))
          std::copy(at(std::min(kRows, top + k)), at(kRows), at(top));
        else
          std::copy_backward(at(top), at(std::max(top, kRows - k)), at(kRows));
        for (int r = std::max(top, kRows - k); r < kRows; ++r) pt.Line(pic, r, Words(step + r));
        break;
      }
      case 1: {  // characters inserted or deleted within a row
        const int r = pick(kRows), c = pick(kCols - 1), k = 1 + pick(3);
        auto row = pic.begin() + r * kCols;
        if (pick(2)) {
          std::copy_backward(row + c, row + kCols - k, row + kCols);
          for (int i = 0; i < k; ++i) row[c + i] = pt.Text(static_cast<char32_t>('A' + pick(26)));
        } else {
          std::copy(row + c + k, row + kCols, row + c);
          for (int i = kCols - k; i < kCols; ++i) row[i] = pt.Text(U' ');
        }
        break;
      }
      case 2: {  // a span in another look
        const int r = pick(kRows), c = pick(kCols), n = 1 + pick(kCols - c);
        const Look base = looks[pick(3)];
        for (int i = 0; i < n; ++i) {
          Look& cell = pic[static_cast<size_t>(r * kCols + c + i)];
          cell = (base & ~0xFFFFu) | look::Glyph(cell);
        }
        break;
      }
      case 3:  // a row's tail blanked
        for (int r = pick(kRows), c = pick(kCols); c < kCols; ++c)
          pic[static_cast<size_t>(r * kCols + c)] = pt.Text(U' ');
        break;
      case 4:  // scattered cells
        for (int i = 0; i < 5; ++i)
          pic[static_cast<size_t>(pick(kRows * kCols))] = looks[pick(3)] - U'a' + static_cast<Look>(U'!' + pick(90));
        break;
      default:  // a new page
        for (int r = 1; r < kRows; ++r) pt.Line(pic, r, Words(step * 31 + r));
        break;
    }
    const int row = pick(kRows), col = pick(kCols);
    t.Show(pic, row, col);
    ASSERT_EQ(t.Differs(pic, row, col), "") << "step " << step;
  }
}

// A character typed into a line goes out as an insertion, in the pen the
// last update left: the rest of the line is not sent again.
TEST_P(ScreenWriterTest, ATypedCharacterIsInsertedNotRedrawn) {
  Emulated t(GetParam());
  if (!t.ready()) GTEST_SKIP() << "no terminfo entry for " << GetParam().term;
  if (!GetParam().colour) GTEST_SKIP() << GetParam().term << " cannot insert characters";
  const Painter pt{GetParam().colour, GetParam().text_fg};
  Picture pic = pt.Blank();
  for (int r = 1; r < kRows; ++r) pt.Line(pic, r, Words(r));
  // Puts the cursor where the letter will go, so that the second update needs no cursor move
  // before it.
  t.Show(pic, 1, 30);
  std::u32string line = Words(1);
  line.insert(30, U"x");
  pt.Line(pic, 1, line);
  t.Show(pic, 1, 31);
  EXPECT_EQ(t.Differs(pic, 1, 31), "");
  // An insert sequence such as ESC [ @ with the letter takes four bytes, so 8 leaves a little
  // room. Words(1) has at least 51 characters, so sending the tail from column 30 again would take
  // 21 or more.
  EXPECT_LE(t.last().size(), 8u) << t.last();
}

// The same in a terminal wider than the picture, whose cells beyond it
// stay as the first picture left them.
TEST_P(ScreenWriterTest, ATypedCharacterIsInsertedInAWiderTerminal) {
  constexpr int kWide = 100;
  Emulated t(GetParam(), kWide);
  if (!t.ready()) GTEST_SKIP() << "no terminfo entry for " << GetParam().term;
  if (!GetParam().colour) GTEST_SKIP() << GetParam().term << " cannot insert characters";
  const Painter pt{GetParam().colour, GetParam().text_fg};
  Picture pic = pt.Blank();
  for (int r = 1; r < kRows; ++r) pt.Line(pic, r, Words(r));
  t.Show(pic, 1, 30);
  const std::string beyond = t.CellAt(2, kCols);
  // A line whose end reaches the last column is redrawn, not shifted.
  for (int line = 1; line <= 2; ++line) {
    std::u32string text = line == 1 ? Words(1) : std::u32string(kCols, U'x');
    pt.Line(pic, line, text);
    t.Show(pic, line, 30);
    text.insert(30, U"y");
    pt.Line(pic, line, text);
    t.Show(pic, line, 31);
    EXPECT_EQ(t.Differs(pic, line, 31), "") << line;
    // Where erasing leaves the default colours, the text's blanks differ
    // from what lies beyond, and the line is redrawn instead.
    if (line == 1 && tigetflag(const_cast<char*>("bce")) > 0) {
      EXPECT_LE(t.last().size(), 8u) << t.last();
    }
    for (int c = kCols; c < kWide; ++c) EXPECT_EQ(t.CellAt(line, c), beyond) << line << "," << c;
  }
}

// Lines scrolled below a status row, before and after the terminal grew;
// when the program leaves, the whole screen scrolls again.
TEST_P(ScreenWriterTest, ScrollingBelowTheStatusRowAtAnySizeAndAfterward) {
  Emulated t(GetParam());
  if (!t.ready()) GTEST_SKIP() << "no terminfo entry for " << GetParam().term;
  const Painter pt{GetParam().colour, GetParam().text_fg};
  for (int rows : {kRows, 30}) {
    if (rows != kRows) t.Resize(rows);
    Picture pic(static_cast<size_t>(rows * kCols), pt.Text(U' '));
    pt.Write(pic, 0, 0, U"      Line 1", &Painter::Status);
    // After the first picture these move the text up a line, up again and back down, so both
    // scrolling directions are tried at each size.
    for (int top : {0, 1, 2, 1}) {
      for (int r = 1; r < rows; ++r) pt.Line(pic, r, Words(top + r));
      t.Show(pic, rows - 2, 3);
      ASSERT_EQ(t.Differs(pic, rows - 2, 3), "") << rows << " rows, top " << top;
    }
  }
  // Moves to the bottom row, counted from 1, and feeds a line. If the whole screen scrolls, row 0
  // takes the text of row 1, which is Words(2) because the last top was 1; otherwise column 6
  // would still show the L of "Line".
  t.Leave("\x1b[30;1H\n");
  EXPECT_EQ(t.Glyph(0, 6), Words(2)[6]);  // the status row went up too
}

INSTANTIATE_TEST_SUITE_P(Terminals, ScreenWriterTest,
                         ::testing::Values(TerminalKind{"xterm-256color", true, 11}, TerminalKind{"linux", true, 3},
                                           TerminalKind{"vt100", false, -1},
                                           // Wraps at once by its description, which the
                                           // emulator, like most terminals, does late.
                                           TerminalKind{"ansi", true, 3}),
                         [](const auto& kind) {
                           std::string n = kind.param.term;
                           for (char& c : n)
                             if (c == '-') c = '_';
                           return n;
                         });

}  // namespace
}  // namespace pc
#endif
