// Keys for the loop and every prompt: the pending-key string first, then
// the keyboard; and reading a command through the three key tables.
#pragma once

#include <cstdint>

#include "editor/engine/engine.h"
#include "editor/engine/key_match.h"

namespace norvile {

bool KeyReady(Engine& e);
uint8_t ReadKeyByte(Engine& e);

struct Command {
  enum Kind { kNothing, kChar, kCommand, kPasted, kExit } kind;
  uint8_t value;           // the character (typed or pasted), or the CommandCode
  uint16_t exit_code = 0;  // the exit key's place in the host's list
};

// Reads keys until they make a character, a command, an exit key or
// nothing. A pasted key is a pasted character, whatever it is. The edit
// loop's commands take the default keys too (default_keys.h); a prompt's
// keys keep their meaning there (^U interrupts).
Command ReadCommand(Engine& e, bool default_keys = false);

// Shows TypedKeys at the status line's first column.
void ShowTypedKeys(Engine& e);
// Blanks the keys shown there, in the status line's attribute.
void ClearTypedKeys(Engine& e);

}  // namespace norvile
