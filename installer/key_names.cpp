#include "installer/key_names.h"

#include <cctype>
#include <optional>

#include "editor/engine/area_layout.h"

namespace norvile::install {
namespace {

std::string Hex(uint8_t b) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  return {kDigits[b >> 4], kDigits[b & 15]};
}

std::optional<std::string_view> NameOf(uint8_t byte, uint8_t scan) {
  for (const KeyName& k : kKeyNames) {
    if (k.byte == byte && (byte != 0 || k.scan == scan)) return k.name;
  }
  return std::nullopt;
}

// One key's text, and how many bytes of keys it took.
std::string KeyText(const KeySequence& keys, size_t i, size_t& used) {
  used = 1;
  const uint8_t b = keys[i];
  if (b == 0x00) {
    if (i + 1 == keys.size()) return "<00>";  // an extended key without its scan code
    used = 2;
    if (auto name = NameOf(0, keys[i + 1])) return std::string(*name);
    return "<00><" + Hex(keys[i + 1]) + ">";
  }
  if (auto name = NameOf(b, 0)) return std::string(*name);
  // ^ alone would read back as the start of a control key's name.
  if (b > 0x20 && b < 0x7F && b != '^') return std::string(1, static_cast<char>(b));
  return "<" + Hex(b) + ">";
}

// ^K and 0 can stand next to each other without a blank between.
bool IsShort(const std::string& key) { return key.size() == 1 || (key.size() == 2 && key[0] == '^'); }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The longest key name at the start of text: in its exact case first,
// then in any case. Gives nullptr and sets ambiguous when two different
// keys share the longest name in any case.
const KeyName* NameAt(std::string_view text, bool& ambiguous) {
  ambiguous = false;
  const KeyName* best = nullptr;
  for (const KeyName& k : kKeyNames) {
    if (text.substr(0, k.name.size()) == k.name && (!best || k.name.size() > best->name.size())) best = &k;
  }
  if (best) return best;
  for (const KeyName& k : kKeyNames) {
    if (k.name.size() > text.size() || !SameLetters(text.substr(0, k.name.size()), k.name)) continue;
    if (!best || k.name.size() > best->name.size()) {
      best = &k;
      ambiguous = false;
    } else if (k.name.size() == best->name.size() && (k.byte != best->byte || k.scan != best->scan)) {
      ambiguous = true;
    }
  }
  return ambiguous ? nullptr : best;
}

void Fold(KeySequence& keys) {
  for (size_t i = 1; i < keys.size(); ++i) {
    if (keys[i - 1] == 0x00) continue;
    uint8_t& k = keys[i];
    if (k >= 'a' && k <= 'z') k = static_cast<uint8_t>(k - 32);
    if (k >= 'A' && k <= 'Z') k = static_cast<uint8_t>(k & 0x1F);
  }
}

// How many characters at the start of text could belong to a key's name.
size_t WordLength(std::string_view text) {
  size_t n = 0;
  while (n < text.size() && (std::isalnum(static_cast<unsigned char>(text[n])) || text[n] == '-')) ++n;
  return n;
}

// The message for a word that names no key, saying what was expected.
std::string NotAName(std::string_view word) {
  const std::string start = "\"" + std::string(word) + "\" is not a key: ";
  auto begins = [&](std::string_view prefix) {
    return word.size() >= prefix.size() && SameLetters(word.substr(0, prefix.size()), prefix);
  };
  if (word[0] == '^') {
    return start + "^ goes with a letter or one of [ \\ ] ^ _ (^K); the ^ character itself is <5E>";
  }
  if (begins("Alt-")) return start + "Alt- goes with a letter, a digit or F1 to F10 (Alt-X, Alt-1, Alt-F1)";
  if (begins("Ctrl-")) {
    return start + "Ctrl- goes with Left, Right, Home, End, PgUp, PgDn, Enter, Backspace, Space or F1 to F10";
  }
  if (begins("Shift-")) return start + "Shift- goes with Tab or F1 to F10 (Shift-F7)";
  return start +
         "write a key as the list does (^K, F7, Alt-X, Ctrl-Left, Home, Esc, Space), a single "
         "character after the first key, or <HH> for any byte";
}

}  // namespace

bool SameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

std::string SequenceText(const KeySequence& keys) {
  if (keys.size() == 1 && keys[0] == kPlaceholderKey) return std::string(kNoKey);
  std::string text, last;
  for (size_t i = 0, used = 0; i < keys.size(); i += used) {
    std::string key = KeyText(keys, i, used);
    if (!text.empty() && !(IsShort(last) && IsShort(key))) text += ' ';
    text += key;
    last = key;
  }
  return text;
}

bool ParseSequence(std::string_view text, KeySequence& keys, std::string& error) {
  keys.clear();
  size_t p = 0;
  auto blank = [&](size_t i) { return i < text.size() && std::isspace(static_cast<unsigned char>(text[i])); };
  while (p < text.size()) {
    if (blank(p)) {
      ++p;
      continue;
    }
    const std::string_view rest = text.substr(p);
    if (rest.size() >= 4 && rest[0] == '<' && rest[3] == '>' && HexDigit(rest[1]) >= 0 && HexDigit(rest[2]) >= 0) {
      keys.push_back(static_cast<uint8_t>(HexDigit(rest[1]) * 16 + HexDigit(rest[2])));
      p += 4;
      continue;
    }
    bool ambiguous = false;
    const KeyName* name = NameAt(rest, ambiguous);
    if (ambiguous) {
      error = "\"" + std::string(rest) + "\" could mean more than one key (names differ in case, as Del and DEL)";
      return false;
    }
    // A single character stands for itself unless a longer name starts
    // there. A name of letters ends where its word does (F11 is no F1 and
    // a 1); only a ^ name may have characters right after it (^Q0).
    const size_t word = WordLength(rest);
    if (name && name->name.size() > 1 && (name->name[0] == '^' || name->name.size() >= word)) {
      if (name->byte == 0x00) keys.push_back(0x00);
      keys.push_back(name->byte == 0x00 ? name->scan : name->byte);
      p += name->name.size();
      continue;
    }
    // A word that begins with a letter at the start of the keys or after a
    // blank is a key's name, and ^ begins a control key's name; neither is
    // taken as its characters.
    const bool word_start = p == 0 || blank(p - 1);
    if (rest[0] == '^' || (word_start && word > 1 && std::isalpha(static_cast<unsigned char>(rest[0]))) ||
        (name && name->name.size() > 1)) {
      error = NotAName(rest.substr(0, rest[0] == '^' ? std::min<size_t>(2, rest.size()) : word));
      return false;
    }
    const unsigned char c = static_cast<unsigned char>(rest[0]);
    if (c <= 0x20 || c >= 0x7F) {
      error = "unknown key in \"" + std::string(text) + "\"";
      return false;
    }
    keys.push_back(c);
    ++p;
  }
  if (keys.empty()) {
    error = "no keys given";
    return false;
  }
  Fold(keys);
  return true;
}

}  // namespace norvile::install
