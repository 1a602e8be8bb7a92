#include "editor/search/search_run.h"

#include <cstring>
#include <optional>

#include "editor/editing/movement.h"
#include "editor/engine/display.h"
#include "editor/engine/prompts.h"
#include "editor/search/char_class.h"
#include "editor/search/replace.h"
#include "editor/search/search_request.h"

namespace norvile {
namespace {

// b matches the find character c: the same byte, or the same letter in
// the other case.
bool SameLetter(uint8_t b, uint8_t c) { return b == c || ((b ^ c) == 0x20 && IsLetter(c)); }

// After a first character equal but for case, only the sequence of
// significant sound groups counts; a run of one group counts once. The
// match takes in the group-0 characters behind it.
// In plain offsets, as the search loops count.
bool SoundsAlike(const Engine& e, uint16_t p, uint16_t& end) {
  const uint8_t* f = e.FindInput.Text;
  const int m = e.FindInput.Length;
  const uint16_t re = e.SearchRangeEnd.value();
  if (!SameLetter(e.buf[p], f[0])) return false;
  int i = 1;
  uint32_t j = p + 1u;
  uint8_t last = 0;
  for (;;) {
    while (i < m && (SoundGroup(f[i]) == 0 || SoundGroup(f[i]) == last)) ++i;
    const bool used_up = i == m;
    const uint8_t want = used_up ? 0 : SoundGroup(f[i++]);
    while (j < re && (SoundGroup(e.buf[j]) == 0 || SoundGroup(e.buf[j]) == last)) ++j;
    if (j >= re) {
      end = re;
      return used_up;
    }
    if (used_up) {
      end = static_cast<uint16_t>(j);
      return true;
    }
    const uint8_t g = SoundGroup(e.buf[j]);
    if (g != want) return false;
    last = g;
    ++j;
  }
}

}  // namespace

bool MatchAt(Engine& e, TextPos at, TextPos& end) {
  const uint8_t* f = e.FindInput.Text;
  const int m = e.FindInput.Length;
  const uint16_t options = e.SearchOptions;
  const uint16_t p = at.value(), rb = e.SearchRangeBegin.value(), re = e.SearchRangeEnd.value();
  if (m == 0) {
    end = at;
    return true;
  }
  if (p >= re) return false;
  uint16_t stop;
  if (options & kSearchSoundAlike) {
    if (!SoundsAlike(e, p, stop)) return false;
  } else {
    if (p + static_cast<uint32_t>(m) > re) return false;
    const uint8_t* t = e.buf + p;
    if (options & kSearchIgnoreCase) {
      for (int k = 0; k < m; ++k)
        if (!SameLetter(t[k], f[k])) return false;
    } else {
      // Find texts are short: a loop costs less than a call of memcmp.
      for (int k = 0; k < m; ++k)
        if (t[k] != f[k]) return false;
    }
    stop = static_cast<uint16_t>(p + m);
  }
  // Bytes outside the range are never looked at: the edges of a block
  // count as word boundaries.
  if (options & (kSearchWholeWords | kSearchSoundAlike)) {
    if (stop < re && IsWordChar(e.buf[stop])) return false;
    if (p > rb && IsWordChar(e.buf[p - 1])) return false;
  }
  end = TextPos(stop);
  return true;
}

bool FindForward(Engine& e, TextPos from, TextPos to, TextPos& at, TextPos& end) {
  const uint8_t* f = e.FindInput.Text;
  const int m = e.FindInput.Length;
  const int stop = to.value(), re = e.SearchRangeEnd.value();
  if (!(e.SearchOptions & (kSearchIgnoreCase | kSearchWholeWords | kSearchSoundAlike))) {
    // Exact: the library finds the first byte, a loop compares the rest.
    for (int p = from.value(); p < stop; ++p) {
      const void* hit = std::memchr(e.buf + p, f[0], static_cast<size_t>(stop - p));
      if (!hit) return false;
      p = static_cast<int>(static_cast<const uint8_t*>(hit) - e.buf);
      if (p + m > re) return false;
      int k = 1;
      while (k < m && e.buf[p + k] == f[k]) ++k;
      if (k == m) {
        at = TextPos(p);
        end = TextPos(p + m);
        return true;
      }
    }
    return false;
  }
  // The quick test: the first byte with bit 20h ignored, before any full
  // comparison.
  const uint8_t first = f[0] | 0x20;
  for (int p = from.value(); p < stop; ++p)
    if ((e.buf[p] | 0x20) == first && MatchAt(e, TextPos(p), end)) {
      at = TextPos(p);
      return true;
    }
  return false;
}

bool SearchText(Engine& e, TextPos& end) {
  const int m = e.FindInput.Length;
  if (m == 0) {
    // An empty text matches where it stands. Over a whole range that would
    // be the same empty match for ever, so there it matches nowhere.
    if (e.SearchOptions & (kSearchGlobal | kSearchLocal)) return false;
    end = e.SearchPos;
    return true;
  }
  if (!(e.SearchOptions & kSearchBackwards)) return FindForward(e, e.SearchPos, e.SearchRangeEnd, e.SearchPos, end);
  // The quick test, as forwards.
  const uint8_t first = e.FindInput.Text[0] | 0x20;
  const uint16_t rb = e.SearchRangeBegin.value();
  for (int32_t p = static_cast<int32_t>(e.SearchPos.value()) - 1; p >= rb; --p)
    if ((e.buf[p] | 0x20) == first && MatchAt(e, TextPos(p), end)) {
      e.SearchPos = TextPos(p);
      return true;
    }
  return false;
}

namespace {

// A replace without questions holds back the pictures of what it did not
// draw (ReplaceMatch): that is drawn where the run ends.
void DrawWhatWasLeftOut(Engine& e, const ReplaceHolds& holds) {
  if (holds.FramesHeld()) FinishRepaint(e);
}

}  // namespace

void SearchRun(Engine& e, TextPos start) {
  ReplaceHolds holds(e);  // let go on every way out
  const uint16_t options = e.SearchOptions;
  const bool backwards = (options & kSearchBackwards) != 0;
  const bool whole_range = (options & (kSearchGlobal | kSearchLocal)) != 0;
  TextPos pos = start;
  bool line_loaded = false;
  for (;;) {
    e.SearchPos = pos;
    TextPos end;
    if (!SearchText(e, end)) break;
    const TextPos p = e.SearchPos;
    TextPos next = backwards ? p : end;
    if (options & kSearchReplace) {
      const std::optional<TextPos> after = ReplaceMatch(e, holds, p, end, next, line_loaded);
      if (!after) continue;  // storing its line moved the match: look again
      next = *after;
    }
    pos = next;
    if (whole_range) continue;
    if (--e.SearchCount != 0) continue;
    GoToTextPosition(e, pos);
    DrawWhatWasLeftOut(e, holds);
    return;
  }
  // Where the failed attempt started: after the last match forwards, on it
  // backwards, the start when there was none.
  TextPos at = e.SearchPos;
  if (at < e.TextBase()) at = e.TextBase();
  if (at > e.TextEnd - 1) at = e.TextEnd - 1;
  GoToTextPosition(e, at);
  DrawWhatWasLeftOut(e, holds);
  if (whole_range) return;  // running out of matches is how such a request ends
  TakeMessageLine(e, true);
  WriteError(e, "Search string not found");
  PressEsc(e);
}

}  // namespace norvile
