// Writing the block to a file, reading a file in as the block, and
// printing: the bytes, the questions and messages, and the failures.
#include <gtest/gtest.h>

#include <filesystem>

#include "editor/interface/operations.h"
#include "keys.h"
#include "platform/charset.h"

namespace {

// o0 n1 e2 " "3 t4 w5 o6 CR7 LF8 t9 ... e13 CR14 LF15 f16 o17 u18 r19 CR20
const std::string kText = "one two\r\nthree\r\nfour\r\n";
// "two\r\nthree": 10 bytes.
const std::string kMarkTen = Right(4) + "^K^B<Down><End>^K^K";

TEST(WriteBlock, TenByteBlockGivesElevenBytes) {
  EditorFixture f(kText);
  ASSERT_EQ(f.Edit(kMarkTen + "^K^Wpart.txt<Enter><Esc>"), 1);
  EXPECT_EQ(f.rig.ReadFile("part.txt"), "two\r\nthree\x1A");
  EXPECT_EQ(f.Text(), kText);
  EXPECT_FALSE(norvile::TextModified(f.desc));
}

// Keys that must neither write nor show a message: ^K^W with a hidden,
// empty or reversed block (no prompt either), and names that are empty or
// that the completion refuses.
class WriteNothing : public ::testing::TestWithParam<std::string> {};

TEST_P(WriteNothing, NoFileAndNoText) {
  EditorFixture f(kText);
  f.rig.Type(GetParam());
  f.rig.Then([&] {
    EXPECT_EQ(f.Row(0).find("Write block"), std::string::npos);
    EXPECT_EQ(f.Row(0).find("Press"), std::string::npos);
  });
  ASSERT_EQ(f.Edit("<Esc>"), 1);
  EXPECT_TRUE(std::filesystem::is_empty(f.rig.WorkPath("")));
  EXPECT_EQ(f.Text(), kText);
}

constexpr const char* kWriteNothingNames[] = {"HiddenBlock",    "EmptyBlock",     "ReversedBlock",
                                              "BlankInTheName", "CommaInTheName", "NoName"};

INSTANTIATE_TEST_SUITE_P(Cases, WriteNothing,
                         ::testing::Values(kMarkTen + "^K^H^K^W", Right(4) + "^K^B^K^K^K^W",
                                           Right(4) + "^K^K<Right>^K^B^K^W", kMarkTen + "^K^Wa b<Enter>",
                                           kMarkTen + "^K^Wa,b<Enter>", kMarkTen + "^K^W<Enter>"),
                         [](const auto& param_info) { return std::string(kWriteNothingNames[param_info.index]); });

TEST(WriteBlock, OverwriteQuestionNThenY) {
  EditorFixture f(kText);
  f.rig.WriteFile("old.txt", "old");
  f.rig.Type(kMarkTen + "^K^Wold.txt<Enter>");
  f.rig.Then([&] { EXPECT_EQ(f.Row(0), "Overwrite old C:\\WORK\\OLD.TXT (Y/N)?"); });
  f.rig.Type("n");
  f.rig.Then([&] {
    EXPECT_EQ(f.Row(0), "Write block to file: old.txt");  // the name is offered again
    EXPECT_EQ(f.rig.ReadFile("old.txt"), "old");
  });
  ASSERT_EQ(f.Edit("<Enter>y<Esc>"), 1);
  EXPECT_EQ(f.rig.ReadFile("old.txt"), "two\r\nthree\x1A");
}

TEST(WriteBlock, UnableToCreateAsksForTheNameAgain) {
  EditorFixture f(kText);
  f.rig.Type(kMarkTen + "^K^W\\nowhere\\x.txt<Enter>");
  f.rig.Then([&] { EXPECT_EQ(f.Row(0), "Unable to create C:\\NOWHERE\\X.TXT. Press <ESC>"); });
  ASSERT_EQ(f.Edit("<Esc>y.txt<Enter><Esc>"), 1);
  EXPECT_EQ(f.rig.ReadFile("y.txt"), "two\r\nthree\x1A");
}

// A write that stops part-way: "Disk full"; a new name leaves no file, an
// old file keeps what it held, and the text (with the byte behind the
// block) is as it was.
class FailedWrite : public ::testing::TestWithParam<bool> {};

TEST_P(FailedWrite, KeepsOldFileAndText) {
  const bool existed = GetParam();
  EditorFixture f(kText);
  if (existed) f.rig.WriteFile("out.txt", "keep me");
  f.rig.pc().dos().SetFreeSpace(4);
  f.rig.Type(kMarkTen + "^K^Wout.txt<Enter>" + (existed ? "y" : ""));
  f.rig.Then([&] { EXPECT_EQ(f.Row(0), "Disk full. Press <ESC>"); });
  ASSERT_EQ(f.Edit("<Esc><Esc>"), 1);
  if (existed) {
    EXPECT_EQ(f.rig.ReadFile("out.txt"), "keep me");
  } else {
    EXPECT_FALSE(f.rig.Exists("out.txt"));
  }
  EXPECT_EQ(f.Text(), kText);
  EXPECT_EQ(f.rig.pc().dos().OpenHandleCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(NewAndOld, FailedWrite, ::testing::Bool(),
                         [](const auto& param_info) { return param_info.param ? "OverAnOldFile" : "ANewFile"; });

TEST(WriteBlock, FailedCloseIsDiskFullToo) {
  EditorFixture f(kText);
  f.rig.pc().dos().SetCloseFails(true);
  f.rig.Type(kMarkTen + "^K^Wout.txt<Enter>");
  f.rig.Then([&] { EXPECT_EQ(f.Row(0), "Disk full. Press <ESC>"); });
  ASSERT_EQ(f.Edit("<Esc><Esc>"), 1);
  EXPECT_FALSE(f.rig.Exists("out.txt"));
}

struct ReadCase {
  const char* name;
  std::string file;
  std::string keys;  // before ^K^R
  std::string text;
  int begin, end;
};
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class ReadBlock : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadBlock, InsertsAndShowsTheBlock) {
  const ReadCase& c = GetParam();
  EditorFixture f(kText);
  f.rig.WriteFile("in.txt", c.file);
  ASSERT_EQ(f.Edit(c.keys + "^K^Rin.txt<Enter><Esc>"), 1);
  EXPECT_EQ(f.Text(), c.text);
  EXPECT_EQ(f.desc.d.BlockBegin, c.begin);
  EXPECT_EQ(f.desc.d.BlockEnd, c.end);
  EXPECT_EQ(f.desc.d.CursorOffset, c.begin);
  EXPECT_TRUE(BlockShown(f));
  EXPECT_TRUE(norvile::TextModified(f.desc));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadBlock,
    ::testing::Values(ReadCase{"Lines", "ab\r\ncd\r\n", Right(4), "one ab\r\ncd\r\ntwo\r\nthree\r\nfour\r\n", 4, 12},
                      ReadCase{"StopsAtCtrlZ",
                               "abc\x1A"
                               "def",
                               Right(4), "one abctwo\r\nthree\r\nfour\r\n", 4, 7},
                      ReadCase{"EmptyFileIsAnEmptyBlock", "", Right(4), kText, 4, 4},
                      ReadCase{"BeyondLineEndAfterBlanks", "xy", "<Down><End><Right><Right>",
                               "one two\r\nthree  xy\r\nfour\r\n", 16, 18},
                      // Read in also inside a shown block, which it replaces as the block.
                      ReadCase{"InsideABlock", "xy", Right(2) + "^K^B" + Right(3) + "^K^K<Left>",
                               "one xytwo\r\nthree\r\nfour\r\n", 4, 6}),
    ByName());

TEST(ReadBlock, PositionsBehindMoveOnByWhatWasRead) {
  EditorFixture f(kText);
  f.rig.WriteFile("in.txt",
                  "abc\x1A"
                  "more that is cut");
  ASSERT_EQ(f.Edit("<Down>^K1<Up>^K0" + Right(4) + "^K2^K^Rin.txt<Enter><Esc>"), 1);
  const norvile::Engine& e = f.engine();
  EXPECT_EQ(e.Marker[0] - e.TextBase(), 0);
  EXPECT_EQ(e.Marker[2] - e.TextBase(), 4);  // at the insertion: stays before it
  EXPECT_EQ(e.Marker[1] - e.TextBase(), 12);
}

struct MissingCase {
  const char* name;
  std::string typed;
  std::string shown;
};
void PrintTo(const MissingCase& c, std::ostream* os) { *os << c.name; }

class ReadMissing : public ::testing::TestWithParam<MissingCase> {};

TEST_P(ReadMissing, NotFoundThenTheNameAgain) {
  EditorFixture f(kText);
  f.rig.WriteFile("there.txt", "x");
  f.rig.Type("^K^R" + GetParam().typed + "<Enter>");
  f.rig.Then([&] { EXPECT_EQ(f.Row(0), "File " + GetParam().shown + " not found. Press <ESC>"); });
  f.rig.Type("<Esc>");
  std::string prompt = "Read block from file: " + GetParam().typed;
  while (prompt.back() == ' ') prompt.pop_back();
  f.rig.Then([&] { EXPECT_EQ(f.Row(0), prompt); });
  ASSERT_EQ(f.Edit("there.txt<Enter><Esc>"), 1);
  EXPECT_EQ(f.Text(), "x" + kText);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadMissing,
                         ::testing::Values(MissingCase{"Named", "nope", "C:\\WORK\\NOPE"},
                                           MissingCase{"Empty", "", "C:\\WORK\\"}),
                         ByName());

TEST(ReadBlock, RefusedNameEndsSilently) {
  EditorFixture f(kText);
  f.rig.WriteFile("a", "x");
  f.rig.Type("^K^Ra b<Enter>");
  f.rig.Then([&] { EXPECT_EQ(f.Row(0).find("not found"), std::string::npos); });
  ASSERT_EQ(f.Edit("<Esc>"), 1);
  EXPECT_EQ(f.Text(), kText);
}

// The text may grow by all free space but 500 bytes, less one: a file of
// that length or longer is refused, and so is any file when the room is gone.
class ReadTooLong : public ::testing::TestWithParam<int> {};

TEST_P(ReadTooLong, OutOfSpaceLeavesTheText) {
  const int extra = GetParam();
  // While editing the text ends 23 bytes in; 600 bytes are free, room 100.
  EditorFixture f(kText, pc::Adapter::kEga, 3, static_cast<uint16_t>(norvile::kTextBase + 624));
  f.rig.WriteFile("big.txt", std::string(static_cast<size_t>(100 + extra), 'x'));
  f.rig.Type("^K^Rbig.txt<Enter>");
  f.rig.Then([&] { EXPECT_EQ(f.Row(0), "ERROR: Out of space. Press <ESC>"); });
  ASSERT_EQ(f.Edit("<Esc><Esc>"), 1);
  EXPECT_EQ(f.Text(), kText);
  EXPECT_TRUE(norvile::TextModified(f.desc));
  EXPECT_EQ(f.rig.pc().dos().OpenHandleCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Lengths, ReadTooLong, ::testing::Values(0, 1, 5000),
                         [](const auto& param_info) { return "RoomPlus" + std::to_string(param_info.param); });

TEST(ReadBlock, OneByteLessThanTheRoomFits) {
  EditorFixture f(kText, pc::Adapter::kEga, 3, static_cast<uint16_t>(norvile::kTextBase + 624));
  f.rig.WriteFile("big.txt", std::string(99, 'x'));
  ASSERT_EQ(f.Edit("^K^Rbig.txt<Enter><Esc>"), 1);
  EXPECT_EQ(f.Text(), std::string(99, 'x') + kText);
}

TEST(ReadBlock, NoRoomAtAll) {
  // 400 bytes free: less than the margin.
  EditorFixture f(kText, pc::Adapter::kEga, 3, static_cast<uint16_t>(norvile::kTextBase + 424));
  f.rig.WriteFile("in.txt", "x");
  f.rig.Type("^K^Rin.txt<Enter>");
  f.rig.Then([&] { EXPECT_EQ(f.Row(0), "ERROR: Out of space. Press <ESC>"); });
  ASSERT_EQ(f.Edit("<Esc><Esc>"), 1);
  EXPECT_EQ(f.Text(), kText);
  EXPECT_EQ(f.rig.pc().dos().OpenHandleCount(), 0);
}

TEST(BlockFiles, WrittenBlockReadBackElsewhere) {
  EditorFixture f(kText);
  ASSERT_EQ(f.Edit(kMarkTen + "^K^Wpart<Enter>^Q^C^K^R<Enter><Esc>"), 1);
  EXPECT_EQ(f.rig.ReadFile("part"), "two\r\nthree\x1A");
  EXPECT_EQ(f.Text(), kText + "two\r\nthree");
  EXPECT_EQ(f.desc.d.BlockBegin, 22);
  EXPECT_EQ(f.desc.d.BlockEnd, 32);
}

// Printing: the host's idle procedure, called at each look at the keyboard,
// puts a key in when the given number of bytes has been printed.
EditorFixture* printing = nullptr;
size_t stop_after = 0;
uint16_t stop_key = 0;
std::string status_while_printing;

void PressKeyWhilePrinting(uint16_t, uint16_t) {
  if (stop_key && printing->rig.fe().printed.size() == stop_after) {
    status_while_printing = printing->Row(0);
    printing->rig.pc().PushKey(stop_key);
    stop_key = 0;
  }
}

struct PrintCase {
  const char* name;
  std::string keys;  // before ^K^P
  uint16_t key;      // pressed after three bytes; 0 none
  std::string printed;
  bool shown;
};
void PrintTo(const PrintCase& c, std::ostream* os) { *os << c.name; }

class Print : public ::testing::TestWithParam<PrintCase> {};

TEST_P(Print, SendsTheBytes) {
  const PrintCase& c = GetParam();
  EditorFixture f("ab\r\ncdef");
  printing = &f;
  stop_after = 3;
  stop_key = c.key;
  status_while_printing.clear();
  f.desc.d.IdleFunc = PressKeyWhilePrinting;
  // Esc comes later: a key typed ahead would stop printing at once.
  f.rig.Type(c.keys + "^K^P");
  ASSERT_EQ(f.Edit("<Esc>"), 1);
  EXPECT_EQ(f.rig.fe().printed, c.printed);
  EXPECT_EQ(f.rig.fe().print_jobs, 1);
  if (c.key) {
    EXPECT_EQ(status_while_printing, "Printing");
  }
  // The key that stopped printing did nothing else.
  EXPECT_EQ(f.Text(), "ab\r\ncdef");
  EXPECT_EQ(BlockShown(f), c.shown);
  printing = nullptr;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Print,
    ::testing::Values(
        // The whole text: its closing line's CR, not the LF behind it.
        PrintCase{"WholeText", "", 0, "ab\r\ncdef\r", false},
        PrintCase{"Block", "<Right>^K^B<Down>^K^K", 0, "b\r\nc", true},
        PrintCase{"HiddenBlockPrintsTheText", "<Right>^K^B<Down>^K^K^K^H", 0, "ab\r\ncdef\r", false},
        PrintCase{"StoppedByAKey", "", 'x', "ab\r", false},
        // F7 would mark the block; its scan code would type an "A".
        PrintCase{"StoppedByAnExtendedKey", "", 0x4100, "ab\r", false}),
    ByName());

// Block-file names with characters beyond ASCII are given to the file
// system in the locale's characters; a name that the locale cannot spell
// is refused like any name that cannot be used.
TEST(BlockFiles, NamesAreInTheLocalesCharacters) {
  EditorFixture f(kText);
  f.rig.WriteFile("r\xC3\xA9sum\xC3\xA9.txt", "CV ");
  ASSERT_EQ(f.Edit(kMarkTen + "^K^Wcaf<x82>.txt<Enter>^Q^R^K^Rr<x82>sum<x82>.txt<Enter><Esc>"), 1);
  EXPECT_EQ(f.Text(), "CV " + kText);
  EXPECT_EQ(f.rig.ReadFile("caf\xC3\xA9.txt"), "two\r\nthree\x1A");
  EXPECT_FALSE(f.rig.Exists("caf\x82.txt"));
}

TEST(BlockFiles, ANameTheLocaleCannotSpellIsRefused) {
  pc::SetCharset(pc::Charset::Named("ISO-8859-1"));
  EditorFixture f(kText);
  f.rig.Type(kMarkTen + "^K^W<xE4>.txt<Enter>");
  f.rig.Then([&] { EXPECT_EQ(f.Row(0), "Unable to create C:\\WORK\\\xE4.TXT. Press <ESC>"); });
  f.rig.Type("<Esc>^U<Esc>^K^R<xE4>.txt<Enter>");
  f.rig.Then([&] { EXPECT_EQ(f.Row(0), "File C:\\WORK\\\xE4.TXT not found. Press <ESC>"); });
  const int code = f.Edit("<Esc>^U<Esc><Esc>");
  pc::SetCharset(pc::Charset());
  EXPECT_EQ(code, 1);
  EXPECT_TRUE(std::filesystem::is_empty(f.rig.WorkPath("")));
}

}  // namespace
