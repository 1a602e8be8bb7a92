/*
 * Buffers terminal bytes and peels key words off the front of pending_. Feed only appends and
 * notes the time; Decode does the work, adding to keys or counting in rings, and stops early when
 * the front may still be the start of a longer sequence or UTF-8 character. Nothing here reads a
 * clock or sleeps, so the caller passes the time in and must call Decode again once WaitMs has run
 * out, even if no new byte came. Single bytes get their scan codes from a table built at compile
 * time.
 */
#include "platform/terminal/key_decoder.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "platform/cp437.h"

namespace pc {
namespace {

constexpr uint8_t kEsc = 0x1B;

// Scan codes of the printable ASCII characters on a US keyboard, by row:
// the characters of a row sit on consecutive scan codes.
struct KeyRow {
  std::string_view chars;
  uint8_t first_scan;
};
constexpr KeyRow kKeyRows[] = {
    {"1234567890-=", 0x02}, {"!@#$%^&*()_+", 0x02},  {"qwertyuiop[]", 0x10},
    {"QWERTYUIOP{}", 0x10}, {"asdfghjkl;'`", 0x1E},  {"ASDFGHJKL:\"~", 0x1E},
    {"\\zxcvbnm,./", 0x2B}, {"|ZXCVBNM<>?", 0x2B},   {" ", 0x39},
};

// Inverts the rows into a table indexed by character: 's' is second in the row starting at 1Eh, so
// it gets 1Fh. Characters in no row keep 0.
constexpr std::array<uint8_t, 128> MakeScanTable() {
  std::array<uint8_t, 128> t{};
  for (const KeyRow& row : kKeyRows)
    for (size_t i = 0; i < row.chars.size(); ++i)
      t[static_cast<uint8_t>(row.chars[i])] = static_cast<uint8_t>(row.first_scan + i);
  return t;
}
constexpr std::array<uint8_t, 128> kScan = MakeScanTable();

uint16_t Word(uint8_t scan_code, uint8_t ch) { return static_cast<uint16_t>(scan_code << 8 | ch); }

}  // namespace

uint16_t AsciiKeyWord(uint8_t b) {
  switch (b) {
    case 0x00: return kCtrlSpaceWord;
    case 0x08: return kBackspaceWord;
    case 0x7F: return kBackspaceWord;  // what most terminals send for Backspace
    case 0x09: return kTabWord;
    case 0x0A: return kCtrlEnterWord;
    case 0x0D: return kEnterWord;
    case 0x1B: return kEscWord;
    case 0x1C: return Word(0x2B, b);  // Ctrl-Backslash
    case 0x1D: return Word(0x1B, b);  // Ctrl-]
    case 0x1E: return Word(0x07, b);  // Ctrl-^
    case 0x1F: return Word(0x0C, b);  // Ctrl-_
    default: break;
  }
  // The cases above have already claimed Ctrl-H, I, J and M, which share their bytes with
  // Backspace, Tab, Ctrl-Enter and Enter. Byte 03h looks up 'c' (2Eh) and gives 2E03h.
  if (b < 0x20) return Word(kScan['a' + b - 1], b);  // Ctrl-letters
  if (b < 0x80) return Word(kScan[b], b);
  return 0;
}

uint16_t AltKeyWord(uint8_t b) {
  if (b >= 'A' && b <= 'Z') b = static_cast<uint8_t>(b + 32);
  if (b >= 'a' && b <= 'z') return Word(kScan[b], 0);
  return 0;
}

int EscapeWaitMs(const char* escdelay, bool over_ssh) {
  if (escdelay && *escdelay) {
    char* end = nullptr;
    errno = 0;
    const long ms = std::strtol(escdelay, &end, 10);
    // Trailing text, overflow or a value outside 0 to 60000 falls through to the default, so
    // "50ms" counts as unset.
    if (*end == 0 && errno == 0 && ms >= 0 && ms <= 60000) return static_cast<int>(ms);
  }
  return over_ssh ? kEscapeWaitMs : 0;
}

KeyDecoder::KeyDecoder(const std::function<std::string(const char*)>& terminfo, int escape_wait_ms,
                       const Charset& charset)
    : escape_wait_ms_(escape_wait_ms), charset_(charset) {
  // Unused slots of a binding are empty strings and are skipped; emplace keeps the first binding
  // if a sequence occurs twice.
  for (const KeyBinding& k : kKeyBindings)
    for (std::string_view s : k.sequences)
      if (!s.empty()) sequences_.emplace(std::string(s), k.word);
  if (!terminfo) return;
  // The terminal's own description wins over the common forms.
  for (const KeyBinding& k : kKeyBindings) {
    if (!k.terminfo) continue;
    std::string s = terminfo(k.terminfo);
    if (s.size() >= 2 && static_cast<uint8_t>(s[0]) == kEsc) sequences_[s] = k.word;
  }
}

void KeyDecoder::Feed(std::string_view bytes, int64_t now_ms) {
  if (bytes.empty()) return;
  // Later pieces do not restart the wait of a sequence already begun.
  if (pending_.empty()) pending_since_ = now_ms;
  last_feed_ms_ = now_ms;
  pending_.append(bytes);
}

int KeyDecoder::WaitMs(int64_t now_ms) const {
  if (pending_.empty()) return -1;
  return static_cast<int>(std::max<int64_t>(0, pending_since_ + escape_wait_ms_ - now_ms));
}

// Needs at least two pending bytes, the second being '[' or 'O'. ESC [ 1 ; 5 A gives 6. The ESC [
// [ form is tested before the loop, which would otherwise take the second '[' as the final byte
// and leave the letter to be typed as text.
size_t KeyDecoder::SequenceLength() const {
  const size_t n = pending_.size();
  auto at = [this](size_t i) { return static_cast<uint8_t>(pending_[i]); };
  if (at(1) == 'O') {
    size_t i = 2;
    while (i < n && at(i) >= 0x30 && at(i) <= 0x3F) ++i;
    return i < n ? i + 1 : 0;
  }
  // CSI: parameters and intermediates, then one final byte. The Linux
  // console's function keys add a second '[' and a letter.
  if (n >= 3 && at(2) == '[') return n >= 4 ? 4 : 0;
  for (size_t i = 2; i < n; ++i) {
    uint8_t c = at(i);
    if (c >= 0x40 && c <= 0x7E) return i + 1;
    if (c < 0x20 || c > 0x7E) return i;  // broken off: drop what came so far
  }
  return 0;
}

void KeyDecoder::Decode(int64_t now_ms) {
  while (!pending_.empty()) {
    const bool timed_out = now_ms - pending_since_ >= escape_wait_ms_;
    const uint8_t b = static_cast<uint8_t>(pending_[0]);
    size_t used = 0;
    if (b == kEsc) {
      if (pending_.size() == 1) {
        if (!timed_out) return;
        keys.push_back(kEscWord);
        used = 1;
      } else {
        const uint8_t next = static_cast<uint8_t>(pending_[1]);
        // Only the first ESC is used up, so in ESC ESC [ A the rest still decodes as the Up key.
        if (next == kEsc || next < 0x20) {
          keys.push_back(kEscWord);  // Esc, then a key of its own
          used = 1;
        } else if (next >= 0x80) {
          used = 1;  // Alt and a non-ASCII character: the character alone
        } else if (next == '[' || next == 'O') {
          used = SequenceLength();
          if (used == 0) {
            if (!timed_out) return;
            used = pending_.size();  // cut off: dropped
          } else if (auto it = sequences_.find(std::string_view(pending_).substr(0, used));
                     it != sequences_.end()) {
            // A complete sequence that is not in the map is still used up, without a key, so its
            // bytes do not appear as typed text.
            keys.push_back(it->second);
          }
        } else {
          used = 2;
          if (auto it = sequences_.find(std::string_view(pending_).substr(0, 2)); it != sequences_.end())
            keys.push_back(it->second);
          else if (uint16_t w = AltKeyWord(next))
            keys.push_back(w);
        }
      }
    } else if (b < 0x80) {
      keys.push_back(AsciiKeyWord(b));
      used = 1;
    } else if (!charset_.utf8()) {
      // One byte, one character of the set.
      const int cp = Cp437FromUnicode(charset_.Decode(b));
      if (cp < 0)
        ++rings;
      else
        keys.push_back(static_cast<uint16_t>(cp));
      used = 1;
    } else {
      used = TakeUtf8(timed_out);
      if (used == 0) return;
    }
    pending_.erase(0, used);
    // What remains is timed from the last arrival, not from the start of the key just removed.
    pending_since_ = last_feed_ms_;
  }
}

size_t KeyDecoder::TakeUtf8(bool timed_out) {
  const uint8_t b = static_cast<uint8_t>(pending_[0]);
  size_t need = b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
  if (need == 0) {
    ++rings;
    return 1;
  }
  // The mask keeps the lead byte's payload bits: 1Fh, 0Fh or 07h for 2, 3 or 4 bytes. C3h A9h
  // gives 3, then 3 << 6 | 29h = E9h.
  char32_t u = b & (0x7F >> need);
  for (size_t i = 1; i < need; ++i) {
    if (i >= pending_.size()) {
      if (!timed_out) return 0;
      ++rings;
      return pending_.size();
    }
    const uint8_t c = static_cast<uint8_t>(pending_[i]);
    if ((c & 0xC0) != 0x80) {
      ++rings;
      // The byte that broke the character stays pending and is decoded by itself.
      return i;
    }
    u = u << 6 | (c & 0x3F);
  }
  // An overlong form such as E0h 80h AFh yields 2Fh here and is refused, since ASCII must come as
  // a single byte.
  int cp = u >= 0x80 ? Cp437FromUnicode(u) : -1;
  if (cp < 0)
    ++rings;
  else
    keys.push_back(static_cast<uint16_t>(cp));
  return need;
}

}  // namespace pc
