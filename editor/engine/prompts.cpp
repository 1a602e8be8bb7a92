/*
 * Writes messages on the status row, asks questions and runs the one-line answer editor.
 * TakeMessageLine clears the row and places the cursor; the writers continue from wherever the
 * cursor stands, and NoteWrap records how far below the status row they got. InputLine gets its
 * keys from ReadCommand, while the Esc and Y/N questions read the keyboard directly. Errors and ^U
 * end in FailWith, which throws AbandonCommand once Esc is pressed.
 */
#include "editor/engine/prompts.h"

#include "editor/engine/display.h"
#include "editor/engine/key_source.h"
#include "editor/engine/on_scope_end.h"
#include "editor/engine/services.h"
#include "editor/engine/video.h"
#include "platform/machine.h"
#include "platform/text_chars.h"

namespace norvile {
namespace {

// A message that wrapped past the status row covered text rows: the edit
// loop draws them again once the message is done.
void NoteWrap(Engine& e) {
  ScreenRow row;
  ScreenCol col;
  pc::Pc().GetCursor(row, col);
  const ScreenRow status(e.OutWin[1]);
  if (row <= status) return;
  const int rows = row - status;
  // The largest overrun is kept, so a later, shorter message does not reduce the rows still to be
  // drawn again. With the status row at 0 and the cursor on row 2, two rows are noted.
  if (rows > e.MessageRows) e.MessageRows = static_cast<uint8_t>(rows);
}

void Write(Engine& e, const char* s) {
  for (; *s; ++s) WriteChar(e, static_cast<uint8_t>(*s));
  NoteWrap(e);
}

// Reads a key from the keyboard; the scan code of an extended key is taken
// with its 00h, so that it is never read as a character.
uint8_t ReadWholeKey(Engine& e) {
  uint8_t k = KeyboardRead(e);
  if (k == 0x00) KeyboardRead(e);
  return k;
}

// One input-line character: control characters as ^ and a letter.
void ShowInputChar(Engine& e, uint8_t c) {
  SelectAttr(e, kNormal);
  if (c < 0x20) {
    WriteChar(e, '^');
    WriteChar(e, static_cast<uint8_t>(c + 0x40));
  } else {
    WriteChar(e, c);
  }
  NoteWrap(e);  // a long prompt and answer can run past the status row
}

void EraseOne(Engine& e, InputField& f) {
  if (f.Length == 0) return;
  --f.Length;
  SelectAttr(e, kHighlight);
  // Length already points at the character being removed. A control character took two cells (^
  // and a letter), so it needs two rounds of back, blank, back. The byte stays in Text and
  // FieldEnd is unchanged, which lets StepRight bring it back.
  int times = f.Text[f.Length] < 0x20 ? 2 : 1;
  for (int i = 0; i < times; ++i) {
    WriteChar(e, 0x08);
    WriteChar(e, ' ');
    WriteChar(e, 0x08);
  }
}

void EraseAll(Engine& e, InputField& f) {
  while (f.Length > 0) EraseOne(e, f);
}

void StepRight(Engine& e, InputField& f) {
  // Length doubles as the cursor, and FieldEnd marks how far Text holds characters that can be
  // recalled.
  if (f.Length < e.FieldEnd) ShowInputChar(e, f.Text[f.Length++]);
}

void MoveToEnd(Engine& e, InputField& f) {
  while (f.Length < e.FieldEnd) StepRight(e, f);
}

void TypeInto(Engine& e, InputField& f, uint8_t c) {
  // The first character typed replaces the offered answer, but only on screen and in Length. With
  // "ABC" offered, typing X gives Length 1 and FieldEnd 3, so StepRight then recalls B.
  if (e.FirstKey) {
    EraseAll(e, f);
    e.FirstKey = false;
  }
  // Text needs room for MaxLength + 1 bytes, as InputLine stores the terminator at Text[Length].
  if (f.Length >= f.MaxLength) return;
  f.Text[f.Length++] = c;
  ShowInputChar(e, c);
  if (f.Length > e.FieldEnd) e.FieldEnd = f.Length;
}

// The next key of the answer. No key prefix is shown while it is typed;
// the display is on again however the read ends (an exit key may end the
// edit from inside it).
Command ReadAnswerKey(Engine& e) {
  // Turns off SetCursor and EchoChar, which ShowTypedKeys draws with, so the cursor stays in the
  // answer.
  e.DisplayEnabled = false;
  OnScopeEnd display_back([&e] { e.DisplayEnabled = true; });
  const Command c = ReadCommand(e);
  if (c.kind == Command::kExit) EndTheEdit(e, c.exit_code);
  return c;
}

}  // namespace

void TakeMessageLine(Engine& e, bool finish_repaint) {
  if (finish_repaint) FinishRepaint(e);
  e.StatusDrawn = false;
  SelectAttr(e, kNormal);
  const ScreenRow top(e.OutWin[1]);
  // A count of 0 blanks the whole area, here the status row alone, in the normal attribute just
  // selected.
  pc::Pc().ScrollUp(0, e.CurAttr, top, ScreenCol(e.OutWin[0]), top, ScreenCol(e.OutWin[2]));
  SetCursor(e, kStatusRow, ScreenCol(0));
  SelectAttr(e, kHighlight);
}

void WriteText(Engine& e, const char* s) { Write(e, s); }

void WriteHighlight(Engine& e, const char* s) {
  SelectAttr(e, kHighlight);
  Write(e, s);
}

void WriteError(Engine& e, const char* s) {
  SelectAttr(e, kError);
  Write(e, s);
}

void WriteSwitched(Engine& e, const uint8_t* s) {
  SelectAttr(e, kHighlight);
  for (; *s; ++s) {
    // C5h, for example, writes E (45h) in normal. 80h itself writes nothing and just leaves normal
    // selected.
    if (*s >= 0x80) {
      SelectAttr(e, kNormal);
      if (*s != 0x80) WriteChar(e, static_cast<uint8_t>(*s - 0x80));
    } else {
      SelectAttr(e, kHighlight);
      WriteChar(e, *s);
    }
  }
  NoteWrap(e);
}

void WriteAtStatusColumn(Engine& e, ScreenCol col, const char* s) {
  SetCursor(e, kStatusRow, col);
  WriteHighlight(e, s);
}

void WriteName(Engine& e, const char* s, bool upper) {
  for (; *s; ++s) {
    char c = *s;
    if (upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    WriteChar(e, static_cast<uint8_t>(c));
  }
  NoteWrap(e);
}

void WriteNumber(Engine& e, uint16_t n, int width) {
  // Digits are produced last first and written in reverse. The largest value, 65535, takes five,
  // and 0 still gives one digit. The padding follows the number: 42 with width 5 is "42" and three
  // blanks.
  char digits[6];
  int len = 0;
  do {
    digits[len++] = static_cast<char>('0' + n % 10);
    n = static_cast<uint16_t>(n / 10);
  } while (n);
  for (int i = len - 1; i >= 0; --i) WriteChar(e, static_cast<uint8_t>(digits[i]));
  for (int i = len; i < width; ++i) WriteChar(e, ' ');
  NoteWrap(e);
}

void PressEsc(Engine& e) {
  WriteText(e, ". Press <ESC>");
  // Reads the keyboard and not the pending-key string, so keys queued there cannot dismiss the
  // message.
  while (ReadWholeKey(e) != 0x1B) {
  }
}

bool AskYesNo(Engine& e) {
  WriteText(e, " (Y/N)? ");
  for (;;) {
    uint8_t k = ReadWholeKey(e);
    if (k >= 'a' && k <= 'z') k = static_cast<uint8_t>(k - 32);
    if (k == 'Y' || k == 'N') {
      WriteChar(e, k);
      NoteWrap(e);
      return k == 'Y';
    }
  }
}

void FailWith(Engine& e, const char* message) {
  TakeMessageLine(e, true);
  WriteError(e, message);
  PressEsc(e);
  throw AbandonCommand{};
}

void NoticeText(Engine& e, TextNotice notice, uint16_t free_bytes) {
  // FailWith throws, so nothing below runs for this notice. A refused change just beeps and leaves
  // the status row as it is.
  if (notice == TextNotice::kOutOfSpace) FailWith(e, "ERROR: Out of space");
  if (notice == TextNotice::kRefusedChange) {
    Beep(e);
    return;
  }
  TakeMessageLine(e, false);
  switch (notice) {
    case TextNotice::kLineFull: WriteError(e, "Line full: a line holds 248 columns"); break;
    case TextNotice::kLongLine: WriteError(e, "Line longer than 248 columns: left as it is"); break;
    case TextNotice::kUnheldCharacter:
      Beep(e);  // heard also when more keys of a paste follow
      WriteError(e, pc::EditedText().kind() == pc::TextChars::Kind::kBytes
                        ? "Not typed: this file is not UTF-8, only ASCII can be typed"
                        : "Not typed: no free byte for another character");
      break;
    default:
      WriteError(e, "WARNING: ");
      WriteNumber(e, free_bytes);
      WriteText(e, " byte(s) left");
      break;
  }
  // Unlike FailWith, this returns without waiting for Esc; the bit records that a message stands
  // on the row.
  e.LineState |= kMessageHeld;
}

void InterruptCheck(Engine& e, uint8_t first_key) {
  if (first_key == 0x15) FailWith(e, "*** INTERRUPTED");
}

void InputLine(Engine& e, InputField& f) {
  WriteHighlight(e, ": ");
  e.FieldEnd = f.Length;
  // Length restarts at 0 so that MoveToEnd echoes the offered answer and leaves the cursor behind
  // it.
  f.Length = 0;
  e.FirstKey = true;
  MoveToEnd(e, f);
  for (;;) {
    const Command c = ReadAnswerKey(e);
    if (c.kind == Command::kChar || c.kind == Command::kPasted) {
      TypeInto(e, f, c.value);
      continue;
    }
    if (c.kind == Command::kNothing) {
      // TypedKeys still holds the ignored sequence, so its first key can be tested for ^U (15h).
      InterruptCheck(e, e.TypedKeys[1]);
      continue;
    }
    // A command key means that the offered answer is being edited, so the next character no longer
    // replaces it. The old value is kept for case 62, which enters a character itself.
    const bool first_key = e.FirstKey;
    e.FirstKey = false;
    switch (c.value) {
      // The answer ends at the cursor: characters beyond it, up to FieldEnd, are cut off.
      case 0: f.Text[f.Length] = 0; return;
      case 2: StepRight(e, f); break;
      case 4: MoveToEnd(e, f); break;
      case 3: EraseAll(e, f); break;
      case 1:
      case 34:
      case 35: EraseOne(e, f); break;
      case 62: {
        e.FirstKey = first_key;
        // Read past the key tables, so a control character goes into the answer instead of acting
        // as a command.
        uint8_t k = KeyboardRead(e);
        if (k == 0x00) KeyboardRead(e);
        TypeInto(e, f, k);
        break;
      }
      default:
        // 12h is ^R, which recalls the rest of the answer when its command is not handled above.
        if (e.TypedKeys[1] == 0x12) MoveToEnd(e, f);
        break;
    }
  }
}

}  // namespace norvile
