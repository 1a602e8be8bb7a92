#include "editor/editing/error_list.h"

#include "editor/editing/line_buffer.h"
#include "editor/editing/movement.h"
#include "editor/engine/prompts.h"

namespace norvile {
namespace {

uint16_t Word(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint16_t PositionOf(const uint8_t* entry) { return Word(entry + 1); }

[[noreturn]] void ReportNone(Engine& e) { FailWith(e, "*** No Errors Found"); }

// The common start: the line stored, the cursor's offset in the text, and
// the list, which must have a first entry.
const uint8_t* Start(Engine& e, uint16_t& p) {
  StoreLine(e);
  p = e.ToHost(CursorTextPos(e));
  const uint8_t* list = e.d.ErrorListPtr;
  if (!list || list[0] != 1) ReportNone(e);
  return list;
}

void Show(Engine& e, const uint8_t* entry) {
  GoToTextPosition(e, e.FromHost(PositionOf(entry)));
  const uint16_t number = Word(entry + 3);
  TakeMessageLine(e, true);
  WriteError(e, "Error ");
  WriteNumber(e, number);
  WriteText(e, ": ");
  // A host without a message function gives an empty text.
  const char* text = e.d.ErrorTextFunc ? e.d.ErrorTextFunc(number) : nullptr;
  WriteText(e, text ? text : "");
  e.LineState |= kMessageHeld;
}

}  // namespace

void PreviousError(Engine& e) {
  uint16_t p;
  const uint8_t* entry = Start(e, p);
  const uint8_t* last = nullptr;
  for (; entry[0] == 1 && PositionOf(entry) < p; entry += kErrorEntrySize) last = entry;
  if (!last) ReportNone(e);
  Show(e, last);
}

void NextError(Engine& e) {
  uint16_t p;
  const uint8_t* entry = Start(e, p);
  if (p == 0 && PositionOf(entry) == 0) return Show(e, entry);
  for (; entry[0] == 1; entry += kErrorEntrySize)
    if (PositionOf(entry) > p) return Show(e, entry);
  ReportNone(e);
}

}  // namespace norvile
