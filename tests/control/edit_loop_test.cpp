// The edit loop and key dispatch: exit codes, key sequences and folding,
// pending keys, ^P, the position history and what Edit hands back.
#include <gtest/gtest.h>

#include "case_names.h"
#include "editor/engine/installation_area.h"
#include "editor/engine/key_source.h"
#include "editor/engine/shipped_area.h"
#include "engine/fixture.h"

namespace {

struct ExitCase {
  const char* keys;
  int code;
};

void PrintTo(const ExitCase& c, std::ostream* os) { *os << c.keys; }

class ExitKeys : public ::testing::TestWithParam<ExitCase> {};

TEST_P(ExitKeys, EndEditWithTheirCode) {
  EditorFixture f("abc\r\n");
  EXPECT_EQ(f.Edit(GetParam().keys), GetParam().code);
}

INSTANTIATE_TEST_SUITE_P(AllExits, ExitKeys,
                         ::testing::Values(ExitCase{"<F1>", 0}, ExitCase{"<Esc>", 1}, ExitCase{"<Alt-X>", 2},
                                           ExitCase{"^K^X", 3}, ExitCase{"^Kx", 3}, ExitCase{"^KX", 3},
                                           ExitCase{"<CtrlEnter>", 4}, ExitCase{"^K^D", 0xFFFF},
                                           ExitCase{"^Kd<Esc>", 0xFFFF}),
                         testnames::Spelled());

TEST(EditLoop, MovingOnlyGivesBackTheTextWithItsEndByte) {
  EditorFixture f("one\r\ntwo\r\n");
  ASSERT_EQ(f.Edit("<Down><Right><Right><Esc>"), 1);
  EXPECT_EQ(f.Text(), "one\r\ntwo\r\n");
  EXPECT_EQ(f.desc.d.TextEnd, 10);
  EXPECT_EQ(f.desc.d.TextSeg[f.desc.d.TextBase + 10], 0x1A);
  EXPECT_EQ(f.desc.d.CursorOffset, 7);
  EXPECT_FALSE(norvile::TextModified(f.desc));
}

TEST(EditLoop, CursorBeyondItsLineComesBackAtTheLineEnd) {
  EditorFixture f("ab\r\ncdef\r\n");
  ASSERT_EQ(f.Edit("<Right><Right><Right><Right><Right><Esc>"), 1);
  EXPECT_EQ(f.desc.d.CursorOffset, 2);
  ASSERT_EQ(f.Edit("x<Esc>"), 1);
  EXPECT_EQ(f.Text(), "abx\r\ncdef\r\n");
}

TEST(EditLoop, StateSurvivesBetweenEdits) {
  EditorFixture f("");
  ASSERT_EQ(f.Edit("hello<Esc>"), 1);
  ASSERT_EQ(f.Edit(" world<Esc>"), 1);
  EXPECT_EQ(f.Text(), "hello world");
  EXPECT_TRUE(norvile::TextModified(f.desc));
}

TEST(EditLoop, InitHandsBackAnEmptyText) {
  rig::Rig r;
  norvile::HostDescriptor desc{};
  ASSERT_EQ(norvile::InitEditor(desc, 65504, 0, 0, 24, 79, 3, "", kTestExitKeys, nullptr), 0);
  EXPECT_EQ(desc.d.TextBase, 0x17CD);
  EXPECT_EQ(desc.d.TextLimit, 59410);
  EXPECT_EQ(desc.d.TextEnd, 0);
  EXPECT_EQ(desc.d.BlockBegin, 0);
  EXPECT_EQ(desc.d.BlockEnd, 0);
}

TEST(EditLoop, EmptyTextIsOneEmptyLine) {
  EditorFixture f("");
  ASSERT_EQ(f.Edit("<Esc>"), 1);
  EXPECT_EQ(f.Text(), "");
  EXPECT_EQ(f.desc.d.TextEnd, 0);
}

struct TypedCase {
  const char* keys;
  const char* result;
};

void PrintTo(const TypedCase& c, std::ostream* os) { *os << c.keys; }

class KeySequences : public ::testing::TestWithParam<TypedCase> {};

// Typed into an empty text: the CR LF that Edit appends goes again when it
// ends, so the text is just what was typed.
TEST_P(KeySequences, GiveTheText) {
  EditorFixture f("");
  ASSERT_EQ(f.Edit(std::string(GetParam().keys) + "<Esc>"), 1);
  EXPECT_EQ(f.Text(), GetParam().result);
}

INSTANTIATE_TEST_SUITE_P(Dispatch, KeySequences,
                         ::testing::Values(TypedCase{"^P^B", "\x02"},      // ^P: a literal control character
                                           TypedCase{"a^P b", "ab"},       // ^P space inserts nothing
                                           TypedCase{"<xE9>", "\xE9"},     // 0E9h is typed as itself
                                           TypedCase{"a<F2>b", "ab"},      // an unbound extended key is ignored
                                           TypedCase{"a^KZb", "ab"},       // an unbound sequence after a prefix
                                           TypedCase{"a^K<Up>b", "ab"},    // ^K then an extended key types nothing
                                           TypedCase{"a^P<F1>b", "a b"}),  // 00h is typed, its scan code is not
                         testnames::Spelled());

TEST(Dispatch, UnboundSequenceLeavesNoTraceOnTheStatusLine) {
  EditorFixture f("text\r\n");
  f.Edit("^K");
  EXPECT_EQ(f.Row(0).substr(0, 2), "^K");
  EditorFixture g("text\r\n");
  g.Edit("^KZ");
  EXPECT_EQ(g.Row(0).substr(0, 6), "      ");
}

TEST(Dispatch, PendingKeysComeBeforeTheKeyboard) {
  EditorFixture f("");
  f.rig.Type("d<Esc>");
  ASSERT_EQ(norvile::RunEditor(f.desc, "abc"), 1);
  EXPECT_EQ(f.Text(), "abcd");
}

TEST(Dispatch, TypedFFhScrollsLikeCtrlW) {
  // FFh matches the first placeholder entry: the secondary table's entry of
  // command 7.
  int index = -1;
  const uint8_t typed[] = {0xFF};
  EXPECT_EQ(norvile::LookUpSequence(norvile::SecondaryTable(), typed, 1, index), 2);
  EXPECT_EQ(index, 7);
  std::string text;
  for (int i = 0; i < 40; ++i) text += "line " + std::to_string(i + 1) + "\r\n";
  EditorFixture f(text);
  f.Edit("^C^C<xFF>");
  EditorFixture g(text);
  g.Edit("^C^C^W");
  EXPECT_EQ(f.Row(1), "line 40");
  EXPECT_EQ(f.rig.Screen(), g.rig.Screen());
}

TEST(Dispatch, FoldingAfterAPrefix) {
  const uint8_t* primary = norvile::PrimaryTable();
  struct Case {
    std::vector<uint8_t> typed;
    int command;
  } cases[] = {{{0x0B, 'b'}, 35}, {{0x0B, 'B'}, 35}, {{0x0B, 0x02}, 35}, {{0x11, '0'}, 24}, {{0x11, 'p'}, 23}};
  for (const Case& c : cases) {
    int index = -1;
    EXPECT_EQ(norvile::LookUpSequence(primary, c.typed.data(), static_cast<int>(c.typed.size()), index), 2);
    EXPECT_EQ(index, c.command);
  }
  // F7 in the secondary table: the scan code after 00h is never folded.
  int index = -1;
  const uint8_t f7[] = {0x00, 0x41};
  EXPECT_EQ(norvile::LookUpSequence(norvile::SecondaryTable(), f7, 2, index), 2);
  EXPECT_EQ(index, 35);
  const uint8_t lower_a_after_null[] = {0x00, 'a'};
  EXPECT_EQ(norvile::LookUpSequence(norvile::SecondaryTable(), lower_a_after_null, 2, index), 0);
}

TEST(Dispatch, EntriesLongerThanThreeKeysNeverMatch) {
  const uint8_t table[] = {4, 1, 2, 3, 4, 1, 5, 0};
  const uint8_t typed[] = {1, 2, 3};
  int index = -1;
  EXPECT_EQ(norvile::LookUpSequence(table, typed, 3, index), 0);
  const uint8_t five[] = {5};
  EXPECT_EQ(norvile::LookUpSequence(table, five, 1, index), 2);
  EXPECT_EQ(index, 1);
}

TEST(PositionHistory, CtrlQPReturnsToThePositionBeforeTheLastCommand) {
  std::string text;
  for (int i = 0; i < 60; ++i) text += "row " + std::to_string(i) + "\r\n";
  EditorFixture f(text);
  ASSERT_EQ(f.Edit("<Down><Down><Right>^Q^C^Q^Px<Esc>"), 1);
  EXPECT_EQ(f.Text().substr(0, 22), "row 0\r\nrow 1\r\nrxow 2\r\n");
}

TEST(InstallationArea, HoldsTheMarkerTablesAndDelimiters) {
  const auto& a = norvile::kShippedArea;
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(a.data()), 32), "KOLMARIVETHEN INSTALLATION AREA,");
  EXPECT_EQ(a[32], 0x01);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(a.data() + 333), 25),
            std::string("<>,[].*+-/$:=(){}^#\\';\t \0", 25));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(a.data() + 358), 7), "AAAAAAA");
  // Both tables hold 63 entries and an end byte.
  for (size_t at : {size_t{33}, size_t{365}}) {
    size_t p = at;
    int entries = 0;
    while (a[p] != 0) {
      p += 1 + a[p];
      ++entries;
    }
    EXPECT_EQ(entries, 63);
    EXPECT_LE(p - at, 299u);
  }
  // The BlankDelimiters list starts at the SPACE.
  EXPECT_EQ(norvile::BlankDelimiters()[0], ' ');
}

// Pasted bytes, each a key marked as pasted (a NUL takes the word of
// Ctrl-Space, as the terminal gives it).
void Paste(EditorFixture& f, const std::string& bytes) {
  f.rig.Then([&f, bytes] {
    for (char c : bytes) f.rig.pc().PushKey(c == 0 ? 0x0300 : static_cast<uint8_t>(c), true);
  });
}

struct PasteCase {
  const char* what;
  const char* text;
  const char* before;  // keys typed before the paste
  std::string pasted;
  const char* after;  // keys typed after it, ending the edit with Alt-X
  std::string want;
};

const PasteCase kPasteCases[] = {
    {"commands are text", "", "", "a\x0b\x18z\x11\x19", "<Alt-X>", "a\x0b\x18z\x11\x19"},
    {"a deleting command deletes nothing", "keep\r\n", "", "\x11\x19", "<Alt-X>", "\x11\x19keep\r\n"},
    {"indented lines keep their own indent", "", "", "    one\r    two\r    three\r", "<Alt-X>",
     "    one\r\n    two\r\n    three\r\n"},
    {"a TAB is a TAB", "", "", "one\ttwo\r", "<Alt-X>", "one\ttwo\r\n"},
    {"control characters as ^P puts them", "", "",
     "a\x1b\x7f\x01"
     "b",
     "<Alt-X>",
     "a\x1b\x7f\x01"
     "b"},
    {"a line end breaks the line in overwrite mode too", "xyz\r\n", "<Ins>", "ab\rc", "<Alt-X>", "ab\r\nc\r\n"},
    // Typed keys after the paste are commands again, with the modes as
    // they were: Enter indents, Ins still overwrites.
    {"typed keys after it are keys", "", "", "  a", "<Enter>b<Alt-X>", "  a\r\n  b"},
    {"the modes stay", "xyz\r\n", "<Ins>", "a", "b<Alt-X>", "abz\r\n"},
    {"a paste ends a prefix", "", "^K", "x", "<Alt-X>", "x"},
};

// A paste longer than the room left stops at the text limit as typing
// does: one message, whose Esc ends the rest of the paste; the text keeps
// what fitted.
TEST(EditLoop, APasteStopsAtTheTextLimit) {
  EditorFixture f("", pc::Adapter::kEga, 3, norvile::kTextBase + 300);
  std::string lines;
  for (int i = 0; i < 100; ++i) lines += "line " + std::to_string(i) + "\r";
  Paste(f, lines);
  f.rig.Then([&f] { EXPECT_EQ(f.Row(0), "ERROR: Out of space. Press <ESC>"); });
  f.rig.Type("<Esc>");
  f.rig.Then([&f, &lines] {
    EXPECT_EQ(f.Row(0).find("ERROR"), std::string::npos) << f.Screen();
    std::string text = f.EngineText();
    EXPECT_GT(text.size(), 250u);
    EXPECT_LE(text.size(), 300u);
    std::string want;
    for (char c : lines) want += c == '\r' ? "\r\n" : std::string(1, c);
    EXPECT_EQ(text, want.substr(0, text.size() - 2) + "\r\n");
  });
  EXPECT_EQ(f.Edit(""), -1);
}

TEST(EditLoop, APasteIsTextNeverCommands) {
  for (const PasteCase& c : kPasteCases) {
    EditorFixture f(c.text);
    f.rig.Type(c.before);
    Paste(f, c.pasted);
    EXPECT_EQ(f.Edit(c.after), 2) << c.what;
    EXPECT_EQ(f.Text(), c.want) << c.what;
  }
}

}  // namespace
