#include "editor/text/text.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace norvile {

bool NextLine(Engine& e, TextPos p, TextPos& next) {
  const TextPos end = e.TextEnd;
  if (p >= end) return false;
  const void* lf = std::memchr(e.buf + p.value(), 0x0A, static_cast<size_t>(end - p));
  if (!lf) return false;
  next = TextPos(static_cast<int>(static_cast<const uint8_t*>(lf) - e.buf + 1));
  return true;
}

namespace {

// The position behind the last LF in base..before (exclusive), base for none.
TextPos BehindLastLf(const Engine& e, TextPos base, TextPos before) {
  const void* lf = memrchr(e.buf + base.value(), 0x0A, static_cast<size_t>(before - base));
  return lf ? TextPos(static_cast<int>(static_cast<const uint8_t*>(lf) - e.buf + 1)) : base;
}

}  // namespace

bool PreviousLine(Engine& e, TextPos p, TextPos& prev) {
  const TextPos base = e.TextBase();
  if (p <= base) return false;
  // The LF before p's own (at p - 1) ends the line before. An LF at base
  // itself ends a first line of its own (a bare LF): it counts, as it does
  // for every other line walk, so that the window's count of rows agrees.
  prev = BehindLastLf(e, base, p - 1);
  return true;
}

TextPos LineStartOf(Engine& e, TextPos p) {
  const TextPos base = e.TextBase();
  if (p <= base) return base;
  return BehindLastLf(e, base, p);
}

int LineFeedsBetween(const Engine& e, TextPos from, TextPos to) {
  // In chunks small enough for a byte-wide count, with a loop that
  // vectorises.
  constexpr size_t kChunk = 255;
  int n = 0;
  for (size_t at = from.value(); at < to.value(); at += kChunk) {
    const uint8_t* p = e.buf + at;
    const size_t len = std::min<size_t>(kChunk, to.value() - at);
    uint8_t lfs = 0;
    for (size_t i = 0; i < len; ++i) lfs = static_cast<uint8_t>(lfs + (p[i] == 0x0A));
    n += lfs;
  }
  return n;
}

void TellUser(Engine& e, TextNotice notice, uint16_t free_bytes) {
  if (e.Hooks.notice) e.Hooks.notice(e, notice, free_bytes);
}

void OutOfSpace(Engine& e) {
  TellUser(e, TextNotice::kOutOfSpace);
  throw AbandonCommand{};  // the prompts' notice abandons the command itself
}

// The writable text, for this file alone.
struct TextWriter {
  static uint8_t* Text(Engine& e) { return e.WritableText(); }
};

namespace {

// The positions that follow every change of the text's length.
template <class F>
void ForEachTracked(Engine& e, F f) {
  f(e.BlockBegin);
  f(e.BlockEnd);
  for (TextPos& m : e.Marker) f(m);
  f(e.WindowTopLine);
  f(e.CurLineStart);
  f(e.PrevLineStart);
  f(e.Prev2LineStart);
  f(e.SearchRangeEnd);
  f(e.SearchRangeBegin);
  f(e.HeldPosition);
}

// The tracked positions that are line starts.
std::array<TextPos*, 4> LineStarts(Engine& e) {
  return {&e.WindowTopLine, &e.CurLineStart, &e.PrevLineStart, &e.Prev2LineStart};
}

uint16_t GetWord(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
void PutWord(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

void ShiftErrorList(Engine& e, TextPos pos, int32_t n) {
  uint8_t* entry = e.d.ErrorListPtr;
  if (!entry || entry[0] != 1) return;
  const int32_t r = e.ToHost(pos);  // the host counts the list's positions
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

// Where the removed bytes are kept for the observer: grown once, then
// reused, so that a change costs no allocation.
std::vector<uint8_t>& RemovedCopy() {
  static std::vector<uint8_t> copy;
  return copy;
}

}  // namespace

[[noreturn]] void RefuseChange(Engine& e) {
  const TextPos base = e.TextBase(), last = e.TextEnd - 1;
  const TextPos line = e.CurLineStart;
  ForEachTracked(e, [&](TextPos& t) { t = std::clamp(t, base, last); });
  for (TextPos* t : LineStarts(e)) *t = LineStartOf(e, *t);
  // A line buffer that came from no line of the text is not written back.
  if (e.CurLineStart != line || line + e.LoadedLineLength > e.TextEnd)
    e.LineState &= static_cast<uint8_t>(~kLineLoaded);
  e.RepaintFromRow = 1;
  TellUser(e, TextNotice::kRefusedChange);
  throw AbandonCommand{};
}

namespace {

// The change of length: the bytes behind the replaced ones (the final LF
// with them) move, and the tracked positions and the error list follow.
void MoveTail(Engine& e, uint8_t* text, TextPos pos, uint16_t removed, uint16_t inserted) {
  const TextPos end = e.TextEnd;
  const int32_t n = static_cast<int32_t>(inserted) - removed;
  uint8_t* at = text + pos.value();
  std::memmove(at + inserted, at + removed, static_cast<size_t>(end - pos - removed + 1));
  e.TextEnd = end + n;
  ForEachTracked(e, [&](TextPos& t) {
    if (t > pos) {
      // A position inside a removed stretch goes to its start.
      t = t - pos < -n ? pos : t + n;
    }
  });
  ShiftErrorList(e, pos, n);
}

void TellObserver(Engine& e, TextPos pos, uint16_t removed, uint16_t inserted) {
  const TextChange change{pos, RemovedCopy().data(), removed, inserted};
  e.Hooks.observer(e.Hooks.observer_context, e, change);
}

}  // namespace

void ReplaceText(Engine& e, TextPos pos, uint16_t removed, const uint8_t* with, uint16_t inserted) {
  if (removed == 0 && inserted == 0) return;
  // The checks in plain numbers: pos + removed may pass the 16 bits.
  const int at = pos.value(), end = e.TextEnd.value();
  const int32_t n = static_cast<int32_t>(inserted) - removed;
  // The final LF is never replaced, and the final CR only by a CR (as a
  // stored last line writes its own over it); the length changes only in
  // front of the final CR LF.
  const bool takes_cr = at + removed == end && (!with || inserted == 0 || with[inserted - 1] != 0x0D);
  if (pos < e.TextBase() || at + removed > end || takes_cr || (n > 0 && at >= end) || (n < 0 && at - n >= end))
    RefuseChange(e);
  const uint32_t new_end = static_cast<uint32_t>(end) + static_cast<uint32_t>(n);
  if (n > 0 && (new_end > 0xFFFF || new_end > e.TextLimit.value())) OutOfSpace(e);
  uint8_t* text = TextWriter::Text(e);
  const bool observed = e.Hooks.observer != nullptr;
  if (observed) RemovedCopy().assign(text + at, text + at + removed);
  if (n != 0) MoveTail(e, text, pos, removed, inserted);
  if (with) std::memcpy(text + at, with, inserted);
  // A line start that lay inside removed bytes, or behind bytes that are
  // no longer an LF, becomes the start of the line that now holds its
  // position, so that it stays a line start. Only those from pos to the
  // end of the new bytes can be such: the others kept the byte before them.
  for (TextPos* t : LineStarts(e))
    if (*t >= pos && *t - pos <= inserted && *t > e.TextBase() && e.at(*t - 1) != 0x0A) *t = LineStartOf(e, *t);
  if (observed) TellObserver(e, pos, removed, inserted);
  if (n > 0) {
    const uint16_t free_bytes = static_cast<uint16_t>(e.TextLimit.value() - new_end);
    if (free_bytes < kLowSpaceMargin) TellUser(e, TextNotice::kLowSpace, free_bytes);
  }
}

void ShiftText(Engine& e, TextPos pos, int32_t n) {
  if (n > 0)
    ReplaceText(e, pos, 0, nullptr, static_cast<uint16_t>(n));
  else
    ReplaceText(e, pos, static_cast<uint16_t>(-n), nullptr, 0);
}

TextPos InsertLineBreak(Engine& e, TextPos p) {
  static constexpr uint8_t kCrLf[] = {0x0D, 0x0A};
  ReplaceText(e, p, 0, kCrLf, 2);
  return p + 1;
}

void AddClosingCrLf(Engine& e) {
  uint8_t* text = TextWriter::Text(e) + e.TextEnd.value();
  text[0] = 0x0D;
  text[1] = 0x0A;
  ++e.TextEnd;
}

void DropClosingCrLf(Engine& e) {
  --e.TextEnd;
  TextWriter::Text(e)[e.TextEnd.value()] = 0x1A;
}

}  // namespace norvile
