// norvile-unix as the editor of programs that start one on a Unix text
// file: git for a rebase's list, a patch and an amended message, bash's fc,
// crontab and less (git's commit message is with the other callers). Each
// must get back exactly what was typed, and every byte that was not edited
// as it was: trailing blanks, long lines, NULs, line ends and UTF-8.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

#include "terminal_session.h"

namespace e2e {
namespace {

bool WaitUntil(const std::function<bool()>& done) {
  for (int i = 0; i < 500 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return done();
}

// A repository of its own in the session's folder, with nothing from the
// user's or the system's configuration; git starts norvile-unix.
struct Repository {
  Session& s;
  std::string git;
  std::vector<std::string> env;

  explicit Repository(Session& session)
      : s(session),
        git("cd '" + s.dir() + "' && HOME='" + s.dir() + "' GIT_CONFIG_NOSYSTEM=1 git "),
        env{"HOME=" + s.dir(), "GIT_CONFIG_NOSYSTEM=1", std::string("GIT_EDITOR=") + NORVILE_UNIX_BINARY} {
    int status = -1;
    Shell(git + "init -q && " + git + "config user.name Tester && " + git + "config user.email tester@example.com",
          &status);
    EXPECT_EQ(status, 0);
  }
  void Commit(const std::string& file, const std::string& subject) {
    int status = -1;
    Shell("echo " + subject + " > '" + s.dir() + "/" + file + "' && " + git + "add " + file + " && " + git +
              "commit -q -m " + subject,
          &status);
    EXPECT_EQ(status, 0);
  }
};

TEST(UnixCallers, GitRebaseTakesAListReorderedWithBlockCommands) {
  Session s(kXterm);
  Repository repo(s);
  repo.Commit("a", "base");
  repo.Commit("b", "first");
  repo.Commit("c", "second");
  s.StartProgram({"git", "rebase", "-i", "HEAD~2"}, repo.env);
  ASSERT_TRUE(s.WaitFor(2, 0, "pick")) << s.Screen();
  // The first line marked as the block (^KB, down, ^KK), the cursor put
  // on the line after the second, and the block moved there (^KV).
  s.Send("\013b");  // ^KB
  s.Press(Key::kDown);
  s.Send("\013k");  // ^KK
  s.Press(Key::kDown);
  s.Send("\013v");  // ^KV
  ASSERT_TRUE(WaitUntil([&] { return s.Row(1).ends_with(" second") && s.Row(2).ends_with(" first"); })) << s.Screen();
  s.Send(kAltX);
  ASSERT_EQ(s.WaitExit(), 0) << s.Screen();
  EXPECT_EQ(Shell(repo.git + "log --format=%s"), "first\nsecond\nbase\n");
  EXPECT_FALSE(s.Exists(".git/rebase-merge")) << "the rebase was left half done";
}

TEST(UnixCallers, BashFcRunsTheEditedCommandAsTyped) {
  Session s(kXterm);
  s.StartProgram({"bash", "--norc", "--noprofile", "-i"},
                 {std::string("FCEDIT=") + NORVILE_UNIX_BINARY, "HISTFILE=/dev/null", "PS1=$ "});
  s.Send("echo one >> fc.out\r");
  ASSERT_TRUE(s.WaitForFile("fc.out", "one\n")) << s.Screen();
  s.Send("fc\r");
  ASSERT_TRUE(s.WaitFor(1, 0, "echo one >> fc.out")) << s.Screen();
  s.Send("echo two >> fc.out; ");
  ASSERT_TRUE(s.WaitFor(1, 0, "echo two >> fc.out; echo one")) << s.Screen();
  s.Send(kAltX);
  // bash runs the command once the editor has ended: no CR at its end (it
  // would write to "fc.out\r") and no ^Z line after it.
  ASSERT_TRUE(s.WaitForFile("fc.out", "one\ntwo\none\n")) << s.Screen();
  s.Send("echo $? > status.out; exit\r");
  EXPECT_EQ(s.WaitExit(), 0) << s.Screen();
  EXPECT_EQ(s.ReadFile("status.out"), "0\n");
  EXPECT_FALSE(s.Exists("fc.out\r"));
}

// crontab -e installs what the editor saved, checked as the real program
// checks it (a line end after the last line). It runs as root on the
// crontab of "nobody", which must have none; crontab needs no daemon.
TEST(UnixCallers, CrontabInstallsTheTypedLine) {
  if (geteuid() != 0) GTEST_SKIP() << "not root: crontab -u nobody cannot be used";
  if (Shell("command -v crontab").empty()) GTEST_SKIP() << "crontab is not installed (package cron)";
  // One such test at a time on this machine, whoever runs it.
  const int lock = open("/tmp/norvile-crontab-test.lock", O_CREAT | O_RDWR, 0600);
  ASSERT_GE(lock, 0);
  ASSERT_EQ(flock(lock, LOCK_EX), 0);
  int status = -1;
  Shell("crontab -u nobody -l 2>/dev/null", &status);
  if (status == 0) {
    close(lock);
    GTEST_SKIP() << "nobody has a crontab already: left alone";
  }
  {
    Session s(kXterm);
    s.StartProgram({"crontab", "-u", "nobody", "-e"},
                   {std::string("VISUAL=") + NORVILE_UNIX_BINARY, std::string("EDITOR=") + NORVILE_UNIX_BINARY});
    ASSERT_TRUE(s.WaitFor(0, 6, "Line 1")) << s.Screen();
    s.Send("\021c");  // ^QC: to the end of the text
    s.Send("17 3 * * * /bin/true norvile");
    ASSERT_TRUE(WaitUntil([&] { return s.Screen().find("/bin/true norvile") != std::string::npos; })) << s.Screen();
    // crontab tells a changed file by its time stamp in whole seconds, as
    // a user who takes a second to type would change it.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    s.Send(kAltX);
    EXPECT_EQ(s.WaitExit(), 0) << s.Screen();
  }
  const std::string listed = Shell("crontab -u nobody -l", &status);
  Shell("crontab -u nobody -r");
  close(lock);
  EXPECT_EQ(status, 0);
  EXPECT_NE(listed.find("\n17 3 * * * /bin/true norvile\n"), std::string::npos) << listed;
}

// git add -p, then e: the patch's context lines begin with a blank, and an
// empty context line is that blank alone. Walked over and saved, the hunk
// applies and is staged as it was.
TEST(UnixCallers, GitAddPatchEditedStagesTheHunkAsItWas) {
  Session s(kXterm);
  Repository repo(s);
  s.WriteFile("notes.md", "Hard break  \nhere\n\nchange me\nend  \n");
  int status = -1;
  Shell(repo.git + "add notes.md && " + repo.git + "commit -q -m base", &status);
  ASSERT_EQ(status, 0);
  s.WriteFile("notes.md", "Hard break  \nhere\n\nchanged\nend  \n");
  const std::string wanted = Shell(repo.git + "diff");
  s.StartProgram({"git", "add", "-p"}, repo.env);
  ASSERT_TRUE(WaitUntil([&] { return s.Screen().find("Stage this hunk") != std::string::npos; })) << s.Screen();
  s.Send("e\r");
  ASSERT_TRUE(WaitUntil([&] { return s.Screen().find("# Manual hunk edit mode") != std::string::npos; })) << s.Screen();
  for (int i = 0; i < 12; ++i) {
    s.Press(Key::kEnd);
    s.Press(Key::kDown);
  }
  s.Send(kAltX);
  ASSERT_EQ(s.WaitExit(), 0) << s.Screen();
  EXPECT_EQ(Shell(repo.git + "diff --cached"), wanted);
  EXPECT_EQ(Shell(repo.git + "diff"), "");
}

// A line longer than the editor's lines is left whole: fc runs all of it.
TEST(UnixCallers, BashFcRunsALongCommandWhole) {
  Session s(kXterm);
  s.StartProgram({"bash", "--norc", "--noprofile", "-i"},
                 {std::string("FCEDIT=") + NORVILE_UNIX_BINARY, "HISTFILE=/dev/null", "PS1=$ "});
  const std::string word(270, 'w');
  s.Send("echo " + word + " > fc.out\r");
  ASSERT_TRUE(s.WaitForFile("fc.out", word + "\n")) << s.Screen();
  s.Send("rm fc.out; fc -2\r");
  ASSERT_TRUE(s.WaitFor(1, 0, "echo www")) << s.Screen();
  // Walked along, and a change tried: it is refused with a message.
  s.Press(Key::kEnd);
  s.Press(Key::kDown);
  s.Press(Key::kUp);
  s.Send("x");
  ASSERT_TRUE(s.WaitFor(0, 0, "Line longer than 248 columns: left as it is")) << s.Screen();
  s.Send(kAltX);
  ASSERT_TRUE(s.WaitForFile("fc.out", word + "\n")) << s.Screen();
  s.Send("exit\r");
  EXPECT_EQ(s.WaitExit(), 0) << s.Screen();
}

// An amended message with curly quotes: they are drawn as themselves, and
// a typed ü goes into the message as UTF-8.
TEST(UnixCallers, GitAmendKeepsCurlyQuotesAndTakesATypedCharacterAsUtf8) {
  Session s(kXterm);
  Repository repo(s);
  int status = -1;
  Shell("echo data > '" + s.dir() + "/file' && " + repo.git + "add file && " + repo.git +
            "commit -q -m '\xE2\x80\x9CQuoted\xE2\x80\x9D F'",
        &status);
  ASSERT_EQ(status, 0);
  s.StartProgram({"git", "commit", "--amend"}, repo.env);
  ASSERT_TRUE(s.WaitFor(1, 0, "\xE2\x80\x9CQuoted\xE2\x80\x9D F")) << s.Screen();
  s.Press(Key::kEnd);
  s.Send("\xC3\xBCr");
  ASSERT_TRUE(s.WaitFor(1, 0, "\xE2\x80\x9CQuoted\xE2\x80\x9D F\xC3\xBCr")) << s.Screen();
  s.Send(kAltX);
  ASSERT_EQ(s.WaitExit(), 0) << s.Screen();
  EXPECT_EQ(Shell(repo.git + "log -1 --format=%B"), "\xE2\x80\x9CQuoted\xE2\x80\x9D F\xC3\xBCr\n\n");
}

// Characters that code page 437 lacks are one column and one key each:
// the euro sign drawn as itself, the wide 中 as one stand-in.
TEST(UnixCallers, DelAndBackspaceRemoveWholeCharacters) {
  const std::string file =
      "a\xE2\x82\xAC\xE4\xB8\xAD"
      "b\n";  // a€中b
  const struct {
    const char* what;
    std::vector<Key> keys;
  } cases[] = {
      {"Del", {Key::kRight, Key::kDelete, Key::kDelete}},
      {"Backspace", {Key::kRight, Key::kRight, Key::kRight, Key::kBackspace, Key::kBackspace}},
  };
  for (const auto& c : cases) {
    Session s(kXterm);
    s.WriteFile("chars.txt", file);
    s.Start({"--unix", "chars.txt"});
    ASSERT_TRUE(s.WaitFor(1, 0,
                          "a\xE2\x82\xAC\xEF\xBF\xBD"
                          "b"))
        << c.what << "\n"
        << s.Screen();
    for (Key k : c.keys) s.Press(k);
    ASSERT_TRUE(WaitUntil([&] { return s.Row(1) == "ab"; })) << c.what << "\n" << s.Screen();
    s.Send(kAltX);
    ASSERT_EQ(s.WaitExit(), 0) << c.what << "\n" << s.Screen();
    EXPECT_EQ(s.ReadFile("chars.txt"), "ab\n") << c.what;
  }
}

// Every line visited, then Alt-X: the same bytes, whatever the lines hold.
TEST(UnixCallers, AWalkOverEveryLineThenSavingGivesTheSameBytes) {
  Session s(kXterm);
  const std::string file = "trailing blanks  \n" + std::string("a NUL\0here\n", 12) + std::string(300, 'L') +
                           "\ncr lf\r\nlone\rcr\ntab\there \n \n\x1A after\nno line end";
  s.WriteFile("walk.txt", file);
  s.Start({"--unix", "walk.txt"});
  ASSERT_TRUE(s.WaitFor(1, 0, "trailing blanks")) << s.Screen();
  for (int i = 0; i < 10; ++i) {
    s.Press(Key::kEnd);
    s.Press(Key::kDown);
  }
  s.Press(Key::kPageUp);
  s.Send(kAltX);
  ASSERT_EQ(s.WaitExit(), 0) << s.Screen();
  EXPECT_EQ(s.ReadFile("walk.txt"), file);
}

// A save that fails and is tried again: git takes the message, as the
// editor's exit code says that it was saved.
TEST(UnixCallers, GitCommitsAfterASaveThatWasTriedAgain) {
  Session s(kXterm);
  Repository repo(s);
  int status = -1;
  Shell("echo data > '" + s.dir() + "/file' && " + repo.git + "add file", &status);
  ASSERT_EQ(status, 0);
  s.StartProgram({"git", "commit", "-q"}, repo.env);
  ASSERT_TRUE(s.WaitFor(2, 0, "# Please enter the commit message")) << s.Screen();
  Shell("chmod a-w '" + s.dir() + "/.git/COMMIT_EDITMSG'");
  s.Send("Retried");
  s.Send(kAltX);
  ASSERT_TRUE(WaitUntil([&] { return s.Row(0).starts_with("Unable to create output file"); })) << s.Screen();
  Shell("chmod u+w '" + s.dir() + "/.git/COMMIT_EDITMSG'");
  s.Send("k");
  s.Send(kAltX);
  ASSERT_EQ(s.WaitExit(), 0) << s.Screen();
  EXPECT_EQ(Shell(repo.git + "log -1 --format=%B"), "Retried\n\n");
}

// The editor edits on the alternate screen: what the caller wrote before
// is on the terminal again at the end.
TEST(UnixCallers, TheCallersOutputIsThereAgainAtTheEnd) {
  Session s(kXterm);
  s.WriteFile("notes", "text\n");
  s.StartProgram({"/bin/sh", "-c", "echo the caller wrote this; \"$0\" notes", NORVILE_UNIX_BINARY});
  ASSERT_TRUE(s.WaitFor(1, 0, "text")) << s.Screen();
  EXPECT_EQ(s.Screen().find("the caller wrote this"), std::string::npos) << s.Screen();
  s.Send(kAltX);
  ASSERT_EQ(s.WaitExit(), 0) << s.Screen();
  EXPECT_EQ(s.Row(0), "the caller wrote this") << s.Screen();
  EXPECT_TRUE(s.ModesRestored());
}

// Names with blanks and DOS's stop characters, and a path longer than 255
// characters, are edited; the status line shows the name as it is.
TEST(UnixCallers, AnyNameTheFileSystemTakesIsEdited) {
  const std::string deep = std::string(200, 'd') + "/" + std::string(100, 'e');
  for (const std::string& name :
       {std::string("mail drafts/msg 1.txt"), std::string("a+b,c=[x].txt"), deep + "/notes"}) {
    Session s(kXterm);
    Shell("mkdir -p \"" + s.dir() + "/" + name.substr(0, name.rfind('/') + 1) + "\"");
    s.WriteFile(name, "text\n");
    s.Start({"--unix", name});
    const std::string shown = name.substr(name.rfind('/') + 1);
    ASSERT_TRUE(s.WaitFor(0, 42, shown)) << name << "\n" << s.Screen();
    s.Send("x");
    s.Send(kAltX);
    ASSERT_EQ(s.WaitExit(), 0) << name << "\n" << s.Screen();
    EXPECT_EQ(s.ReadFile(name), "xtext\n") << name;
  }
}

TEST(UnixCallers, LessVOpensTheEditorOnTheLineLessShowed) {
  Session s(kXterm);
  std::string file;
  for (int i = 1; i <= 100; ++i) file += "line " + std::to_string(i) + "\n";
  s.WriteFile("lines.txt", file);
  s.StartProgram({"less", "lines.txt"},
                 {std::string("VISUAL=") + NORVILE_UNIX_BINARY, "LESSHISTFILE=-", "LESS=", "LESSOPEN=", "LESSEDIT="});
  ASSERT_TRUE(s.WaitFor(0, 0, "line 1")) << s.Screen();
  s.Send("50g");
  ASSERT_TRUE(s.WaitFor(0, 0, "line 50")) << s.Screen();
  s.Send("v");
  ASSERT_TRUE(WaitUntil([&] { return s.Row(0).find("lines.txt") != std::string::npos; })) << s.Screen();
  const Session::Cursor c = s.CursorNow();
  const std::string row = s.Row(c.row);
  EXPECT_EQ(c.col, 0);
  // less names a line it showed (it showed lines 50 to 73)...
  ASSERT_TRUE(row.starts_with("line ")) << s.Screen();
  const int line = std::stoi(row.substr(5));
  EXPECT_GE(line, 50);
  EXPECT_LE(line, 73);
  // ...and the status line counts the same line.
  EXPECT_NE(s.Row(0).find("Line " + std::to_string(line) + " "), std::string::npos) << s.Screen();
  s.Send("\x1b");
  ASSERT_TRUE(s.WaitFor(0, 0, "line")) << s.Screen();
  s.Send("q");
  EXPECT_EQ(s.WaitExit(), 0) << s.Screen();
  EXPECT_EQ(s.ReadFile("lines.txt"), file);
}

}  // namespace
}  // namespace e2e
