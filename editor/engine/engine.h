// The engine's working state. It lives in the reserved first bytes of the
// text buffer, so it survives between calls with the text itself. Global
// beside it are the remembered buffer and the drawing caches
// (drawing_caches.h: what the window was drawn from, and the cursor row's
// drawing while it is held); the program driver (shell/driver.cpp) keeps
// the host's state, its descriptor included, globally as well.
#pragma once

#include <cstdint>
#include <type_traits>

#include "editor/engine/descriptor.h"
#include "editor/engine/screen_layout.h"
#include "editor/engine/text_coords.h"

namespace norvile {

// LineBuffer columns: 1 to 250; columns 251 and 252 are the tail (CR LF).
constexpr int kLineColumns = 250;
constexpr LineCol kLastLineColumn{kLineColumns};
constexpr LineCol kLineTail{251};
// A block bound outside the line: before it or after it.
constexpr LineCol kBeforeLine{0};
constexpr LineCol kAfterLine{0xFFFF};

// A remembered answer of a prompt.
struct InputField {
  uint8_t MaxLength;
  uint8_t Length;
  uint8_t Text[65];  // MaxLength characters and the terminator

  bool operator==(const InputField&) const = default;
};

// Attribute indexes of ActiveAttrs.
enum AttrIndex : uint8_t { kNormal = 0, kHighlight = 1, kBlock = 2, kError = 3 };

// LineState bits.
// kLineAsText: the line was loaded as the text has it, byte for column,
// with no blank before its CR, so that storing it unchanged gives the
// text back (only the loader's caller knows that it is unchanged).
enum : uint8_t { kMessageHeld = 0x01, kLineLoaded = 0x02, kLineAsText = 0x04 };

struct Engine;
using Handler = void (*)(Engine&);

// What the text layer has to tell the user while it changes the text. It
// knows nothing of the screen: the prompts show the notice (NoticeText in
// prompts.h), through the hook that the engine's start installs.
// Out of space abandons the command; low space is a warning held until
// the next key; a refused change beeps.
// Unix text mode says with a held message what it refuses: typing past
// the end that a line can hold, changing a line too long for the line
// buffer, and a typed character that the text cannot hold.
enum class TextNotice { kOutOfSpace, kLowSpace, kRefusedChange, kLineFull, kLongLine, kUnheldCharacter };

// One change of the text (ReplaceText, text.h): at pos, removed_count
// bytes (a copy of them at removed) gave way to inserted_count bytes,
// which stand at pos now.
struct TextChange {
  TextPos pos;
  const uint8_t* removed;
  uint16_t removed_count;
  uint16_t inserted_count;
};

// What the text layer calls and knows nothing of; a null hook is not
// called. The observer hears of every change of the text once it is made.
struct TextHooks {
  void (*notice)(Engine& e, TextNotice notice, uint16_t free_bytes);
  void (*observer)(void* context, Engine& e, const TextChange& change);
  void* observer_context;
  bool operator==(const TextHooks&) const = default;
};

// The state is a set of records, so that a record can be named, copied
// and compared as a whole while every field keeps its plain name.
//
// The document, what an undo snapshot would keep: TextPositions (the
// block, the markers and the search range among them), LineBufferState
// and PositionHistory, with the text's end (TextExtent) and ModifiedFlags
// of d.
// The screen, how the document is shown: WindowState, StatusLineState and
// VideoState. The rest is neither: the host's records, the edit loop's
// place, the prompts' remembered answers, the running search and the keys.

// What the host gave: its records as taken in at every entry, the text
// buffer, and the word delimiters of the installation area.
// The host's descriptor as the engine keeps it. Its text positions are
// the host's, counted from the first text byte, and go stale while the
// engine edits: inside the engine they are TextExtent's and the block's
// of TextPositions, absolute. So that they cannot be read by mistake,
// they are hidden here; the entries convert them from and to the host's
// own descriptor.
struct EngineDescriptor : EditorDescriptor {
  EngineDescriptor& operator=(const EditorDescriptor& host) {
    static_cast<EditorDescriptor&>(*this) = host;
    return *this;
  }

 private:
  using EditorDescriptor::BlockBegin;
  using EditorDescriptor::BlockEnd;
  using EditorDescriptor::TextEnd;
  using EditorDescriptor::TextLimit;
};

struct HostState {
  EngineDescriptor d;
  EditorSetup setup;
  ScreenSetup screen;
  // The text buffer; positions below are offsets into it. Only the text
  // layer writes it (text.h).
  const uint8_t* buf;
  const uint8_t* DelimiterList;
};

// Where the text ends in the buffer, and how far it may grow.
struct TextExtent {
  TextPos TextEnd;  // behind the last byte (while edited: the closing LF)
  TextPos TextLimit;

  bool operator==(const TextExtent&) const = default;
};

// Positions in the text (absolute) that follow every change of its length.
struct TextPositions {
  TextPos BlockBegin;
  TextPos BlockEnd;
  TextPos CurLineStart;
  TextPos WindowTopLine;
  TextPos Marker[4];
  TextPos SearchRangeBegin;
  TextPos SearchRangeEnd;
  // A position that a command keeps while it loads or stores a line: it
  // follows the changes of the text as the tracked positions do.
  TextPos HeldPosition;

  bool operator==(const TextPositions&) const = default;
};

// The current line and how it came from the text.
struct LineBufferState {
  // Line[1..250] is the LineBuffer, Line[251..252] its tail.
  uint8_t Line[253];
  LineCol CursorPtr;
  uint16_t LoadedLineLength;
  LineCol LineBlockBegin;
  LineCol LineBlockEnd;
  uint8_t LineBlockFlags;  // 1: the block begins in the line (at LineBlockBegin), 2: ends
  LineCol TabStartPtr;
  bool WordRightFromEnd;  // the word right started at the line's end
  bool LineOverflow;      // an opened column pushed content past column 248
  bool LineTooLong;       // the buffer holds the first 250 columns of a line still to be broken
                          // (in Unix text mode: of a line that is left alone)
  // The column behind the line's last byte, trailing blanks included (for
  // Unix text mode, where they stay), and whether a bare LF ended the line.
  LineCol LineEndCol;
  bool LineEndsInLf;
  // Unix text mode: the line as it was loaded, to store it only if changed.
  uint8_t LoadedLine[kLineColumns];
  LineCol LoadedEndCol;
  uint8_t LineState;  // LineState bits; kMessageHeld is the status line's

  // The byte in column c of the line buffer.
  uint8_t& LineAt(LineCol c) { return Line[c.value()]; }
  uint8_t LineAt(LineCol c) const { return Line[c.value()]; }

  bool operator==(const LineBufferState&) const = default;
};

// The two places before the current one; pair 0 is (CurLineStart, CursorPtr).
struct PositionHistory {
  TextPos PrevLineStart;
  LineCol PrevCursorPtr;
  TextPos Prev2LineStart;
  LineCol Prev2CursorPtr;

  bool operator==(const PositionHistory&) const = default;
};

// The text window: where the cursor is in it and what is to be drawn again.
struct WindowState {
  uint16_t HScroll;
  uint8_t CursorRow;
  uint8_t CursorCol;
  uint8_t WinLastCol;
  uint8_t WinLastRow;
  uint16_t RepaintFromRow;
  bool RedrawFlag;
  bool ScrollHint;
  uint16_t WindowOffset;  // video-memory offset of the window's top-left cell
  uint8_t NewWinBottom;   // nonzero: the window's last row from the next command on
  // Text rows that a message longer than the status line ran into; the
  // edit loop draws them again once the message is done.
  uint8_t MessageRows;
  bool CursorRowHeld;  // the cursor row's drawing is noted, not done (HoldCursorRow)

  bool operator==(const WindowState&) const = default;
};

// What the status line shows.
struct StatusLineState {
  bool StatusDrawn;
  uint16_t ShownColumn;
  uint8_t PrefixWidth;
  TextPos StatusLineStart;  // line whose number the status line shows; 0 = recount

  bool operator==(const StatusLineState&) const = default;
};

// Where the edit loop is.
struct EditLoopState {
  bool Editing;          // set while Edit runs
  bool AwaitingCommand;  // the edit loop waits for the first key of a command

  bool operator==(const EditLoopState&) const = default;
};

// The prompts: their remembered answers, the path made of the last block
// file name, and the input line's own state.
struct PromptState {
  InputField FindInput;
  InputField ReplaceInput;
  InputField OptionsInput;
  InputField FileNameInput;
  char BlockFilePath[256];
  bool FirstKey;
  uint16_t FieldEnd;

  bool operator==(const PromptState&) const = default;
};

// The running search: its options, the matches still to skip, where it is.
struct SearchState {
  uint16_t SearchOptions;
  uint16_t SearchCount;
  TextPos SearchPos;

  bool operator==(const SearchState&) const = default;
};

// The display: video memory, attributes, the output window and its writer.
struct VideoState {
  bool DisplayEnabled;
  uint16_t VideoSeg;
  uint8_t BytesPerRow;
  bool Retrace;  // wait for the retrace around every cell
  uint8_t VideoMode;
  uint8_t ActiveAttrs[4];
  uint8_t CurAttr;
  uint8_t CurAttrIndex;
  uint8_t OutWin[4];  // left, top, right, bottom (screen coordinates)
  uint8_t SavedOutWin[4];
  uint8_t DrawRow;
  uint8_t RowImage[kBytesPerRow];
  void (*WriteCharSlot)(Engine&, uint8_t);

  bool operator==(const VideoState&) const = default;
};

// Who hears from the text layer.
struct TextHookState {
  TextHooks Hooks;
  bool operator==(const TextHookState&) const = default;
};

// The keyboard: the keys of the command being read and the routine slots.
struct KeyState {
  uint8_t TypedKeys[4];  // count, then up to three keys
  bool (*KeyAvailableSlot)(Engine&);
  uint8_t (*ReadKeySlot)(Engine&);
  uint8_t PendingScan;
  uint8_t LastLockBits;
  bool KeyPasted;  // the key byte read last came in a paste

  bool operator==(const KeyState&) const = default;
};

struct Engine : HostState,
                TextExtent,
                TextPositions,
                LineBufferState,
                PositionHistory,
                WindowState,
                StatusLineState,
                EditLoopState,
                PromptState,
                SearchState,
                VideoState,
                KeyState,
                TextHookState {
  // The text byte at absolute position p.
  uint8_t at(TextPos p) const { return buf[p.value()]; }
  // The first text byte; the host counts its positions from it. The entries
  // convert the host's positions with these two, and only they (with the
  // error list, which the host keeps).
  TextPos TextBase() const { return TextPos(d.TextBase); }
  TextPos FromHost(uint16_t offset) const { return TextBase() + offset; }
  uint16_t ToHost(TextPos p) const { return static_cast<uint16_t>(p - TextBase()); }
  bool Opt(uint16_t bit) const { return (d.EditOptions & bit) != 0; }
  void SetModified() { d.ModifiedFlags |= 1; }

 private:
  // The one way to write the text, kept for the text layer (text.cpp).
  friend struct TextWriter;
  uint8_t* WritableText() { return const_cast<uint8_t*>(buf); }
};

// The state lives in the bytes of the text buffer and a record is copied
// whole: none may own anything.
template <class... Records>
constexpr bool kTriviallyCopyable = (std::is_trivially_copyable_v<Records> && ...);
static_assert(kTriviallyCopyable<HostState, TextExtent, TextPositions, LineBufferState, PositionHistory, WindowState,
                                 StatusLineState, EditLoopState, PromptState, SearchState, VideoState, KeyState,
                                 TextHookState, Engine>);
static_assert(sizeof(Engine) <= kTextBase, "the working state must fit below the text");

// Thrown to abandon the running command: the edit loop starts a new step.
struct AbandonCommand {};
// Thrown to end Edit with an exit code.
struct EndEdit {
  uint16_t code;
};
// Ends Edit from any depth with code; the edit loop then repaints, stores
// the line and hands the text back.
[[noreturn]] inline void EndTheEdit(Engine&, uint16_t code) { throw EndEdit{code}; }

// The engine's state for a buffer (its reserved area).
inline Engine& EngineOf(uint8_t* buffer) { return *reinterpret_cast<Engine*>(buffer); }

}  // namespace norvile
