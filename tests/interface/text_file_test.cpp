// Loading and saving the edited file: the ^Z rules, the size limit, the
// result codes, and that a failed save leaves the old file alone.
#include <sys/stat.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "case_names.h"
#include "editor/interface/operations.h"
#include "editor/interface/text_file.h"
#include "engine/fixture.h"

namespace {

// A byte string of n bytes with ^Z at the given distances from its end.
std::string WithCtrlZ(size_t n, std::initializer_list<size_t> from_end) {
  std::string s(n, 'a');
  // Distances count back from the end, so 1 is the last byte and each must lie between 1 and n.
  // With n = 1000, a distance of 100 sets byte 900, which leaves 900 bytes before the ^Z.
  for (size_t d : from_end) s[n - d] = '\x1A';
  return s;
}

// A file's content with the result code and text length that loading must give: code 0 for a
// loaded file, 2 for one that is too large.
struct LoadCase {
  const char* what;
  std::string file;
  uint16_t code;
  size_t text_length;  // the text is the file's first bytes
};

void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.what; }

class Loading : public ::testing::TestWithParam<LoadCase> {};

TEST_P(Loading, CutsAtCtrlZNearTheEndAndKeepsTheLimit) {
  EditorFixture f;
  const LoadCase& c = GetParam();
  f.rig.WriteFile("memo.txt", c.file);
  // No case expects 99, so a load that never sets the code fails the test.
  uint16_t code = 99;
  norvile::LoadText(f.desc, "memo.txt", code);
  EXPECT_EQ(code, c.code);
  EXPECT_EQ(f.desc.d.TextEnd, c.text_length);
  EXPECT_EQ(f.Text(), c.file.substr(0, c.text_length));
  // The text is followed by a zero byte, also when it is empty or of full length.
  EXPECT_EQ(f.desc.d.TextSeg[f.desc.d.TextBase + f.desc.d.TextEnd], 0);
  EXPECT_STREQ(f.desc.d.FileNamePtr, "C:\\WORK\\MEMO.TXT");
}

// A ^Z ends the text only within the last 512 bytes: at distance 512 of 1000 it cuts to 488, at
// distance 600 it is plain text. Of two in that range the first counts. The size limit applies
// after the cut, so 59411 bytes ending in ^Z load as 59410, while 59411 without one give code 2
// and an empty text.
INSTANTIATE_TEST_SUITE_P(
    Files, Loading,
    ::testing::Values(LoadCase{"Empty", "", 0, 0}, LoadCase{"CtrlZAfterLastLine", "abc\r\n\x1A", 0, 5},
                      LoadCase{"CtrlZFarFromTheEndIsText", WithCtrlZ(1000, {600}), 0, 1000},
                      LoadCase{"CtrlZNearTheEndEndsTheText", WithCtrlZ(1000, {100}), 0, 900},
                      LoadCase{"CtrlZAtTheEdgeOfTheLast512", WithCtrlZ(1000, {512}), 0, 488},
                      LoadCase{"FirstOfTwoCtrlZ", WithCtrlZ(1000, {300, 200}), 0, 700},
                      LoadCase{"CtrlZInAShortFile",
                               "ab\x1A"
                               "cd",
                               0, 2},
                      LoadCase{"FullSize", std::string(59410, 'a'), 0, 59410},
                      LoadCase{"OneByteTooMany", std::string(59411, 'a'), 2, 0},
                      // A full text saved with its ^Z loads again.
                      LoadCase{"FullSizeSavedWithCtrlZ", std::string(59410, 'a') + "\x1A", 0, 59410},
                      LoadCase{"LargerFileEndingInCtrlZ", std::string(60000, 'a') + "\x1A", 2, 0}),
    [](const auto& param_info) { return std::string(param_info.param.what); });

TEST(LoadText, MissingFileGivesCodeOneWithTheNameStored) {
  // Starts with a text in the buffer, so that the zero TextEnd below shows that the load emptied
  // it.
  EditorFixture f("old text");
  uint16_t code = 99;
  norvile::LoadText(f.desc, "sub\\new.txt", code);
  EXPECT_EQ(code, 1);
  EXPECT_EQ(f.desc.d.TextEnd, 0);
  EXPECT_EQ(norvile::EditorFileName(f.desc), "C:\\WORK\\SUB\\NEW.TXT");
}

TEST(LoadText, StoresAFullPathOf255Characters) {
  EditorFixture f;
  // "C:\WORK\" takes 8 characters, so 247 more make a path of exactly 255. The file need not
  // exist: code 1 still comes with the name stored.
  const std::string name(255 - 8, 'n');
  uint16_t code;
  norvile::LoadText(f.desc, name, code);
  EXPECT_EQ(code, 1);
  EXPECT_EQ(norvile::EditorFileName(f.desc), "C:\\WORK\\" + std::string(name.size(), 'N'));
}

// Loads the file, edits it with the keys and saves it.
struct SaveRun {
  EditorFixture f;
  uint16_t code = 99;

  // The checks here are EXPECT because GoogleTest's ASSERT macros return from the function, which
  // a constructor does not allow. A failed load is thus reported, but the edit still runs.
  SaveRun(const std::string& file, const std::string& keys, const std::string& name = "memo.txt") {
    f.rig.WriteFile(name, file);
    norvile::LoadText(f.desc, name, code);
    EXPECT_EQ(code, 0);
    // The load and the reset set the text end and the block, so both come before the edit.
    norvile::ResetEditor(f.desc);
    EXPECT_EQ(f.Edit(keys + "<Esc>"), 1);
  }
  // Saves to the name stored in the descriptor and returns the new code, which also replaces the
  // one left by the load.
  uint16_t Save(bool backup = false) {
    norvile::SaveText(f.desc, backup, code);
    return code;
  }
};

// A ^Z in the loaded file is cut off by the load and the save adds one, so "abc\r\n" with its ^Z
// comes back unchanged and does not gain a second.
TEST(SaveText, WritesTheTextAndOneCtrlZ) {
  const struct {
    std::string file, keys, saved;
  } cases[] = {
      {"", "", "\x1A"},
      {"abc", "", "abc\x1A"},  // the last line keeps its missing CR LF
      {"abc\r\n\x1A", "", "abc\r\n\x1A"},
      {"one\r\ntwo", "<Down>x", "one\r\nxtwo\x1A"},
  };
  for (const auto& c : cases) {
    SaveRun run(c.file, c.keys);
    EXPECT_EQ(run.Save(), 0) << c.file;
    EXPECT_EQ(run.f.rig.ReadFile("memo.txt"), c.saved);
    // In the last case the typed x had modified the text, and the successful save must clear that
    // state.
    EXPECT_FALSE(norvile::TextModified(run.f.desc));
  }
}

// One way for a save to fail: prepare sets up the fault and code is the result the save must then
// give.
struct SaveFailure {
  const char* what;
  std::function<void(rig::Rig&)> prepare;
  uint16_t code;
};

void PrintTo(const SaveFailure& c, std::ostream* os) { *os << c.what; }

class FailedSaves : public ::testing::TestWithParam<SaveFailure> {};

TEST_P(FailedSaves, LeaveTheOldFileAndTheModifiedFlag) {
  std::string old;
  // 50 lines of 62 bytes make 3100, well over the 1000 bytes free in DiskFullPartWay, so the space
  // runs out in the middle of the text and not at its start.
  for (int i = 0; i < 50; ++i) old += std::string(60, 'o') + "\r\n";
  SaveRun run(old, "new text");
  ASSERT_TRUE(norvile::TextModified(run.f.desc));
  // The fault is set up only after the load and the edit, so the save is the first step to meet
  // it.
  GetParam().prepare(run.f.rig);
  EXPECT_EQ(run.Save(), GetParam().code);
  EXPECT_EQ(run.f.rig.ReadFile("memo.txt"), old);
  // The text must still count as unsaved, or the host could not tell that the changes are not on
  // disk.
  EXPECT_TRUE(norvile::TextModified(run.f.desc));
  // Nothing of the attempt is left beside the file.
  size_t entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(run.f.rig.WorkPath(""))) {
    (void)e;
    ++entries;
  }
  // The one entry is memo.txt itself; a partly written or temporary file left behind would make it
  // two.
  EXPECT_EQ(entries, 1u);
}

// Code 1 stands for a file that may not be written, 2 for a full disk, whether at once or part
// way, and 3 for a failing close.
INSTANTIATE_TEST_SUITE_P(
    Codes, FailedSaves,
    ::testing::Values(SaveFailure{"ReadOnlyFile", [](rig::Rig& r) { chmod(r.WorkPath("memo.txt").c_str(), 0444); }, 1},
                      SaveFailure{"DiskFullPartWay", [](rig::Rig& r) { r.pc().dos().SetFreeSpace(1000); }, 2},
                      SaveFailure{"DiskFullAtOnce", [](rig::Rig& r) { r.pc().dos().SetFreeSpace(0); }, 2},
                      SaveFailure{"CloseFails", [](rig::Rig& r) { r.pc().dos().SetCloseFails(true); }, 3}),
    [](const auto& param_info) { return std::string(param_info.param.what); });

TEST(SaveText, NoFolderGivesCodeOne) {
  SaveRun run("abc", "x");
  // The name is changed directly in the descriptor after the load, so only the save meets the
  // missing folder.
  std::strcpy(run.f.desc.d.FileNamePtr, "C:\\WORK\\NODIR\\MEMO.TXT");
  EXPECT_EQ(run.Save(), 1);
  EXPECT_TRUE(norvile::TextModified(run.f.desc));
}

TEST(SaveText, BackupReplacesTheOlderBackup) {
  // The name is in upper case here so that the files read back below have the same spelling as the
  // names the save uses.
  SaveRun run("current", "new ", "MEMO.TXT");
  run.f.rig.WriteFile("MEMO.BAK", "older");
  EXPECT_EQ(run.Save(true), 0);
  // The backup is the old file just as it was, without an added ^Z; the older backup's content is
  // gone.
  EXPECT_EQ(run.f.rig.ReadFile("MEMO.BAK"), "current");
  EXPECT_EQ(run.f.rig.ReadFile("MEMO.TXT"), "new current\x1A");
}

struct BackupCase {
  const char* file;    // below the work folder
  const char* backup;  // what it is renamed to
};

void PrintTo(const BackupCase& c, std::ostream* os) { *os << c.file; }

class Backups : public ::testing::TestWithParam<BackupCase> {};

TEST_P(Backups, ReplaceOrAddTheExtension) {
  EditorFixture f;
  std::filesystem::create_directory(f.rig.WorkPath("MEMO.DIR"));
  f.rig.WriteFile(GetParam().file, "text");
  std::string name = std::string("C:\\WORK\\") + GetParam().file;
  // The case names use the host's slash for the rig's file calls, while MakeBackup takes a DOS
  // path with backslashes.
  for (char& c : name)
    if (c == '/') c = '\\';
  norvile::MakeBackup(name);
  // The file is renamed, not copied, so nothing remains under the old name.
  EXPECT_FALSE(f.rig.Exists(GetParam().file));
  EXPECT_EQ(f.rig.ReadFile(GetParam().backup), "text");
}

// Only a dot after the last backslash starts an extension: in MEMO.DIR/MEMO the folder's dot is
// left alone and .BAK is added to the file name. A bare dot at the end counts as an empty
// extension and is replaced.
INSTANTIATE_TEST_SUITE_P(Examples, Backups,
                         ::testing::Values(BackupCase{"MEMO.TXT", "MEMO.BAK"},
                                           BackupCase{"MEMO.DIR/MEMO", "MEMO.DIR/MEMO.BAK"},
                                           BackupCase{"MEMO.", "MEMO.BAK"}, BackupCase{"MEMO", "MEMO.BAK"}),
                         testnames::Spelled());

// With no file to rename, the older backup must survive, so it may not be removed before the file
// is known to exist.
TEST(MakeBackup, MissingFileDoesNothing) {
  EditorFixture f;
  f.rig.WriteFile("MEMO.BAK", "older");
  norvile::MakeBackup("C:\\WORK\\MEMO.TXT");
  EXPECT_EQ(f.rig.ReadFile("MEMO.BAK"), "older");
}

}  // namespace
