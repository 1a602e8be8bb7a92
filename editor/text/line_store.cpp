#include "editor/text/line_store.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <utility>

#include "editor/text/text.h"

namespace norvile {
namespace {

bool IsBufferPos(LineCol v) { return v != kBeforeLine && v != kAfterLine; }

// Marks rows from row on as pending, as the display's RequestRepaint does:
// the store knows which rows show the line otherwise now, not how they are
// drawn.
void RowsChangedFrom(Engine& e, uint16_t row) {
  if (e.RepaintFromRow > row) e.RepaintFromRow = row;
}

// Whether any of the n bytes is a NUL, TAB, LF or CR, the bytes that the
// line buffer does not hold as they stand. All are below 0Eh: eight bytes
// at a time are first tested for any byte that low.
bool HasLineCodes(const uint8_t* bytes, size_t n) {
  constexpr uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t v;
    std::memcpy(&v, bytes + i, 8);
    if (((v - kOnes * 0x0E) & ~v & kHighs) != 0) break;  // some byte below 0Eh
  }
  for (; i < n; ++i) {
    const uint8_t b = bytes[i];
    if (b == 0x00 || b == 0x09 || b == 0x0A || b == 0x0D) return true;
  }
  return false;
}

// Most lines hold no TAB, NUL or LF, fit the buffer and end with CR:
// they are copied as they stand. Gives false for any other line.
bool LoadPlainLine(Engine& e) {
  const TextPos start = e.CurLineStart, end = e.TextEnd;
  if (start >= end) return false;
  const size_t room = std::min<size_t>(end - start, kLineColumns - 1);
  const uint8_t* text = e.buf + start.value();
  const void* cr = std::memchr(text, 0x0D, room);
  if (!cr) return false;
  const size_t n = static_cast<const uint8_t*>(cr) - text;  // bytes before the CR
  if (HasLineCodes(text, n)) return false;
  // A block bound in the line or at its CR is found by the full load.
  const TextPos cr_pos = start + static_cast<int>(n);
  for (TextPos v : {e.BlockBegin, e.BlockEnd})
    if (v >= start && v <= cr_pos) return false;
  std::memcpy(e.Line + 1, text, n);
  std::memset(e.Line + 1 + n, ' ', kLineColumns - n);  // the CR loads as a blank
  e.LoadedLineLength = static_cast<uint16_t>(n + 1);
  e.LineBlockBegin = e.BlockBegin > cr_pos ? kAfterLine : kBeforeLine;
  e.LineBlockEnd = e.BlockEnd > cr_pos ? kAfterLine : kBeforeLine;
  return true;
}

// Unix text mode keeps the line as loaded, to store it only if changed.
void RememberLoadedLine(Engine& e) {
  if (!e.Opt(OptUnixText)) return;
  std::memcpy(e.LoadedLine, e.Line + 1, kLineColumns);
  e.LoadedEndCol = e.LineEndCol;
}

// Unix text mode: a line's trailing blanks are part of it, so the store
// goes at least to its end. A line as it was loaded is not written back;
// nor is a line too long for the line buffer, whose change (which the
// commands refuse beforehand) is taken back. True when the store ends here.
bool StoreEndsForUnixLine(Engine& e, LineCol& end_col) {
  // The cursor row showed the line buffer, where the text's row shows the
  // bare LF as J, or more of a long line: it is drawn again from the text.
  if (e.LineEndsInLf || e.LineTooLong) RowsChangedFrom(e, e.CursorRow);
  if (end_col < e.LineEndCol) end_col = e.LineEndCol;
  const bool same = std::memcmp(e.Line + 1, e.LoadedLine, kLineColumns) == 0;
  if (!(same && end_col == e.LoadedEndCol) && !e.LineTooLong) return false;
  if (!same) {
    std::memcpy(e.Line + 1, e.LoadedLine, kLineColumns);
    e.LineEndCol = e.LoadedEndCol;
    TellUser(e, TextNotice::kLongLine);
  }
  // A bound marked in the line is held as a column: it goes to the text
  // position that a store would give it.
  for (const auto& [col, pos] : {std::pair{e.LineBlockBegin, &e.BlockBegin}, {e.LineBlockEnd, &e.BlockEnd}})
    if (IsBufferPos(col)) *pos = BufferToText(e, col < e.LoadedEndCol ? col : e.LoadedEndCol);
  StoreUnchangedLine(e);
  return true;
}

}  // namespace

bool ReadLine(Engine& e, bool& shown_otherwise) {
  e.LineState = static_cast<uint8_t>((e.LineState | kLineLoaded) & ~kLineAsText);
  e.LineTooLong = false;
  e.LineEndsInLf = false;
  e.LoadedLineLength = 0;
  e.LineBlockBegin = e.LineBlockEnd = kBeforeLine;
  e.LineBlockFlags = 0;
  shown_otherwise = false;
  if (LoadPlainLine(e)) {
    if (e.LoadedLineLength == 1 || e.Line[e.LoadedLineLength - 1] != ' ') e.LineState |= kLineAsText;
    e.LineEndCol = LineCol(e.LoadedLineLength);
    RememberLoadedLine(e);
    return true;
  }
  int room = kLineColumns;
  LineCol col(1);
  TextPos p = e.CurLineStart;
  bool too_long = false;
  e.LineEndCol = LineCol(0);
  auto put = [&](uint8_t b) {
    e.LineAt(col++) = b;
    if (--room == 0) too_long = true;
  };
  while (p < e.TextEnd && !too_long) {
    const uint8_t b = e.at(p);
    if (p == e.BlockBegin) {
      e.LineBlockBegin = col;
      e.LineBlockFlags |= 1;
    }
    if (p == e.BlockEnd) {
      e.LineBlockEnd = col;
      e.LineBlockFlags |= 2;
    }
    if (b == 0x0D) {
      e.LineEndCol = col;
      put(' ');
      ++e.LoadedLineLength;
      ++p;
      break;
    }
    if (b == 0x0A) {
      e.LineEndCol = col;
      e.LineEndsInLf = true;
      shown_otherwise = true;  // its row shows the LF as J
      // Without a CR to take the 250th column, 249 columns are too long too.
      if (col > kTooLongColumn) too_long = true;
      ++p;
      break;
    }
    if (b == 0x00) shown_otherwise = true;  // its row shows the NUL as @
    put(b);
    ++e.LoadedLineLength;
    if (b == 0x09)
      for (int i = FillersAfterTab(col - 1); i > 0 && !too_long; --i) put(0x00);
    ++p;
  }
  if (too_long) {
    e.LineTooLong = true;
    if (!e.Opt(OptUnixText)) return false;
    // Never broken behind the user's back: shown as far as the line
    // buffer goes, and left alone (the commands that change it refuse).
    e.LineEndsInLf = false;
    e.LineEndCol = kLastLineColumn;
  }
  // p is behind the byte that ended the line. A bound behind the line's
  // CR (on its LF, or on a byte that a CR without LF hides) lies after the
  // line: the block takes in the CR, or begins after it, as the row drawn
  // from the text shows.
  if (e.LineEndCol == LineCol(0)) e.LineEndCol = col;
  if (e.BlockEnd >= p) e.LineBlockEnd = kAfterLine;
  if (e.BlockBegin >= p) e.LineBlockBegin = kAfterLine;
  while (col <= kLastLineColumn) e.LineAt(col++) = ' ';
  // The cursor row shows the line as it will be stored, without trailing
  // blanks: a block bound among them or on the CR behind them is drawn at
  // the line's end, where the row drawn from the text has it further on.
  const LineCol end = ContentEnd(e);
  for (LineCol bound : {e.LineBlockBegin, e.LineBlockEnd})
    if (bound != kAfterLine && bound > end) shown_otherwise = true;
  RememberLoadedLine(e);
  return true;
}

void StoreUnchangedLine(Engine& e) { e.LineState &= static_cast<uint8_t>(~(kLineLoaded | kLineAsText)); }

bool PlainBytes(const uint8_t* with, uint8_t r) { return !HasLineCodes(with, r); }

bool CanReplaceInUnchangedLine(Engine& e, TextPos p, TextPos end, uint8_t r) {
  constexpr uint8_t kAsText = kLineLoaded | kLineAsText;
  // Unix text mode keeps what it loaded to compare: the line is stored.
  if ((e.LineState & kAsText) != kAsText || e.Opt(OptUnixText)) return false;
  // Such a line was copied as it stands (LoadPlainLine): the bytes before
  // its CR are columns 1 on, and no block bound lies in it. The changed
  // line must still be one that a load copies so.
  const TextPos start = e.CurLineStart;
  const int n = e.LoadedLineLength - 1;  // bytes before the CR
  return p >= start && end - start <= n && n + r - (end - p) <= kLineColumns - 2;
}

void ReplaceInUnchangedLine(Engine& e, TextPos p, TextPos end, const uint8_t* with, uint8_t r) {
  const TextPos start = e.CurLineStart;
  const int n = e.LoadedLineLength - 1;
  const int d = r - (end - p);
  // Should the text have no room, it is left as a store would leave it.
  StoreUnchangedLine(e);
  ReplaceText(e, p, static_cast<uint16_t>(end - p), with, r);
  uint8_t* at = e.Line + 1 + (p - start);
  if (d != 0) std::memmove(at + r, at + (end - p), static_cast<size_t>(n - (end - start)));
  std::memcpy(at, with, r);
  if (d < 0) std::memset(e.Line + 1 + n + d, ' ', static_cast<size_t>(-d));
  e.LoadedLineLength = static_cast<uint16_t>(n + d + 1);
  e.LineState |= kLineLoaded;
  if (e.LoadedLineLength == 1 || e.Line[e.LoadedLineLength - 1] != ' ') e.LineState |= kLineAsText;
}

bool OverwriteInUnchangedLine(Engine& e, TextPos p, const uint8_t* with, uint8_t r) {
  uint8_t* at = e.Line + 1 + (p - e.CurLineStart);
  if (r == 1)
    *at = *with;  // the usual case, without a call
  else
    std::memcpy(at, with, r);
  return e.LoadedLineLength == 1 || e.Line[e.LoadedLineLength - 1] != ' ';
}

void StoreOverwrittenStretch(Engine& e, TextPos from, TextPos to) {
  const TextPos start = e.CurLineStart;
  StoreUnchangedLine(e);
  ReplaceText(e, from, static_cast<uint16_t>(to - from), e.Line + 1 + (from - start), static_cast<uint16_t>(to - from));
  e.LineState |= kLineLoaded;
  if (e.LoadedLineLength == 1 || e.Line[e.LoadedLineLength - 1] != ' ') e.LineState |= kLineAsText;
}

void StoreLine(Engine& e) { StoreLineTo(e, ContentEnd(e)); }

void StoreLineTo(Engine& e, LineCol end_col) {
  if (!(e.LineState & kLineLoaded)) return;
  // The line goes back where it was loaded from, in front of the final CR LF.
  if (e.CurLineStart < e.TextBase() || e.CurLineStart.value() + e.LoadedLineLength > e.TextEnd.value()) RefuseChange(e);
  if (e.Opt(OptUnixText) && StoreEndsForUnixLine(e, end_col)) return;
  if (end_col < LineCol(1)) end_col = LineCol(1);
  if (end_col > kLineTail) end_col = kLineTail;
  // In Unix text mode a line that a bare LF ended keeps it, without a CR.
  const uint16_t cr = e.Opt(OptUnixText) && e.LineEndsInLf ? 0 : 1;
  for (LineCol* v : {&e.LineBlockBegin, &e.LineBlockEnd})
    if (IsBufferPos(*v) && *v > end_col) *v = end_col;
  const TextPos start = e.CurLineStart;
  // The columns before col; as many bytes where no filler is among them.
  const auto before = [](LineCol col) { return col - LineCol(1); };
  uint8_t bytes[kLineTail.value()];  // the line as the text holds it, CR included
  // A line without NUL, TAB, CR or LF is stored as it stands.
  if (!HasLineCodes(e.Line + 1, before(end_col))) {
    std::memcpy(bytes, e.Line + 1, before(end_col));
    if (cr) bytes[before(end_col)] = 0x0D;
    ReplaceText(e, start, e.LoadedLineLength, bytes, static_cast<uint16_t>(before(end_col) + cr));
    e.LineState &= static_cast<uint8_t>(~kLineLoaded);
    if (IsBufferPos(e.LineBlockBegin)) e.BlockBegin = start + before(e.LineBlockBegin);
    if (IsBufferPos(e.LineBlockEnd)) e.BlockEnd = start + before(e.LineBlockEnd);
    return;
  }
  uint16_t length = 0;
  uint16_t fillers_left = 0;
  bool dropped_nul = false;
  bool line_ends_typed = false;
  // Where the block's bounds go, as counts of bytes from the line's start.
  std::optional<uint16_t> begin_at, end_at;
  for (LineCol c(1); c <= end_col; ++c) {
    if (c == e.LineBlockBegin) begin_at = length;
    if (c == e.LineBlockEnd) end_at = length;
    if (c == end_col && !cr) break;
    uint8_t b = e.LineAt(c);
    if (c == end_col && b == 0x00) b = ' ';  // the last column always counts
    if (b == 0x09) {
      fillers_left = FillersAfterTab(c);
    } else if (b == 0x00) {
      if (fillers_left == 0)
        dropped_nul = true;
      else
        --fillers_left;
    } else {
      fillers_left = 0;
    }
    if ((b == 0x0A || b == 0x0D) && c != end_col) line_ends_typed = true;
    if (b != 0x00) bytes[length++] = b;
  }
  if (cr) bytes[length - 1] = 0x0D;
  ReplaceText(e, start, e.LoadedLineLength, bytes, length);
  e.LineState &= static_cast<uint8_t>(~kLineLoaded);
  if (begin_at) e.BlockBegin = start + *begin_at;
  if (end_at) e.BlockEnd = start + *end_at;
  // A CR or LF typed with ^P ends a line in the text once it is stored:
  // the rows below no longer show the lines they showed.
  if (line_ends_typed) RowsChangedFrom(e, 1);
  // A NUL of the text showed as a blank in the cursor row and is gone now:
  // the row is drawn again from the text.
  if (dropped_nul) RowsChangedFrom(e, e.CursorRow);
}

}  // namespace norvile
