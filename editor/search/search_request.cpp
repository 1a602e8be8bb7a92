#include "editor/search/search_request.h"

#include "editor/editing/line_buffer.h"
#include "editor/engine/key_source.h"
#include "editor/engine/prompts.h"
#include "editor/engine/video.h"
#include "editor/search/search_run.h"

namespace norvile {
namespace {

void Ask(Engine& e, bool finish_repaint, const char* prompt, InputField& field) {
  TakeMessageLine(e, finish_repaint);
  WriteHighlight(e, prompt);
  InputLine(e, field);
}

// The options prompt ends every prompting request; the hardware cursor
// then waits on the status line's last column while the search runs.
void AskOptions(Engine& e) {
  Ask(e, false, "Options", e.OptionsInput);
  SetCursor(e, kStatusRow, ScreenCol(e.WinLastCol));
}

// What the three commands share once their answers are in.
void StartRequest(Engine& e) {
  StoreLine(e);
  const TextPos cursor = CursorTextPos(e);  // a cursor past the line's end stands on its CR
  e.SearchCount = 0;
  e.SearchRangeBegin = e.TextBase();
  e.SearchRangeEnd = e.TextEnd - 1;  // leaves out the closing CR LF
  ParseSearchOptions(e);
  if (e.SearchCount == 0) e.SearchCount = 1;
  TextPos start = cursor;
  if (e.SearchOptions & (kSearchGlobal | kSearchLocal))
    start = (e.SearchOptions & kSearchBackwards) ? e.SearchRangeEnd : e.SearchRangeBegin;
  SearchRun(e, start);
}

}  // namespace

void ParseSearchOptions(Engine& e) {
  const InputField& f = e.OptionsInput;
  for (int i = 0; i < f.Length; ++i) {
    uint8_t c = f.Text[i];
    if (c >= '0' && c <= '9') {
      e.SearchCount = static_cast<uint16_t>(e.SearchCount * 10 + (c - '0'));
      continue;
    }
    if (c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 32);
    switch (c) {
      case 'W': e.SearchOptions |= kSearchWholeWords; break;
      case 'N': e.SearchOptions |= kSearchNoAsking; break;
      case 'U': e.SearchOptions |= kSearchIgnoreCase; break;
      case 'G': e.SearchOptions |= kSearchGlobal; break;
      case 'B': e.SearchOptions |= kSearchBackwards; break;
      case 'S': e.SearchOptions |= kSearchSoundAlike; break;
      case 'L':
        // The block bounds the search whether or not it is shown.
        e.SearchOptions |= kSearchLocal;
        e.SearchRangeBegin = e.BlockBegin;
        e.SearchRangeEnd = e.BlockEnd;
        break;
      default: break;
    }
  }
}

void Find(Engine& e) {
  Ask(e, true, "Find", e.FindInput);
  AskOptions(e);
  e.SearchOptions = 0;
  StartRequest(e);
}

void FindAndReplace(Engine& e) {
  Ask(e, true, "Find", e.FindInput);
  Ask(e, false, "Replace with", e.ReplaceInput);
  AskOptions(e);
  e.SearchOptions = kSearchReplace;
  StartRequest(e);
}

void FindNext(Engine& e) {
  if (!KeyReady(e)) ShowTypedKeys(e);  // the keys that named the command, as a prefix is shown
  StartRequest(e);
}

}  // namespace norvile
