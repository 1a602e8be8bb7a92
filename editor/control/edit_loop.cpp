#include "editor/control/edit_loop.h"

#include "editor/control/command_table.h"
#include "editor/editing/error_list.h"
#include "editor/editing/line_buffer.h"
#include "editor/editing/movement.h"
#include "editor/editing/typing.h"
#include "editor/engine/display.h"
#include "editor/engine/key_source.h"
#include "editor/engine/on_scope_end.h"
#include "editor/engine/screen_layout.h"
#include "editor/engine/video.h"
#include "editor/text/text.h"
#include "editor/undo/undo.h"
#include "platform/machine.h"

namespace norvile {

namespace {

// The window's place on the screen, from the descriptor.
void TakeWindow(Engine& e) {
  e.OutWin[0] = e.d.WinLeft;
  e.OutWin[1] = e.d.WinTop;
  e.OutWin[2] = e.d.WinRight;
  e.OutWin[3] = e.d.WinBottom;
  int last_col = e.d.WinRight - e.d.WinLeft;
  int screen_last = (e.BytesPerRow / kCellBytes) - 1;
  e.WinLastCol = static_cast<uint8_t>(last_col < screen_last ? last_col : screen_last);
  e.WinLastRow = static_cast<uint8_t>(e.d.WinBottom - e.d.WinTop);
  e.WindowOffset = static_cast<uint16_t>(e.BytesPerRow * e.d.WinTop + kCellBytes * e.d.WinLeft);
}

// The window gets its new height between two commands; the line being
// edited, the cursor's column and everything else stay as they were.
void TakeNewWindowBottom(Engine& e) {
  e.d.WinBottom = e.NewWinBottom;
  e.NewWinBottom = 0;
  TakeWindow(e);
  FollowVertical(e);
  e.StatusDrawn = false;
  RequestRepaint(e, 1);
  DrawCursorRow(e);
}

}  // namespace

void BeginEdit(Engine& e) {
  // Stays set when the program ends from inside the loop, so that the text
  // can still be rescued from the working state.
  e.Editing = true;
  AddClosingCrLf(e);
  if (e.Opt(OptResume)) return;
  e.StatusDrawn = false;
  e.RepaintFromRow = 1;
  for (int i = 0; i < 4; ++i) e.SavedOutWin[i] = e.OutWin[i];
  TakeWindow(e);
  GoToTextPosition(e, e.FromHost(e.d.CursorOffset));
  if (e.Opt(OptGotoError)) NextError(e);
}

namespace {

// One command; false when an exit key ends the edit, with its code.
bool Step(Engine& e, uint16_t& exit_code) {
  if (e.NewWinBottom) TakeNewWindowBottom(e);
  // The cursor never rests inside a tab.
  EnsureLineLoaded(e);
  while (e.CursorPtr < kTooLongColumn && e.LineAt(e.CursorPtr) == 0x00) CursorRight(e);
  // A long message ran into the text rows: they are drawn again, the
  // cursor row (which the repaint skips) too. A held one stays until its key.
  if (e.MessageRows && !(e.LineState & kMessageHeld)) {
    RequestRepaint(e, 1);
    if (e.CursorRow <= e.MessageRows) DrawCursorRow(e);
    e.MessageRows = 0;
  }
  RepaintPending(e);
  if (e.LineState & kMessageHeld) {
    e.LineState &= static_cast<uint8_t>(~kMessageHeld);
    while (!KeyReady(e)) pc::Pc().WaitForInput();
  }
  ClearTypedKeys(e);
  UpdateStatusLine(e);
  e.AwaitingCommand = true;  // until the command's first key is read
  Command c = ReadCommand(e, true);
  // The history learns which changes make one step, however it ends.
  undo::CommandStarts(e, c);
  const OnScopeEnd ended([&e] { undo::CommandEnds(e); });
  switch (c.kind) {
    case Command::kExit: exit_code = c.exit_code; return false;
    case Command::kChar: TypeChar(e, c.value); break;
    case Command::kPasted: TypePasted(e, c.value); break;
    case Command::kNothing: break;
    case Command::kCommand:
      e.Prev2LineStart = e.PrevLineStart;
      e.Prev2CursorPtr = e.PrevCursorPtr;
      e.PrevLineStart = e.CurLineStart;
      e.PrevCursorPtr = e.CursorPtr;
      HandlerFor(c.value)(e);
      break;
  }
  return true;
}

// What the edit does on its way out; false when storing the line found no
// room (the edit then goes on).
bool Finish(Engine& e, uint16_t code, uint16_t& result) {
  try {
    FinishRepaint(e);
    UpdateStatusLine(e);
    StoreLine(e);
  } catch (AbandonCommand&) {
    return false;
  }
  for (int i = 0; i < 4; ++i) e.OutWin[i] = e.SavedOutWin[i];
  SetCursor(e, ScreenRow(e.d.WinBottom - e.d.WinTop), ScreenCol(0));
  SelectAttr(e, kNormal);
  DropClosingCrLf(e);
  e.d.CursorOffset = e.ToHost(CursorTextPos(e));
  result = code;
  return true;
}

}  // namespace

uint16_t EditLoop(Engine& e) {
  bool started = false;
  for (;;) {
    // An exit key read as a command ends the edit without a throw: the
    // first exception of a run costs the unwinder's set-up, which the
    // usual way out need not wait for.
    uint16_t code = 0;
    try {
      if (!started) {
        started = true;
        BeginEdit(e);
      }
      while (Step(e, code)) {
      }
    } catch (AbandonCommand&) {
      // The command ends here; what it changed for a while was put back
      // where it was changed.
      continue;
    } catch (EndEdit& end) {
      code = end.code;
    }
    uint16_t result;
    if (Finish(e, code, result)) {
      e.Editing = false;
      return result;
    }
  }
}

void LeaveEditor(Engine& e) { EndTheEdit(e, 0xFFFF); }

void InsertControlChar(Engine& e) {
  if (!KeyReady(e)) {
    // The keys that ran the command may be wider than the ^P shown now.
    ClearTypedKeys(e);
    e.TypedKeys[0] = 1;
    e.TypedKeys[1] = 0x10;
    ShowTypedKeys(e);
  }
  uint8_t k = ReadKeyByte(e);
  // An extended key is one key: its scan code is not typed as well.
  if (k == 0x00 && e.PendingScan != 0xFF) e.PendingScan = 0xFF;
  if (k == ' ') return;
  TypeChar(e, k);
}

}  // namespace norvile
