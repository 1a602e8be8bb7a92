#include "platform/terminal/key_decoder.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <iterator>

#include "platform/text_chars.h"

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
    {"1234567890-=", 0x02}, {"!@#$%^&*()_+", 0x02}, {"qwertyuiop[]", 0x10},
    {"QWERTYUIOP{}", 0x10}, {"asdfghjkl;'`", 0x1E}, {"ASDFGHJKL:\"~", 0x1E},
    {"\\zxcvbnm,./", 0x2B}, {"|ZXCVBNM<>?", 0x2B},  {" ", 0x39},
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

// The key for a typed character from 80h as the edited text holds it,
// 0 to ring: a memo rings for one that code page 437 lacks, a Unix text
// says with a key of its own that it cannot hold it.
uint16_t TypedKey(char32_t u) {
  if (u < 0x80) return 0;
  const int b = EditedText().ByteFor(u);
  if (b >= 0) return static_cast<uint16_t>(b);
  return EditedText().unix_text() ? Word(kUnheldCharacterScan, 0) : 0;
}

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

int EscapeWaitMs(const char* escdelay, bool over_ssh, int line_bps) {
  if (escdelay && *escdelay) {
    char* end = nullptr;
    errno = 0;
    const long ms = std::strtol(escdelay, &end, 10);
    if (*end == 0 && errno == 0 && ms >= 0 && ms <= 60000) return static_cast<int>(ms);
  }
  if (line_bps > 0 && line_bps < kFastLineBps) {
    // Three bytes of ten bits each, at least the wait over a slow link.
    return std::max(kEscapeWaitMs, 30000 / line_bps);
  }
  return over_ssh ? kEscapeWaitMs : 0;
}

KeyDecoder::KeyDecoder(std::function<std::string(const char*)> terminfo, int escape_wait_ms, const Charset& charset)
    : terminfo_(std::move(terminfo)), escape_wait_ms_(escape_wait_ms), charset_(charset) {}

uint16_t KeyDecoder::SequenceKey(std::string_view seq) {
  if (terminfo_) {
    own_sequences_.reserve(std::size(kKeyBindings));
    for (const KeyBinding& k : kKeyBindings) {
      if (!k.terminfo) continue;
      std::string s = terminfo_(k.terminfo);
      if (s.size() >= 2 && static_cast<uint8_t>(s[0]) == kEsc) own_sequences_.push_back({std::move(s), k.word});
    }
    terminfo_ = nullptr;
  }
  // The terminal's own description wins over the common forms; of two of
  // its strings alike the later counts, of the common forms the first.
  for (auto it = own_sequences_.rbegin(); it != own_sequences_.rend(); ++it)
    if (it->first == seq) return it->second;
  for (const KeyBinding& k : kKeyBindings)
    for (std::string_view s : k.sequences)
      if (!s.empty() && s == seq) return k.word;
  return 0;
}

void KeyDecoder::Feed(std::string_view bytes, int64_t now_ms, bool more_coming) {
  if (bytes.empty()) return;
  // Bytes that follow others closely are a stream, which a read may have
  // cut anywhere.
  streaming_ = fed_ && now_ms - last_feed_ms_ < kEscapeWaitMs;
  fed_ = true;
  last_feed_ms_ = now_ms;
  more_coming_ = more_coming;
  pending_.append(bytes);
}

int KeyDecoder::WaitMs(int64_t now_ms) const {
  if (pending_.empty()) return -1;
  if (more_coming_) return 0;
  const bool lone_esc = !in_paste_ && pending_.size() == 1 && static_cast<uint8_t>(pending_[0]) == kEsc;
  const int wait = lone_esc ? LoneEscapeWaitMs() : std::max(escape_wait_ms_, kStartedWaitMs);
  return static_cast<int>(std::max<int64_t>(0, last_feed_ms_ + wait - now_ms));
}

int KeyDecoder::LoneEscapeWaitMs() const {
  return streaming_ ? std::max(escape_wait_ms_, kEscapeWaitMs) : escape_wait_ms_;
}

void KeyDecoder::Emit(uint16_t word) {
  keys.push_back(word);
  pasted.push_back(in_paste_);
}

size_t KeyDecoder::SequenceLength() const {
  const size_t n = pending_.size();
  auto at = [this](size_t i) { return static_cast<uint8_t>(pending_[i]); };
  if (at(1) == 'O') {
    size_t i = 2;
    while (i < n && at(i) >= 0x30 && at(i) <= 0x3F) ++i;
    return i < n ? i + 1 : 0;
  }
  // CSI: parameters and intermediates, then one final byte. The Linux
  // console's function keys add a second '[' and a letter; an X10 mouse
  // report adds three bytes of any value after its M.
  if (n >= 3 && at(2) == '[') return n >= 4 ? 4 : 0;
  if (n >= 3 && at(2) == 'M') return n >= 6 ? 6 : 0;
  for (size_t i = 2; i < n; ++i) {
    uint8_t c = at(i);
    if (c >= 0x40 && c <= 0x7E) return i + 1;
    if (c < 0x20 || c > 0x7E) return i;  // broken off: drop what came so far
  }
  return 0;
}

size_t KeyDecoder::StringLength() const {
  for (size_t i = 2; i < pending_.size(); ++i) {
    const uint8_t c = static_cast<uint8_t>(pending_[i]);
    if (c == 0x07 || c == 0x18 || c == 0x1A) return i + 1;  // BEL ends it, CAN and SUB cancel it
    if (c == kEsc) {
      if (i + 1 == pending_.size()) return 0;
      return pending_[i + 1] == '\\' ? i + 2 : std::string::npos;
    }
    if (c < 0x20) return std::string::npos;
  }
  return 0;
}

void KeyDecoder::Decode(int64_t now_ms) {
  const int64_t quiet = more_coming_ ? -1 : now_ms - last_feed_ms_;
  const bool lone_timed_out = quiet >= LoneEscapeWaitMs();
  const bool started_timed_out = quiet >= std::max(escape_wait_ms_, kStartedWaitMs);
  while (!pending_.empty()) {
    const uint8_t b = static_cast<uint8_t>(pending_[0]);
    size_t used = 0;
    if (in_paste_) {
      used = TakePasted(started_timed_out);
      if (used == 0) return;
    } else if (b == kEsc) {
      if (pending_.size() == 1) {
        if (!lone_timed_out) return;
        Emit(kEscWord);
        used = 1;
      } else {
        const uint8_t next = static_cast<uint8_t>(pending_[1]);
        if (next == kEsc || next < 0x20) {
          Emit(kEscWord);  // Esc, then a key of its own
          used = 1;
        } else if (next >= 0x80) {
          used = 1;  // Alt and a non-ASCII character: the character alone
        } else if (next == '[' || next == 'O') {
          used = SequenceLength();
          if (used == 0) {
            if (!started_timed_out) return;
            used = pending_.size();  // cut off: dropped
          } else if (const std::string_view seq = std::string_view(pending_).substr(0, used); seq == "\x1b[200~") {
            in_paste_ = true;
            paste_cr_ = false;
          } else if (const uint16_t word = SequenceKey(seq)) {
            Emit(word);
          }
        } else if (next == ']' || next == 'P' || next == '_' || next == '^') {
          // A terminal's report or string (OSC, DCS, APC, PM): consumed up
          // to its terminator. One that breaks off, or that stops coming,
          // loses only its introducer.
          used = StringLength();
          if (used == 0 && !started_timed_out) return;
          if (used == 0 || used == std::string::npos) used = 2;
        } else {
          used = 2;
          if (const uint16_t word = SequenceKey(std::string_view(pending_).substr(0, 2)))
            Emit(word);
          else if (uint16_t w = AltKeyWord(next))
            Emit(w);
        }
      }
    } else if (b < 0x80) {
      Emit(AsciiKeyWord(b));
      used = 1;
    } else {
      used = TakeCharacter(started_timed_out);
      if (used == 0) return;
    }
    pending_.erase(0, used);
  }
}

size_t KeyDecoder::TakeCharacter(bool timed_out) {
  if (charset_.utf8()) return TakeUtf8(timed_out);
  // One byte, one character of the set.
  if (const uint16_t w = TypedKey(charset_.Decode(static_cast<uint8_t>(pending_[0]))))
    Emit(w);
  else
    ++rings;
  return 1;
}

size_t KeyDecoder::TakePasted(bool timed_out) {
  constexpr std::string_view kPasteEnd = "\x1b[201~";
  const uint8_t b = static_cast<uint8_t>(pending_[0]);
  const size_t n = std::min(pending_.size(), kPasteEnd.size());
  if (b == kEsc && std::string_view(pending_).substr(0, n) == kPasteEnd.substr(0, n)) {
    if (n == kPasteEnd.size()) {
      in_paste_ = false;
      return n;
    }
    if (!timed_out) return 0;
  }
  // A line end is CR, CR LF or LF: one Enter.
  const bool after_cr = paste_cr_;
  paste_cr_ = b == '\r';
  if (b == '\n') {
    if (!after_cr) Emit(kEnterWord);
    return 1;
  }
  if (b >= 0x80) return TakeCharacter(timed_out);
  // Every other byte is itself: DEL is no Backspace here, and NUL takes
  // the word of Ctrl-Space, as the word 0 is Ctrl-Break.
  Emit(b == 0x7F ? Word(0x0E, b) : AsciiKeyWord(b));
  return 1;
}

size_t KeyDecoder::TakeUtf8(bool timed_out) {
  const uint8_t b = static_cast<uint8_t>(pending_[0]);
  size_t need = b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
  if (need == 0) {
    ++rings;
    return 1;
  }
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
      return i;
    }
    u = u << 6 | (c & 0x3F);
  }
  if (const uint16_t w = TypedKey(u))
    Emit(w);
  else
    ++rings;
  return need;
}

}  // namespace pc
