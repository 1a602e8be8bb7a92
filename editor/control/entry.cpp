/*
 * Carries each host call into the engine and its results back out. The Engine object lives at the
 * start of the host's own buffer, so its state lasts from one call to the next. Init has to run
 * first, since it constructs that object; Reset then readies the state for a text the host has put
 * in, and Edit runs the loop on it.
 */
#include "editor/control/entry.h"

#include <cstring>
#include <new>

#include "editor/control/edit_loop.h"
#include "editor/engine/engine.h"
#include "editor/engine/installation_area.h"
#include "editor/engine/prompts.h"
#include "editor/engine/remembered_buffer.h"
#include "editor/engine/screen_layout.h"
#include "editor/engine/video.h"
#include "editor/undo/undo.h"
#include "platform/machine.h"

namespace norvile {
namespace {

// The entry protocol: the descriptor in, positions made absolute, the
// operation, positions made relative again, the descriptor out.
Engine& TakeIn(EditorDescriptor* host) {
  RememberBuffer(host->BufferSeg);
  Engine& e = EngineOf(host->BufferSeg);
  e.d = *host;
  e.buf = host->BufferSeg;
  e.TextEnd = e.FromHost(host->TextEnd);
  e.BlockBegin = e.FromHost(host->BlockBegin);
  e.BlockEnd = e.FromHost(host->BlockEnd);
  e.TextLimit = e.FromHost(host->TextLimit);
  return e;
}

// The whole copy comes first: it also brings the four positions as they were on entry, which the
// lines below it replace with the engine's current ones. An exception out of the operation skips
// this step, and the host's descriptor stays as passed.
void HandBack(Engine& e, EditorDescriptor* host) {
  *host = e.d;
  host->TextEnd = e.ToHost(e.TextEnd);
  host->BlockBegin = e.ToHost(e.BlockBegin);
  host->BlockEnd = e.ToHost(e.BlockEnd);
  host->TextLimit = e.ToHost(e.TextLimit);
}

template <class Op>
uint16_t Enter(EditorDescriptor* host, Op op) {
  Engine& e = TakeIn(host);
  uint16_t result = op(e);
  HandBack(e, host);
  return result;
}

void ClearField(InputField& f, uint8_t max) {
  std::memset(&f, 0, sizeof f);
  f.MaxLength = max;
}

}  // namespace

uint16_t Init(EditorDescriptor* host) {
  new (host->BufferSeg) Engine{};
  // Set before Enter, so that the copy of the setup taken inside includes it.
  host->SetupPtr->InstallArea = InstallationArea.data();
  return Enter(host, [](Engine& e) -> uint16_t {
    e.setup = *e.d.SetupPtr;
    e.screen = *e.setup.Screen;
    e.d.TextBase = kTextBase;
    e.d.TextSeg = e.d.BufferSeg;
    // Offset of the buffer's last byte: a BufferSize of 65504 gives 65503.
    e.TextLimit = TextPos(e.d.BufferSize - 1);
    // An empty text at the start, so that the host sees 0 on return.
    e.TextEnd = e.BlockBegin = e.BlockEnd = e.TextBase();
    VideoSetup(e);
    e.SearchRangeBegin = e.SearchRangeEnd = e.SearchPos = TextPos(0);
    e.SearchCount = e.SearchOptions = 0;
    e.TabStartPtr = LineCol(0);
    e.WindowTopLine = TextPos(0);
    e.StatusLineStart = TextPos(0);
    e.HScroll = 0;
    e.CursorRow = e.CursorCol = 0;
    e.LineBlockFlags = 0;
    e.ScrollHint = false;
    e.PrefixWidth = 0;
    e.StatusDrawn = false;
    e.ShownColumn = 0;
    e.LineState = 0;
    e.LoadedLineLength = 1;
    e.RepaintFromRow = 1;
    e.DisplayEnabled = true;
    e.RedrawFlag = true;
    e.LineBlockBegin = e.LineBlockEnd = kBeforeLine;
    e.CursorPtr = e.PrevCursorPtr = e.Prev2CursorPtr = LineCol(1);
    std::memset(e.TypedKeys, 0, sizeof e.TypedKeys);
    ClearField(e.FindInput, 30);
    ClearField(e.ReplaceInput, 30);
    ClearField(e.OptionsInput, 10);
    ClearField(e.FileNameInput, 64);
    std::memset(e.Line, ' ', sizeof e.Line);
    // Has to follow the fill, which would blank out this CR LF.
    e.LineAt(kLineTail) = 0x0D;
    e.LineAt(kLineTail + 1) = 0x0A;
    e.DelimiterList = WordDelimiters();
    e.Hooks.notice = NoticeText;  // the text layer's notices go to the prompts
    undo::StartHistory(e);
    if (e.VideoMode == 7) {
      e.VideoSeg = pc::kMonoSegment;
      e.BytesPerRow = kBytesPerRow;
      e.Retrace = false;
    } else {
      e.VideoSeg = pc::kColourSegment;
      e.BytesPerRow = (e.VideoMode == 0 || e.VideoMode == 1) ? kNarrowBytesPerRow : kBytesPerRow;
      // Just the value 0xFF turns this on; mode 7 leaves it off whatever the setup says.
      e.Retrace = e.screen.Retrace == 0xFF;
    }
    return 0;
  });
}

uint16_t Reset(EditorDescriptor* host) {
  return Enter(host, [](Engine& e) -> uint16_t {
    const TextPos base = e.TextBase();
    e.d.ModifiedFlags = 0;
    e.BlockBegin = e.BlockEnd = base;
    // The old markers may lie past the new text's end.
    for (TextPos& m : e.Marker) m = base;
    e.CurLineStart = e.WindowTopLine = e.HeldPosition = base;
    e.PrevLineStart = e.Prev2LineStart = base;
    // With kLineLoaded cleared, the next EnsureLineLoaded takes the line from the new text.
    e.LineState = 0;
    undo::TheHistory().Clear();  // a new text
    return 0;
  });
}

uint16_t Edit(EditorDescriptor* host) {
  return Enter(host, [](Engine& e) { return EditLoop(e); });
}

// Nothing is handed back here, and an AbandonCommand from BeginEdit reaches the caller, as
// EditLoop's catch is not around it.
void StartEdit(EditorDescriptor* host) { BeginEdit(TakeIn(host)); }

}  // namespace norvile
