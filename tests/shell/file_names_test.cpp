// Which file a name opens where names differ only in case: the spelling
// typed first, in every folder of the path, then any case; the same for
// block files.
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
