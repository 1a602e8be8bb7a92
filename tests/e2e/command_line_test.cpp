// The command line of the built programs: --help and --version without a
// terminal, names that look like options, folders spelt in another case,
// and norvile-unix with +LINE.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "terminal_session.h"

namespace e2e {
namespace {

TEST(CommandLine, HelpAndVersionPrintAndEndWithoutATerminal) {
  for (const char* program : {NORVILE_BINARY, NORVILE_UNIX_BINARY}) {
    for (const char* option : {"--help", "--version"}) {
      const std::string command = std::string("\"") + program + "\" " + option + " memo.txt < /dev/null 2>&1";
      int status = -1;
      const std::string out = Shell(command, &status);
      EXPECT_EQ(status, 0) << command;
      if (option[2] == 'h') {
        EXPECT_TRUE(out.starts_with("Usage: norvile [--unix] [+LINE] [--] FILE\n")) << out;
        EXPECT_NE(out.find("man norvile"), std::string::npos) << out;
      } else {
        EXPECT_TRUE(out.starts_with("norvile ") && out.size() > 9 && isdigit(out[8]) && out.back() == '\n') << out;
      }
    }
  }
}

TEST(CommandLine, ANameThatLooksLikeAnOptionStillOpens) {
  for (const char* name : {"-A", "--unix-notes"}) {
    Session s(kXterm);
    s.WriteFile(name, "dash\r\n\x1A");
    s.Start({name});
    ASSERT_TRUE(s.WaitFor(1, 0, "dash")) << s.Screen();
    s.Send("x\x1bx");
    ASSERT_EQ(s.WaitExit(), 0) << s.Screen();
    EXPECT_EQ(s.ReadFile(name), "xdash\r\n\x1A");
  }
  // After "--" even an option's name is a file name.
  Session s(kXterm);
  s.WriteFile("--help", "plus\r\n\x1A");
  s.Start({"--", "--help"});
  ASSERT_TRUE(s.WaitFor(1, 0, "plus")) << s.Screen();
  s.Send("\x1b");
  EXPECT_EQ(s.WaitExit(), 0) << s.Screen();
}

// Existing folders are found in any case, as existing files are; only
// the part of the path that does not exist yet takes the typed spelling.
TEST(CommandLine, AFolderSpeltInAnotherCaseIsTheOneThere) {
  for (const bool existing : {true, false}) {
    SCOPED_TRACE(existing ? "an existing file" : "a new file");
    Session s(kXterm);
    ASSERT_EQ(mkdir((s.dir() + "/sub").c_str(), 0755), 0);
    if (existing) s.WriteFile("sub/notes.txt", "old\r\n\x1A");
    s.Start({"Sub/notes.txt"});
    ASSERT_TRUE(s.WaitFor(0, 6, "Line 1 ")) << s.Screen();
    s.Send("new\x1bx");
    ASSERT_EQ(s.WaitExit(), 0) << s.Screen();
    EXPECT_EQ(s.ReadFile("sub/notes.txt"), existing ? "newold\r\n\x1A" : "new\x1A");
    EXPECT_FALSE(std::filesystem::exists(s.dir() + "/Sub"));
  }
}

// norvile-unix in a UTF-8 locale: the file's characters shown and typed as
// themselves, the cursor on the line asked for, and the file saved as
// UTF-8 with LF line ends.
TEST(CommandLine, NorvileUnixStartsOnTheLineAndKeepsUtf8) {
  const struct {
    const char* what;
    std::string file;  // empty: a new file
    const char* line;
    int row;  // where the cursor starts
    std::string saved;
  } cases[] = {
      {"existing", "caf\xC3\xA9\nna\xC3\xAFve\nlast\n", "+2", 2, "caf\xC3\xA9\n\xC3\xA9na\xC3\xAFve\nlast\n"},
      {"new", "", "+7", 1, "\xC3\xA9\n"},
  };
  for (const auto& c : cases) {
    Session s(kXterm);
    if (!c.file.empty()) s.WriteFile("notes", c.file);
    s.StartProgram({NORVILE_UNIX_BINARY, c.line, "notes"});
    ASSERT_TRUE(s.WaitFor(0, 6, "Line " + std::to_string(c.row))) << c.what << "\n" << s.Screen();
    if (!c.file.empty()) {
      EXPECT_EQ(s.Row(1), "caf\xC3\xA9") << s.Screen();
    }
    EXPECT_EQ(s.CursorNow().row, c.row) << c.what;
    s.Send("\xC3\xA9\x1bx");
    ASSERT_EQ(s.WaitExit(), 0) << c.what << "\n" << s.Screen();
    EXPECT_EQ(s.ReadFile("notes"), c.saved) << c.what;
  }
}

}  // namespace
}  // namespace e2e
