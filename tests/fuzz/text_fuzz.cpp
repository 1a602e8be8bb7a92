// Fuzz target of the text layer alone: random replacements, openings and
// line breaks, and the line buffer loaded, changed column by column and
// stored, on an engine's state in a buffer of its own. After every step
// the text ends with CR LF, the tracked positions lie in it, the line
// starts follow an LF, and what the observer heard, replayed on a copy,
// gives the text.
//
// Input: a byte of flags (bit 0: Unix text mode; bit 1: no observer;
// bits 2-7: free space, in 32-byte steps over a minimum), a byte of text
// length, the text, then steps: a byte that picks the step, then the
// bytes it takes (missing bytes read as 0).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "editor/text/line_store.h"
#include "editor/text/text.h"
#include "tests/text/text_buffer.h"

namespace {

using norvile::Engine;
using norvile::LineCol;
using norvile::TextPos;

struct Input {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  bool more() const { return at < size; }
  uint8_t byte() { return at < size ? data[at++] : 0; }
};

[[noreturn]] void Fail(const char* what, const std::string& detail = "") {
  std::fprintf(stderr, "text fuzz: %s %s\n", what, detail.c_str());
  std::abort();
}

// The k-th line start of the text, counted round.
TextPos NthLineStart(Engine& e, uint8_t k) {
  TextPos p = e.TextBase(), next;
  for (int i = 0; i < k; ++i) {
    if (!norvile::NextLine(e, p, next) || next > e.TextEnd)
      p = e.TextBase();
    else
      p = next;
  }
  return p;
}

// A position around the text: from two before it to two past its end.
TextPos Around(Engine& e, uint8_t b) {
  const int span = e.TextEnd - e.TextBase() + 5;
  return e.TextBase() - 2 + b % span;
}

TextPos Inside(Engine& e, uint8_t b) { return e.TextBase() + b % (e.TextEnd - e.TextBase() + 1); }

// What LoadLine does above the text layer for a line too long: breaks it
// and loads again.
void Load(Engine& e) {
  bool shown_otherwise;
  for (int guard = 0; guard < 4 && !norvile::ReadLine(e, shown_otherwise); ++guard) {
    norvile::InsertLineBreak(e, norvile::BufferToText(e, norvile::kForcedBreakColumn));
    e.LineState &= static_cast<uint8_t>(~norvile::kLineLoaded);
  }
}

// One step; the replacement checks its result against the asked one.
void Step(textbuf::TextBuffer& t, Input& in) {
  Engine& e = t.engine();
  const uint8_t op = in.byte();
  switch (op % 10) {
    case 0: {
      const TextPos pos = Around(e, in.byte());
      const uint16_t removed = in.byte() % 24;
      const uint16_t inserted = in.byte() % 24;
      uint8_t with[24];
      for (int i = 0; i < inserted; ++i) with[i] = in.byte();
      const std::string before = t.Text();
      norvile::ReplaceText(e, pos, removed, with, inserted);
      if (removed == 0 && inserted == 0) break;  // nothing asked, wherever
      std::string want = before;
      want.replace(pos - e.TextBase(), removed, reinterpret_cast<const char*>(with), inserted);
      if (t.Text() != want) Fail("replacement gave another text");
      break;
    }
    case 1: norvile::ShiftText(e, Around(e, in.byte()), static_cast<int8_t>(in.byte())); break;
    case 2: norvile::InsertLineBreak(e, Around(e, in.byte())); break;
    case 3:
      norvile::StoreLine(e);
      e.CurLineStart = NthLineStart(e, in.byte());
      Load(e);
      break;
    case 4: {
      // Columns changed as the commands change them, any byte at all.
      const uint8_t n = in.byte() % 8;
      for (int i = 0; i < n; ++i) {
        const uint8_t col = static_cast<uint8_t>(1 + in.byte() % norvile::kLastContentColumn.value());
        e.Line[col] = in.byte();
      }
      e.LineState &= static_cast<uint8_t>(~norvile::kLineAsText);
      break;
    }
    case 5: norvile::StoreLineTo(e, LineCol(in.byte())); break;
    case 6: norvile::StoreLine(e); break;
    case 7: {
      const TextPos start = e.CurLineStart;
      const TextPos p = start + in.byte() % 32;
      const TextPos end = p + in.byte() % 8;
      const uint8_t r = in.byte() % 8;
      uint8_t with[8];
      for (int i = 0; i < r; ++i) with[i] = in.byte();
      if (norvile::PlainBytes(with, r) && norvile::CanReplaceInUnchangedLine(e, p, end, r))
        norvile::ReplaceInUnchangedLine(e, p, end, with, r);
      break;
    }
    case 8: {
      const uint8_t which = in.byte() % 8, b = in.byte();
      TextPos* anywhere[] = {&e.BlockBegin, &e.BlockEnd, &e.Marker[0], &e.Marker[3], &e.HeldPosition};
      TextPos* starts[] = {&e.WindowTopLine, &e.PrevLineStart, &e.Prev2LineStart};
      if (which < 5)
        *anywhere[which] = Inside(e, b);
      else
        *starts[which - 5] = NthLineStart(e, b);
      break;
    }
    case 9: {
      // Block bounds held as columns of the loaded line.
      e.LineBlockBegin = LineCol(in.byte());
      e.LineBlockEnd = LineCol(in.byte());
      e.LineBlockFlags = 3;
      break;
    }
  }
}

void Check(textbuf::TextBuffer& t, std::string& copy, bool observed) {
  Engine& e = t.engine();
  const TextPos lo = e.TextBase(), hi = e.TextEnd;
  if (hi <= lo || e.at(hi - 1) != 0x0D || e.at(hi) != 0x0A) Fail("text does not end with CR LF");
  for (TextPos p : {e.BlockBegin, e.BlockEnd, e.Marker[0], e.Marker[1], e.Marker[2], e.Marker[3], e.WindowTopLine,
                    e.CurLineStart, e.PrevLineStart, e.Prev2LineStart, e.HeldPosition})
    if (p < lo || p > hi) Fail("tracked position outside the text", std::to_string(p.value()));
  for (TextPos p : {e.WindowTopLine, e.CurLineStart, e.PrevLineStart, e.Prev2LineStart})
    if (p != lo && e.at(p - 1) != 0x0A) Fail("line start inside a line", std::to_string(p.value()));
  if (e.LineAt(norvile::kLineTail) != 0x0D || e.LineAt(norvile::kLineTail + 1) != 0x0A) Fail("line buffer's tail");
  if (!observed) return;
  for (const textbuf::Heard& h : t.heard) {
    const size_t at = static_cast<size_t>(h.pos - lo);
    if (at > copy.size() || copy.compare(at, h.removed.size(), h.removed) != 0) Fail("observer heard other bytes");
    copy.replace(at, h.removed.size(), h.inserted);
  }
  t.heard.clear();
  if (copy != t.Text()) Fail("observer's changes do not give the text");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint8_t flags = data[0];
  const size_t n = std::min<size_t>(data[1], size - 2);
  const std::string text(reinterpret_cast<const char*>(data + 2), n);
  const uint16_t buffer_size = static_cast<uint16_t>(norvile::kTextBase + n + 8 + 32 * (flags >> 2));
  textbuf::TextBuffer t(text, buffer_size);
  Engine& e = t.engine();
  if (flags & 1) e.d.EditOptions |= norvile::OptUnixText;
  const bool observed = !(flags & 2);
  if (!observed) e.Hooks.observer = nullptr;
  std::string copy = t.Text();
  Check(t, copy, observed);
  Input in{data, size, 2 + n};
  while (in.more()) {
    try {
      Step(t, in);
    } catch (norvile::AbandonCommand&) {
    }
    Check(t, copy, observed);
  }
  return 0;
}
