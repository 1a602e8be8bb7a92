// The records that host and engine share: the EditorDescriptor and the two
// set-up records it reaches. Text positions in the host's copy count from
// the first text byte; inside the engine they are buffer offsets.
#pragma once

#include <cstdint>

namespace norvile {

// Attributes by role, in this order: normal, highlight, block, error.
// clang-format off
struct AttributeSet {
  uint8_t attr[4];
};

struct ScreenSetup {
  uint8_t unused0;         // host: 1
  uint8_t OutLeft;         // OutputWindow left column (set-up makes it 0)
  uint8_t OutTop;          // OutputWindow top row (set-up makes it 0)
  uint8_t OutRightPlus1;   // right column + 1
  uint8_t OutBottomPlus1;  // bottom row + 1 (host: 24)
  uint8_t VideoMode;       // FFh: the mode the display is in
  uint8_t Retrace;         // FFh: wait for the retrace around every cell
  AttributeSet Mono;       // mode 7
  AttributeSet BlackWhite; // modes 0 and 2
  AttributeSet Colour;     // modes 1 and 3
};
static_assert(sizeof(ScreenSetup) == 19);

struct EditorSetup {
  uint8_t unused0;       // host: 4
  uint8_t unused1;       // host: 0
  uint8_t unused2;       // host: 41h
  uint8_t DelayFactor;   // host: 5
  ScreenSetup* Screen;
  const uint8_t* InstallArea;  // written by Init
  char* DefaultExtension;      // zero-terminated, with its dot
};

using IdleProc = void (*)(uint16_t changed, uint16_t lock_bits);
using ErrorTextProc = const char* (*)(uint16_t number);

// EditOptions bits.
enum : uint16_t {
  OptInsert = 0x01,
  OptAutoIndent = 0x02,
  OptFixedTabs = 0x08,
  OptBlockShown = 0x10,
  OptResume = 0x20,
  OptGotoError = 0x40,
  // Set by the host for Unix text mode: a line goes back to the text only
  // when it was changed, keeps its trailing blanks and its own line end,
  // and a line too long for the line buffer is left alone.
  OptUnixText = 0x0100,
};

struct EditorDescriptor {
  uint8_t WinLeft;
  uint8_t WinTop;     // this row is the status line
  uint8_t WinRight;   // inclusive
  uint8_t WinBottom;  // inclusive
  uint8_t* BufferSeg;  // the text buffer: BufferSize bytes at 16-bit offsets
  uint16_t BufferSize;
  uint16_t EditOptions;
  char* FileNamePtr;        // full path, zero-terminated
  uint8_t* PendingKeysPtr;  // keys read before the keyboard, zero-terminated
  uint8_t* ErrorListPtr;    // nullptr: no list
  ErrorTextProc ErrorTextFunc;
  IdleProc IdleFunc;
  uint16_t TextBase;
  uint8_t* TextSeg;  // with TextBase: where the host reads and writes the text
  uint16_t TextLimit;
  EditorSetup* SetupPtr;
  const uint8_t* ExitKeysPtr;  // the host's exit keys, a KeySequenceTable
  uint16_t TextEnd;
  uint16_t CursorOffset;
  uint16_t BlockBegin;
  uint16_t BlockEnd;
  uint16_t ModifiedFlags;
};
// clang-format on

// Offset of the first text byte in the buffer: the engine's working state
// lives below it.
constexpr uint16_t kTextBase = 0x17CD;

// Room behind BufferSize so that the CR LF that Edit appends to a text of
// the full size stays inside the buffer.
constexpr uint16_t kBufferSpare = 16;

}  // namespace norvile
