// Terminal input decoding, the code page 437 glyphs and the print spooler
// of the terminal front end, without a terminal.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "platform/cp437.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/print_spooler.h"

namespace pc {
namespace {

// One row of the key table: the byte chunks a terminal sends and what the decoder must have
// gathered once they are fed in order. Splitting the same bytes over several parts must not change
// the result, so "1;5" arriving between "\x1b[" and "C" still gives the one word 0x7400.
struct KeyCase {
  const char* what;
  std::vector<std::string> parts;  // arriving 1 ms apart
  bool then_wait;                  // no more input for longer than the escape wait
  // High byte the PC scan code, low byte the character: 0x1E61 is scan code 0x1E with 'a'. Keys
  // without a character have a zero low byte, and characters that no single key types, such as e
  // acute (0x0082), have a zero high byte.
  std::vector<uint16_t> want;
  // How often the decoder signals a character it cannot deliver; rows that leave it out expect no
  // signal.
  int rings = 0;
};

// Literals such as "\x1b" "a" are written in two pieces because a hex escape takes in every hex
// digit that follows, and 'a' is one. Rows that expect 0x1E61 after a report end their input with
// a plain 'a', which shows that the report was consumed to its exact end. A CSI sequence left
// unfinished vanishes, while a string such as "\x1b]ab" loses just its two-byte introducer and
// gives "ab" back as typed text.
const KeyCase kKeyCases[] = {
    {"Up", {"\x1b[A"}, false, {0x4800}},
    {"Down, keypad form", {"\x1bOB"}, false, {0x5000}},
    {"Right", {"\x1b[C"}, false, {0x4D00}},
    {"Left", {"\x1b[D"}, false, {0x4B00}},
    {"Ctrl-Up", {"\x1b[1;5A"}, false, {0x8D00}},
    {"Ctrl-Down", {"\x1b[1;5B"}, false, {0x9100}},
    {"Ctrl-Right", {"\x1b[1;5C"}, false, {0x7400}},
    {"Ctrl-Left", {"\x1b[1;5D"}, false, {0x7300}},
    {"Ctrl-Left, rxvt", {"\x1bOd"}, false, {0x7300}},
    {"Home", {"\x1b[H"}, false, {0x4700}},
    {"Home, vt220", {"\x1b[1~"}, false, {0x4700}},
    {"End", {"\x1b[F"}, false, {0x4F00}},
    {"End, vt220", {"\x1b[4~"}, false, {0x4F00}},
    {"PgUp", {"\x1b[5~"}, false, {0x4900}},
    {"PgDn", {"\x1b[6~"}, false, {0x5100}},
    {"Ins", {"\x1b[2~"}, false, {0x5200}},
    {"Del", {"\x1b[3~"}, false, {0x5300}},
    {"Ctrl-Home", {"\x1b[1;5H"}, false, {0x7700}},
    {"Ctrl-End", {"\x1b[1;5F"}, false, {0x7500}},
    {"Ctrl-PgUp", {"\x1b[5;5~"}, false, {0x8400}},
    {"Ctrl-PgDn", {"\x1b[6;5~"}, false, {0x7600}},
    {"Ctrl-PgDn, rxvt", {"\x1b[6^"}, false, {0x7600}},
    {"Ctrl-Ins", {"\x1b[2;5~"}, false, {0x9200}},
    {"Ctrl-Del", {"\x1b[3;5~"}, false, {0x9300}},
    {"F1", {"\x1bOP"}, false, {0x3B00}},
    {"F1, Linux console", {"\x1b[[A"}, false, {0x3B00}},
    {"F4", {"\x1bOS"}, false, {0x3E00}},
    {"F5", {"\x1b[15~"}, false, {0x3F00}},
    {"F6", {"\x1b[17~"}, false, {0x4000}},
    {"F10", {"\x1b[21~"}, false, {0x4400}},
    {"Alt-X", {"\x1bx"}, false, {0x2D00}},
    {"Alt-X with Shift", {"\x1bX"}, false, {0x2D00}},
    {"Alt-A",
     {"\x1b"
      "a"},
     false,
     {0x1E00}},
    {"Esc alone", {"\x1b"}, true, {0x011B}},
    {"Esc not yet decided", {"\x1b"}, false, {}},
    {"Esc, then the letter in time", {"\x1b", "x"}, false, {0x2D00}},
    {"Esc Esc", {"\x1b\x1b"}, true, {0x011B, 0x011B}},
    {"Esc, then Enter", {"\x1b\r"}, false, {0x011B, 0x1C0D}},
    {"sequence split over reads", {"\x1b[", "1;5", "C"}, false, {0x7400}},
    {"unknown sequence dropped whole", {"\x1b[99;7~x"}, false, {0x2D78}},
    {"cut-off sequence dropped", {"\x1b[1;"}, true, {}},
    // What a terminal reports unasked is consumed whole.
    {"X10 mouse report", {"\x1b[M *%a"}, false, {0x1E61}},
    {"X10 mouse report split", {"\x1b[M", " *", "%a"}, false, {0x1E61}},
    {"SGR mouse report", {"\x1b[<0;12;5Ma"}, false, {0x1E61}},
    {"OSC reply ended by BEL",
     {"\x1b]11;rgb:0000/0000/0000\x07"
      "a"},
     false,
     {0x1E61}},
    {"OSC reply ended by ST, split", {"\x1b]11;rgb:00", "00/0000/0000\x1b", "\\a"}, false, {0x1E61}},
    {"DCS reply", {"\x1bP1$r0m\x1b\\a"}, false, {0x1E61}},
    {"APC string", {"\x1b_xyz\x1b\\a"}, false, {0x1E61}},
    {"PM string", {"\x1b^xyz\x1b\\a"}, false, {0x1E61}},
    {"broken string loses its introducer only", {"\x1bPab\r"}, false, {0x1E61, 0x3062, 0x1C0D}},
    {"unended string loses its introducer once input stops", {"\x1b]ab"}, true, {0x1E61, 0x3062}},
    {"Alt-P", {"\x1bp"}, false, {0x1900}},
    {"Backspace as DEL", {"\x7f"}, false, {0x0E08}},
    {"Backspace as ^H", {"\x08"}, false, {0x0E08}},
    {"Tab", {"\t"}, false, {0x0F09}},
    {"Enter", {"\r"}, false, {0x1C0D}},
    {"Ctrl-J", {"\n"}, false, {0x1C0A}},
    {"Ctrl-Enter reported apart", {"\x1b[13;5u"}, false, {0x1C0A}},
    {"Ctrl-A", {"\x01"}, false, {0x1E01}},
    {"Ctrl-K", {"\x0b"}, false, {0x250B}},
    {"Ctrl-C is a key", {"\x03"}, false, {0x2E03}},
    {"Ctrl-Space", {std::string(1, '\0')}, false, {0x0300}},
    {"letters and digits", {"aZ1 "}, false, {0x1E61, 0x2C5A, 0x0231, 0x3920}},
    {"typed e acute", {"\xc3\xa9"}, false, {0x0082}},
    {"typed one half", {"\xc2\xbd"}, false, {0x00AB}},
    {"UTF-8 split over reads", {"\xe2\x94", "\x82"}, false, {0x00B3}},
    {"not in code page 437",
     {"\xe2\x82\xac"
      "a"},
     false,
     {0x1E61},
     1},
    {"broken UTF-8", {"\xff"}, false, {}, 1},
};

// Decoding after each part catches a decoder that settles too early, since keys adds up over the
// calls: an Esc reported before the "x" of "Esc, then the letter in time" would stay in the list.
TEST(TerminalKeys, DecodesTerminalInputToPcKeyWords) {
  for (const KeyCase& k : kKeyCases) {
    KeyDecoder d;
    int64_t t = 1000;
    for (const std::string& part : k.parts) {
      d.Feed(part, t);
      d.Decode(t);
      ++t;
    }
    // t already stands 1 ms past the last part, so this is just beyond the longer of the two waits
    // and settles a lone Esc as well as a sequence that was begun.
    if (k.then_wait) d.Decode(t + kStartedWaitMs);
    EXPECT_EQ(d.keys, k.want) << k.what;
    EXPECT_EQ(d.rings, k.rings) << k.what;
  }
}

// Keys that a read cuts, with no escape wait (a local terminal): times in
// milliseconds, a full read marked.
struct SplitCase {
  const char* what;
  // In milliseconds; 0 means a lone ESC is normally decoded without waiting.
  int escape_wait;
  struct Part {
    std::string bytes;
    int64_t at;
    // The read filled its buffer, so more bytes may be on their way; an ESC at its end is then
    // held even with an escape wait of 0.
    bool full_read = false;
  };
  std::vector<Part> parts;
  int64_t decoded_at;  // the last Decode
  std::vector<uint16_t> want;
};

// The rows with a wait of 0 show what still holds back a decision: a sequence or UTF-8 character
// already begun, a full read, or an ESC that closely follows other input. In that last case "a" at
// 0 and ESC at 5 leave the ESC open until 5 + kEscapeWaitMs, so "[B" at 10 makes it Down.
const SplitCase kSplitCases[] = {
    {"CSI then its final byte", 0, {{"\x1b[", 0}, {"B", 30}}, 30, {0x5000}},
    {"ESC at the end of a full read", 0, {{"\x1b", 0, true}, {"[B", 40}}, 40, {0x5000}},
    {"PgDn cut by a full read", 0, {{"\x1b[6", 0, true}, {"~", 40}}, 40, {0x5100}},
    {"UTF-8 cut by a full read", 0, {{"\xc3", 0, true}, {"\xa9", 40}}, 40, {0x0082}},
    {"UTF-8 cut by a read", 0, {{"\xc3", 0}, {"\xa9", 30}}, 30, {0x0082}},
    {"a lone ESC locally is Esc at once", 0, {{"\x1b", 0}}, 0, {0x011B}},
    {"a lone ESC in a stream waits", 0, {{"a", 0}, {"\x1b", 5}, {"[B", 10}}, 10, {0x1E61, 0x5000}},
    {"a lone ESC after a stream pauses is Esc", 0, {{"a", 0}, {"\x1b", 5}}, 5 + kEscapeWaitMs, {0x1E61, 0x011B}},
    // ESCDELAY counts from the last byte: the rest took longer than it
    // in all, but never paused that long.
    {"ESCDELAY from the last byte", 100, {{"\x1b", 0}, {"[", 80}, {"B", 160}}, 160, {0x5000}},
    {"ESCDELAY passed", 100, {{"\x1b", 0}}, 100, {0x011B}},
    {"a cut sequence is dropped once its rest stops coming", 0, {{"\x1b[1;", 0}}, kStartedWaitMs, {}},
};

// Between parts an extra Decode runs up to 19 ms after the part. For the ESC of a full read at 0
// with "[B" at 40, Decode runs at 0 and at 19 and must report nothing, then the rest makes the one
// word 0x5000.
TEST(TerminalKeys, AKeyCutByAReadIsOneKey) {
  for (const SplitCase& c : kSplitCases) {
    KeyDecoder d({}, c.escape_wait);
    for (const SplitCase::Part& p : c.parts) {
      d.Feed(p.bytes, p.at, p.full_read);
      d.Decode(p.at);
      // Nothing cut is settled before its wait has passed.
      if (p.at < c.decoded_at) d.Decode(p.at + std::min<int64_t>(c.decoded_at - p.at, 20) - 1);
    }
    // For the last part this can repeat a Decode at the same time, which must not report a key
    // twice.
    d.Decode(c.decoded_at);
    EXPECT_EQ(d.keys, c.want) << c.what;
    // Half of a UTF-8 character must wait for its other half, not be signalled as broken: 0xC3
    // alone is no error yet.
    EXPECT_EQ(d.rings, 0) << c.what;
  }
}

// The third argument is the line speed. At ten bits a byte, 300 baud needs about 33 ms a byte, so
// 100 ms spans three bytes; at 38400 no wait is left. An explicit setting wins over the speed, as
// "5" does at 9600.
TEST(TerminalKeys, ASlowLineWaitsForTheRestOfAnEscape) {
  EXPECT_EQ(EscapeWaitMs(nullptr, false, 9600), kEscapeWaitMs);
  EXPECT_EQ(EscapeWaitMs(nullptr, false, 300), 100);
  EXPECT_EQ(EscapeWaitMs(nullptr, false, 38400), 0);
  EXPECT_EQ(EscapeWaitMs("5", false, 9600), 5);
}

// Inside the paste markers bytes mean something else than when typed. CR LF gives one Enter, a
// lone LF gives 0x1C0D where a typed one gives 0x1C0A, DEL gives 0x0E7F instead of Backspace's
// 0x0E08, and the ESC before e acute stays an Esc of its own instead of making an Alt key.
TEST(TerminalKeys, APasteIsTextWithItsLineEndsAsEnter) {
  KeyDecoder d({}, 0);
  // Commands, a TAB, every form of line end, DEL, NUL, ESC and e acute,
  // then a key typed after the paste; the end marker cut by a read.
  d.Feed(std::string("\x1b[200~a\x0b\x18\tb\r\nc\rd\ne\x7f") + '\0' + "\x1b\xc3\xa9\x1b[20", 0);
  // The input ends in "\x1b[20", the start of the end marker. It must be held here; decoded now,
  // it would add keys to the paste and leave the paste open.
  d.Decode(0);
  d.Feed("1~\x0b", 1);
  d.Decode(1);
  const std::vector<uint16_t> want = {0x1E61, 0x250B, 0x2D18, 0x0F09, 0x3062, 0x1C0D, 0x2E63, 0x1C0D,
                                      0x2064, 0x1C0D, 0x1265, 0x0E7F, 0x0300, 0x011B, 0x0082, 0x250B};
  EXPECT_EQ(d.keys, want);
  // pasted runs parallel to keys. It is the one thing that tells the 0x250B inside the paste from
  // the same word typed after it.
  std::vector<bool> pasted(want.size(), true);
  pasted.back() = false;
  EXPECT_EQ(d.pasted, pasted);
  EXPECT_FALSE(d.InPaste());
}

// The 0xA4 byte adds no key but one ring. ESC with 0xE9 gives plain 0x0082: a character without a
// scan code has no Alt form, and the ESC is swallowed with it.
TEST(TerminalKeys, AnEightBitTerminalSendsOneByteACharacter) {
  KeyDecoder d({}, kEscapeWaitMs, Charset::Named("ISO-8859-1"));
  // e acute, the currency sign (not in code page 437), one half, Alt and
  // e acute, then a letter.
  d.Feed(
      "\xe9\xa4\xbd\x1b\xe9"
      "a",
      1000);
  d.Decode(1000);
  EXPECT_EQ(d.keys, (std::vector<uint16_t>{0x0082, 0x00AB, 0x0082, 0x1E61}));
  EXPECT_EQ(d.rings, 1);
}

// WaitMs gives the time left until a pending escape must be settled, or -1 when nothing is
// pending. With ESC at 100, asking at 110 leaves kEscapeWaitMs - 10.
TEST(TerminalKeys, WaitsOnlyWhileAnEscapeIsUndecided) {
  KeyDecoder d;
  EXPECT_EQ(d.WaitMs(0), -1);
  d.Feed("\x1b", 100);
  d.Decode(110);
  EXPECT_EQ(d.WaitMs(110), kEscapeWaitMs - 10);
  // A sequence begun waits longer, from its last byte.
  KeyDecoder begun;
  begun.Feed("\x1b[", 100);
  begun.Feed("1", 200);
  EXPECT_EQ(begun.WaitMs(210), kStartedWaitMs - 10);
  // The limit is inclusive: at exactly kEscapeWaitMs after the byte the Esc is decided.
  d.Decode(100 + kEscapeWaitMs);
  EXPECT_EQ(d.keys, std::vector<uint16_t>{0x011B});
  EXPECT_EQ(d.WaitMs(200), -1);
}

// A value counts when the whole string is a number not below zero, so "0" holds even over ssh.
// Unset, empty, negative or partly numeric values fall back to the session: kEscapeWaitMs over
// ssh, otherwise 0.
TEST(TerminalKeys, EscapeWaitComesFromEscdelayThenTheSession) {
  const struct {
    const char* escdelay;
    bool ssh;
    int want;
  } cases[] = {
      {nullptr, false, 0},
      {nullptr, true, kEscapeWaitMs},
      {"", true, kEscapeWaitMs},
      {"100", false, 100},
      {"0", true, 0},
      {"abc", false, 0},
      {"-5", true, kEscapeWaitMs},
      {"12ms", false, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(EscapeWaitMs(c.escdelay, c.ssh), c.want) << (c.escdelay ? c.escdelay : "(unset)") << " ssh " << c.ssh;
}

TEST(TerminalKeys, WithoutAnEscapeWaitALoneEscIsDecodedAtOnce) {
  KeyDecoder d({}, 0);
  d.Feed("\x1b", 100);
  d.Decode(100);
  EXPECT_EQ(d.keys, std::vector<uint16_t>{0x011B});
  // Decode appends to keys, so the first Esc has to go before the second comparison.
  d.keys.clear();
  // What comes in one read is still one key.
  d.Feed("\x1bx\x1b[A", 101);
  d.Decode(101);
  EXPECT_EQ(d.keys, (std::vector<uint16_t>{0x2D00, 0x4800}));
}

TEST(TerminalKeys, TheTerminalsOwnDescriptionAddsSequences) {
  // The decoder asks this function for strings by terminfo capability name; an empty string stands
  // for a key the terminal does not describe. The common F10 form "\x1b[21~" must keep working
  // beside the added one.
  KeyDecoder d([](const char* cap) { return std::string(cap) == "kf10" ? "\x1b[X" : ""; });
  d.Feed("\x1b[X\x1b[21~", 0);
  d.Decode(0);
  EXPECT_EQ(d.keys, (std::vector<uint16_t>{0x4400, 0x4400}));
}

// The description's own string wins over a common form that is alike; of
// two of its strings alike the later key in the table counts.
TEST(TerminalKeys, TheTerminalsOwnStringsWinOverTheCommonForms) {
  // Taking "\x1b[A" for F1 leaves Up its other form, "\x1bOA". kF1 + 0x100 raises the scan code by
  // one, which is F2, the later of the two keys that share "\x1b[1~". "\x1bz" would otherwise read
  // as Alt-Z.
  const struct {
    const char* what;
    std::map<std::string, std::string> caps;
    const char* typed;
    uint16_t want;
  } cases[] = {
      {"the common form", {}, "\x1b[A", scan::kUp},
      {"an own string over a common form", {{"kf1", "\x1b[A"}}, "\x1b[A", scan::kF1},
      {"a common form that no own string takes", {{"kf1", "\x1b[A"}}, "\x1bOA", scan::kUp},
      {"the later of two own strings alike", {{"khome", "\x1b[1~"}, {"kf2", "\x1b[1~"}}, "\x1b[1~", scan::kF1 + 0x100},
      {"an own string of two bytes", {{"kdch1", "\x1bz"}}, "\x1bz", scan::kDel},
  };
  for (const auto& c : cases) {
    KeyDecoder d([&](const char* cap) {
      const auto it = c.caps.find(cap);
      return it == c.caps.end() ? std::string() : it->second;
    });
    d.Feed(c.typed, 0);
    d.Decode(0);
    EXPECT_EQ(d.keys, std::vector<uint16_t>{c.want}) << c.what;
  }
}

TEST(Cp437, GlyphsOfScreenBytes) {
  const std::pair<uint8_t, char32_t> cases[] = {
      {0x00, U' '}, {0x01, U'☺'}, {0x18, U'↑'}, {0x41, U'A'}, {0x7F, U'⌂'},
      {0x82, U'é'}, {0xB3, U'│'}, {0xC9, U'╔'}, {0xDB, U'█'}, {0xFF, U'\u00A0'},
  };
  // The byte is printed as an int because a uint8_t would go to the stream as a character.
  for (auto [byte, glyph] : cases) EXPECT_EQ(kCp437[byte], glyph) << int(byte);
}

// The round trip holds only if no glyph occurs twice in the upper half and 0xFF, the no-break
// space, stays distinct from the ordinary space. The smiling face is the glyph of byte 0x01 but
// must give -1, as glyphs of the control range cannot be typed.
TEST(Cp437, EveryUpperHalfCharacterTypesAsItsOwnByte) {
  for (int b = 0x80; b < 0x100; ++b) EXPECT_EQ(Cp437FromUnicode(kCp437[static_cast<size_t>(b)]), b);
  EXPECT_EQ(Cp437FromUnicode(U'€'), -1);
  EXPECT_EQ(Cp437FromUnicode(U'☺'), -1);
}

// A spooler that records its job in a file.
class SpoolerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/norvile-spool-XXXXXX";
    dir_ = mkdtemp(tmpl);
    // The stream is a temporary, closed at the end of this statement, so the script is complete
    // and no longer open for writing when it is run.
    std::ofstream(dir_ + "/fake-lp") << "#!/bin/sh\ncat > \"$NORVILE_TEST_SPOOL\"\n";
    chmod((dir_ + "/fake-lp").c_str(), 0755);
    // The script inherits this variable and copies its standard input to the file named there.
    // Overwriting gives each test its own job file.
    setenv("NORVILE_TEST_SPOOL", (dir_ + "/job").c_str(), 1);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  // Waits for the spooler's child to end, since the file is complete only then, and returns what
  // it wrote. The wait is bounded at 500 rounds of 10 ms, about 5 seconds, so a stuck child fails
  // the comparison instead of hanging the test. A job that was never written reads as an empty
  // string.
  std::string Job(PrintSpooler& s) {
    for (int i = 0; i < 500 && s.Running(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      s.Reap();
    }
    std::ifstream in(dir_ + "/job", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  std::string dir_;
};

TEST_F(SpoolerTest, OnePrintCommandIsOneJob) {
  PrintSpooler s(dir_ + "/fake-lp");
  // 17 bytes of text and 70000 more make 70017, beyond the 65536 a Linux pipe holds by default, so
  // the job cannot be handed over in one full pipe.
  std::string bytes = std::string("line 1\r\nline 2\r\n\f") + std::string(70000, 'x');
  for (char c : bytes) s.Add(static_cast<uint8_t>(c));
  EXPECT_TRUE(s.Flush());
  EXPECT_EQ(Job(s), bytes);
  EXPECT_TRUE(s.Flush());  // nothing printed since: no job
  EXPECT_EQ(s.Running(), 0u);
}

// Flush returns false when there are bytes to print but the program cannot be started, unlike the
// true it gives for an empty job, and no child may be left counted as running.
TEST_F(SpoolerTest, NoSpoolerMeansNothingHappens) {
  PrintSpooler s("norvile-no-such-spooler");
  s.Add('x');
  EXPECT_FALSE(s.Flush());
  EXPECT_EQ(s.Running(), 0u);
}

}  // namespace
}  // namespace pc
