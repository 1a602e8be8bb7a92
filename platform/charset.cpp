#include "platform/charset.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <strings.h>

#include <cctype>
#include <cstdlib>

#include "platform/cp437.h"
#include "platform/utf8.h"

namespace pc {
namespace {

// For every code page 437 byte, the ASCII character that stands in for
// its glyph where a character set lacks it: a letter without its accent,
// a frame's piece as + - | =, shades and blocks as #.
constexpr std::string_view kStandIns =
    " ********oo*****"   // 00h-0Fh
    "><|!PS_|^v><L-^v"   // 10h-1Fh
    " !\"#$%&'()*+,-./"  // 20h-7Eh as themselves
    "0123456789:;<=>?"
    "@ABCDEFGHIJKLMNO"
    "PQRSTUVWXYZ[\\]^_"
    "`abcdefghijklmno"
    "pqrstuvwxyz{|}~^"   // 7Fh the house
    "CueaaaaceeeiiiAA"   // 80h-8Fh
    "EaAooouuyOUcLYPf"   // 90h-9Fh
    "aiounNao?--%%!<>"   // A0h-AFh
    "###|++++++|+++++"   // B0h-BFh
    "++++-++++++++=++"   // C0h-CFh
    "+++++++++++#####"   // D0h-DFh
    "aBGpSsutFOOd8fen"   // E0h-EFh
    "=+><()/~o..vn2# ";  // F0h-FFh
static_assert(kStandIns.size() == 256);

// A set's name as the C library compares them: letters in lower case and
// digits, nothing else ("UTF-8" and "utf8", "ISO-8859-1" and "iso88591").
std::string Normalized(std::string_view codeset) {
  std::string key;
  for (char ch : codeset)
    if (std::isalnum(static_cast<unsigned char>(ch)))
      key += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return key;
}

bool IsAscii(const char* codeset) {
  return strcasecmp(codeset, "ANSI_X3.4-1968") == 0 || strcasecmp(codeset, "ASCII") == 0 ||
         strcasecmp(codeset, "US-ASCII") == 0;
}

Charset g_current;

}  // namespace

Charset Charset::FromLocale() {
  // The name the C library would pick for the character type. Most names
  // say their set (C and POSIX are ASCII, "de_DE.UTF-8"), and then the
  // locale's data, some hundred kilobytes, is not loaded at all.
  std::string name;
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"})
    if (const char* value = getenv(variable); value && *value) {
      name = value;
      break;
    }
  std::string codeset;
  if (name.empty() || name == "C" || name == "POSIX") return Charset();
  if (const size_t dot = name.find('.'); dot != std::string::npos) {
    codeset = name.substr(dot + 1, name.find('@', dot) - dot - 1);
  } else {
    // Only the data knows: the program itself keeps the locale it runs
    // in, only the user's character set is asked for.
    const std::string kept = setlocale(LC_CTYPE, nullptr);
    if (setlocale(LC_CTYPE, "")) codeset = nl_langinfo(CODESET);
    setlocale(LC_CTYPE, kept.c_str());
  }
  // The C locale names plain ASCII: terminals there show UTF-8 as they
  // always did.
  if (codeset.empty() || IsAscii(codeset.c_str())) return Charset();
  return Named(codeset);
}

Charset Charset::Named(const std::string& codeset) {
  Charset c;
  const std::string key = Normalized(codeset);
  if (key == "utf8") return c;
  auto tables = std::make_shared<EightBit>();
  Charset eight;
  eight.utf8_ = false;
  eight.eight_ = tables;
  // ISO-8859-1 is the first 256 characters of Unicode: no conversion
  // module of the C library is needed for it.
  if (key == "iso88591" || key == "latin1") {
    for (int b = 0; b < 256; ++b) {
      tables->decode[static_cast<size_t>(b)] = static_cast<char32_t>(b);
      tables->encode.emplace(static_cast<char32_t>(b), static_cast<uint8_t>(b));
    }
    return eight;
  }
  iconv_t cd = iconv_open("UTF-32LE", codeset.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return c;
  bool one_byte_each = true;
  for (int b = 0; b < 256 && one_byte_each; ++b) {
    char in = static_cast<char>(b);
    unsigned char out[8];
    char* in_at = &in;
    char* out_at = reinterpret_cast<char*>(out);
    size_t in_left = 1, out_left = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &in_at, &in_left, &out_at, &out_left) == static_cast<size_t>(-1) || out_left != 4) {
      // Below 80h every set of this kind is ASCII; a byte there that is
      // no character of its own means the set is not one byte each.
      if (b < 0x80) one_byte_each = false;
      continue;
    }
    const char32_t u = static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24);
    if (b < 0x80 && u != static_cast<char32_t>(b)) one_byte_each = false;
    tables->decode[static_cast<size_t>(b)] = u;
    tables->encode.emplace(u, static_cast<uint8_t>(b));
  }
  iconv_close(cd);
  return one_byte_each ? eight : c;
}

char32_t Charset::Glyph(uint8_t b) const {
  const char32_t u = kCp437[b];
  if (utf8_ || u < 0x80 || Has(u)) return u;
  return static_cast<char32_t>(kStandIns[b]);
}

void Charset::Append(std::string& out, char32_t u) const {
  // ASCII is itself in every set taken (see Named).
  if (u < 0x80) {
    out += static_cast<char>(u);
    return;
  }
  if (utf8_) {
    AppendUtf8(out, u);
    return;
  }
  const auto it = eight_->encode.find(u);
  out += it != eight_->encode.end() ? static_cast<char>(it->second) : '?';
}

bool Charset::ToLocal(std::string_view cp437, std::string& out) const {
  out.clear();
  for (char ch : cp437) {
    const uint8_t b = static_cast<uint8_t>(ch);
    if (b < 0x80) {
      out += ch;
      continue;
    }
    const char32_t u = kCp437[b];
    if (!utf8_ && !Has(u)) return false;
    Append(out, u);
  }
  return true;
}

bool Charset::FromLocal(std::string_view local, std::string& out) const {
  out.clear();
  for (size_t i = 0; i < local.size();) {
    const uint8_t b = static_cast<uint8_t>(local[i]);
    if (b < 0x80) {
      out += local[i++];
      continue;
    }
    char32_t u = 0;
    if (!utf8_) {
      u = eight_->decode[b];
      ++i;
    } else if (!NextUtf8(local, i, u)) {
      return false;
    }
    const int cp = u ? Cp437FromUnicode(u) : -1;
    if (cp < 0) return false;
    out += static_cast<char>(cp);
  }
  return true;
}

const Charset& CurrentCharset() { return g_current; }
void SetCharset(const Charset& c) { g_current = c; }

}  // namespace pc
