// Unix text mode on loading and saving: which files are taken as Unix text,
// what the buffer holds for them, and the bytes an unchanged save writes.
#include <optional>

#include <gtest/gtest.h>

#include "editor/interface/operations.h"
#include "editor/interface/text_file.h"
#include "editor/interface/unix_text.h"
#include "engine/fixture.h"

namespace {

using norvile::TextForm;

struct RoundTrip {
  const char* what;
  std::optional<std::string> file;  // none: a new file
  std::string text;                 // the buffer after loading
  std::string saved;                // the file after a save without a change
  TextForm form;                    // how it goes back
};

// Loads the file in Unix text mode (a new file written as code page 437),
// runs the editor without a change and saves.
struct UnixRun {
  EditorFixture f;
  uint16_t code = 99;

  explicit UnixRun(const std::optional<std::string>& file, bool new_file_utf8 = false) {
    if (file) f.rig.WriteFile("NOTES", *file);
    f.desc.form = TextForm{true, new_file_utf8, true};
    norvile::LoadText(f.desc, "NOTES", code);
  }
  void EditAndSave(const std::string& keys = "") {
    norvile::ResetEditor(f.desc);
    EXPECT_EQ(f.Edit(keys + "<Esc>"), 1);
    norvile::SaveText(f.desc, false, code);
    EXPECT_EQ(code, 0);
  }
};

// clang-format off
const std::string kUtf8 = "caf\xC3\xA9 \xC3\xBC" "ber Stra\xC3\x9F" "e \xC2\xA3" "5\n";  // café über Straße £5
const std::string kEuro = "5 \xE2\x82\xAC, na\xC3\xAFve\n";  // 5 €, naïve: no € in code page 437
// clang-format on

TEST(UnixText, LoadsAndSavesBackEachKindOfFile) {
  // clang-format off
  const RoundTrip cases[] = {
      {"LfLines", "one\ntwo\n", "one\r\ntwo\r\n", "one\ntwo\n", {true, true, true}},
      {"LastLineWithoutLineEnd", "one\ntwo", "one\r\ntwo", "one\ntwo\n", {true, true, true}},
      {"Empty", "", "", "", {true, true, true}},
      {"NewFile", std::nullopt, "", "", {true, false, true}},
      {"CrLfLinesKeptAsTheyCame", "one\r\ntwo\r\n", "one\r\ntwo\r\n", "one\r\ntwo\r\n", {false, false, true}},
      {"MemoWithCtrlZKeepsIt", "one\r\ntwo\r\n\x1A", "one\r\ntwo\r\n", "one\r\ntwo\r\n\x1A", {}},
      {"OneCrLfMakesAMemo", "one\r\ntwo\n", "one\r\ntwo\n", "one\r\ntwo\n", {false, false, true}},
      {"CtrlZInsideIsText", "a\x1A" "b\nc\n", "a\x1A" "b\r\nc\r\n", "a\x1A" "b\nc\n", {true, true, true}},
      {"Utf8AsCodePage437", kUtf8, "caf\x82 \x81" "ber Stra\xE1" "e \x9C" "5\r\n", kUtf8, {true, true, true}},
      {"Utf8BeyondCodePage437", kEuro, "5 \xE2\x82\xAC, na\xC3\xAFve\r\n", kEuro, {true, false, true}},
      {"InvalidUtf8", "caf\xE9\n\xC3(\n", "caf\xE9\r\n\xC3(\r\n", "caf\xE9\n\xC3(\n", {true, false, true}},
      {"OverlongUtf8", "\xC0\xAF\n", "\xC0\xAF\r\n", "\xC0\xAF\n", {true, false, true}},
      {"Utf8CutShort", "caf\xC3", "caf\xC3", "caf\xC3\n", {true, false, true}},
  };
  // clang-format on
  for (const RoundTrip& c : cases) {
    SCOPED_TRACE(c.what);
    UnixRun run(c.file);
    EXPECT_EQ(run.code, c.file ? 0 : 1);
    EXPECT_EQ(run.f.Text(), c.text);
    EXPECT_EQ(run.f.desc.form.unix_text, c.form.unix_text);
    EXPECT_EQ(run.f.desc.form.utf8, c.form.utf8);
    EXPECT_EQ(run.f.desc.form.no_ctrl_z, c.form.no_ctrl_z);
    run.EditAndSave();
    EXPECT_EQ(run.f.rig.ReadFile("NOTES"), c.saved);
  }
}

TEST(UnixText, TypedTextGoesOutInTheFilesCharacterSet) {
  // clang-format off
  const struct {
    const char* what;
    std::optional<std::string> file;
    bool new_file_utf8;
    std::string saved;
  } cases[] = {
      {"Utf8File", "caf\xC3\xA9", false, "\xC3\xA9" "caf\xC3\xA9\n"},
      {"PlainAsciiIsUtf8", "abc\n", false, "\xC3\xA9" "abc\n"},
      {"ByteFile", "caf\xE9", true, "\x82" "caf\xE9\n"},
      {"NewFileInAUtf8Locale", std::nullopt, true, "\xC3\xA9\n"},
      {"NewFileInAnotherLocale", std::nullopt, false, "\x82\n"},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    UnixRun run(c.file, c.new_file_utf8);
    run.EditAndSave("\x82");  // é as the keyboard gives it
    EXPECT_EQ(run.f.rig.ReadFile("NOTES"), c.saved);
  }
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
      {"MemoOneByteTooMany", std::string(59410, 'a') + "\r\n", 2},
      {"MemoFullSizeWithCtrlZ", std::string(59408, 'a') + "\r\n\x1A", 0},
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
    EXPECT_EQ(run.f.rig.ReadFile("NOTES"), c.file);
  }
}

// Conversion of every byte: the upper half goes out as UTF-8 and comes back
// as the same byte; the control codes stay themselves.
TEST(UnixText, EveryByteSurvivesTheRoundTrip) {
  std::string all;
  for (int b = 0; b < 256; ++b)
    if (b != '\r' && b != '\n') all += static_cast<char>(b);
  all += "\r\n";
  for (bool utf8 : {true, false}) {
    const std::string file = norvile::BufferToUnixText(all, utf8);
    bool taken_as_utf8 = !utf8;
    EXPECT_EQ(norvile::UnixTextToBuffer(file, taken_as_utf8), all);
    EXPECT_EQ(taken_as_utf8, utf8);
  }
}

}  // namespace
