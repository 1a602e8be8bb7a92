// Terminal input to PC keyboard words. A key word has the character in its
// low byte and the key's scan code in its high byte; an extended key (a
// cursor or function key, an Alt-letter) has character 0.
//
// Terminals send most keys as escape sequences. kKeyBindings lists, for
// each PC key the editor knows, the sequences that the common terminals
// send for it and the terminfo capability naming it, so that a terminal's
// own description can add to them. Single bytes, Alt-letters (ESC and a
// letter) and UTF-8 characters follow fixed rules in KeyDecoder.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/charset.h"

namespace pc {

struct KeyBinding {
  uint16_t word;
  const char* terminfo;  // capability name, or nullptr
  std::array<std::string_view, 4> sequences;
};

// Scan codes of the PC keys used below.
namespace scan {
inline constexpr uint16_t kUp = 0x4800, kDown = 0x5000, kLeft = 0x4B00, kRight = 0x4D00;
inline constexpr uint16_t kHome = 0x4700, kEnd = 0x4F00, kPgUp = 0x4900, kPgDn = 0x5100;
inline constexpr uint16_t kIns = 0x5200, kDel = 0x5300;
inline constexpr uint16_t kCtrlUp = 0x8D00, kCtrlDown = 0x9100, kCtrlLeft = 0x7300, kCtrlRight = 0x7400;
inline constexpr uint16_t kCtrlHome = 0x7700, kCtrlEnd = 0x7500, kCtrlPgUp = 0x8400, kCtrlPgDn = 0x7600;
inline constexpr uint16_t kCtrlIns = 0x9200, kCtrlDel = 0x9300;
inline constexpr uint16_t kF1 = 0x3B00;  // F1 to F10 are 3Bh to 44h
}  // namespace scan

inline constexpr uint16_t kEscWord = 0x011B;
inline constexpr uint16_t kEnterWord = 0x1C0D;
inline constexpr uint16_t kCtrlEnterWord = 0x1C0A;
inline constexpr uint16_t kBackspaceWord = 0x0E08;
inline constexpr uint16_t kTabWord = 0x0F09;
inline constexpr uint16_t kCtrlSpaceWord = 0x0300;

// Plain forms are what a terminal sends outside keypad-transmit mode (the
// mode is never switched on), the ESC O forms what it sends inside it; the
// rxvt and Linux console forms follow.
inline constexpr KeyBinding kKeyBindings[] = {
    {scan::kUp, "kcuu1", {"\x1b[A", "\x1bOA"}},
    {scan::kDown, "kcud1", {"\x1b[B", "\x1bOB"}},
    {scan::kRight, "kcuf1", {"\x1b[C", "\x1bOC"}},
    {scan::kLeft, "kcub1", {"\x1b[D", "\x1bOD"}},
    {scan::kHome, "khome", {"\x1b[H", "\x1bOH", "\x1b[1~", "\x1b[7~"}},
    {scan::kEnd, "kend", {"\x1b[F", "\x1bOF", "\x1b[4~", "\x1b[8~"}},
    {scan::kPgUp, "kpp", {"\x1b[5~"}},
    {scan::kPgDn, "knp", {"\x1b[6~"}},
    {scan::kIns, "kich1", {"\x1b[2~"}},
    {scan::kDel, "kdch1", {"\x1b[3~"}},
    {scan::kCtrlUp, "kUP5", {"\x1b[1;5A", "\x1bOa", "\x1b[5A"}},
    {scan::kCtrlDown, "kDN5", {"\x1b[1;5B", "\x1bOb", "\x1b[5B"}},
    {scan::kCtrlRight, "kRIT5", {"\x1b[1;5C", "\x1bOc", "\x1b[5C"}},
    {scan::kCtrlLeft, "kLFT5", {"\x1b[1;5D", "\x1bOd", "\x1b[5D"}},
    {scan::kCtrlHome, "kHOM5", {"\x1b[1;5H", "\x1b[7^", "\x1b[1^"}},
    {scan::kCtrlEnd, "kEND5", {"\x1b[1;5F", "\x1b[8^", "\x1b[4^"}},
    {scan::kCtrlPgUp, "kPRV5", {"\x1b[5;5~", "\x1b[5^"}},
    {scan::kCtrlPgDn, "kNXT5", {"\x1b[6;5~", "\x1b[6^"}},
    {scan::kCtrlIns, "kIC5", {"\x1b[2;5~", "\x1b[2^"}},
    {scan::kCtrlDel, "kDC5", {"\x1b[3;5~", "\x1b[3^"}},
    {scan::kF1 + 0x000, "kf1", {"\x1bOP", "\x1b[11~", "\x1b[[A"}},
    {scan::kF1 + 0x100, "kf2", {"\x1bOQ", "\x1b[12~", "\x1b[[B"}},
    {scan::kF1 + 0x200, "kf3", {"\x1bOR", "\x1b[13~", "\x1b[[C"}},
    {scan::kF1 + 0x300, "kf4", {"\x1bOS", "\x1b[14~", "\x1b[[D"}},
    {scan::kF1 + 0x400, "kf5", {"\x1b[15~", "\x1b[[E"}},
    {scan::kF1 + 0x500, "kf6", {"\x1b[17~"}},
    {scan::kF1 + 0x600, "kf7", {"\x1b[18~"}},
    {scan::kF1 + 0x700, "kf8", {"\x1b[19~"}},
    {scan::kF1 + 0x800, "kf9", {"\x1b[20~"}},
    {scan::kF1 + 0x900, "kf10", {"\x1b[21~"}},
    // Terminals that report Ctrl-Enter apart from Enter.
    {kCtrlEnterWord, nullptr, {"\x1b[13;5u", "\x1b[27;5;13~"}},
    {0x0F00, "kcbt", {"\x1b[Z"}},  // Shift-Tab
};

// The PC key word of one ASCII byte as typed on a US keyboard; 0 for a
// byte that is no key by itself (ESC starts a sequence).
uint16_t AsciiKeyWord(uint8_t byte);
// The word of Alt and a letter (either case), or 0 for another byte.
uint16_t AltKeyWord(uint8_t byte);

// How long the rest of an escape sequence may take to arrive over a slow
// link; an ESC with nothing after it for this long is the Esc key.
inline constexpr int kEscapeWaitMs = 25;
// How long a sequence or character that has begun may wait for its rest:
// it is no key by itself, so waiting costs nothing but the wait.
inline constexpr int kStartedWaitMs = 500;
// Lines below this speed (bits per second) deliver a key byte by byte.
inline constexpr int kFastLineBps = 38400;

// The wait after a lone ESC: ESCDELAY's milliseconds when it holds a
// number (as for curses programs), else kEscapeWaitMs over ssh or a slow
// line (longer at a speed where three bytes take longer), where a
// sequence may arrive in pieces, else none: a local terminal sends each
// key's sequence in one piece. escdelay may be null; line_bps 0 when not
// known.
int EscapeWaitMs(const char* escdelay, bool over_ssh, int line_bps = 0);

class KeyDecoder {
 public:
  // terminfo gives the terminal's own string for a capability name (or an
  // empty one); those strings are decoded too, ahead of the built-in ones.
  // It is asked when the first escape sequence comes, so it must last.
  // Typed characters beyond ASCII come in the terminal's character set.
  explicit KeyDecoder(std::function<std::string(const char*)> terminfo = {}, int escape_wait_ms = kEscapeWaitMs,
                      const Charset& charset = Charset());

  // Bytes that arrived at time now (milliseconds, any steady origin);
  // more_coming when the read that gave them was full, so that more
  // bytes are already waiting.
  void Feed(std::string_view bytes, int64_t now_ms, bool more_coming = false);
  // Decodes what can be decoded at time now: complete keys at once; a
  // lone ESC after the escape wait (at least kEscapeWaitMs when it came
  // in a stream of reads), a sequence or character cut off after
  // kStartedWaitMs, both counted from the last byte that arrived, and
  // neither while more bytes are known to be waiting.
  void Decode(int64_t now_ms);
  // Milliseconds until Decode may resolve what waits, or -1 if nothing does.
  int WaitMs(int64_t now_ms) const;
  // Whether a bracketed paste has begun and not yet ended.
  bool InPaste() const { return in_paste_; }

  // Decoded keys in order, and for each whether it came inside a
  // bracketed paste: a pasted key is text, never a command. rings counts
  // characters dropped with a bell.
  std::vector<uint16_t> keys;
  std::vector<bool> pasted;
  int rings = 0;

 private:
  void Emit(uint16_t word);
  int LoneEscapeWaitMs() const;
  // Length of the escape sequence at the front of pending_, 0 while it is
  // incomplete.
  size_t SequenceLength() const;
  // Length of the control string (OSC, DCS, APC, PM) at the front of
  // pending_ with its terminator; 0 while it is incomplete, npos when it
  // broke off and only its introducer is dropped.
  size_t StringLength() const;
  // Bytes of the character beyond ASCII at the front of pending_ used up
  // (in the terminal's character set), 0 while it is incomplete.
  size_t TakeCharacter(bool timed_out);
  size_t TakeUtf8(bool timed_out);
  // One byte or character of a paste at the front of pending_: bytes used,
  // 0 while the paste's end marker may be arriving.
  size_t TakePasted(bool timed_out);

  // The key of an escape sequence, 0 when it is none: the terminal's own
  // strings first, then kKeyBindings as it stands. Looked up only when a
  // key comes; only the own strings, a few, are copied, when first needed
  // (some thirty lookups in the terminal's description, which need not
  // hold up the first picture).
  uint16_t SequenceKey(std::string_view seq);
  std::function<std::string(const char*)> terminfo_;  // until the own strings are read
  std::vector<std::pair<std::string, uint16_t>> own_sequences_;
  int escape_wait_ms_;
  Charset charset_;
  std::string pending_;
  int64_t last_feed_ms_ = 0;
  bool more_coming_ = false;
  bool fed_ = false;
  bool streaming_ = false;  // the last bytes came soon after the ones before
  bool in_paste_ = false;
  bool paste_cr_ = false;  // the last pasted byte was a CR
};

}  // namespace pc
