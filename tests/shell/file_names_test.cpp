// Which file a name opens where names differ only in case: the spelling
// typed first, in every folder of the path, then any case; the same for
// block files.
#include <sys/stat.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "rig.h"

namespace {

struct NameCase {
  std::vector<std::string> files;  // each holds its own name as its text
  const char* typed;
  const char* opened;  // the file that gets the edit
};

void Prepare(rig::Rig& r, const NameCase& c) {
  for (const std::string& f : c.files) {
    const auto slash = f.rfind('/');
    if (slash != std::string::npos) std::filesystem::create_directories(r.WorkPath(f.substr(0, slash)));
    r.WriteFile(f, f + "\r\n");
  }
}

const NameCase kCases[] = {
    {{"notes.txt", "NOTES.TXT"}, "notes.txt", "notes.txt"},
    {{"notes.txt", "NOTES.TXT"}, "NOTES.TXT", "NOTES.TXT"},
    {{"Makefile", "makefile"}, "Makefile", "Makefile"},
    {{"Makefile", "makefile"}, "makefile", "makefile"},
    {{"Notes.txt"}, "notes.TXT", "Notes.txt"},
    {{"sub/a.txt", "SUB/a.txt", "Sub/a.txt"}, "Sub/a.txt", "Sub/a.txt"},
    {{"sub/a.txt", "SUB/a.txt"}, "SUB/a.txt", "SUB/a.txt"},
    {{"sub/a.txt", "sub/A.TXT"}, "sub/A.TXT", "sub/A.TXT"},
};

TEST(FileNames, TheTypedSpellingIsEditedFirst) {
  for (const NameCase& c : kCases) {
    SCOPED_TRACE(c.typed);
    rig::Rig r;
    Prepare(r, c);
    r.Type("x<Alt-X>");
    EXPECT_EQ(r.RunProgram({r.pc().dos().ToDosArgument(c.typed)}), 0) << r.Screen();
    for (const std::string& f : c.files)
      EXPECT_EQ(r.ReadFile(f), f == c.opened ? "x" + f + "\r\n\x1A" : f + "\r\n") << f;
  }
}

// ^K^R reads the block file of the spelling typed at its prompt.
TEST(FileNames, BlockFilesTheTypedSpellingFirst) {
  for (const NameCase& c : kCases) {
    SCOPED_TRACE(c.typed);
    rig::Rig r;
    Prepare(r, c);
    std::string typed = c.typed;
    for (char& ch : typed)
      if (ch == '/') ch = '\\';
    r.Type("^K^R" + typed + "<Enter><Alt-X>");
    EXPECT_EQ(r.RunProgram({r.pc().dos().ToDosArgument("memo.txt")}), 0) << r.Screen();
    EXPECT_EQ(r.ReadFile("memo.txt"), std::string(c.opened) + "\r\n\x1A");
  }
}

}  // namespace

namespace {

// Unix text mode takes any name the file system takes, existing or new,
// and shows it as the file system has it.
TEST(FileNames, UnixTextModeTakesAnyName) {
  const std::string deep = std::string(120, 'd') + "/" + std::string(120, 'e') + "/" + std::string(30, 'f');
  const struct {
    const char* what;
    std::string name;  // in the work folder
    bool exists;
  } cases[] = {
      {"Blanks", "mail drafts/msg 1.txt", true},    {"StopCharacters", "a+b,c=d[e];f.txt", true},
      {"Backslash", "back\\slash", true},           {"NewWithBlanks", "mail drafts/new one.txt", false},
      {"LongerThan255", deep + "/notes.txt", true}, {"SameNameInAnotherCase", "Notes", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    rig::Rig r;
    const auto slash = c.name.rfind('/');
    if (slash != std::string::npos) std::filesystem::create_directories(r.WorkPath(c.name.substr(0, slash)));
    if (std::string(c.what) == "SameNameInAnotherCase") r.WriteFile("notes", "other\n");
    if (c.exists) r.WriteFile(c.name, "text\n");
    // (A backslash in a name separates on the status line, which shows the
    // name's last part; messages show the whole path.)
    std::string base = c.name.substr(slash == std::string::npos ? 0 : slash + 1);
    base = base.substr(base.rfind('\\') == std::string::npos ? 0 : base.rfind('\\') + 1);
    r.Type("x");
    r.Then([&] { EXPECT_EQ(r.Row(0).substr(42, base.size() < 30 ? base.size() : 30), base.substr(0, 30)); });
    r.Type("<Alt-X>");
    EXPECT_EQ(r.RunProgram({r.pc().dos().ExactDosName(c.name)}, {true, true, 0}), 0) << r.Screen();
    EXPECT_EQ(r.ReadFile(c.name), c.exists ? "xtext\n" : "x\n");
  }
}

TEST(FileNames, UnixTextModeMessagesShowTheUnixPath) {
  rig::Rig r;
  std::filesystem::create_directories(r.WorkPath("ro dir"));
  r.WriteFile("ro dir/a b", "text\n");
  r.Type("x");
  r.Then([&] { chmod(r.WorkPath("ro dir/a b").c_str(), 0444); });
  r.Type("<Alt-X>");
  r.Then([&] { EXPECT_EQ(r.Row(0), "Unable to create output file " + r.WorkPath("ro dir/a b")); });
  r.Type("k<Esc>n");
  EXPECT_EQ(r.RunProgram({r.pc().dos().ExactDosName("ro dir/a b")}, {true, true, 0}), 1);
}

}  // namespace
