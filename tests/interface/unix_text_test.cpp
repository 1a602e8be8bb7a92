// Unix text mode from loading to saving: what the buffer holds for each
// kind of file, that a byte the user did not edit is saved as it was
// loaded, and what edits of lines and characters give in the file.
#include <cstdio>
#include <optional>

#include <gtest/gtest.h>

#include "editor/interface/operations.h"
#include "editor/interface/text_file.h"
#include "editor/interface/unix_text.h"
#include "engine/fixture.h"
#include "platform/cp437.h"
#include "platform/text_chars.h"
#include "platform/utf8.h"

namespace {

using norvile::TextForm;

// Loads the file in Unix text mode (a new file written as UTF-8 unless
// told otherwise), edits on the keys and saves.
struct UnixRun {
  EditorFixture f;
  uint16_t code = 99;

  explicit UnixRun(const std::optional<std::string>& file, bool new_file_utf8 = true) {
    if (file) f.rig.WriteFile("NOTES", *file);
    f.desc.form = TextForm{true, new_file_utf8, true};
    norvile::LoadText(f.desc, "NOTES", code);
  }
  void EditAndSave(const std::string& keys = "") {
    norvile::ResetEditor(f.desc);
    EXPECT_EQ(f.Edit(keys + "<Alt-X>"), 2);
    norvile::SaveText(f.desc, false, code);
    EXPECT_EQ(code, 0);
  }
  std::string Saved() { return f.rig.ReadFile("NOTES"); }
};

// The key script that types character u as the keyboard delivers it.
std::string Typed(char32_t u) {
  const int b = pc::EditedText().ByteFor(u);
  EXPECT_GE(b, 0);
  char key[8];
  std::snprintf(key, sizeof key, "<x%02X>", b);
  return key;
}

std::string Utf8(char32_t u) {
  std::string s;
  pc::AppendUtf8(s, u);
  return s;
}

// clang-format off
const std::string kUtf8 = "caf\xC3\xA9 \xC3\xBC" "ber Stra\xC3\x9F" "e \xC2\xA3" "5\n";  // café über Straße £5
const std::string kEuro = "5 \xE2\x82\xAC, na\xC3\xAFve\n";  // 5 €, naïve: no € in code page 437
const std::string kQuotes = "\xE2\x80\x9Cyes\xE2\x80\x9D\n";    // “yes”
// clang-format on

// The bytes that characters of their own take first, in their order.
constexpr char kOwn1 = '\xB0', kOwn2 = '\xB1';

TEST(UnixText, LoadsEveryKindOfFileAndSavesItBackByteForByte) {
  // clang-format off
  const struct {
    const char* what;
    std::optional<std::string> file;  // none: a new file
    std::string text;                 // the buffer after loading
    bool utf8, lf_lines;
  } cases[] = {
      {"LfLines", "one\ntwo\n", "one\r\ntwo\r\n", true, true},
      {"LastLineWithoutLineEnd", "one\ntwo", "one\r\ntwo", true, true},
      {"Empty", "", "", true, true},
      {"NewFile", std::nullopt, "", true, true},
      {"TrailingBlanks", "Subject: \nline  \n", "Subject: \r\nline  \r\n", true, true},
      {"CrLfLinesAsTheyCame", "one\r\ntwo\r\n", "one\r\ntwo\r\n", true, false},
      {"CtrlZIsAnOrdinaryByte", "one\r\ntwo\r\n\x1A", "one\r\ntwo\r\n\x1A", true, false},
      {"CtrlZInsideLfText", "a\x1A" "b\nc\n", "a\x1A" "b\r\nc\r\n", true, true},
      {"MostlyLfKeepsTheCrLfLinesCr", "a\r\nb\nc\n", std::string("a") + kOwn1 + "\r\nb\r\nc\r\n", true, true},
      {"MostlyCrLfKeepsTheBareLf", "a\r\nb\r\nc\n", "a\r\nb\r\nc\n", true, false},
      {"LoneCr", "a\rb\n", std::string("a") + kOwn1 + "b\r\n", true, true},
      {"Nul", std::string("a\0b\n", 4), std::string("a") + kOwn1 + "b\r\n", true, true},
      {"Utf8InCodePage437", kUtf8, "caf\x82 \x81" "ber Stra\xE1" "e \x9C" "5\r\n", true, true},
      {"Utf8BeyondCodePage437", kEuro, std::string("5 ") + kOwn1 + ", na\x8Bve\r\n", true, true},
      {"CurlyQuotes", kQuotes, std::string(1, kOwn1) + "yes" + kOwn2 + "\r\n", true, true},
      {"NoBreakSpaceIsNotFFh", "a\xC2\xA0" "b\n", std::string("a") + kOwn1 + "b\r\n", true, true},
      {"InvalidUtf8AsBytes", "caf\xE9\n\xC3(\n", "caf\xE9\r\n\xC3(\r\n", false, true},
      {"InvalidUtf8WithNul", std::string("\xE9\0\n", 3), "\xE9\xB0\r\n", false, true},
      {"OverlongUtf8", "\xC0\xAF\n", "\xC0\xAF\r\n", false, true},
      {"Utf8CutShort", "caf\xC3", "caf\xC3", false, true},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    UnixRun run(c.file);
    EXPECT_EQ(run.code, c.file ? 0 : 1);
    EXPECT_EQ(run.f.Text(), c.text);
    EXPECT_TRUE(run.f.desc.form.unix_text);
    EXPECT_EQ(run.f.desc.form.utf8, c.utf8);
    EXPECT_EQ(run.f.desc.form.lf_lines, c.lf_lines);
    // Every line visited, then left: nothing was edited.
    run.EditAndSave("<CtrlPgDn><CtrlPgUp><Down><Down><Down><End><Down><Up>");
    EXPECT_EQ(run.Saved(), c.file.value_or(""));
  }
}

// A walk over every line of a file that the line buffer does not hold as
// it stands changes no byte; a change keeps what was not edited.
TEST(UnixText, LinesGoBackOnlyWhenChangedAndKeepWhatWasNotEdited) {
  const std::string long_line(280, 'x');
  const std::string mixed = "a \nb\tc  \r\n" + std::string("n\0l\n", 4) + long_line + "\nend\n";
  // clang-format off
  const struct {
    const char* what;
    std::string file, keys, saved;
  } cases[] = {
      {"WalkDownAndBack", mixed, "<Down><Down><Down><Down><Down><CtrlPgUp>", mixed},
      {"WalkAlongEachLine", mixed, "<End><Down><End><Down><End><Down><End><Down><End>", mixed},
      {"TypeOnALineWithTrailingBlanks", "Subject: \n", "<End>x", "Subject: x\n"},
      {"TypeBeforeTrailingBlanks", "ab  \n", "<Right>x", "axb  \n"},
      {"DeleteInALineWithTrailingBlanks", "ab  \n", "<Del>", "b  \n"},
      {"DeleteATrailingBlank", "ab  \n", "<End><BS>", "ab \n"},
      {"EnterInTheMiddle", "ab  \n", "<Right><Enter>", "a\nb  \n"},
      {"JoinKeepsTheBlanks", "a \nb\n", "<End>^T", "a b\n"},
      {"BareLfLineInACrLfFile", "a\r\nb\r\nc\n", "<Down><Down>x", "a\r\nb\r\nxc\n"},
      {"BareLfLineJoined", "a\r\nb\r\nc\nd\r\n", "<Down><Down><End>^T", "a\r\nb\r\ncd\r\n"},
      {"CrLfLineInAnLfFile", "a\r\nb\nc\n", "<Right>x", "ax\r\nb\nc\n"},
      {"TypedAfterItsCr", "a\r\nb\nc\n", "<End>x", "a\rx\nb\nc\n"},
      {"TypedCr", "a\n", "<End>^P^Mb", "a\rb\n"},
      {"TypedCrDeleted", "a\n", "<End>^P^Mb<Left><BS>", "ab\n"},
      {"DeleteLineOfTrailingBlanks", "a\n  \nb\n", "<Down>^Y", "a\nb\n"},
      {"CtrlTJoinsBehindTrailingBlanks", "a  \nb\n", "<End>^T", "a  b\n"},
      {"CtrlTDeletesTrailingBlanks", "a  \nb\n", "<Right>^T", "a\nb\n"},
      {"BlockMarkedInAVisitedLine", "abc\ndef\n", "<Right>^KB<Right>^KK<Down><Home>^KC", "abc\nbdef\n"},
      {"BlockMarkedInALongLine", std::string(260, 'a') + "\nb\n", "<Right>^KB<Right>^KK<Down><Home>^KC",
       std::string(260, 'a') + "\nab\n"},
      {"NoLineEndAddedAtTheEnd", "a\nb", "<Down><End>c", "a\nbc"},
      {"ALineTypedAfterTheLastLineEnd", "a\n", "<Down>b", "a\nb\n"},
      {"ALineTypedAfterTheLastCrLf", "a\r\n", "<Down>b", "a\r\nb\r\n"},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    UnixRun run(c.file);
    run.EditAndSave(c.keys);
    EXPECT_EQ(run.Saved(), c.saved);
  }
}

// A line that keeps its bare LF shows it as J again once the cursor has
// left it, changed or not (the rig checks every row at each wait).
TEST(UnixText, ABareLfLineLeftShowsItsLineEndAgain) {
  for (const std::string& change : {std::string(""), std::string("x")}) {
    SCOPED_TRACE(change);
    UnixRun run("a\r\nb\r\nc\nd\r\n");
    run.f.rig.Type("<Down><Down>" + change);
    run.f.rig.Type("<Up>");
    run.f.rig.Then([&] { EXPECT_EQ(run.f.Row(3), change + "cJ"); });
    run.EditAndSave();
    EXPECT_EQ(run.Saved(), "a\r\nb\r\n" + change + "c\nd\r\n");
  }
}

// A NUL typed with ^P (Ctrl-Space) is the file's NUL, one character.
TEST(UnixText, ATypedNulIsSavedAsANul) {
  UnixRun run("a\n");
  run.f.rig.Type("<End>");
  run.f.rig.fe().Keys({0x10, 0x0300, 'b'});  // ^P, Ctrl-Space
  run.EditAndSave();
  EXPECT_EQ(run.Saved(), std::string("a\0b\n", 4));
}

// A line longer than the line buffer is shown and left alone: every
// change of it is refused with a message before anything changes; the
// line as a whole can still be broken, joined or deleted.
TEST(UnixText, ALineTooLongForTheLineBufferIsNeverBrokenOrCut) {
  const std::string line(280, 'x');
  // clang-format off
  const struct {
    const char* what;
    std::string keys, saved;
  } cases[] = {
      {"Visited", "<Down><Up><Right><Right>", "a\n" + line + "\nb\n"},
      {"Typed", "<Down>y", "a\n" + line + "\nb\n"},
      {"Deleted", "<Down><Del>", "a\n" + line + "\nb\n"},
      {"CtrlT", "<Down>^T", "a\n" + line + "\nb\n"},
      {"BackspaceInside", "<Down><End><BS>", "a\n" + line + "\nb\n"},
      {"ToLineEnd", "<Down>^QY", "a\n" + line + "\nb\n"},
      {"BrokenByTheUser", "<Down><Right><Right><Enter>", "a\nxx\n" + line.substr(2) + "\nb\n"},
      {"JoinedToTheLineAbove", "<Down><BS>", "a" + line + "\nb\n"},
      {"DeletedWhole", "<Down>^Y", "a\nb\n"},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    UnixRun run("a\n" + line + "\nb\n");
    run.EditAndSave(c.keys);
    EXPECT_EQ(run.Saved(), c.saved);
  }
  UnixRun run("a\n" + line + "\n");
  run.f.rig.Type("<Down>y");
  run.f.rig.Then([&] {
    EXPECT_NE(run.f.Row(0).find("Line longer than 248 columns: left as it is"), std::string::npos);
  });
  run.EditAndSave();
  EXPECT_FALSE(norvile::TextModified(run.f.desc));
}

TEST(UnixText, TypingPastWhatALineHoldsSaysSo) {
  UnixRun run("\n");
  run.f.rig.Type(std::string(250, 'u'));
  run.f.rig.Then([&] { EXPECT_NE(run.f.Row(0).find("Line full"), std::string::npos); });
  run.EditAndSave();
  EXPECT_EQ(run.Saved(), std::string(248, 'u') + "\n");
  // A key refused on a full line changes nothing, so the text is as saved.
  UnixRun full(std::string(248, 'u') + "\n");
  norvile::ResetEditor(full.f.desc);
  EXPECT_EQ(full.f.Edit("<End>v<Esc>"), 1);
  EXPECT_FALSE(norvile::TextModified(full.f.desc));
}

// What is typed is saved as UTF-8 in the file, whichever byte stands for
// it in the buffer; one key deletes one character.
TEST(UnixText, TypedAndDeletedCharactersStayWholeUtf8) {
  // clang-format off
  const struct {
    const char* what;
    std::optional<std::string> file;
    char32_t typed;
    std::string saved;
  } cases[] = {
      {"CodePage437InUtf8", "caf\xC3\xA9", U'\u00FC', "\xC3\xBC" "caf\xC3\xA9"},
      {"CodePage437InAscii", "abc\n", U'\u00E9', "\xC3\xA9" "abc\n"},
      {"EuroInAscii", "abc\n", U'\u20AC', "\xE2\x82\xAC" "abc\n"},
      {"WideInAscii", "abc\n", U'\u4E2D', "\xE4\xB8\xAD" "abc\n"},
      {"IntoCurlyQuotes", kQuotes, U'\u00FC', "\xC3\xBC" + kQuotes},
      {"NewFile", std::nullopt, U'\u00E9', "\xC3\xA9\n"},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    UnixRun run(c.file);
    run.EditAndSave(Typed(c.typed));
    EXPECT_EQ(run.Saved(), c.saved);
  }
  const std::string euro_han = "a" + Utf8(U'\u20AC') + Utf8(U'\u4E2D') + "b\n";
  for (const std::string& keys :
       {std::string("<Right><Del><Del>"), std::string("<Right><Right><Right><BS><BS>"), std::string("<Right>^T")}) {
    SCOPED_TRACE(keys);
    UnixRun run(euro_han);
    run.EditAndSave(keys);
    EXPECT_EQ(run.Saved(), keys == "<Right>^T" ? "a\n" : "ab\n");
  }
}

TEST(UnixText, ACharacterTheTextCannotHoldIsRefused) {
  // A file that is not UTF-8 takes only ASCII.
  UnixRun bytes("caf\xE9\n");
  EXPECT_EQ(pc::EditedText().ByteFor(U'\u00E9'), -1);
  bytes.f.rig.fe().Keys({pc::kUnheldCharacterScan << 8});  // the key that the keyboard gives for it
  bytes.f.rig.Then([&] { EXPECT_NE(bytes.f.Row(0).find("not UTF-8"), std::string::npos); });
  // The same in a paste, with a beep for each.
  bytes.f.rig.Then([&] {
    bytes.f.rig.pc().PushKey(pc::kUnheldCharacterScan << 8, true);
    bytes.f.rig.pc().PushKey('a', true);
    bytes.f.rig.pc().PushKey(pc::kUnheldCharacterScan << 8, true);
  });
  bytes.f.rig.Then([&] {
    EXPECT_NE(bytes.f.Row(0).find("not UTF-8"), std::string::npos);
    EXPECT_EQ(bytes.f.rig.fe().beeps, 3);
  });
  bytes.EditAndSave();
  EXPECT_EQ(bytes.Saved(), "acaf\xE9\n");
  // Every byte of the upper half that the text does not use is given out
  // once; a file needing more cannot be edited.
  std::string han;
  for (char32_t u = 0x4E00; u < 0x4E00 + 116; ++u) han += Utf8(u);
  UnixRun fits(han);
  EXPECT_EQ(fits.code, 0);
  EXPECT_EQ(pc::EditedText().ByteFor(U'\u20AC'), -1);
  UnixRun too_many(han + Utf8(U'\u20AC'));
  EXPECT_EQ(too_many.code, 3);
  EXPECT_EQ(too_many.f.desc.d.TextEnd, 0);
}

TEST(UnixText, TheLimitHoldsForTheConvertedText) {
  // clang-format off
  const struct {
    const char* what;
    std::string file;
    uint16_t code;
  } cases[] = {
      {"LinesThatGrowToTheLimit", std::string(29705, '\n'), 0},
      {"LinesThatGrowPastIt", "a" + std::string(29705, '\n'), 2},
      {"Utf8LargerThanTheLimitThatShrinksUnderIt", [] {
         std::string s;
         for (int i = 0; i < 29000; ++i) s += "\xC3\xA9";
         return s;
       }(), 0},
      {"CrLfOneByteTooMany", std::string(59409, 'a') + "\r\n", 2},
      {"CrLfFullSize", std::string(59408, 'a') + "\r\n", 0},
      {"FarTooLarge", std::string(3 * 59410 + 1, 'a'), 2},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    UnixRun run(c.file);
    EXPECT_EQ(run.code, c.code);
    if (c.code != 0) {
      EXPECT_EQ(run.f.desc.d.TextEnd, 0);
    }
    EXPECT_EQ(run.Saved(), c.file);
  }
}

// Every byte value of a file that is not UTF-8 (all but a few of the upper
// half, which its NUL and CR take), and every character of code page 437
// in one that is (but the no-break space, which needs a byte of its own),
// comes back as it was.
TEST(UnixText, EveryByteAndEveryCodePageCharacterSurvivesTheRoundTrip) {
  std::string bytes, chars;
  for (int b = 0; b < 0xF0; ++b) bytes += static_cast<char>(b);
  for (int b = 0x80; b < 0xFF; ++b) chars += Utf8(pc::kCp437[static_cast<size_t>(b)]);
  for (const std::string& file : {bytes + "\n", chars + "\n"}) {
    TextForm form{true, true, true};
    std::string text;
    ASSERT_TRUE(norvile::UnixTextToBuffer(file, form, text));
    EXPECT_EQ(norvile::BufferToUnixText(text, form), file);
  }
}

}  // namespace
