// Brings a terminal from the picture it shows to the next one in few bytes.
//
// The writer keeps what the terminal shows and, for each update, writes
// only what differs: the cheapest cursor moves the terminal offers (and
// the cells in between written again where that is shorter), the pen
// (colours and styles) kept from one update to the next, lines scrolled
// by deleting and inserting lines or, below the first row, in a scrolling
// region kept set (given back with ResetRegion), a row's tail shifted by
// inserting or deleting characters, the end of a row erased, and the
// cursor saved and restored when it must come back to where it was.
//
// The terminal's strings come from its terminfo entry; the writer knows no
// terminal by name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/charset.h"

namespace pc {

// How one cell looks, packed in a word for quick comparison: the glyph
// (from the Basic Multilingual Plane), the foreground and background
// colour (0 to 15, -1 for the terminal's default) and the style flags.
using Look = uint32_t;

namespace look {

inline constexpr unsigned kBold = 1, kBlink = 2, kReverse = 4, kUnderline = 8;

constexpr Look Make(char32_t glyph, int fg, int bg, unsigned flags) {
  return static_cast<Look>(glyph & 0xFFFF) | static_cast<Look>((fg + 1) & 0x1F) << 16 |
         static_cast<Look>((bg + 1) & 0x1F) << 21 | static_cast<Look>(flags & 15) << 26;
}
constexpr char32_t Glyph(Look l) { return static_cast<char32_t>(l & 0xFFFF); }
constexpr int Fg(Look l) { return static_cast<int>(l >> 16 & 0x1F) - 1; }
constexpr int Bg(Look l) { return static_cast<int>(l >> 21 & 0x1F) - 1; }
constexpr unsigned Flags(Look l) { return static_cast<unsigned>(l >> 26 & 15); }

}  // namespace look

// The terminal's strings, as terminfo gives them (empty when it has none).
struct TerminalCaps {
  std::string cr, home, clear, el, cuu1, cud1, cub1, cuf1, ich1, dch1, il1, dl1, sc, rc, ind;
  std::string sgr0, bold, blink, rev, smul, civis, cnorm, bel;
  // With parameters, expanded through terminfo's parameter language.
  std::string cup, vpa, hpa, cuu, cud, cuf, cub, ich, dch, il, dl, setaf, setab, csr;
  bool bce = false;   // erasing fills with the current background
  bool am = false;    // writing the last column wraps
  bool xenl = false;  // ... only when the next character comes
  int colours = 0;

  // The current terminal's (after setupterm).
  static TerminalCaps FromTerminfo();
};

// One string capability of the current terminal (after setupterm), empty
// when it has none. The strings are written as they stand, not through
// tputs, so padding delays ("$<5>") are left out.
std::string Capability(const char* name);

class ScreenWriter {
 public:
  // Glyphs are written in the terminal's character set.
  explicit ScreenWriter(const TerminalCaps& caps, const Charset& charset = Charset());
  const TerminalCaps& caps() const { return caps_; }

  // The part of the terminal that is drawn, and whether the terminal
  // reaches beyond it (then lines and characters are never shifted, which
  // would move what lies beyond).
  void SetSize(int rows, int cols, bool wider, bool taller);
  // What the terminal shows is not known: the next update clears it.
  void Invalidate() { known_ = false; }

  // Appends to out what brings the terminal to next (rows * cols looks,
  // row by row) with the cursor at (row, col), shown or hidden.
  void Update(const std::vector<Look>& next, int row, int col, bool show_cursor, std::string& out);
  // Puts the pen back to the terminal's default (the terminal keeps it
  // between updates).
  void ResetPen(std::string& out);
  // Gives the terminal its whole screen to scroll again, where a
  // scrolling region was set; the cursor then stands anywhere.
  void ResetRegion(std::string& out);

  int rows() const { return rows_; }
  int cols() const { return cols_; }
  bool cursor_shown() const { return cursor_visible_ == 1; }
  bool region_set() const { return state_.region_top != 0; }

 private:
  struct Pen {
    bool known = false;
    int fg = -1, bg = -1;
    unsigned flags = 0;
  };
  // Where the cursor and the pen stand while output is made, and the
  // first row of the scrolling region (which always ends at the bottom).
  static constexpr int kRowUnknown = -1;  // after the scrolling region was set
  struct State {
    int row = 0, col = 0;
    bool col_known = true;  // false after the last column was written (a wrap pending)
    Pen pen;
    int region_top = 0;  // 0: the whole screen
  };
  struct Emitter;
  // Lines moved by deleting (up) or inserting (down) k lines at row top,
  // in the region from top to the bottom of the screen.
  struct ScrollPlan {
    int top = -1;  // -1: none
    int k = 0;
    bool up = true;
  };

  // A string with parameters and its form, read once: one of the plain
  // form ESC [ p1 ; p2 <final> is made without terminfo's interpreter.
  struct ParamCap {
    std::string text;
    bool simple = false;
    bool two = false;
    int add = 0;  // 1 when the parameters count from 1 (%i)
    char final = 0;
    bool empty() const { return text.empty(); }
  };
  static ParamCap FormOf(const std::string& cap);

  // One part of a cursor move, chosen but not yet written: nothing, a
  // string repeated, a string with a parameter, or cells written again.
  struct Step {
    enum Kind { kNone, kEmpty, kTimes, kParam, kText } kind = kNone;
    const std::string* times = nullptr;  // repeated
    const ParamCap* param = nullptr;
    int count = 0;  // the repeats or the parameter
    size_t length = 0;
    std::string text;
    // Takes the way given when it is shorter than the one kept.
    void Keep(Kind k, const std::string* t, const ParamCap* p, int n, size_t len);
  };

  std::string Param(const ParamCap& cap, int a, int b = 0) const;
  size_t ParamLength(const ParamCap& cap, int a, int b = 0) const;
  void AppendStep(std::string& out, const Step& step) const;
  Step RowStep(int from, int to, int region_top) const;
  Step ColStep(int from, int to, const Look* cells, const Pen& pen) const;
  std::optional<std::string> RowMove(int from, int to, int region_top) const;
  std::string MoveString(const State& st, int row, int col, const Look* cells) const;
  void AppendMove(std::string& out, const State& st, int row, int col, const Look* cells) const;
  void MoveTo(Emitter& em, int row, int col, const Look* cells) const;
  void MoveToRow(Emitter& em, int row) const;
  void SetPen(Emitter& em, Look l) const;
  void PlainPen(Emitter& em) const;
  void Put(Emitter& em, Look* cells, int col, Look l) const;
  Look Erased(const Pen& pen) const;

  int PutRun(Emitter& em, Look* cells, const Look* want, int from, int to) const;
  void WriteCells(Emitter& em, Look* cells, const Look* want, int row, int from, int to, bool last_cell_wraps) const;
  void Overwrite(Emitter& em, Look* cells, const Look* want, int row) const;
  void UpdateRow(Emitter& em, Look* cells, const Look* want, int row) const;
  ScrollPlan PlanScroll(const std::vector<Look>& model, const std::vector<Look>& next) const;
  void ApplyScroll(Emitter& em, std::vector<Look>& model, const std::vector<Look>& next, const ScrollPlan& plan) const;
  bool CanScrollRegion() const;
  void SetRegion(Emitter& em, int top) const;
  void Finish(Emitter& em, const std::vector<Look>& model, int row, int col) const;
  void ParkPen(Emitter& em, const std::vector<Look>& model, int row, int col) const;

  TerminalCaps caps_;
  ParamCap cup_, vpa_, hpa_, cuu_, cud_, cuf_, cub_, ich_, dch_, il_, dl_, setaf_, setab_, csr_;
  // A move forward along the row shorter than this is made by writing the
  // cells in between again, where the pen draws them as they are.
  size_t shortest_forward_ = 0;
  Charset charset_;
  bool ansi_sgr_ = false;  // SGR parameters may be joined in one sequence
  int rows_ = 25, cols_ = 80;
  bool wider_ = false, taller_ = false;
  bool known_ = false;
  std::vector<Look> shown_;
  // In a wider terminal, the look of each row's cells beyond the drawn
  // part, where known: characters may be inserted only where the cells
  // pushed there look the same.
  static constexpr Look kUnknownLook = 0xFFFFFFFF;
  std::vector<Look> beyond_;
  State state_;
  int cursor_visible_ = -1;
};

}  // namespace pc
