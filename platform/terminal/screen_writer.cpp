#include "platform/terminal/screen_writer.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <tuple>

#include <term.h>

namespace pc {
namespace {

using look::Bg;
using look::Fg;
using look::Flags;
using look::Glyph;

// Delays ("$<5>") matter only to real serial terminals; they are left out.
std::string WithoutPadding(std::string s) {
  for (size_t at; (at = s.find("$<")) != std::string::npos;) {
    const size_t end = s.find('>', at);
    if (end == std::string::npos) break;
    s.erase(at, end - at + 1);
  }
  return s;
}

void AppendNumber(std::string& out, int n) {
  char digits[12];
  int len = 0;
  do {
    digits[len++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0);
  while (len > 0) out += digits[--len];
}

bool IsBlank(Look l) { return Glyph(l) == U' ' && Flags(l) == 0; }

std::string Times(const std::string& s, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

constexpr int kMaxShift = 8;  // characters inserted or deleted at once

}  // namespace

std::string Capability(const char* name) {
  char* s = tigetstr(name);
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return {};
  return WithoutPadding(s);
}

// The strings are read from the slots term.h names: a lookup by name costs
// a hash and a search of the extended names each.
TerminalCaps TerminalCaps::FromTerminfo() {
  TerminalCaps c;
  const std::pair<std::string*, const char*> strings[] = {
      {&c.cr, carriage_return},
      {&c.home, cursor_home},
      {&c.clear, clear_screen},
      {&c.el, clr_eol},
      {&c.cuu1, cursor_up},
      {&c.cud1, cursor_down},
      {&c.cub1, cursor_left},
      {&c.cuf1, cursor_right},
      {&c.ich1, insert_character},
      {&c.dch1, delete_character},
      {&c.il1, insert_line},
      {&c.dl1, delete_line},
      {&c.sc, save_cursor},
      {&c.rc, restore_cursor},
      {&c.sgr0, exit_attribute_mode},
      {&c.bold, enter_bold_mode},
      {&c.blink, enter_blink_mode},
      {&c.rev, enter_reverse_mode},
      {&c.smul, enter_underline_mode},
      {&c.civis, cursor_invisible},
      {&c.cnorm, cursor_normal},
      {&c.cup, cursor_address},
      {&c.vpa, row_address},
      {&c.hpa, column_address},
      {&c.cuu, parm_up_cursor},
      {&c.cud, parm_down_cursor},
      {&c.cuf, parm_right_cursor},
      {&c.cub, parm_left_cursor},
      {&c.ich, parm_ich},
      {&c.dch, parm_dch},
      {&c.il, parm_insert_line},
      {&c.dl, parm_delete_line},
      {&c.setaf, set_a_foreground},
      {&c.setab, set_a_background},
      {&c.csr, change_scroll_region},
      {&c.ind, scroll_forward},
      {&c.bel, bell},
  };
  for (const auto& [field, s] : strings)
    if (s != nullptr && s != reinterpret_cast<const char*>(-1)) *field = WithoutPadding(s);
  c.bce = back_color_erase > 0;
  c.am = auto_right_margin > 0;
  c.xenl = eat_newline_glitch > 0;
  c.colours = std::max(0, static_cast<int>(max_colors));
  return c;
}

// Output in the making: the bytes, where the cursor and the pen stand after
// them, and the places where the cursor stood (so that a save there and a
// restore at the end can replace the last move).
struct ScreenWriter::Emitter {
  struct Mark {
    size_t offset;
    State st;
  };
  State st;
  std::string out;
  std::vector<Mark> marks;  // only where the cursor is to end up
  // Rows whose cells beyond the drawn part were erased, with their look.
  std::vector<std::pair<int, Look>> erased_beyond;
  int end_row = -1, end_col = -1;

  void Note() {
    if (st.col_known && st.row == end_row && st.col == end_col) marks.push_back({out.size(), st});
  }
  // A continuation to try out: where this one stands, nothing written yet.
  Emitter Fork() const {
    Emitter e;
    e.st = st;
    e.end_row = end_row;
    e.end_col = end_col;
    return e;
  }
  // A place in the output to come back to, dropping what follows it.
  struct Point {
    size_t out, marks, erased_beyond;
    State st;
  };
  Point Here() const { return {out.size(), marks.size(), erased_beyond.size(), st}; }
  void Back(const Point& p) {
    out.resize(p.out);
    marks.resize(p.marks);
    erased_beyond.resize(p.erased_beyond);
    st = p.st;
  }
  // A continuation from p instead.
  Emitter ForkAt(const Point& p) const {
    Emitter e = Fork();
    e.st = p.st;
    return e;
  }
  void Join(Emitter&& part) {
    for (const Mark& m : part.marks) marks.push_back({m.offset + out.size(), m.st});
    erased_beyond.insert(erased_beyond.end(), part.erased_beyond.begin(), part.erased_beyond.end());
    out += part.out;
    st = part.st;
  }
};

namespace {
using RowCells = std::array<Look, 512>;
}  // namespace

ScreenWriter::ParamCap ScreenWriter::FormOf(const std::string& cap) {
  ParamCap f;
  f.text = cap;
  std::string_view s = cap;
  if (!s.starts_with("\x1b[")) return f;
  s.remove_prefix(2);
  if (s.starts_with("%i")) {
    f.add = 1;
    s.remove_prefix(2);
  }
  if (!s.starts_with("%p1%d")) return f;
  s.remove_prefix(5);
  if (s.starts_with(";%p2%d")) {
    f.two = true;
    s.remove_prefix(6);
  }
  if (s.size() != 1 || s[0] < '@' || s[0] > '~') return f;
  f.final = s[0];
  f.simple = true;
  return f;
}

ScreenWriter::ScreenWriter(const TerminalCaps& caps, const Charset& charset)
    : caps_(caps),
      cup_(FormOf(caps.cup)),
      vpa_(FormOf(caps.vpa)),
      hpa_(FormOf(caps.hpa)),
      cuu_(FormOf(caps.cuu)),
      cud_(FormOf(caps.cud)),
      cuf_(FormOf(caps.cuf)),
      cub_(FormOf(caps.cub)),
      ich_(FormOf(caps.ich)),
      dch_(FormOf(caps.dch)),
      il_(FormOf(caps.il)),
      dl_(FormOf(caps.dl)),
      setaf_(FormOf(caps.setaf)),
      setab_(FormOf(caps.setab)),
      csr_(FormOf(caps.csr)),
      charset_(charset) {
  // Terminals of the ECMA-48 kind take several SGR parameters in one
  // sequence; that is checked on the terminal's own strings.
  auto expands = [&](const ParamCap& cap, int n, const char* want) { return !cap.empty() && Param(cap, n) == want; };
  auto plain = [](const std::string& cap, const char* want) { return cap.empty() || cap == want; };
  ansi_sgr_ = expands(setaf_, 1, "\x1b[31m") && expands(setab_, 1, "\x1b[41m") &&
              (caps_.colours < 16 || expands(setaf_, 9, "\x1b[91m")) &&
              (caps_.colours < 256 || expands(setaf_, 100, "\x1b[38;5;100m")) &&
              (caps_.sgr0.find("\x1b[m") != std::string::npos || caps_.sgr0.find("\x1b[0m") != std::string::npos) &&
              plain(caps_.bold, "\x1b[1m") && plain(caps_.rev, "\x1b[7m") && plain(caps_.smul, "\x1b[4m") &&
              plain(caps_.blink, "\x1b[5m");
  // The other ways forward take at least this (a plain form at least
  // ESC [ and its final).
  shortest_forward_ = SIZE_MAX;
  for (const ParamCap* p : {&cup_, &cuf_, &hpa_})
    if (!p->empty()) shortest_forward_ = std::min<size_t>(shortest_forward_, p->simple ? 3 : 1);
  if (!caps_.cuf1.empty()) shortest_forward_ = std::min(shortest_forward_, caps_.cuf1.size());
  SetSize(25, 80, false, false);
}

void ScreenWriter::SetSize(int rows, int cols, bool wider, bool taller) {
  rows_ = std::clamp(rows, 1, 255);
  cols_ = std::clamp(cols, 1, static_cast<int>(RowCells().size()) - 1);
  wider_ = wider;
  taller_ = taller;
  shown_.assign(static_cast<size_t>(rows_ * cols_), look::Make(U' ', -1, -1, 0));
  beyond_.assign(static_cast<size_t>(rows_), kUnknownLook);
  known_ = false;
}

std::string ScreenWriter::Param(const ParamCap& f, int a, int b) const {
  if (f.empty()) return {};
  if (f.simple) {
    // A parameter of 1 is the default and may be left out: ESC [ @ inserts
    // one character, ESC [ r H goes to the start of row r. A scrolling
    // region's default bottom is the screen's: ESC [ t r.
    std::string s = "\x1b[";
    const bool region = f.final == 'r' && f.two;
    if (a + f.add != 1 || (f.two && !region)) AppendNumber(s, a + f.add);
    if (f.two && !(f.final == 'H' && b + f.add == 1) && !(region && b == rows_ - 1 && !taller_)) {
      s += ';';
      AppendNumber(s, b + f.add);
    }
    s += f.final;
    return s;
  }
  const char* r = tiparm(f.text.c_str(), a, b);
  return r ? WithoutPadding(r) : std::string();
}

// What erasing leaves: blanks in the pen's colours (the terminal's default
// colours without bce). The pen has no styles when the writer erases.
Look ScreenWriter::Erased(const Pen& pen) const {
  return caps_.bce && pen.known ? look::Make(U' ', pen.fg, pen.bg, 0) : look::Make(U' ', -1, -1, 0);
}

// --- Cursor ------------------------------------------------------------------

// A move is the shortest of several ways (the first of equal ones): their
// lengths are compared before any is written, and only the chosen one is.
size_t ScreenWriter::ParamLength(const ParamCap& f, int a, int b) const {
  if (f.empty()) return 0;
  if (!f.simple) return Param(f, a, b).size();
  auto digits = [](int n) {
    size_t len = 1;
    for (; n >= 10; n /= 10) ++len;
    return len;
  };
  // As Param writes it.
  size_t len = 3;
  const bool region = f.final == 'r' && f.two;
  if (a + f.add != 1 || (f.two && !region)) len += digits(a + f.add);
  if (f.two && !(f.final == 'H' && b + f.add == 1) && !(region && b == rows_ - 1 && !taller_))
    len += 1 + digits(b + f.add);
  return len;
}

void ScreenWriter::Step::Keep(Kind k, const std::string* t, const ParamCap* p, int n, size_t len) {
  if (kind != kNone && len >= length) return;
  kind = k;
  times = t;
  param = p;
  count = n;
  length = len;
}

void ScreenWriter::AppendStep(std::string& out, const Step& step) const {
  switch (step.kind) {
    case Step::kTimes:
      for (int i = 0; i < step.count; ++i) out += *step.times;
      break;
    case Step::kParam: out += Param(*step.param, step.count); break;
    case Step::kText: out += step.text; break;
    default: break;
  }
}

ScreenWriter::Step ScreenWriter::RowStep(int from, int to, int region_top) const {
  Step best;
  if (from == to) {
    best.kind = Step::kEmpty;
    return best;
  }
  const int n = std::abs(to - from);
  if (to > from) {
    if (!caps_.cud1.empty() && n <= 8) best.Keep(Step::kTimes, &caps_.cud1, nullptr, n, caps_.cud1.size() * n);
    if (!cud_.empty()) best.Keep(Step::kParam, nullptr, &cud_, n, ParamLength(cud_, n));
  } else if (from < region_top || to >= region_top) {
    // Moving up stops at the top of a scrolling region the cursor is in.
    if (!caps_.cuu1.empty() && n <= 8) best.Keep(Step::kTimes, &caps_.cuu1, nullptr, n, caps_.cuu1.size() * n);
    if (!cuu_.empty()) best.Keep(Step::kParam, nullptr, &cuu_, n, ParamLength(cuu_, n));
  }
  if (!vpa_.empty()) best.Keep(Step::kParam, nullptr, &vpa_, to, ParamLength(vpa_, to));
  return best;
}

std::optional<std::string> ScreenWriter::RowMove(int from, int to, int region_top) const {
  const Step step = RowStep(from, to, region_top);
  if (step.kind == Step::kNone) return std::nullopt;
  std::string s;
  AppendStep(s, step);
  return s;
}

namespace {
// Whether the pen draws cell as it is.
bool Draws(bool known, int fg, int bg, unsigned flags, Look cell) {
  return known && Fg(cell) == fg && Bg(cell) == bg && Flags(cell) == flags;
}
}  // namespace

ScreenWriter::Step ScreenWriter::ColStep(int from, int to, const Look* cells, const Pen& pen) const {
  Step best;
  if (from == to) {
    best.kind = Step::kEmpty;
    return best;
  }
  const int n = std::abs(to - from);
  if (to > from) {
    if (!caps_.cuf1.empty() && n <= 4) best.Keep(Step::kTimes, &caps_.cuf1, nullptr, n, caps_.cuf1.size() * n);
    if (!cuf_.empty()) best.Keep(Step::kParam, nullptr, &cuf_, n, ParamLength(cuf_, n));
    // The cells in between written again, when the pen shows them as
    // they are (each in a byte at least: not tried when that is no
    // shorter).
    if (cells && to < cols_ && n <= 8 && (best.kind == Step::kNone || static_cast<size_t>(n) < best.length)) {
      std::string again;
      bool ok = true;
      for (int c = from; c < to && ok; ++c) {
        ok = Draws(pen.known, pen.fg, pen.bg, pen.flags, cells[c]);
        charset_.Append(again, Glyph(cells[c]));
      }
      if (ok && (best.kind == Step::kNone || again.size() < best.length)) {
        best.Keep(Step::kText, nullptr, nullptr, 0, again.size());
        best.text = std::move(again);
      }
    }
  } else {
    if (!caps_.cub1.empty() && n <= 8) best.Keep(Step::kTimes, &caps_.cub1, nullptr, n, caps_.cub1.size() * n);
    if (!cub_.empty()) best.Keep(Step::kParam, nullptr, &cub_, n, ParamLength(cub_, n));
  }
  if (!hpa_.empty()) best.Keep(Step::kParam, nullptr, &hpa_, to, ParamLength(hpa_, to));
  return best;
}

std::string ScreenWriter::MoveString(const State& st, int row, int col, const Look* cells) const {
  std::string out;
  AppendMove(out, st, row, col, cells);
  return out;
}

void ScreenWriter::AppendMove(std::string& out, const State& st, int row, int col, const Look* cells) const {
  if (st.col_known && st.row == row && st.col == col) return;
  if (st.row == kRowUnknown) {
    out += Param(cup_, row, col);
    return;
  }
  enum { kNone, kCup, kHome, kRowThenCol, kFromStart } way = kNone;
  size_t best = 0;
  auto keep = [&](decltype(way) w, size_t len) {
    if (way != kNone && len >= best) return;
    way = w;
    best = len;
  };
  if (!cup_.empty()) keep(kCup, ParamLength(cup_, row, col));
  if (row == 0 && col == 0 && !caps_.home.empty()) keep(kHome, caps_.home.size());
  const Step rows = RowStep(st.row, row, st.region_top);
  Step cols, from_start;
  if (rows.kind != Step::kNone) {
    // A way is looked at only while what it begins with is shorter than
    // the best so far.
    if (st.col_known && st.col <= cols_ && (way == kNone || rows.length < best)) {
      cols = ColStep(st.col, col, cells, st.pen);
      if (cols.kind != Step::kNone) keep(kRowThenCol, rows.length + cols.length);
    }
    if (!caps_.cr.empty() && (way == kNone || caps_.cr.size() + rows.length < best)) {
      from_start = ColStep(0, col, cells, st.pen);
      if (from_start.kind != Step::kNone) keep(kFromStart, caps_.cr.size() + rows.length + from_start.length);
    }
  }
  switch (way) {
    case kCup: out += Param(cup_, row, col); break;
    case kHome: out += caps_.home; break;
    case kRowThenCol:
      AppendStep(out, rows);
      AppendStep(out, cols);
      break;
    case kFromStart:
      out += caps_.cr;
      AppendStep(out, rows);
      AppendStep(out, from_start);
      break;
    case kNone: break;
  }
}

void ScreenWriter::MoveTo(Emitter& em, int row, int col, const Look* cells) const {
  State& st = em.st;
  if (st.col_known && st.row == row && st.col == col) return;
  // A step or two forward over ASCII cells that the pen draws: AppendMove
  // would write them again too, as the shortest way.
  const int n = col - st.col;
  bool again = cells && st.col_known && st.row == row && n > 0 && static_cast<size_t>(n) < shortest_forward_ &&
               n <= 8 && col < cols_;
  for (int c = st.col; c < col && again; ++c)
    again = Glyph(cells[c]) < 0x80 && Draws(st.pen.known, st.pen.fg, st.pen.bg, st.pen.flags, cells[c]);
  if (again) {
    for (int c = st.col; c < col; ++c) em.out += static_cast<char>(Glyph(cells[c]));
  } else {
    AppendMove(em.out, em.st, row, col, cells);
  }
  em.st.row = row;
  em.st.col = col;
  em.st.col_known = true;
  em.Note();
}

// To a row, in whatever column is cheapest.
void ScreenWriter::MoveToRow(Emitter& em, int row) const {
  if (em.st.col_known && em.st.row != kRowUnknown) {
    auto rows = RowMove(em.st.row, row, em.st.region_top);
    const std::string full = MoveString(em.st, row, 0, nullptr);
    if (rows && rows->size() <= full.size()) {
      em.out += *rows;
      em.st.row = row;
      em.Note();
      return;
    }
  }
  MoveTo(em, row, 0, nullptr);
}

// --- Pen ---------------------------------------------------------------------

void ScreenWriter::SetPen(Emitter& em, Look l) const {
  Pen& pen = em.st.pen;
  const int fg = Fg(l);
  const int bg = Bg(l);
  const unsigned flags = Flags(l);
  if (pen.known && pen.fg == fg && pen.bg == bg && pen.flags == flags) return;
  const bool reset = !pen.known || (pen.flags & ~flags) != 0;
  const Pen from = reset ? Pen{true, -1, -1, 0} : pen;
  if (ansi_sgr_) {
    std::string s = "\x1b[";
    bool first = true;
    auto add = [&](int n) {
      if (!first) s += ';';
      first = false;
      AppendNumber(s, n);
    };
    if (reset) add(0);
    const unsigned added = flags & ~from.flags;
    if (added & look::kBold) add(1);
    if (added & look::kUnderline) add(4);
    if (added & look::kBlink) add(5);
    if (added & look::kReverse) add(7);
    auto colour = [&](int c, int base, int bright) {
      if (c < 0) {
        add(base + 9);
      } else if (c < 8) {
        add(base + c);
      } else if (c < 16 && caps_.colours >= 16) {
        add(bright + c - 8);
      } else {
        add(base + 8);
        add(5);
        add(c);
      }
    };
    if (fg != from.fg) colour(fg, 30, 90);
    if (bg != from.bg) colour(bg, 40, 100);
    s += 'm';
    if (reset && s == "\x1b[0m") s = "\x1b[m";
    em.out += s;
  } else {
    if (reset) em.out += caps_.sgr0;
    const unsigned added = flags & ~from.flags;
    if (added & look::kBold) em.out += caps_.bold;
    if (added & look::kUnderline) em.out += caps_.smul;
    if (added & look::kBlink) em.out += caps_.blink;
    if (added & look::kReverse) em.out += caps_.rev;
    // A default colour comes back only through the reset; colours that the
    // terminal cannot set stay as they are.
    if (fg != from.fg && fg >= 0) em.out += Param(setaf_, fg);
    if (bg != from.bg && bg >= 0) em.out += Param(setab_, bg);
  }
  pen = Pen{true, fg, bg, flags};
}

// Drops the pen's styles before erasing, so that erased cells are plain.
void ScreenWriter::PlainPen(Emitter& em) const {
  const Pen& p = em.st.pen;
  if (!p.known || p.flags != 0) SetPen(em, look::Make(U' ', p.known ? p.fg : -1, p.known ? p.bg : -1, 0));
}

// Writes l at col of the cursor's row; the cursor stands there already.
void ScreenWriter::Put(Emitter& em, Look* cells, int col, Look l) const {
  const Pen& pen = em.st.pen;
  if (!Draws(pen.known, pen.fg, pen.bg, pen.flags, l)) SetPen(em, l);
  charset_.Append(em.out, Glyph(l));
  cells[col] = l;
  if (col + 1 < cols_ || wider_) {
    em.st.col = col + 1;
  } else if (!caps_.am) {
    em.st.col = col;
  } else if (caps_.xenl) {
    em.st.col = col;
    em.st.col_known = false;  // the wrap waits for the next character
  } else {
    // The description says the cursor wrapped, but many terminals wrap
    // only when the next character comes: where it stands is not known.
    em.st.row = kRowUnknown;
    em.st.col_known = false;
  }
  em.Note();
}

// --- Rows --------------------------------------------------------------------

// Writes the cells from `from` on that differ and that the pen draws as
// they are, with the cursor at `from` already, stopping before `to` and
// before the last column (where the cursor may wrap). Between them it
// writes again the few cells that MoveTo would (ASCII in the pen, fewer
// than any other way forward takes). That is what MoveTo and Put would
// write for each cell, in one append.
int ScreenWriter::PutRun(Emitter& em, Look* cells, const Look* want, int from, int to) const {
  const Pen& pen = em.st.pen;
  if (!pen.known) return from;
  // An ASCII glyph in the pen's colours and styles, in one comparison.
  constexpr Look kStyleAndHighGlyph = 0x3FFF0000 | 0xFF80;
  const Look in_pen = look::Make(0, pen.fg, pen.bg, pen.flags);
  const int stop = wider_ ? to : std::min(to, cols_ - 1);
  const int longest_gap = static_cast<int>(std::min<size_t>(shortest_forward_ - 1, 8));
  // The cursor's end place inside the run, where a mark goes.
  const int mark_col = em.st.col_known && em.st.row == em.end_row ? em.end_col : -1;
  // A byte at most for each cell between appends.
  char buf[std::tuple_size_v<RowCells>];
  size_t len = 0;
  auto flush = [&] {
    em.out.append(buf, len);
    len = 0;
  };
  int c = from;
  while (c < stop) {
    // Differing ASCII cells in the pen, up to the mark.
    const int run_from = c, run_to = c < mark_col && mark_col < stop ? mark_col : stop;
    for (; c < run_to && (want[c] & kStyleAndHighGlyph) == in_pen && cells[c] != want[c]; ++c) {
      buf[len++] = static_cast<char>(want[c]);
      cells[c] = want[c];
    }
    if (c > run_from && c == mark_col) {
      flush();
      em.st.col = c;
      em.marks.push_back({em.out.size(), em.st});
    }
    if (c == stop) break;
    const Look l = want[c];
    if (cells[c] == l) {
      // A gap, walked over only when a differing cell follows it.
      int end = c;
      while (end < stop && end - c < longest_gap && cells[end] == want[end] &&
             (cells[end] & kStyleAndHighGlyph) == in_pen)
        ++end;
      if (end == stop || cells[end] == want[end]) break;
      for (; c < end; ++c) buf[len++] = static_cast<char>(cells[c]);
    } else if ((l & kStyleAndHighGlyph) == in_pen) {
      buf[len++] = static_cast<char>(l);
      cells[c++] = l;
    } else {
      if (!Draws(pen.known, pen.fg, pen.bg, pen.flags, l)) break;
      flush();
      charset_.Append(em.out, Glyph(l));
      cells[c++] = l;
    }
    if (c == mark_col) {
      flush();
      em.st.col = c;
      em.marks.push_back({em.out.size(), em.st});
    }
  }
  flush();
  em.st.col = c;
  return c;
}

// Writes the cells from `from` up to `to` that differ, moving over the
// others; the last column is left as it is where writing it would scroll.
void ScreenWriter::WriteCells(Emitter& em, Look* cells, const Look* want, int row, int from, int to,
                              bool last_cell_wraps) const {
  for (int x = from; x < to; ++x) {
    if (cells[x] == want[x] || (x == cols_ - 1 && last_cell_wraps)) continue;
    MoveTo(em, row, x, cells);
    Put(em, cells, x, want[x]);
    if (x + 1 < cols_) x = PutRun(em, cells, want, x + 1, to) - 1;
  }
}

// Writes the cells of the row that differ, erasing its end where that is
// shorter.
void ScreenWriter::Overwrite(Emitter& em, Look* cells, const Look* want, int row) const {
  int tail = cols_;
  if (!caps_.el.empty() && IsBlank(want[cols_ - 1])) {
    while (tail > 0 && want[tail - 1] == want[cols_ - 1]) --tail;
  }
  const bool last_cell_wraps = row == rows_ - 1 && caps_.am && !caps_.xenl && !wider_;
  WriteCells(em, cells, want, row, 0, tail, last_cell_wraps);
  int x = tail;
  while (x < cols_ && cells[x] == want[x]) ++x;
  if (x == cols_ || (x == cols_ - 1 && last_cell_wraps)) return;
  // Either every differing cell of the tail is written, or the tail is
  // erased (with the blank's background) and what the erase did not get
  // right is written.
  Emitter erased = em.Fork();
  RowCells e_cells;
  std::copy(cells, cells + cols_, e_cells.begin());
  MoveTo(erased, row, x, e_cells.data());
  SetPen(erased, want[cols_ - 1]);
  erased.out += caps_.el;
  if (wider_) erased.erased_beyond.emplace_back(row, Erased(erased.st.pen));
  std::fill(e_cells.begin() + x, e_cells.begin() + cols_, Erased(erased.st.pen));
  WriteCells(erased, e_cells.data(), want, row, x, cols_, last_cell_wraps);
  // Writing takes a byte for each differing cell at least: an erase
  // shorter than that wins without the writing made to compare.
  size_t differing = 0;
  for (int y = x; y < cols_; ++y) differing += cells[y] != want[y] && !(y == cols_ - 1 && last_cell_wraps);
  if (erased.out.size() >= differing) {
    // The cells written, straight into em, unless the erase is shorter.
    const Emitter::Point start = em.Here();
    WriteCells(em, cells, want, row, x, cols_, last_cell_wraps);
    if (erased.out.size() >= em.out.size() - start.out) return;
    em.Back(start);
  }
  em.Join(std::move(erased));
  std::copy_n(e_cells.begin(), cols_, cells);
}

// Brings one row up to date: written over as it stands, or first shifted
// by inserting or deleting characters where its cells moved sideways.
void ScreenWriter::UpdateRow(Emitter& em, Look* cells, const Look* want, int row) const {
  if (std::memcmp(cells, want, static_cast<size_t>(cols_) * sizeof(Look)) == 0) return;
  int first = 0;
  while (cells[first] == want[first]) ++first;

  // Terminals shift characters only inside the scrolling region.
  const bool in_region = row >= em.st.region_top;
  const bool can_insert = in_region && (!caps_.ich.empty() || !caps_.ich1.empty());
  const bool can_delete = !wider_ && in_region && (!caps_.dch.empty() || !caps_.dch1.empty());
  // The shifts worth a try, bit 2 (k - 1) + insert: only where a few cells
  // behind the shift line up.
  unsigned tries = 0;
  for (int k = 1; k <= kMaxShift; ++k) {
    for (int insert = 0; insert < 2; ++insert) {
      if (insert ? !can_insert : !can_delete) continue;
      if (first + k >= cols_) continue;
      // In a wider terminal the cells pushed past the drawn part must look
      // as what lies there already.
      if (insert && wider_ && !std::all_of(cells + cols_ - k, cells + cols_, [&](Look l) {
            return l == beyond_[static_cast<size_t>(row)];
          }))
        continue;
      const int span = std::min(4, cols_ - first - k);
      bool lines_up = true;
      for (int i = 0; i < span && lines_up; ++i)
        lines_up = insert ? want[first + k + i] == cells[first + i] : want[first + i] == cells[first + k + i];
      if (lines_up) tries |= 1u << (2 * (k - 1) + insert);
    }
  }

  // The row written over as it stands, straight into em; a shift that
  // comes out shorter takes its place.
  RowCells before;
  if (tries) std::copy(cells, cells + cols_, before.begin());
  const Emitter::Point start = em.Here();
  Overwrite(em, cells, want, row);
  if (!tries) return;
  Emitter best;
  size_t best_size = em.out.size() - start.out;
  RowCells best_cells;
  for (int k = 1; k <= kMaxShift; ++k) {
    for (int insert = 0; insert < 2; ++insert) {
      if (!(tries >> (2 * (k - 1) + insert) & 1)) continue;
      Emitter e = em.ForkAt(start);
      RowCells c = before;
      MoveTo(e, row, first, c.data());
      PlainPen(e);
      const Look blank = Erased(e.st.pen);
      if (insert) {
        e.out += k == 1 && !caps_.ich1.empty() ? caps_.ich1 : Param(ich_, k);
        std::copy_backward(c.begin() + first, c.begin() + cols_ - k, c.begin() + cols_);
        std::fill(c.begin() + first, c.begin() + first + k, blank);
      } else {
        e.out += k == 1 && !caps_.dch1.empty() ? caps_.dch1 : Param(dch_, k);
        std::copy(c.begin() + first + k, c.begin() + cols_, c.begin() + first);
        std::fill(c.begin() + cols_ - k, c.begin() + cols_, blank);
      }
      Overwrite(e, c.data(), want, row);
      if (e.out.size() < best_size) {
        best = std::move(e);
        best_size = best.out.size();
        std::copy_n(c.begin(), cols_, best_cells.begin());
      }
    }
  }
  if (best_size == em.out.size() - start.out) return;
  em.Back(start);
  em.Join(std::move(best));
  std::copy_n(best_cells.begin(), cols_, cells);
}

// --- Scrolling ---------------------------------------------------------------

// Finds the one shift of the lines down to the screen's bottom that saves
// the most: lines that move up (or down) by k rows are then not written
// again.
ScreenWriter::ScrollPlan ScreenWriter::PlanScroll(const std::vector<Look>& model, const std::vector<Look>& next) const {
  ScrollPlan plan;
  const bool up_ok = !taller_ && (!caps_.dl.empty() || !caps_.dl1.empty());
  const bool down_ok = !taller_ && (!caps_.il.empty() || !caps_.il1.empty());
  if (!up_ok && !down_ok) return plan;
  const int R = rows_, C = cols_;
  constexpr int kCost = 10;  // the moves and the line operation
  // A shift saves at most the cells that differ, less its cost: with no
  // more than that differing, none is worth it.
  std::array<int, 256> differ{};  // rows_ is at most 255
  int differing = 0;
  for (int r = 0; r < R; ++r) {
    const Look* m = &model[static_cast<size_t>(r * C)];
    const Look* n = &next[static_cast<size_t>(r * C)];
    if (std::memcmp(m, n, static_cast<size_t>(C) * sizeof(Look)) == 0) continue;
    int d = 0;
    for (int c = 0; c < C; ++c) d += m[c] != n[c];
    differ[static_cast<size_t>(r)] = d;
    differing += d;
  }
  if (differing <= kCost) return plan;
  // Rows of one look throughout (blank ones mostly) compare by a cell,
  // and equal no row of more looks.
  std::array<bool, 256> next_even, model_even;
  for (int r = 0; r < R; ++r) {
    const Look* m = &model[static_cast<size_t>(r * C)];
    const Look* n = &next[static_cast<size_t>(r * C)];
    model_even[static_cast<size_t>(r)] = std::memcmp(m, m + 1, static_cast<size_t>(C - 1) * sizeof(Look)) == 0;
    next_even[static_cast<size_t>(r)] = std::memcmp(n, n + 1, static_cast<size_t>(C - 1) * sizeof(Look)) == 0;
  }
  // The cells of a row that show something, counted when first asked.
  std::array<int, 256> ink_counts;
  ink_counts.fill(-1);
  auto ink = [&](int r) {
    int& n = ink_counts[static_cast<size_t>(r)];
    const Look* row = &next[static_cast<size_t>(r * C)];
    if (n < 0 && next_even[static_cast<size_t>(r)]) n = IsBlank(row[0]) ? 0 : C;
    if (n < 0) n = static_cast<int>(std::count_if(row, row + C, [](Look l) { return !IsBlank(l); }));
    return n;
  };
  auto same = [&](int now_row, int was_row) {
    const Look* n = &next[static_cast<size_t>(now_row * C)];
    const Look* m = &model[static_cast<size_t>(was_row * C)];
    const bool even = next_even[static_cast<size_t>(now_row)];
    if (even != model_even[static_cast<size_t>(was_row)] || n[0] != m[0]) return false;
    return even || std::memcmp(n, m, static_cast<size_t>(C) * sizeof(Look)) == 0;
  };
  int best = 0;
  for (int k = 1; k < R; ++k) {
    if (up_ok) {
      // Rows a..R-1-k show what rows a+k..R-1 showed; rows R-k.. come new.
      int a = R - 1 - k;
      while (a >= 0 && same(a, a + k)) --a;
      ++a;
      if (a <= R - 1 - k) {
        int gain = -kCost;
        for (int r = a; r <= R - 1 - k; ++r) gain += differ[static_cast<size_t>(r)];
        for (int r = R - k; r < R; ++r) gain -= ink(r) - differ[static_cast<size_t>(r)];
        if (gain > best) {
          best = gain;
          plan = {a, k, true};
        }
      }
    }
    if (down_ok) {
      // Rows b..R-1 show what rows b-k..R-1-k showed; rows b-k..b-1 come new.
      int b = R - 1;
      while (b - k >= 0 && same(b, b - k)) --b;
      ++b;
      if (b <= R - 1 && b - k >= 0) {
        int gain = -kCost;
        for (int r = b; r < R; ++r) gain += differ[static_cast<size_t>(r)];
        for (int r = b - k; r < b; ++r) gain -= ink(r) - differ[static_cast<size_t>(r)];
        if (gain > best) {
          best = gain;
          plan = {b - k, k, false};
        }
      }
    }
  }
  return plan;
}

bool ScreenWriter::CanScrollRegion() const {
  return !taller_ && rows_ > 2 && !caps_.csr.empty() && !caps_.ind.empty() && !caps_.cup.empty();
}

// Sets the scrolling region to rows top to the bottom. Terminals put the
// cursor somewhere of their own then: the next move is absolute.
void ScreenWriter::SetRegion(Emitter& em, int top) const {
  if (em.st.region_top == top) return;
  em.out += Param(csr_, top, rows_ - 1);
  em.st.row = kRowUnknown;
  em.st.col_known = false;
  em.st.region_top = top;
}

void ScreenWriter::ApplyScroll(Emitter& em, std::vector<Look>& model, const std::vector<Look>& next,
                               const ScrollPlan& plan) const {
  const int R = rows_, C = cols_, k = plan.k;
  // The lines that come in are blank in the pen's background: the
  // background of the new rows' blanks, where it differs.
  const Look blank = next[static_cast<size_t>(R * C - 1)];
  if (IsBlank(blank))
    SetPen(em, blank);
  else
    PlainPen(em);
  auto at = [&](int r) { return model.begin() + static_cast<ptrdiff_t>(r * C); };
  if (plan.up) {
    // Deleting lines at the top, or (with a scrolling region from the top
    // down, kept set for the next time) scrolling forward at the bottom,
    // which leaves the cursor on the first new row: the shorter one.
    Emitter deleted = em.Fork();
    if (deleted.st.region_top > plan.top) SetRegion(deleted, 0);
    MoveToRow(deleted, plan.top);
    deleted.out += k == 1 && !caps_.dl1.empty() ? caps_.dl1 : Param(dl_, k);
    deleted.st.col_known = false;  // terminals differ on where the column ends up
    bool use_deleted = true;
    if (CanScrollRegion()) {
      Emitter scrolled = em.Fork();
      SetRegion(scrolled, plan.top);
      MoveToRow(scrolled, R - 1);
      scrolled.out += Times(caps_.ind, k);
      auto cost = [&](const Emitter& e) { return e.out.size() + MoveString(e.st, R - k, 0, nullptr).size(); };
      if (cost(scrolled) <= cost(deleted)) {
        em.Join(std::move(scrolled));
        use_deleted = false;
      }
    }
    if (use_deleted) em.Join(std::move(deleted));
    std::copy(at(plan.top + k), at(R), at(plan.top));
    std::fill(at(R - k), at(R), Erased(em.st.pen));
  } else {
    if (em.st.region_top > plan.top) SetRegion(em, 0);
    MoveToRow(em, plan.top);
    em.out += k == 1 && !caps_.il1.empty() ? caps_.il1 : Param(il_, k);
    std::copy_backward(at(plan.top), at(R - k), at(R));
    std::fill(at(plan.top), at(plan.top + k), Erased(em.st.pen));
    em.st.col_known = false;
  }
}

// --- An update ---------------------------------------------------------------

void ScreenWriter::Finish(Emitter& em, const std::vector<Look>& model, int row, int col) const {
  const std::string move = MoveString(em.st, row, col, &model[static_cast<size_t>(row * cols_)]);
  if (!caps_.sc.empty() && !caps_.rc.empty() && move.size() > caps_.sc.size() + caps_.rc.size()) {
    // The cursor stood there before: saved then and restored now (with
    // the pen it had then).
    for (const auto& m : em.marks) {
      if (m.st.row == row && m.st.col == col) {
        em.out.insert(m.offset, caps_.sc);
        em.out += caps_.rc;
        const int region_top = em.st.region_top;  // not saved with the cursor
        em.st = m.st;
        em.st.region_top = region_top;
        return;
      }
    }
  }
  em.out += move;
  em.st.row = row;
  em.st.col = col;
  em.st.col_known = true;
}

// Leaves the pen as the text at the cursor looks, since what is typed next
// appears there in that look.
void ScreenWriter::ParkPen(Emitter& em, const std::vector<Look>& model, int row, int col) const {
  const Look* cells = &model[static_cast<size_t>(row * cols_)];
  Look l = cells[col];
  if (IsBlank(l) && col > 0 && !IsBlank(cells[col - 1])) l = cells[col - 1];
  SetPen(em, l);
}

void ScreenWriter::Update(const std::vector<Look>& next, int row, int col, bool show_cursor, std::string& out) {
  const size_t cells = static_cast<size_t>(rows_ * cols_);
  if (next.size() < cells) return;
  row = std::clamp(row, 0, rows_ - 1);
  col = std::clamp(col, 0, cols_ - 1);

  Emitter base;
  base.st = state_;
  base.end_row = row;
  base.end_col = col;
  const bool fresh = !known_;
  if (!known_) {
    // Everything is drawn anew, on a screen cleared in the background that
    // most blanks have.
    base.out += caps_.sgr0;
    base.st.pen = Pen{true, -1, -1, 0};
    // The look of most blanks (of the first rows: enough to tell).
    Look common = 0;
    {
      Look seen[8] = {};
      int counts[8] = {};
      // Cells come in runs of one look (whole rows often), counted at once.
      const size_t C = static_cast<size_t>(cols_);
      for (size_t i = 0, end; i < cells; i = end) {
        const Look l = next[i];
        if (i % C == 0 && std::memcmp(next.data() + i, next.data() + i + 1, (C - 1) * sizeof(Look)) == 0) {
          end = i + C;
        } else {
          for (end = i + 1; end < cells && next[end] == l;) ++end;
        }
        if (!IsBlank(l)) continue;
        int k = 0;
        while (k < 8 && counts[k] && seen[k] != l) ++k;
        if (k == 8) continue;
        seen[k] = l;
        counts[k] += static_cast<int>(end - i);
      }
      int best = -1;
      for (int k = 0; k < 8; ++k)
        if (counts[k] && (best < 0 || counts[k] > counts[best])) best = k;
      if (best >= 0 && seen[best] != look::Make(U' ', -1, -1, 0)) common = seen[best];
    }
    if (caps_.bce && common != 0) SetPen(base, common);
    std::fill(beyond_.begin(), beyond_.end(), kUnknownLook);
    known_ = true;
    cursor_visible_ = -1;
    // The lines below the first scroll in a region of their own, kept set,
    // as the window below a status line does: the screen is cleared after,
    // so the region costs a few bytes here and saves moves at every scroll.
    SetRegion(base, CanScrollRegion() ? 1 : 0);
    if (!caps_.clear.empty()) {
      base.out += caps_.clear;
      std::fill(shown_.begin(), shown_.end(), Erased(base.st.pen));
      std::fill(beyond_.begin(), beyond_.end(), Erased(base.st.pen));
      base.st.row = base.st.col = 0;
      base.st.col_known = true;
    } else {
      // Nothing is known: every cell is written.
      std::fill(shown_.begin(), shown_.end(), look::Make(0xFFFF, -1, -1, 0));
      base.st.col_known = false;
    }
  }
  base.Note();

  const ScrollPlan plan = PlanScroll(shown_, next);
  // Scrolled rows take what lies beyond them along, and new rows come in
  // erased in whatever pen: not known any more.
  if (plan.top >= 0) std::fill(beyond_.begin() + plan.top, beyond_.end(), kUnknownLook);
  // A few orders of the work are tried, and the shortest output is kept:
  // rows from the top; the cursor's row first; rows above the scrolled
  // lines before the scroll.
  Emitter best;
  std::vector<Look> best_model;
  auto row_differs = [&](const std::vector<Look>& model, int r) {
    return std::memcmp(&model[static_cast<size_t>(r * cols_)], &next[static_cast<size_t>(r * cols_)],
                       static_cast<size_t>(cols_) * sizeof(Look)) != 0;
  };
  // A screen drawn anew is drawn from the top; so is one where drawing the
  // cursor's row first could not differ (nothing scrolls and that row
  // stays), which spares a copy of the screen.
  const bool one_order = fresh || (plan.top < 0 && (base.st.row == kRowUnknown || !row_differs(shown_, base.st.row)));
  const int orders = one_order ? 1 : plan.top > 0 ? 3 : 2;
  for (int order = 0; order < orders; ++order) {
    // An order whose first rows are unchanged does what the first one did.
    if (order == 2) {
      int r = 0;
      while (r < plan.top && !row_differs(shown_, r)) ++r;
      if (r == plan.top) continue;
    }
    // The last order takes the writer's own copies.
    const bool last = order == orders - 1;
    Emitter em = last ? std::move(base) : base;
    std::vector<Look> model = last ? std::move(shown_) : shown_;
    auto row_at = [&](int r) {
      UpdateRow(em, &model[static_cast<size_t>(r * cols_)], &next[static_cast<size_t>(r * cols_)], r);
    };
    int from = 0;
    if (order == 2) {
      for (int r = 0; r < plan.top; ++r) row_at(r);
      from = plan.top;
    }
    if (plan.top >= 0) ApplyScroll(em, model, next, plan);
    if (order == 1) {
      // Drawn first, an unchanged cursor's row changes nothing.
      if (em.st.row == kRowUnknown || !row_differs(model, em.st.row)) continue;
      row_at(em.st.row);
    }
    for (int r = from; r < rows_; ++r) row_at(r);
    Finish(em, model, row, col);
    ParkPen(em, model, row, col);
    if (order == 0 || em.out.size() < best.out.size()) {
      best = std::move(em);
      best_model = std::move(model);
    }
  }
  shown_ = std::move(best_model);
  for (const auto& [r, l] : best.erased_beyond) beyond_[static_cast<size_t>(r)] = l;
  state_ = best.st;
  out += best.out;

  if (static_cast<int>(show_cursor) != cursor_visible_) {
    out += show_cursor ? caps_.cnorm : caps_.civis;
    cursor_visible_ = show_cursor;
  }
}

void ScreenWriter::ResetPen(std::string& out) {
  out += caps_.sgr0;
  state_.pen = Pen{true, -1, -1, 0};
}

void ScreenWriter::ResetRegion(std::string& out) {
  Emitter em;
  em.st = state_;
  SetRegion(em, 0);
  out += em.out;
  state_ = em.st;
}

}  // namespace pc
