// The command line: which arguments are options and which is the file, and
// the two ways of starting that go with them (a line, Unix text mode).
#include <gtest/gtest.h>

#include "rig.h"
#include "shell/options.h"

namespace {

// Options are read up to the first argument that is not exactly one of them; that one becomes the
// file and the rest is ignored, so "memo.txt --help" opens memo.txt. After "--" the next argument
// is the file whatever it looks like. "+5a" is a file name because not all behind the plus is
// digits, and a number too large for 32 bits becomes UINT32_MAX.
TEST(CommandLine, OnlyTheExactFormsAreOptions) {
  const struct {
    std::vector<std::string> args;
    bool help, version, unix_text;
    uint32_t line;
    std::optional<std::string> file;
  } cases[] = {
      {{}, false, false, false, 0, std::nullopt},
      {{"memo.txt", "other"}, false, false, false, 0, "memo.txt"},
      {{"-A"}, false, false, false, 0, "-A"},
      {{"-h"}, false, false, false, 0, "-h"},
      {{"--help"}, true, false, false, 0, std::nullopt},
      {{"--version"}, false, true, false, 0, std::nullopt},
      {{"memo.txt", "--help"}, false, false, false, 0, "memo.txt"},
      {{"--unix", "+62", "notes"}, false, false, true, 62, "notes"},
      {{"+62", "--unix", "notes"}, false, false, true, 62, "notes"},
      {{"--", "--help"}, false, false, false, 0, "--help"},
      {{"--unix", "--", "+5"}, false, false, true, 0, "+5"},
      {{"--", "--", "x"}, false, false, false, 0, "--"},
      {{"+", "x"}, false, false, false, 0, "+"},
      {{"+5a", "x"}, false, false, false, 0, "+5a"},
      {{"+-5", "x"}, false, false, false, 0, "+-5"},
      {{"+99999999999999999999", "x"}, false, false, false, UINT32_MAX, "x"},
      {{"--unix=1", "x"}, false, false, false, 0, "--unix=1"},
  };
  for (const auto& c : cases) {
    const norvile::CommandLine cl = norvile::ParseCommandLine(c.args);
    const std::string what = c.args.empty() ? "(none)" : c.args[0];
    EXPECT_EQ(cl.help, c.help) << what;
    EXPECT_EQ(cl.version, c.version) << what;
    EXPECT_EQ(cl.unix_text, c.unix_text) << what;
    EXPECT_EQ(cl.line, c.line) << what;
    EXPECT_EQ(cl.file, c.file) << what;
  }
}

// Types a mark where the cursor starts and saves.
std::string MarkedFrom(const std::string& file, uint32_t line, bool unix_text = false) {
  rig::Rig r;
  r.WriteFile("MEMO.TXT", file);
  // The mark is typed before any cursor key, so its place in the saved text is the starting
  // position.
  r.Type("@<Alt-X>");
  EXPECT_EQ(r.RunProgram({"memo.txt"}, {unix_text, false, line}), 0);
  return r.ReadFile("MEMO.TXT");
}

TEST(StartLine, TheCursorStartsAtTheBeginningOfTheLine) {
  const std::string three = "one\r\n  two\r\nthree\r\n";
  const struct {
    std::string file;
    uint32_t line;
    std::string saved;
  } cases[] = {
      {three, 0, "@one\r\n  two\r\nthree\r\n\x1A"},
      {three, 1, "@one\r\n  two\r\nthree\r\n\x1A"},
      {three, 2, "one\r\n@  two\r\nthree\r\n\x1A"},
      {three, 3, "one\r\n  two\r\n@three\r\n\x1A"},
      {three, 4, "one\r\n  two\r\n@three\r\n\x1A"},  // past the last line: the last line
      {three, UINT32_MAX, "one\r\n  two\r\n@three\r\n\x1A"},
      {"one\r\ntwo", 9, "one\r\n@two\x1A"},
      {"", 5, "@\x1A"},
  };
  for (const auto& c : cases) EXPECT_EQ(MarkedFrom(c.file, c.line), c.saved) << c.line;
  // Here the bare line feeds are kept and no 1Ah is added at the end.
  EXPECT_EQ(MarkedFrom("one\ntwo\nthree\n", 2, true), "one\n@two\nthree\n");
}

TEST(UnixTextMode, AFileThatGrowsPastTheLimitIsRefusedAndLeftAlone) {
  rig::Rig r;
  // The file has 29,706 bytes, but with a CR before each line feed the text needs 1 + 2 * 29,705 =
  // 59,411, one more than the largest text that loads.
  const std::string file = "a" + std::string(29705, '\n');
  r.WriteFile("NOTES", file);
  EXPECT_EQ(r.RunProgram({"notes"}, {true, true, 0}), 1);
  EXPECT_EQ(r.Row(0), "Insufficient text buffer size");
  EXPECT_EQ(r.ReadFile("NOTES"), file);
}

}  // namespace
