// The editor started by another program as its editor: git for a commit
// message, and a caller that writes a memo file, runs the editor on it and
// reads the file back.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "terminal_session.h"

namespace e2e {
namespace {

bool WaitForFileToExist(const Session& s, const std::string& name) {
  for (int i = 0; i < 500 && !s.Exists(name); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return s.Exists(name);
}

TEST(Callers, GitRecordsTheMessageTypedForACommit) {
  const struct {
    const char* editor;
    std::string message;  // as git log shows it
  } cases[] = {
      // git's clean-up takes the CR of every CR LF line end as trailing
      // white space, and drops the comment lines; the ^Z that ends a saved
      // memo stands alone on the last line and stays in the message.
      {NORVILE_BINARY, "Add the data file\n\nIt holds one line.\n\x1A\n\n"},
      // In Unix text mode the message is exactly what was typed.
      {NORVILE_UNIX_BINARY, "Add the data file\n\nIt holds one line.\n\n"},
  };
  for (const auto& c : cases) {
    Session s(kXterm);
    int status = -1;
    // A repository of its own, with nothing from the user's or the system's
    // configuration.
    const std::string git = "cd '" + s.dir() + "' && HOME='" + s.dir() + "' GIT_CONFIG_NOSYSTEM=1 git ";
    Shell(git + "init -q && " + git + "config user.name Tester && " + git + "config user.email tester@example.com && " +
              git + "config core.editor '" + c.editor + "' && echo data > file && " + git + "add file",
          &status);
    ASSERT_EQ(status, 0);
    s.StartProgram({"git", "commit", "-q"}, {"HOME=" + s.dir(), "GIT_CONFIG_NOSYSTEM=1"});
    // The message file git prepared: an empty first line, then its comments.
    ASSERT_TRUE(s.WaitFor(2, 0, "# Please enter the commit message")) << c.editor << "\n" << s.Screen();
    s.Send("Add the data file\r\rIt holds one line.");
    ASSERT_TRUE(s.WaitFor(3, 0, "It holds one line.")) << s.Screen();
    s.Send(kAltX);
    ASSERT_EQ(s.WaitExit(), 0) << s.Screen();
    EXPECT_TRUE(s.ModesRestored());
    EXPECT_EQ(Shell(git + "log -1 --format=%B"), c.message) << c.editor;
  }
}

// A caller as a database might be: it writes the memo, starts the editor
// on it, and after the editor has ended reads the file back and looks at
// the exit code.
TEST(Callers, ACallerReadsBackExactlyWhatWasSaved) {
  struct Case {
    const char* what;
    const char* keys;
    const char* answer;  // to the save question, if it is asked
    std::string memo;    // as the caller reads it back
    int code;
  };
  const std::string memo = "Customer called.\r\nCall back on Monday.\r\n\x1A";
  const Case cases[] = {
      {"saved", "Note: \x1bx", nullptr, "Note: Customer called.\r\nCall back on Monday.\r\n\x1A", 0},
      {"changes thrown away", "Note: \x1b", "n", memo, 0},
      {"left unchanged", "\x1b", nullptr, memo, 0},
  };
  const std::string caller =
      "printf 'Customer called.\\r\\nCall back on Monday.\\r\\n\\032' > MEMO.TXT\n"
      "\"$0\" MEMO.TXT\n"
      "echo $? > code.out\n"
      "cat MEMO.TXT > readback.out\n";
  for (const Case& c : cases) {
    Session s(kXterm);
    s.StartProgram({"/bin/sh", "-c", caller, NORVILE_BINARY});
    ASSERT_TRUE(s.WaitFor(2, 0, "Call back on Monday.")) << c.what << "\n" << s.Screen();
    s.Send(c.keys);
    if (c.answer) {
      ASSERT_TRUE(s.WaitFor(0, 0, "Save Changes? (y/n)")) << c.what << "\n" << s.Screen();
      s.Send(c.answer);
    }
    ASSERT_EQ(s.WaitExit(), 0) << c.what << "\n" << s.Screen();
    ASSERT_TRUE(WaitForFileToExist(s, "readback.out")) << c.what;
    EXPECT_EQ(s.ReadFile("readback.out"), c.memo) << c.what;
    EXPECT_EQ(s.ReadFile("code.out"), std::to_string(c.code) + "\n") << c.what;
  }
}

}  // namespace
}  // namespace e2e
