// The whole program on the rig: start-up failures, leaving with and
// without the save question, saves that fail, and Ctrl-Break.
#include <sys/stat.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "case_names.h"
#include "editor/interface/rescue.h"
#include "rig.h"

namespace {

// Runs the complete program against a scripted keyboard and a temporary drive, then judges it by
// its exit code, the screen it leaves and the bytes in the work folder. Keys and checks are queued
// with Type and Then before RunProgram and take their turn as the program waits for keys, so a
// check in Then sees the state in the middle of the run. Each script has to lead the program to
// its end, since RunProgram gives -1 when the keys run out first.
const std::string kMemo = "one\r\ntwo\r\n";
const std::string kMemoPath = "C:\\WORK\\MEMO.TXT";

// Names come in directory order, which the standard library leaves open. The exact comparisons
// hold because these tests have at most one file in the folder.
std::vector<std::string> WorkFiles(const rig::Rig& r) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(r.WorkPath("")))
    names.push_back(e.path().filename().string());
  return names;
}

void MakeReadOnly(const rig::Rig& r, const std::string& name, bool read_only) {
  chmod(r.WorkPath(name).c_str(), read_only ? 0444 : 0644);
}

TEST(Driver, NoArgumentShowsTheTitleAndTouchesNothing) {
  rig::Rig r;
  EXPECT_EQ(r.RunProgram({}), 0);
  uint8_t row, col;
  r.pc().GetCursor(row, col);
  EXPECT_EQ(row, 8);
  EXPECT_EQ(col, 0);
  EXPECT_TRUE(WorkFiles(r).empty());
}

// `prepare` may be empty and sets up the drive before the run. `what` becomes part of the test's
// name, so it may hold only letters, digits and underscores.
struct StartFailure {
  const char* what;
  std::string arg;
  std::function<void(rig::Rig&)> prepare;
  std::string message;
};

void PrintTo(const StartFailure& c, std::ostream* os) { *os << c.what; }

class StartFailures : public ::testing::TestWithParam<StartFailure> {};

TEST_P(StartFailures, PrintOneLineAndEndWithCodeOne) {
  rig::Rig r;
  const StartFailure& c = GetParam();
  if (c.prepare) c.prepare(r);
  const auto before = WorkFiles(r);
  EXPECT_EQ(r.RunProgram({c.arg}), 1);
  EXPECT_EQ(r.Row(0), c.message);
  // The message ends with a line end, and the editor never took the screen.
  uint8_t row, col;
  r.pc().GetCursor(row, col);
  EXPECT_EQ(row, 1);
  EXPECT_EQ(col, 0);
  EXPECT_EQ(r.Row(1), "");
  EXPECT_EQ(WorkFiles(r), before);
}

// A missing directory and a read-only file are reported with the full upper-case path, but a name
// refused for a blank, a plus sign or a control character comes back as it was typed. Where
// `prepare` makes "memo" or "ab", that is the file a shortened name would have opened by mistake.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartFailures,
    ::testing::Values(
        StartFailure{"MissingDirectory", "nodir\\x.txt", nullptr, "Illegal path or filename C:\\WORK\\NODIR\\X.TXT"},
        StartFailure{"TooLarge", "big.txt", [](rig::Rig& r) { r.WriteFile("big.txt", std::string(59411, 'a')); },
                     "Insufficient text buffer size"},
        StartFailure{"ReadOnly", "ro.txt",
                     [](rig::Rig& r) {
                       r.WriteFile("ro.txt", "x");
                       MakeReadOnly(r, "ro.txt", true);
                     },
                     "Illegal path or filename C:\\WORK\\RO.TXT"},
        // A name that completion would cut short names another file.
        StartFailure{"BlankInName", "memo txt", [](rig::Rig& r) { r.WriteFile("memo", "x"); },
                     "Illegal path or filename memo txt"},
        StartFailure{"StopCharInName", "a+b.txt", nullptr, "Illegal path or filename a+b.txt"},
        // Completion ends a name at a control character as at its end.
        StartFailure{"ControlCharInName", "ab\x01c.txt", [](rig::Rig& r) { r.WriteFile("ab", "x"); },
                     "Illegal path or filename ab\x01c.txt"},
        StartFailure{"NoHeap", "memo.txt", [](rig::Rig& r) { r.pc().SetLargestFreeBlock(60000); },
                     "Insufficient heap space for text buffer"}),
    [](const auto& param_info) { return std::string(param_info.param.what); });

TEST(Driver, NewFileIsCreatedOnlyWhenSavedAndKeepsItsSpelling) {
  rig::Rig r;
  const std::string arg = r.pc().dos().ToDosArgument("notes.txt");
  r.Type("hello");
  // Checked while the editor waits with "hello" already typed: neither opening nor editing may
  // create the file, only the save.
  r.Then([&] { EXPECT_TRUE(WorkFiles(r).empty()); });
  r.Type("<Alt-X>");
  EXPECT_EQ(r.RunProgram({arg, "other.txt"}), 0);
  EXPECT_EQ(WorkFiles(r), std::vector<std::string>{"notes.txt"});
  // The save adds the end mark 1Ah but no CR LF, because the text has none of its own. The second
  // argument leaves no file behind.
  EXPECT_EQ(r.ReadFile("notes.txt"), "hello\x1A");
}

// The fault rescue is made ready before the first key acts, also when
// keys were typed ahead of the first picture.
TEST(Driver, AFaultAfterTheFirstKeysRescuesTheText) {
  rig::Rig r;
  r.WriteFile("memo.txt", kMemo);
  r.Type("new <Down>");
  r.Then([] { norvile::RescueAfterFault(); });
  r.Type("<Esc>n");
  r.RunProgram({r.pc().dos().ToDosArgument("memo.txt")});
  EXPECT_EQ(r.ReadFile("MEMO.SAV"), "new one\r\ntwo\r\n\x1A");
  EXPECT_EQ(r.ReadFile("memo.txt"), kMemo);
}

// Moving the cursor does not count as a change, and ^K^D asks nothing either when the text is as
// loaded. The file must also stay without the 1Ah that a save would add.
TEST(Driver, UnchangedTextIsLeftWithoutAQuestion) {
  for (const char* keys : {"<Down><Esc>", "^K^D"}) {
    rig::Rig r;
    r.WriteFile("memo.txt", kMemo);
    r.Type(keys);
    EXPECT_EQ(r.RunProgram({"memo.txt"}), 0) << keys;
    EXPECT_EQ(r.ReadFile("memo.txt"), kMemo);
    uint8_t row, col;
    r.pc().GetCursor(row, col);
    EXPECT_EQ(row, 23);
    EXPECT_EQ(col, 0);
  }
  rig::Rig r;
  r.Type("<Esc>");
  EXPECT_EQ(r.RunProgram({"new.txt"}), 0);
  EXPECT_TRUE(WorkFiles(r).empty());
}

struct Answer {
  const char* keys;
  const char* echo;  // what stands at column 20 afterwards
  bool saved;
};

void PrintTo(const Answer& a, std::ostream* os) { *os << a.keys; }

class SaveQuestion : public ::testing::TestWithParam<Answer> {};

TEST_P(SaveQuestion, AsksOnTheTopRowWithTheClock) {
  rig::Rig r;
  r.WriteFile("memo.txt", kMemo);
  r.fe().now = {2024, 5, 1, 14, 5, 0, 0};
  r.Type("x<Esc>");
  r.Then([&] {
    // The question takes 19 columns and 53 blanks fill the row up to column 72, where the clock
    // starts. The cursor waits at column 20, one blank behind the question.
    EXPECT_EQ(r.Row(0), "Save Changes? (y/n)" + std::string(53, ' ') + " 2:05 pm");
    EXPECT_EQ(r.pc().AttrAt(0, 0), 0x1E);
    EXPECT_EQ(r.pc().AttrAt(0, 72), 0x1E);
    uint8_t row, col;
    r.pc().GetCursor(row, col);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(col, 20);
  });
  // Other keys, extended ones included, are not answers.
  r.Type(std::string("q<F1><Enter>") + GetParam().keys);
  EXPECT_EQ(r.RunProgram({"memo.txt"}), 0);
  // The key is echoed as a capital at column 20, whichever case was typed, and still stands there
  // after the program has ended.
  EXPECT_EQ(r.Row(0).substr(19, 2), std::string(" ") + GetParam().echo);
  EXPECT_EQ(r.ReadFile("memo.txt"), GetParam().saved ? "x" + kMemo + "\x1A" : kMemo);
}

INSTANTIATE_TEST_SUITE_P(Answers, SaveQuestion,
                         ::testing::Values(Answer{"y", "Y", true}, Answer{"Y", "Y", true}, Answer{"n", "N", false},
                                           Answer{"N", "N", false}),
                         testnames::Printed());

TEST(Driver, EscToTheSaveQuestionGoesBackToEditing) {
  rig::Rig r;
  r.WriteFile("memo.txt", kMemo);
  r.Type("x^K^D");
  r.Type("<Esc>");
  // The question is gone by now, so this y is text and lands behind the x. Had it been taken as an
  // answer, the file would hold only the x.
  r.Type("y<Alt-X>");
  EXPECT_EQ(r.RunProgram({"memo.txt"}), 0);
  EXPECT_EQ(r.ReadFile("memo.txt"), "xy" + kMemo + "\x1A");
}

TEST(Driver, HelpReturnsToTheEditorWhereItWas) {
  rig::Rig r;
  r.WriteFile("memo.txt", kMemo);
  r.Type("<Down>ab<F1>");
  // Both keys belong to the help: its Esc closes the help and not the editor. The c then goes in
  // right behind "ab", which shows that the cursor kept its place.
  r.Type("<PgDn><Esc>");
  r.Type("c<Alt-X>");
  EXPECT_EQ(r.RunProgram({"memo.txt"}), 0);
  EXPECT_EQ(r.ReadFile("memo.txt"), "one\r\nabctwo\r\n\x1A");
}

TEST(Driver, FailedCtrlEnterSaveShowsItsMessageUntilTheEnd) {
  rig::Rig r;
  r.WriteFile("memo.txt", kMemo);
  // The save needs 12 bytes: the x, the 10 bytes of kMemo and the 1Ah. With 3 free it fails, and
  // the old file must still be whole. The limit is lifted inside the next check so that the later
  // save succeeds.
  r.Then([&] { r.pc().dos().SetFreeSpace(3); });
  r.Type("x^J");
  r.Then([&] {
    EXPECT_EQ(r.Row(0), "Error while writing output to " + kMemoPath);
    EXPECT_EQ(r.pc().AttrAt(0, 0), 0x1E);
    uint8_t row, col;
    r.pc().GetCursor(row, col);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(col, 45);  // on the message's last character
    EXPECT_EQ(r.ReadFile("memo.txt"), kMemo);
    r.pc().dos().SetFreeSpace(-1);
  });
  r.Type("q");  // any key goes back to the editor, and is dropped
  r.Type("y<Alt-X>");
  // A failed save is remembered: the exit code is 1 and the message is shown again at the end,
  // although the second save wrote everything.
  EXPECT_EQ(r.RunProgram({"memo.txt"}), 1);
  EXPECT_EQ(r.ReadFile("memo.txt"), "xy" + kMemo + "\x1A");
  EXPECT_EQ(r.Row(0), "Error while writing output to " + kMemoPath);
}

// A save that fails on the way out keeps the text and goes back to editing.
class FailedSaveOnLeaving : public ::testing::TestWithParam<const char*> {};

TEST_P(FailedSaveOnLeaving, KeepsTheTextAndResumes) {
  rig::Rig r;
  r.WriteFile("memo.txt", kMemo);
  r.Type("x");
  // The file turns read-only only after it has been opened, since a read-only file is already
  // refused at the start.
  r.Then([&] { MakeReadOnly(r, "memo.txt", true); });
  r.Type(GetParam());
  r.Then([&] {
    EXPECT_EQ(r.Row(0), "Unable to create output file " + kMemoPath);
    EXPECT_EQ(r.ReadFile("memo.txt"), kMemo);
  });
  // The k only answers the message and never reaches the text, while the y typed after it does.
  // That is why the file ends up with "xy" in front.
  r.Type("k");
  r.Type("y");
  r.Then([&] { MakeReadOnly(r, "memo.txt", false); });
  r.Type("<Alt-X>");
  EXPECT_EQ(r.RunProgram({"memo.txt"}), 1);
  EXPECT_EQ(r.ReadFile("memo.txt"), "xy" + kMemo + "\x1A");
  EXPECT_EQ(r.Row(0), "Unable to create output file " + kMemoPath);
}

INSTANTIATE_TEST_SUITE_P(LeavingKeys, FailedSaveOnLeaving, ::testing::Values("<Alt-X>", "^K^X", "<Esc>y"),
                         testnames::Printed());

TEST(Driver, LeavingWithoutSavingAfterAFailedSaveEndsWithCodeOne) {
  rig::Rig r;
  r.WriteFile("memo.txt", kMemo);
  r.Type("x");
  r.Then([&] { MakeReadOnly(r, "memo.txt", true); });
  r.Type("<Alt-X>");
  r.Type("k");
  r.Type("<Esc>");
  // The k has answered the message and Esc has brought up the save question, so n drops the
  // change. The earlier failure still decides the exit code and the last message.
  r.Type("n");
  EXPECT_EQ(r.RunProgram({"memo.txt"}), 1);
  EXPECT_EQ(r.ReadFile("memo.txt"), kMemo);
  EXPECT_EQ(r.Row(0), "Unable to create output file " + kMemoPath);
}

TEST(Driver, CtrlBreakEndsAtTheNextConsoleCallWithoutSaving) {
  struct Case {
    std::vector<std::string> groups;
    int code;
    size_t caret_col;  // where "^C" is written
    std::string file;  // afterwards
  };
  // A break takes effect only when the program next makes a console call. The save question is
  // such a call, so a changed text left with Esc ends with 255 and is not saved. An unchanged
  // text, or Alt-X, which saves without asking, gets out first and ends with 0.
  const Case cases[] = {
      // Noted in the editor, met by the question's clearing of its row.
      {{"x<Break><Esc>"}, 255, 0, kMemo},
      // Pressed while the question waits.
      {{"x<Esc>", "<Break>"}, 255, 20, kMemo},
      // No console read or write on the way out.
      {{"<Break><Esc>"}, 0, 0, kMemo},
      {{"x<Break><Alt-X>"}, 0, 0, "x" + kMemo + "\x1A"},
  };
  for (const Case& c : cases) {
    rig::Rig r;
    r.WriteFile("memo.txt", kMemo);
    for (const std::string& g : c.groups) r.Type(g);
    EXPECT_EQ(r.RunProgram({"memo.txt"}), c.code) << c.groups[0];
    EXPECT_EQ(r.ReadFile("memo.txt"), c.file);
    // Only a run that was broken off writes "^C", at the place where the cursor stood, and then
    // moves to the next row. For the other cases caret_col is not looked at.
    if (c.code == 255) {
      EXPECT_EQ(r.Row(0).substr(c.caret_col, 2), "^C") << c.groups[0];
      uint8_t row, col;
      r.pc().GetCursor(row, col);
      EXPECT_EQ(row, 1);
      EXPECT_EQ(col, 0);
    }
  }
}

}  // namespace

namespace {

const norvile::RunStart kUnix{true, true, 0};

// In Unix text mode the exit code says whether the text was saved in the
// end: a failed save that a later one makes good is no failure.
TEST(Driver, UnixTextModeEndsWithCodeZeroOnlyWhenTheTextIsSaved) {
  const struct {
    const char* what;
    std::vector<std::string> groups;  // a file made read-only before the second
    int code;
    std::string file;
  } cases[] = {
      {"SavedAfterAFailedSave", {"x", "<Alt-X>", "k<Alt-X>"}, 0, "xa\n"},
      {"LeftUnchanged", {"", "<Esc>"}, 0, "a\n"},
      {"LeftWithoutSaving", {"x", "<Esc>n"}, 1, "a\n"},
      {"ChangedAfterTheSave", {"x^J", "y<Esc>n"}, 1, "xa\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    rig::Rig r;
    r.WriteFile("notes", "a\n");
    r.Type(c.groups[0]);
    r.Then([&] { MakeReadOnly(r, "notes", c.groups[1] == "<Alt-X>"); });
    r.Type(c.groups[1]);
    if (c.groups.size() > 2) {
      r.Then([&] { MakeReadOnly(r, "notes", false); });
      r.Type(c.groups[2]);
    }
    EXPECT_EQ(r.RunProgram({"notes"}, kUnix), c.code);
    EXPECT_EQ(r.ReadFile("notes"), c.file);
    EXPECT_TRUE(norvile::ClosingNotes().empty());
  }
}

// Unix text mode starts with the setting that ^O^T gives: Tab types a TAB
// byte and the status line says "Tab".
TEST(Driver, UnixTextModeStartsWithTabTypingATab) {
  rig::Rig r;
  r.WriteFile("Makefile", "all:\n");
  r.Type("<Down><Tab>true");
  r.Then([&] { EXPECT_EQ(r.Row(0).substr(38, 3), "Tab"); });
  r.Type("^O^T<Alt-X>");
  EXPECT_EQ(r.RunProgram({"Makefile"}, kUnix), 0);
  EXPECT_EQ(r.ReadFile("Makefile"), "all:\n\ttrue\n");
}

}  // namespace
