#include "editor/blocks/printing.h"

#include "editor/editing/line_buffer.h"
#include "editor/engine/key_source.h"
#include "editor/engine/prompts.h"
#include "editor/engine/services.h"

namespace norvile {

void PrintBlock(Engine& e) {
  StoreLine(e);
  TakeMessageLine(e, true);
  WriteHighlight(e, "Printing");
  TextPos from = e.TextBase(), to = e.TextEnd;
  if (e.Opt(OptBlockShown) && e.BlockBegin < e.BlockEnd) {
    from = e.BlockBegin;
    to = e.BlockEnd;
  }
  // One byte at a time, so that any key stops printing at once; the key
  // only stops it and is not a command.
  for (TextPos p = from; p < to; ++p) {
    PrintChar(e.at(p));
    if (KeyReady(e)) {
      // An extended key is one key: its scan code is dropped with it.
      if (ReadKeyByte(e) == 0x00) e.PendingScan = 0xFF;
      break;
    }
  }
  PrintDone();
}

}  // namespace norvile
