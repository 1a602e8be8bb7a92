// Every command of the editor in one row: its number (the CommandCode),
// the routine it runs, the short name that the installation program shows
// and takes, and its shipped primary and secondary keys. The installation
// area's key tables, the routine table and the installer's names are all
// built from this one list, so that they cannot fall out of step.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "editor/engine/area_layout.h"

namespace norvile::shipped {

// One binding: up to three key bytes. An extended key is 00h and its scan
// code; FFh alone is the placeholder of a command without a key.
struct Keys {
  // Says how many bytes of b count. The count is needed because 00h is a real key byte, the first
  // of every extended key, so a zero in b can't mark the end.
  uint8_t n;
  // Bytes from n on are zero filling. The size matches kMaxSequence, so a longer binding needs
  // both changed.
  uint8_t b[3];
};
constexpr Keys K(uint8_t a) { return {1, {a, 0, 0}}; }
// Two keys pressed one after the other, or any other pair of bytes: ^O^T becomes n = 2 with 0Fh,
// 14h.
constexpr Keys K(uint8_t a, uint8_t b) { return {2, {a, b, 0}}; }
// An extended key takes two of the three bytes, so at most one plain key could still join it in a
// binding.
constexpr Keys Ext(uint8_t scan) { return {2, {0x00, scan, 0}}; }
// The length is 1 and not 0 because a zero length byte closes a key table, as DefaultKeyTable
// writes it. An entry of length 0 would cut off the commands after it.
constexpr Keys kNone = {1, {kPlaceholderKey, 0, 0}};
// Keeps the low five bits, so 'M' (4Dh) and 'm' (6Dh) both give 0Dh. It suits letters only: '0'
// (30h) would turn into 10h, which is ^P.
constexpr uint8_t Ctrl(char c) { return static_cast<uint8_t>(c & 0x1F); }
// ^Q and a second key. Characters from 'A' up become control codes and those below, such as
// digits, stay as they are: Q('S') is 11h 13h, Q('0') is 11h 30h.
constexpr Keys Q(char c) { return K(Ctrl('Q'), c >= 'A' ? Ctrl(c) : static_cast<uint8_t>(c)); }
// The same rule as Q behind ^K (0Bh): KK('B') is 0Bh 02h, KK('3') is 0Bh 33h.
constexpr Keys KK(char c) { return K(Ctrl('K'), c >= 'A' ? Ctrl(c) : static_cast<uint8_t>(c)); }

// The PC keys of the secondary bindings.
constexpr Keys kLeft = Ext(0x4B);
constexpr Keys kRight = Ext(0x4D);
// With Ctrl held the arrow reports a scan code of its own, 73h against 4Bh, so the binding needs
// no separate shift state.
constexpr Keys kCtrlLeft = Ext(0x73);
constexpr Keys kCtrlRight = Ext(0x74);
constexpr Keys kUp = Ext(0x48);
constexpr Keys kDown = Ext(0x50);
constexpr Keys kPgUp = Ext(0x49);
constexpr Keys kPgDn = Ext(0x51);
constexpr Keys kHome = Ext(0x47);
constexpr Keys kEnd = Ext(0x4F);
constexpr Keys kCtrlHome = Ext(0x77);
constexpr Keys kCtrlEnd = Ext(0x75);
// This code lies apart from the other Ctrl keypad codes (73h to 77h), so it can't be worked out
// from its neighbours.
constexpr Keys kCtrlPgUp = Ext(0x84);
constexpr Keys kCtrlPgDn = Ext(0x76);
// Alt with a letter sends the scan code of the key, not anything derived from the letter's ASCII
// value.
constexpr Keys kAltE = Ext(0x12);
constexpr Keys kAltX = Ext(0x2D);
constexpr Keys kIns = Ext(0x52);
constexpr Keys kDel = Ext(0x53);
// A plain byte and not an extended key. It is the same byte as ^H, so binding one binds the other.
constexpr Keys kBackspace = K(0x08);
// The function keys count up from F1 at 3Bh, so F7 is 3Bh + 6 = 41h.
constexpr Keys kF7 = Ext(0x41);
constexpr Keys kF8 = Ext(0x42);

// ROW(number, routine, name, primary keys, secondary keys). Rows stand in
// the order of their numbers; an unused number runs NoCommand.
// clang-format off
#define NORVILE_COMMANDS(ROW) \
  ROW( 0, NewLine,           "new-line",        K(Ctrl('M')),            K(Ctrl('M'))) \
  ROW( 1, CursorLeft,        "char-left",       K(Ctrl('S')),            kLeft       ) \
  ROW( 2, CursorRight,       "char-right",      K(Ctrl('D')),            kRight      ) \
  ROW( 3, WordLeft,          "word-left",       K(Ctrl('A')),            kCtrlLeft   ) \
  ROW( 4, WordRight,         "word-right",      K(Ctrl('F')),            kCtrlRight  ) \
  ROW( 5, LineUp,            "line-up",         K(Ctrl('E')),            kUp         ) \
  ROW( 6, LineDown,          "line-down",       K(Ctrl('X')),            kDown       ) \
  ROW( 7, ScrollUp,          "scroll-up",       K(Ctrl('W')),            kNone       ) \
  ROW( 8, ScrollDown,        "scroll-down",     K(Ctrl('Z')),            kNone       ) \
  ROW( 9, PageUp,            "page-up",         K(Ctrl('R')),            kPgUp       ) \
  ROW(10, PageDown,          "page-down",       K(Ctrl('C')),            kPgDn       ) \
  ROW(11, LineHome,          "line-begin",      Q('S'),                  kHome       ) \
  ROW(12, LineEnd,           "line-end",        Q('D'),                  kEnd        ) \
  ROW(13, WindowTop,         "window-top",      Q('E'),                  kCtrlHome   ) \
  ROW(14, WindowBottom,      "window-bottom",   Q('X'),                  kCtrlEnd    ) \
  ROW(15, TextTop,           "file-top",        Q('R'),                  kCtrlPgUp   ) \
  ROW(16, TextBottom,        "file-end",        Q('C'),                  kCtrlPgDn   ) \
  ROW(17, Undo,              "undo",            kNone,                   kNone       ) \
  ROW(18, Redo,              "redo",            kNone,                   kNone       ) \
  ROW(19, PreviousError,     "previous-error",  kNone,                   kAltE       ) \
  ROW(20, NextError,         "next-error",      kNone,                   kAltX       ) \
  ROW(21, GoToBlockBegin,    "go-block-begin",  Q('B'),                  kNone       ) \
  ROW(22, GoToBlockEnd,      "go-block-end",    Q('K'),                  kNone       ) \
  ROW(23, PreviousPosition,  "previous-place",  Q('P'),                  kNone       ) \
  ROW(24, JumpToMarker0,     "go-marker-0",     Q('0'),                  kNone       ) \
  ROW(25, JumpToMarker1,     "go-marker-1",     Q('1'),                  kNone       ) \
  ROW(26, JumpToMarker2,     "go-marker-2",     Q('2'),                  kNone       ) \
  ROW(27, JumpToMarker3,     "go-marker-3",     Q('3'),                  kNone       ) \
  ROW(28, ToggleInsert,      "insert-mode",     K(Ctrl('V')),            kIns        ) \
  ROW(29, InsertLine,        "insert-line",     K(Ctrl('N')),            kNone       ) \
  ROW(30, DeleteLine,        "delete-line",     K(Ctrl('Y')),            kNone       ) \
  ROW(31, DeleteToLineEnd,   "delete-to-end",   Q('Y'),                  kNone       ) \
  ROW(32, DeleteWord,        "delete-word",     K(Ctrl('T')),            kNone       ) \
  ROW(33, DeleteChar,        "delete-char",     K(Ctrl('G')),            kDel        ) \
  ROW(34, DeleteLeft,        "delete-previous", K(0x7F),                 kBackspace  ) \
  ROW(35, MarkBlockBegin,    "block-begin",     KK('B'),                 kF7         ) \
  ROW(36, MarkBlockEnd,      "block-end",       KK('K'),                 kF8         ) \
  ROW(37, MarkWord,          "mark-word",       KK('T'),                 kNone       ) \
  ROW(38, HideShowBlock,     "hide-block",      KK('H'),                 kNone       ) \
  ROW(39, SetMarker0,        "set-marker-0",    KK('0'),                 kNone       ) \
  ROW(40, SetMarker1,        "set-marker-1",    KK('1'),                 kNone       ) \
  ROW(41, SetMarker2,        "set-marker-2",    KK('2'),                 kNone       ) \
  ROW(42, SetMarker3,        "set-marker-3",    KK('3'),                 kNone       ) \
  ROW(43, CopyBlock,         "copy-block",      KK('C'),                 kNone       ) \
  ROW(44, MoveBlock,         "move-block",      KK('V'),                 kNone       ) \
  ROW(45, DeleteBlock,       "delete-block",    KK('Y'),                 kNone       ) \
  ROW(46, ReadBlockFile,     "read-block",      KK('R'),                 kNone       ) \
  ROW(47, WriteBlockFile,    "write-block",     KK('W'),                 kNone       ) \
  ROW(48, NoCommand,         "unused-48",       kNone,                   kNone       ) \
  ROW(49, PrintBlock,        "print-block",     KK('P'),                 kNone       ) \
  ROW(50, LeaveEditor,       "leave",           KK('D'),                 kNone       ) \
  ROW(51, TabCommand,        "tab",             K(Ctrl('I')),            kNone       ) \
  ROW(52, ToggleAutoIndent,  "auto-indent",     Q('I'),                  kNone       ) \
  ROW(53, ToggleFixedTabs,   "fixed-tabs",      K(Ctrl('O'), Ctrl('T')), kNone       ) \
  ROW(54, NoCommand,         "unused-54",       kNone,                   kNone       ) \
  ROW(55, NoCommand,         "unused-55",       kNone,                   kNone       ) \
  ROW(56, NoCommand,         "unused-56",       kNone,                   kNone       ) \
  ROW(57, NoCommand,         "unused-57",       kNone,                   kNone       ) \
  ROW(58, RestoreLine,       "restore-line",    Q('L'),                  kNone       ) \
  ROW(59, Find,              "find",            Q('F'),                  kNone       ) \
  ROW(60, FindAndReplace,    "replace",         Q('A'),                  kNone       ) \
  ROW(61, FindNext,          "find-next",       K(Ctrl('L')),            kNone       ) \
  ROW(62, InsertControlChar, "control-char",    K(Ctrl('P')),            kNone       )
// clang-format on

// The list without its routines, for what only needs the names and keys.
struct CommandRow {
  // Must equal the row's index in kCommands; NumberedInOrder checks this while compiling.
  int number;
  // Views a string literal from the list, so it stays valid for the whole run.
  std::string_view name;
  // With its length byte an entry takes at most four bytes, so 63 rows need no more than 252 of
  // the kTableSize bytes.
  Keys primary;
  Keys secondary;
};

// The routine argument is dropped, so this header compiles without the handlers being declared. A
// key argument such as K(Ctrl('O'), Ctrl('T')) passes as one argument because its comma is inside
// parentheses; a bare brace list would be split.
#define NORVILE_COMMAND_ROW(number, routine, name, primary, secondary) CommandRow{number, name, primary, secondary},
// One row too many fails to compile. One too few would leave a zeroed last row, whose number 0 the
// check below rejects.
inline constexpr std::array<CommandRow, kCommandCount> kCommands = {NORVILE_COMMANDS(NORVILE_COMMAND_ROW)};
#undef NORVILE_COMMAND_ROW

// Comparing every number with its index finds swapped, repeated and missing rows alike. If row 30
// were left out, row 31 would stand at index 30 and the result would be false.
constexpr bool NumberedInOrder() {
  for (int i = 0; i < kCommandCount; ++i) {
    if (kCommands[i].number != i) return false;
  }
  return true;
}
// Stops the build, since indexing kCommands by command number would otherwise give another
// command's name and keys.
static_assert(NumberedInOrder(), "each row of NORVILE_COMMANDS stands at its number");

}  // namespace norvile::shipped
