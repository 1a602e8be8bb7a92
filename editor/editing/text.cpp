#include "editor/editing/text.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace norvile {

bool NextLine(Engine& e, uint16_t p, uint16_t& next) {
  const uint16_t end = e.d.TextEnd;
  if (p >= end) return false;
  const void* lf = std::memchr(e.buf + p, 0x0A, end - p);
  if (!lf) return false;
  next = static_cast<uint16_t>(static_cast<const uint8_t*>(lf) - e.buf + 1);
  return true;
}

bool PreviousLine(Engine& e, uint16_t p, uint16_t& prev) {
  const uint16_t base = e.d.TextBase;
  if (p <= base) return false;
  // The LF before p's own (at p - 1) ends the line before. An LF at base
  // itself ends a first line of its own (a bare LF): it counts, as it does
  // for every other line walk, so that the window's count of rows agrees.
  const void* lf = memrchr(e.buf + base, 0x0A, static_cast<size_t>(p - 1 - base));
  prev = lf ? static_cast<uint16_t>(static_cast<const uint8_t*>(lf) - e.buf + 1) : base;
  return true;
}

uint16_t LineStartOf(Engine& e, uint16_t p) {
  const uint16_t base = e.d.TextBase;
  if (p <= base) return base;
  const void* lf = memrchr(e.buf + base, 0x0A, static_cast<size_t>(p - base));
  return lf ? static_cast<uint16_t>(static_cast<const uint8_t*>(lf) - e.buf + 1) : base;
}

void OutOfSpace(Engine& e) {
  NoticeText(e, TextNotice::kOutOfSpace);
  throw AbandonCommand{};  // the notice abandons the command itself
}

namespace {

// The positions that follow every change of the text's length.
template <class F>
void ForEachTracked(Engine& e, F f) {
  f(e.d.BlockBegin);
  f(e.d.BlockEnd);
  for (uint16_t& m : e.Marker) f(m);
  f(e.WindowTopLine);
  f(e.CurLineStart);
  f(e.PrevLineStart);
  f(e.Prev2LineStart);
  f(e.SearchRangeEnd);
  f(e.SearchRangeBegin);
  f(e.HeldPosition);
}

// The tracked positions that are line starts.
std::array<uint16_t*, 4> LineStarts(Engine& e) {
  return {&e.WindowTopLine, &e.CurLineStart, &e.PrevLineStart, &e.Prev2LineStart};
}

uint16_t GetWord(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
void PutWord(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

void ShiftErrorList(Engine& e, uint16_t pos, int32_t n) {
  uint8_t* entry = e.d.ErrorListPtr;
  if (!entry || entry[0] != 1) return;
  const int32_t r = pos - e.d.TextBase;
  for (;;) {
    int32_t at = GetWord(entry + 1);
    if (at > r) {
      at += n;
      if (at < 0) at = 0;
      PutWord(entry + 1, static_cast<uint16_t>(at));
    }
    if (entry[5] != 1 || entry[6] != 1) break;
    entry += 6;
  }
}

}  // namespace

[[noreturn]] void RefuseChange(Engine& e) {
  const uint16_t base = e.d.TextBase, last = static_cast<uint16_t>(e.d.TextEnd - 1);
  const uint16_t line = e.CurLineStart;
  ForEachTracked(e, [&](uint16_t& t) { t = std::clamp(t, base, last); });
  for (uint16_t* t : LineStarts(e)) *t = LineStartOf(e, *t);
  // A line buffer that came from no line of the text is not written back.
  if (e.CurLineStart != line || line + e.LoadedLineLength > e.d.TextEnd)
    e.LineState &= static_cast<uint8_t>(~kLineLoaded);
  e.RepaintFromRow = 1;
  NoticeText(e, TextNotice::kRefusedChange);
  throw AbandonCommand{};
}

void ShiftText(Engine& e, uint16_t pos, int32_t n) {
  if (n == 0) return;
  const uint16_t end = e.d.TextEnd;
  // Bytes are opened and removed only in front of the final CR LF.
  if (pos < e.d.TextBase || pos + (n < 0 ? -n : 0) >= end) RefuseChange(e);
  if (n > 0) {
    const uint32_t new_end = static_cast<uint32_t>(end) + static_cast<uint32_t>(n);
    if (new_end > 0xFFFF || new_end > e.d.TextLimit) OutOfSpace(e);
    std::memmove(e.buf + pos + n, e.buf + pos, static_cast<size_t>(end - pos + 1));
    e.d.TextEnd = static_cast<uint16_t>(new_end);
    const uint16_t free_bytes = static_cast<uint16_t>(e.d.TextLimit - new_end);
    if (free_bytes < kLowSpaceMargin) NoticeText(e, TextNotice::kLowSpace, free_bytes);
  } else {
    const uint16_t m = static_cast<uint16_t>(-n);
    const size_t moved = static_cast<size_t>(end - (pos + m) + 1);
    std::memmove(e.buf + pos, e.buf + pos + m, moved);
    e.d.TextEnd = static_cast<uint16_t>(pos + moved - 1);
  }
  ForEachTracked(e, [&](uint16_t& t) {
    if (t > pos) {
      // A position inside a removed stretch goes to its start.
      int32_t v = t + n;
      t = static_cast<uint16_t>(v < pos ? pos : v);
    }
  });
  // A line start that lay inside removed bytes becomes the start of the
  // line that now holds its position, so that it stays a line start.
  if (n < 0) {
    for (uint16_t* t : LineStarts(e))
      if (*t == pos) *t = LineStartOf(e, pos);
  }
  ShiftErrorList(e, pos, n);
}

uint16_t InsertLineBreak(Engine& e, uint16_t p) {
  ShiftText(e, p, 2);
  e.at(p) = 0x0D;
  e.at(static_cast<uint16_t>(p + 1)) = 0x0A;
  return static_cast<uint16_t>(p + 1);
}

}  // namespace norvile
