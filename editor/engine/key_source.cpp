/*
 * Turns key bytes into characters and commands. Bytes come from the pending-key string while it
 * holds any, otherwise through ReadKeySlot. ReadCommand gathers them in TypedKeys, whose first
 * element is the count, and looks the whole sequence up again after each key. While a sequence is
 * incomplete and no further key waits, the keys so far are echoed on the status line, and
 * PrefixWidth remembers how much ClearTypedKeys has to blank.
 */
#include "editor/engine/key_source.h"

#include <cstring>

#include "editor/engine/default_keys.h"
#include "editor/engine/installation_area.h"
#include "editor/engine/prompts.h"
#include "editor/engine/video.h"
#include "platform/text_chars.h"

namespace norvile {

bool KeyReady(Engine& e) {
  if (e.d.PendingKeysPtr && e.d.PendingKeysPtr[0] != 0) return true;
  return e.KeyAvailableSlot(e);
}

uint8_t ReadKeyByte(Engine& e) {
  uint8_t* pending = e.d.PendingKeysPtr;
  if (pending && pending[0] != 0) {
    // This path bypasses KeyboardRead, so a flag left by an earlier paste has to be cleared here,
    // or ReadCommand would take the byte as pasted text.
    e.KeyPasted = false;
    uint8_t k = pending[0];
    size_t len = std::strlen(reinterpret_cast<char*>(pending));
    std::memmove(pending, pending + 1, len);  // the terminator moves too
    return k;
  }
  return e.ReadKeySlot(e);
}

void ShowTypedKeys(Engine& e) {
  SetCursor(e, kStatusRow, ScreenCol(0));
  e.PrefixWidth = 0;
  SelectAttr(e, kNormal);
  for (int i = 1; i <= e.TypedKeys[0]; ++i) {
    uint8_t k = e.TypedKeys[i];
    // Two cells are counted even for a key shown as one character, so the width may exceed what
    // was drawn but never falls short.
    e.PrefixWidth = static_cast<uint8_t>(e.PrefixWidth + 2);
    if (k < 0x20) {
      EchoChar(e, '^');
      EchoChar(e, static_cast<uint8_t>(k + 0x40));
    } else {
      EchoChar(e, k);
    }
  }
}

void ClearTypedKeys(Engine& e) {
  if (!e.PrefixWidth) return;
  SetCursor(e, kStatusRow, ScreenCol(0));
  SelectAttr(e, kHighlight);
  for (int i = 0; i < e.PrefixWidth; ++i) WriteChar(e, ' ');
  e.PrefixWidth = 0;
}

namespace {
// A pasted byte is text whatever it is; a NUL's scan code goes with it.
// A pasted character that the text cannot hold is refused as a typed one.
Command Pasted(Engine& e, uint8_t k) {
  // Has to be worked out before the next line clears PendingScan.
  const bool unheld = k == 0x00 && e.PendingScan == pc::kUnheldCharacterScan;
  if (k == 0x00) e.PendingScan = 0xFF;
  if (!unheld) return {Command::kPasted, k};
  NoticeText(e, TextNotice::kUnheldCharacter);
  return {Command::kNothing, 0};
}
}  // namespace

Command ReadCommand(Engine& e, bool default_keys) {
  uint8_t k = ReadKeyByte(e);
  e.AwaitingCommand = false;
  if (e.KeyPasted) return Pasted(e, k);
  // Printable ASCII skips the tables, so no binding can begin with it.
  if (k >= 0x20 && k <= 0x7E) return {Command::kChar, k};
  e.TypedKeys[0] = 1;
  e.TypedKeys[1] = k;
  for (;;) {
    const int n = e.TypedKeys[0];
    const uint8_t* typed = e.TypedKeys + 1;
    int index = 0;
    int r = LookUpSequence(e.d.ExitKeysPtr, typed, n, index);
    if (r == 2) return {Command::kExit, 0, static_cast<uint16_t>(index)};
    // A later table is tried only after no match at all: a partial match here waits for more keys,
    // even if a later table holds the sequence complete.
    if (r == 0) {
      r = LookUpSequence(SecondaryTable(), typed, n, index);
      if (r == 2) return {Command::kCommand, static_cast<uint8_t>(index)};
    }
    if (r == 0) {
      r = LookUpSequence(PrimaryTable(), typed, n, index);
      if (r == 2) return {Command::kCommand, static_cast<uint8_t>(index)};
    }
    if (r == 0 && default_keys) {
      r = LookUpSequence(kDefaultKeyTable.data(), typed, n, index);
      if (r == 2) return {Command::kCommand, static_cast<uint8_t>(shipped::kDefaultKeys[index].command)};
    }
    if (r == 0 && n == 2 && typed[0] == 0x00 && typed[1] == pc::kUnheldCharacterScan) {
      NoticeText(e, TextNotice::kUnheldCharacter);
      return {Command::kNothing, 0};
    }
    if (r == 0 || n >= 3) {
      // An extended key is one key: its scan code goes with its 00h.
      if (typed[n - 1] == 0x00 && e.PendingScan != 0xFF) e.PendingScan = 0xFF;
      // An unbound first key of 7Fh or above becomes text, and keys typed after it are dropped.
      // For kNothing, TypedKeys still holds the keys, which InputLine examines.
      if (typed[0] >= 0x7F) return {Command::kChar, typed[0]};
      return {Command::kNothing, 0};
    }
    bool shown = false;
    if (!KeyReady(e)) {
      ShowTypedKeys(e);
      shown = true;
    }
    e.TypedKeys[++e.TypedKeys[0]] = ReadKeyByte(e);
    // A paste ends the keys typed before it, which make no command.
    if (e.KeyPasted) return Pasted(e, e.TypedKeys[e.TypedKeys[0]]);
    if (shown && !KeyReady(e)) ShowTypedKeys(e);
  }
}

}  // namespace norvile
