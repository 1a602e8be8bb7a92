#include "editor/search/replace.h"

#include <algorithm>
#include <cstring>

#include "editor/editing/line_buffer.h"
#include "editor/editing/movement.h"
#include "editor/engine/display.h"
#include "editor/engine/key_source.h"
#include "editor/engine/prompts.h"
#include "editor/engine/services.h"
#include "editor/engine/video.h"
#include "editor/search/search_request.h"
#include "editor/search/search_run.h"
#include "editor/text/text.h"
#include "platform/machine.h"

namespace norvile {
namespace {

// "Replace (Y/N): " with Y and N in the normal attribute: 15 cells.
// clang-format off
constexpr uint8_t kQuestion[] = {'R', 'e', 'p', 'l', 'a', 'c', 'e', ' ', '(', 'Y' | 0x80, '/', 'N' | 0x80, ')', ':', ' ', 0};
// clang-format on
constexpr ScreenCol kAfterQuestion{15};
constexpr uint16_t kFlipWait = 100;  // delay units; four of them at each place

// Until a key is waiting, the hardware cursor flips between the match and
// the end of the question, so that both can be seen. The keyboard is
// looked at before every wait: a key is taken at most one wait after it
// came.
void WaitForAnswer(Engine& e) {
  for (bool on_text = true;; on_text = !on_text) {
    if (on_text)
      PlaceCursor(e);
    else
      SetCursor(e, kStatusRow, kAfterQuestion);
    for (int i = 0; i < 4; ++i) {
      if (KeyReady(e)) return;
      Delay(e, kFlipWait);
    }
  }
}

// Whether the answer is yes; ^U ends the request.
bool Ask(Engine& e) {
  TakeMessageLine(e, false);
  WriteSwitched(e, kQuestion);
  WaitForAnswer(e);
  const uint8_t k = ReadKeyByte(e);
  // An extended key declines as one key: its scan code is not read as the
  // answer to the next match.
  if (k == 0x00) e.PendingScan = 0xFF;
  InterruptCheck(e, k);
  return k == 'Y' || k == 'y' || k == 0x19;
}

// A match further on in the line that the last replacement left loaded:
// the cursor goes behind it, and it is replaced in the text and in the line
// buffer at once. Everything ends as going there, storing the line,
// replacing and loading the line again would leave it: the window stays,
// the row is noted for drawing (held) as the load notes it. Over a whole
// range the line's further matches follow in the same way at once: no
// picture is asked for between them (one may go out at the next line's
// first match), and a key typed meanwhile counts as typed after the line.
// Where the search goes on, or nothing when the match cannot be replaced
// so.
std::optional<TextPos> ReplaceInLoadedLine(Engine& e, TextPos p, TextPos end) {
  const InputField& with = e.ReplaceInput;
  if (!PlainBytes(with.Text, with.Length) || !CanReplaceInUnchangedLine(e, p, end, with.Length)) return std::nullopt;
  const bool whole_range = e.SearchOptions & (kSearchGlobal | kSearchLocal);
  // Replacements as long as their matches, in a search that looks at no
  // byte in front of a match (whole words do), go to the line buffer one
  // by one and to the text at once: the search goes on over bytes that
  // are the same in both.
  const bool overwrite = end - p == with.Length && !(e.SearchOptions & (kSearchWholeWords | kSearchSoundAlike));
  // One byte looked for exactly: the line's next match is the next such
  // byte, found here as FindForward would find it.
  const bool one_byte = overwrite && e.FindInput.Length == 1 && !(e.SearchOptions & kSearchIgnoreCase);
  const TextPos stretch = p;
  for (;;) {
    e.HeldPosition = end;
    e.CursorPtr = LineCol(1) + std::min(end - e.CurLineStart, kTooLongColumn - LineCol(1));
    FollowHorizontal(e);
    bool as_text = true;  // the line can take a further replacement so
    if (overwrite)
      as_text = OverwriteInUnchangedLine(e, p, with.Text, with.Length);
    else
      ReplaceInUnchangedLine(e, p, end, with.Text, with.Length);
    p += with.Length;
    if (!whole_range || !as_text) break;
    const TextPos cr = e.CurLineStart + (e.LoadedLineLength - 1);
    TextPos q;
    if (one_byte) {
      const void* hit = p < cr ? std::memchr(e.buf + p.value(), e.FindInput.Text[0], static_cast<size_t>(cr - p))
                               : nullptr;
      if (!hit) break;
      q = TextPos(static_cast<int>(static_cast<const uint8_t*>(hit) - e.buf));
      end = q + 1;
      if (end > e.SearchRangeEnd) break;
    } else if (!FindForward(e, p, cr, q, end) ||
               // Overwriting keeps the line as it was but for the bytes: the
               // match needs only to end in it.
               !(overwrite ? end <= cr : CanReplaceInUnchangedLine(e, q, end, with.Length))) {
      break;
    }
    p = q;
  }
  if (overwrite) StoreOverwrittenStretch(e, stretch, p);
  e.SetModified();
  RequestRepaint(e, 1);
  e.RedrawFlag = true;
  DrawCursorRow(e);
  return p;
}

}  // namespace

void ReplaceHolds::Hold(bool cursor_row) {
  pc::Pc().HoldFrames(true);
  HoldCursorRow(e_, cursor_row);
}

void ReplaceHolds::LetFramesGo() { pc::Pc().HoldFrames(false); }

bool ReplaceHolds::FramesHeld() const { return pc::Pc().FramesHeld(); }

void ReplaceHolds::LetGo() {
  HoldCursorRow(e_, false);
  pc::Pc().HoldFrames(false);
}

std::optional<TextPos> ReplaceMatch(Engine& e, ReplaceHolds& holds, TextPos p, TextPos end, TextPos pos,
                                    bool& line_loaded) {
  const bool line_unchanged = line_loaded;
  line_loaded = false;
  bool went_to_match = false;
  const bool asking = (e.SearchOptions & kSearchNoAsking) == 0;
  // Replacing without asking while keys wait: no cursor move, no repaint
  // (the window is repainted once after the run).
  if (asking) {
    GoToTextPosition(e, pos);
    RepaintPending(e);
  } else if (!KeyReady(e)) {
    // The cursor follows every match, but the window is repainted only
    // where the terminal is to show a picture of it: frames are held
    // meanwhile, and the run ends with a full repaint (SearchRun).
    const bool shown = pc::Pc().FrameDue();
    holds.Hold(!shown);
    if (!shown && line_unchanged && !(e.SearchOptions & kSearchBackwards)) {
      if (const std::optional<TextPos> next = ReplaceInLoadedLine(e, p, end)) {
        line_loaded = true;
        return next;
      }
    }
    // Forwards, the text before the cursor's line stays as it was.
    if (e.SearchOptions & kSearchBackwards)
      GoToTextPosition(e, pos);
    else
      GoToLaterTextPosition(e, pos, line_unchanged);
    went_to_match = true;
    if (shown) {
      RepaintPending(e);
      holds.LetFramesGo();
    } else if (!(e.SearchOptions & kSearchBackwards)) {
      // The line just loaded holds the match as the text has it, unless
      // loading broke a too long line under it: it is replaced there at
      // once, with the line's further matches, and not loaded again.
      TextPos again;
      if (MatchAt(e, p, again) && again == end)
        if (const std::optional<TextPos> next = ReplaceInLoadedLine(e, p, end)) {
          line_loaded = true;
          return next;
        }
    }
  }
  // The text now holds the line that is about to change; the line that
  // going to the match loaded is unchanged since.
  if (went_to_match && (e.LineState & kLineAsText))
    StoreUnchangedLine(e);
  else
    StoreLine(e);
  // Storing a line tidies it (trailing blanks and 00h bytes dropped, a
  // missing CR added) and loading breaks a too long one, so the bytes may
  // have moved under the match: it is then looked for again rather than
  // replaced where it no longer stands.
  TextPos again;
  if (!MatchAt(e, p, again) || again != end) return std::nullopt;
  if (asking && !Ask(e)) return pos;
  e.SetModified();
  const uint8_t r = e.ReplaceInput.Length;
  ReplaceText(e, p, static_cast<uint16_t>(end - p), e.ReplaceInput.Text, r);
  RequestRepaint(e, 1);
  if (!KeyReady(e)) {
    EnsureLineLoaded(e);
    line_loaded = true;
  }
  return (e.SearchOptions & kSearchBackwards) ? p : p + r;
}

}  // namespace norvile
