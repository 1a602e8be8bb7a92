#include "editor/engine/display.h"

#include <algorithm>
#include <cstring>

#include "editor/engine/drawing_caches.h"
#include "editor/engine/key_source.h"
#include "editor/engine/prompts.h"
#include "editor/engine/screen_layout.h"
#include "editor/engine/video.h"
#include "editor/text/line_columns.h"
#include "editor/text/text.h"
#include "platform/machine.h"

namespace norvile {
namespace {

uint8_t TextAttr(const Engine& e, TextPos p) {
  if (e.Opt(OptBlockShown) && e.BlockBegin <= p && p < e.BlockEnd) return e.ActiveAttrs[kBlock];
  return e.ActiveAttrs[kNormal];
}

void Put(Engine& e, int cell, uint8_t ch, uint8_t attr) {
  e.RowImage[2 * cell] = ch;
  e.RowImage[2 * cell + 1] = attr;
}

// A byte as a cell: control characters as a highlighted letter, FFh as 01h.
void PutByte(Engine& e, int cell, uint8_t b, uint8_t attr) {
  if (b < 0x20)
    Put(e, cell, static_cast<uint8_t>(b + 0x40), e.ActiveAttrs[kHighlight]);
  else
    Put(e, cell, b == 0xFF ? 0x01 : b, attr);
}

// Composes window columns from..WinLastCol of the cursor row into
// RowImage[0..]; gives the number of cells.
int ComposeCursorCells(Engine& e, int from) {
  // The row as the text will show it once the line is stored: bounds
  // behind the line's end stand at its end (the store puts them there), and
  // every cell from the end on takes the attribute of the line's CR.
  // Columns as plain numbers here: the loops below count in them.
  const unsigned end = ContentEnd(e).value();
  auto at_most_end = [end](LineCol v) {
    return v != kBeforeLine && v != kAfterLine && v.value() > end ? end : unsigned{v.value()};
  };
  const unsigned begin_col = at_most_end(e.LineBlockBegin), end_col = at_most_end(e.LineBlockEnd);
  // Read once: the cells written below could alias any of the state.
  const bool shown = e.Opt(OptBlockShown);
  const uint8_t normal = e.ActiveAttrs[kNormal], block = e.ActiveAttrs[kBlock];
  const int last = e.WinLastCol;
  const unsigned hscroll = e.HScroll;
  auto attr_of = [&](unsigned col) {
    const unsigned c = col < end ? col : end;
    return shown && begin_col <= c && c < end_col ? block : normal;
  };
  const uint8_t highlight = e.ActiveAttrs[kHighlight];
  // Composed here and copied once: stores through the engine could alias
  // the line and keep the loops from running fast.
  uint8_t cells[2 * 256];
  const int count = last - from + 1;
  if (count <= 0) return 0;
  // Window column w shows line column hscroll + 1 + w; those before the
  // line's end show its bytes, the rest and the last cell are blank.
  const unsigned first_col = hscroll + 1u + static_cast<unsigned>(from);
  const int shown_bytes = end > first_col ? std::min<int>(static_cast<int>(end - first_col), count - 1) : 0;
  const uint8_t* line = e.Line + first_col;
  for (int n = 0; n < shown_bytes; ++n) {
    const uint8_t b = line[n];
    const bool control = b < 0x20 && b != 0x09 && b != 0x00;  // shown as a highlighted letter
    cells[2 * n] = b >= 0x20 ? (b == 0xFF ? 0x01 : b) : control ? static_cast<uint8_t>(b + 0x40) : ' ';
    cells[2 * n + 1] = control ? highlight : normal;
  }
  for (int n = shown_bytes; n < count; ++n) {
    cells[2 * n] = ' ';
    cells[2 * n + 1] = normal;
  }
  if (shown) {
    for (int n = 0; n < count; ++n) {
      const unsigned col = first_col + static_cast<unsigned>(n);
      if (n == count - 1)
        cells[2 * n + 1] = attr_of(col - 1);
      else if (n >= shown_bytes || !(line[n] < 0x20 && line[n] != 0x09 && line[n] != 0x00))
        cells[2 * n + 1] = attr_of(col);
    }
  }
  std::memcpy(e.RowImage, cells, 2 * static_cast<size_t>(count));
  return count;
}

// Where the row being drawn lies in video memory, or nullptr when rows are
// written another way (retrace waits, display off).
uint8_t* RowCells(Engine& e) {
  if (!e.DisplayEnabled || e.Retrace || e.DrawRow >= kDrawnRows) return nullptr;
  const size_t off = e.WindowOffset + static_cast<size_t>(e.DrawRow) * e.BytesPerRow;
  if (off + kCellBytes * (e.WinLastCol + 1u) >= kVideoBytes) return nullptr;
  return pc::Pc().VideoMemory(e.VideoSeg) + off;
}

// A line drawn again with the same inputs, whose cells still stand in
// video memory where it goes, would give the same cells.
bool SameAsDrawn(const Engine& e, const DrawnRow& r, const RowInputs& in) {
  return r.in == in && r.next <= e.TextEnd && std::memcmp(r.text, e.buf + in.p.value(), r.length) == 0;
}

TextPos ComposeTextRow(Engine& e, TextPos p);

}  // namespace

TextPos DrawTextRow(Engine& e, TextPos p) {
  uint8_t* video = RowCells(e);
  if (!video) return ComposeTextRow(e, p);
  const size_t bytes = 2 * (e.WinLastCol + 1u);
  const int row = e.DrawRow;
  DrawnRow* rows = DrawingCaches().rows;
  const RowInputs in = RowInputsOf(e, p);
  // Kept per window row; a row moved by a one-line scroll is found in its
  // neighbour's place.
  for (int k : {row, row + 1, row - 1}) {
    if (k < 0) continue;
    const DrawnRow& r = rows[k];
    if (!SameAsDrawn(e, r, in)) continue;
    std::memcpy(e.RowImage, r.cells, bytes);
    // Cells not yet in place (the window moved by a line) are written.
    if (std::memcmp(video, r.cells, bytes) != 0) CopyRow(e, e.WinLastCol + 1);
    const TextPos next = r.next;
    if (k != row) rows[row] = r;
    return next;
  }
  const TextPos next = ComposeTextRow(e, p);
  // Only a line that ends with its LF inside the text is kept: the drawing
  // then read no byte behind it.
  DrawnRow& r = rows[row];
  r.in.buf = nullptr;
  if (next > p && next <= e.TextEnd && next - p <= static_cast<int>(sizeof r.text)) {
    r.in = in;
    r.next = next;
    r.length = static_cast<uint8_t>(next - p);
    std::memcpy(r.text, e.buf + p.value(), r.length);
    std::memcpy(r.cells, e.RowImage, bytes);
  }
  return next;
}

namespace {

TextPos ComposeTextRow(Engine& e, TextPos p) {
  const TextPos end = e.TextEnd;
  const int width = e.WinLastCol;  // cells that can show text
  uint8_t attr = e.ActiveAttrs[kNormal];
  int n = 0;
  unsigned col = 0;
  bool line_done = false;
  if (e.HScroll > 0) {
    for (;;) {
      if (p >= end) {
        line_done = true;
        break;
      }
      uint8_t b = e.at(p++);
      if (b == 0x0D) {
        // The line ends left of the window. A block over its end still
        // shows; bytes that a CR without LF hides are not part of the row.
        attr = TextAttr(e, p - 1);
        while (p <= end && e.at(p) != 0x0A) ++p;
        if (p <= end) ++p;
        line_done = true;
        break;
      }
      if (b == 0x0A) {
        line_done = true;
        break;
      }
      col = b == 0x09 ? (col / 8 + 1) * 8 : col + 1;
      if (col >= e.HScroll) {
        if (col > e.HScroll) --p;  // a tab reaching into the window
        col = e.HScroll;
        break;
      }
    }
  }
  while (!line_done && n < width) {
    if (p > end) {
      line_done = true;
      break;
    }
    uint8_t b = e.at(p);
    attr = TextAttr(e, p);
    if (b == 0x0D) {
      while (p <= end && e.at(p) != 0x0A) ++p;
      if (p <= end) ++p;
      line_done = true;
      break;
    }
    ++p;
    if (b == 0x0A) {
      // An LF without its CR still ends the line, as it does for the
      // cursor; it shows as a highlighted J so the missing CR is seen.
      PutByte(e, n++, b, attr);
      line_done = true;
      break;
    }
    if (b == 0x09) {
      unsigned stop = (col / 8 + 1) * 8;
      while (col < stop && n < width) {
        Put(e, n++, ' ', attr);
        ++col;
      }
      continue;
    }
    PutByte(e, n++, b, attr);
    ++col;
  }
  if (!line_done) {
    // The row is full: the rest of the line is not shown.
    while (p <= end && e.at(p) != 0x0A) ++p;
    if (p <= end) ++p;
  }
  while (n <= e.WinLastCol) Put(e, n++, ' ', attr);
  CopyRow(e, e.WinLastCol + 1);
  return p;
}

}  // namespace

namespace {

void Exchange(Engine& e, HeldCursorRow& h) {
  std::swap_ranges(e.Line, e.Line + sizeof e.Line, h.line);
  std::swap(e.LineBlockBegin, h.block_begin);
  std::swap(e.LineBlockEnd, h.block_end);
  std::swap(e.HScroll, h.hscroll);
  std::swap(e.CursorRow, h.row);
}

void DrawHeldCursorRow(Engine& e) {
  HeldCursorRow& h = DrawingCaches().held_row;
  if (!h.pending) return;
  h.pending = false;
  Exchange(e, h);
  SetCursor(e, ScreenRow(e.CursorRow), ScreenCol(0));
  CopyRow(e, ComposeCursorCells(e, 0));
  Exchange(e, h);
}

}  // namespace

void DrawCursorRow(Engine& e) {
  if (e.CursorRowHeld) {
    HeldCursorRow& h = DrawingCaches().held_row;
    h.pending = true;
    std::memcpy(h.line, e.Line, sizeof e.Line);
    h.block_begin = e.LineBlockBegin;
    h.block_end = e.LineBlockEnd;
    h.hscroll = e.HScroll;
    h.row = e.CursorRow;
    return;
  }
  SetCursor(e, ScreenRow(e.CursorRow), ScreenCol(0));
  CopyRow(e, ComposeCursorCells(e, 0));
}

void DrawCursorRowTail(Engine& e) {
  // With a block bound in the line, the highlight left of the cursor
  // depends on where the line's text ends: the whole row is drawn.
  const int from = e.Opt(OptBlockShown) && e.LineBlockFlags ? 0 : e.CursorCol;
  SetCursor(e, ScreenRow(e.CursorRow), ScreenCol(from));
  CopyRow(e, ComposeCursorCells(e, from));
  PlaceCursor(e);
}

void ClearRow(Engine& e) {
  for (int i = 0; i <= e.WinLastCol; ++i) Put(e, i, ' ', e.CurAttr);
  CopyRow(e, e.WinLastCol + 1);
}

void PlaceCursor(Engine& e) { SetCursor(e, ScreenRow(e.CursorRow), ScreenCol(e.CursorCol)); }

TextPos LineOfRow(Engine& e, int r) {
  TextPos p = e.WindowTopLine;
  for (int i = 1; i < r; ++i)
    if (!NextLine(e, p, p)) return e.TextEnd;
  return p;
}

namespace {

// Whether video rows first..last (cursor row aside) hold the noted cells.
bool SameCells(const Engine& e, const DrawnWindow& w, int first, int last) {
  if (first > last) return true;
  const size_t row_bytes = 2 * (w.in.last_col + 1u);
  const uint8_t* video = pc::Pc().VideoMemory(e.VideoSeg) + e.WindowOffset;
  if (e.BytesPerRow == row_bytes)  // rows follow each other: one compare
    return std::memcmp(video + first * row_bytes, w.cells + first * row_bytes, (last - first + 1) * row_bytes) == 0;
  for (int r = first; r <= last; ++r)
    if (std::memcmp(video + static_cast<size_t>(r) * e.BytesPerRow, w.cells + r * row_bytes, row_bytes) != 0)
      return false;
  return true;
}

// A long replace repaints the window after every match although only the
// cursor's line changed; while the text around that line and the cells in
// video memory are as noted, drawing the rows again would give the same
// cells, so it is not done.
bool WindowAsNoted(Engine& e) {
  const DrawnWindow& w = DrawingCaches().window;
  if (!w.valid || !e.DisplayEnabled || e.Retrace || !(w.in == WindowInputsOf(e))) return false;
  // The lines above are unchanged, so the cursor row's line starts where
  // it did; the lines below may have moved with a change of its length.
  const size_t above = w.line - w.in.top, below = w.end - w.next;
  if (std::memcmp(e.buf + w.in.top.value(), w.text, above) != 0) return false;
  TextPos next;
  if (!NextLine(e, w.line, next) || next.value() + below > e.TextEnd.value()) return false;
  if (w.in.block_shown && next != w.next) return false;  // the bounds stand at positions
  if (std::memcmp(e.buf + next.value(), w.text + above, below) != 0) return false;
  return SameCells(e, w, 1, w.in.cursor_row - 1) && SameCells(e, w, w.in.cursor_row + 1, w.in.last_row);
}

// A row's cells as drawn, kept for the note when it can be taken.
void NoteRow(Engine& e, DrawnWindow& w, int r, bool& notable) {
  if (!notable) return;
  if (!RowCells(e)) {
    notable = false;
    return;
  }
  const size_t row_bytes = 2 * (e.WinLastCol + 1u);
  std::memcpy(w.cells + r * row_bytes, e.RowImage, row_bytes);
}

void RepaintRows(Engine& e, bool yield) {
  PlaceCursor(e);
  if (e.RepaintFromRow > e.WinLastRow) return;
  if (!(yield && KeyReady(e)) && WindowAsNoted(e)) {
    e.RepaintFromRow = static_cast<uint8_t>(e.WinLastRow + 1);
    pc::Pc().Tick();
    return;
  }
  DrawnWindow& w = DrawingCaches().window;
  w.valid = false;
  // Only a repaint of every row, each showing a line ended by its LF inside
  // the text, is noted: the rows then read no byte behind their lines.
  bool notable = e.RepaintFromRow == 1 && e.CursorRow >= 1 && e.CursorRow <= e.WinLastRow &&
                 e.WinLastRow < kDrawnRows && kCellBytes * (e.WinLastCol + 1u) <= kBytesPerRow;
  TextPos p = LineOfRow(e, e.RepaintFromRow);
  while (e.RepaintFromRow <= e.WinLastRow && !(yield && KeyReady(e))) {
    int r = e.RepaintFromRow++;
    if (r == e.CursorRow) {
      w.line = p;
    } else {
      SetCursor(e, ScreenRow(r), ScreenCol(0));
      if (p < e.TextEnd) {
        DrawTextRow(e, p);
        NoteRow(e, w, r, notable);
      } else {
        notable = false;
        SelectAttr(e, kNormal);
        ClearRow(e);
      }
      pc::Pc().Tick();
    }
    // Rows follow the lines as the cursor sees them (ended by LF), so that
    // a row drawn alone shows what a full repaint shows.
    if (!NextLine(e, p, p)) {
      p = e.TextEnd;
      notable = false;
    }
    if (r == e.CursorRow) w.next = p;
  }
  PlaceCursor(e);
  if (!notable || e.RepaintFromRow <= e.WinLastRow) return;
  w.end = p;
  w.in = WindowInputsOf(e);
  const size_t above = w.line - w.in.top, below = w.end - w.next;
  if (above + below > sizeof w.text) return;
  std::memcpy(w.text, e.buf + w.in.top.value(), above);
  std::memcpy(w.text + above, e.buf + w.next.value(), below);
  w.valid = true;
}
}  // namespace

void RepaintPending(Engine& e) { RepaintRows(e, true); }
void HoldCursorRow(Engine& e, bool hold) {
  if (hold && !e.CursorRowHeld) DrawingCaches().held_row.pending = false;
  e.CursorRowHeld = hold;
}

void FinishRepaint(Engine& e) {
  if (e.CursorRowHeld) {
    e.CursorRowHeld = false;
    DrawHeldCursorRow(e);
  }
  RepaintRows(e, false);
}

void UpdateStatusLine(Engine& e) {
  if (KeyReady(e)) return;
  SelectAttr(e, kHighlight);
  if (!e.StatusDrawn) {
    e.StatusDrawn = true;
    e.ShownColumn = 0;
    e.StatusLineStart = TextPos(0);
    const ScreenRow top(e.OutWin[1]);
    const ScreenCol left(e.OutWin[0]);
    pc::Pc().ScrollUp(0, e.CurAttr, top, left, top, left + e.WinLastCol);
    const char* path = e.d.FileNamePtr;
    if (e.WinLastCol >= kFileNameShownFrom && path && path[0]) {
      // Drive and colon, then the name after the last backslash; it ends
      // before the clock's column. Unix text mode shows the name alone,
      // as the file system has it.
      char shown[kFileNameRoom + 1];
      size_t n = 0;
      const bool unix_name = e.Opt(OptUnixText);
      auto up = [unix_name](char c) { return (c >= 'a' && c <= 'z' && !unix_name) ? static_cast<char>(c - 32) : c; };
      if (!unix_name) {
        shown[n++] = up(path[0]);
        if (path[1]) shown[n++] = path[1];
      }
      const char* last = std::strrchr(path, '\\');
      const char* name = last ? last + 1 : unix_name ? path : (path[1] ? path + 2 : path + 1);
      const size_t room = static_cast<size_t>(kFileNameRoom);
      for (const char* c = name; *c && n < room; ++c) shown[n++] = up(*c);
      shown[n] = 0;
      WriteAtStatusColumn(e, kFileNameColumn, shown);
    }
    WriteAtStatusColumn(e, kLineLabelColumn, "Line ");
    WriteAtStatusColumn(e, kColLabelColumn, "Col ");
    if (e.Opt(OptInsert)) WriteAtStatusColumn(e, kInsertColumn, "Insert");
    if (e.Opt(OptAutoIndent) && e.WinLastCol >= kIndentShownFrom) WriteAtStatusColumn(e, kIndentColumn, "Indent");
    if (e.Opt(OptFixedTabs) && e.WinLastCol >= kTabShownFrom) WriteAtStatusColumn(e, kTabColumn, "Tab");
  }
  uint16_t column = static_cast<uint16_t>(e.HScroll + e.CursorCol + 1);
  if (column != e.ShownColumn) {
    e.ShownColumn = column;
    SetCursor(e, kStatusRow, kColNumberColumn);
    SelectAttr(e, kHighlight);
    WriteNumber(e, column, kColumnDigits);
  }
  if (e.CurLineStart == e.StatusLineStart) {
    PlaceCursor(e);
    return;
  }
  PlaceCursor(e);
  if (KeyReady(e)) return;
  // Counted a few kilobytes at a time, with a look at the keyboard
  // wherever another 256 lines have passed.
  constexpr int kStep = 4096;
  int count = 0;
  for (int p = e.TextBase().value(), end = e.CurLineStart.value(); p < end; p += kStep) {
    const int before = count;
    count += LineFeedsBetween(e, TextPos(p), TextPos(std::min(p + kStep, end)));
    if ((count >> 8) != (before >> 8) && KeyReady(e)) return;
  }
  SetCursor(e, kStatusRow, kLineNumberColumn);
  SelectAttr(e, kHighlight);
  WriteNumber(e, static_cast<uint16_t>(count + 1), kLineDigits);
  e.StatusLineStart = e.CurLineStart;
  PlaceCursor(e);
}

}  // namespace norvile
