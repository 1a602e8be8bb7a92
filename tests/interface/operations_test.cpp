// The positioned string write and file-name completion as the host calls
// them.
#include <gtest/gtest.h>

#include "case_names.h"
#include "editor/interface/operations.h"
#include "engine/fixture.h"

namespace {

struct Cell {
  int row, col;
  char ch;
  uint8_t attr;
};

struct WriteCase {
  const char* what;
  int row, col;
  std::string text;
  std::vector<Cell> cells;  // every cell written; all others stay untouched
};

// GoogleTest calls this to print the parameter, so a failing case shows its name and not the raw
// text with its control bytes.
void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.what; }

class WriteAtCases : public ::testing::TestWithParam<WriteCase> {};

TEST_P(WriteAtCases, FillCellsFromThePosition) {
  EditorFixture f;
  // The colour set: normal 0Eh, highlight 06h, block 03h, error 1Eh.
  std::vector<uint16_t> before(25 * 80);
  // Snapshot of the whole screen before the write, character and attribute together. Index i
  // stands for row i / 80 and column i % 80, so 485 is row 6, column 5.
  for (int i = 0; i < 25 * 80; ++i) before[i] = f.rig.pc().Cell(i / 80, i % 80);
  const WriteCase& c = GetParam();
  norvile::WriteAt(c.row, c.col, c.text);
  for (const Cell& cell : c.cells) {
    EXPECT_EQ(f.rig.pc().CharAt(cell.row, cell.col), static_cast<uint8_t>(cell.ch)) << cell.row << "," << cell.col;
    EXPECT_EQ(f.Attr(cell.row, cell.col), cell.attr) << cell.row << "," << cell.col;
    // The cell has been checked, so its new value goes into the snapshot. The loop below then
    // fails only for cells that changed without being listed in the case.
    before[cell.row * 80 + cell.col] = f.rig.pc().Cell(cell.row, cell.col);
  }
  for (int i = 0; i < 25 * 80; ++i) ASSERT_EQ(f.rig.pc().Cell(i / 80, i % 80), before[i]) << i / 80 << "," << i % 80;
}

// Lists the cells that s fills from the given position, going on at column 0 of the next row after
// column 79. "12:05 am" from column 76 gives "12:0" in row 0 and "5 am" in row 1. Nothing stops at
// row 24, so a case must end on the screen.
std::vector<Cell> Run(int row, int col, const std::string& s, uint8_t attr) {
  std::vector<Cell> cells;
  for (char ch : s) {
    cells.push_back({row, col, ch, attr});
    if (++col == 80) col = 0, ++row;
  }
  return cells;
}

std::vector<Cell> Join(std::vector<Cell> a, const std::vector<Cell>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// FFh and a number from 2 to 4 select an attribute and take up no cell. An unknown number is
// skipped with its FFh and leaves the attribute as it was, so "b" after FFh 05h is still 06h. The
// literals are split because \x takes in every hex digit that follows. Texts with a zero inside
// need an explicit length, or std::string would stop at the zero.
INSTANTIATE_TEST_SUITE_P(
    Texts, WriteAtCases,
    ::testing::Values(WriteCase{"ClockColumns", 0, 72,
                                "\xFF\x04"
                                "12:05 am",
                                Run(0, 72, "12:05 am", 0x1E)},
                      WriteCase{"WrapsIntoTheNextRow", 0, 76,
                                "\xFF\x04"
                                "12:05 am",
                                Run(0, 76, "12:05 am", 0x1E)},
                      WriteCase{"Empty", 3, 3, "", {}},
                      WriteCase{"SwitchesMidText", 5, 0,
                                "ab\xFF\x02"
                                "cd\xFF\x03"
                                "e",
                                Join(Join(Run(5, 0, "ab", 0x0E), Run(5, 2, "cd", 0x06)), Run(5, 4, "e", 0x03))},
                      WriteCase{"FFThenZeroEnds", 6, 0,
                                std::string("ab\xFF\x00"
                                            "cd",
                                            6),
                                Run(6, 0, "ab", 0x0E)},
                      WriteCase{"UnknownAttributeNumberIgnored", 7, 0,
                                "\xFF\x02"
                                "a\xFF\x05"
                                "b\xFF\xFE"
                                "c",
                                Run(7, 0, "abc", 0x06)},
                      WriteCase{"ZeroEndsTheText", 8, 0, std::string("ab\0cd", 5), Run(8, 0, "ab", 0x0E)}),
    [](const auto& param_info) { return std::string(param_info.param.what); });

struct NameCase {
  const char* typed;
  const char* full;
  bool ran_to_end;
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.typed; }

class FullFileNames : public ::testing::TestWithParam<NameCase> {};

// The rig's current directory is C:\work.
TEST_P(FullFileNames, CompleteDriveAndDirectoryInUpperCase) {
  // Not named again, but it must exist during the calls: its rig supplies the current drive and
  // directory that complete the names.
  EditorFixture f;
  EXPECT_EQ(norvile::FullFileName(GetParam().typed), GetParam().full);
  EXPECT_EQ(norvile::FullFileNameRanToEnd(GetParam().typed), GetParam().ran_to_end);
}

// A drive without a backslash takes the current directory, as "c:memo" shows; a leading backslash
// takes only the current drive. ".." is kept, not resolved. A space or semicolon ends the name,
// and ran_to_end is then false.
INSTANTIATE_TEST_SUITE_P(
    Examples, FullFileNames,
    ::testing::Values(NameCase{"memo.txt", "C:\\WORK\\MEMO.TXT", true}, NameCase{"\\notes\\a", "C:\\NOTES\\A", true},
                      NameCase{"a:x.y", "A:\\X.Y", true}, NameCase{"c:memo", "C:\\WORK\\MEMO", true},
                      NameCase{"sub\\..\\m.txt", "C:\\WORK\\SUB\\..\\M.TXT", true},
                      NameCase{"memo txt", "C:\\WORK\\MEMO", false}, NameCase{"a;b", "C:\\WORK\\A", false}),
    testnames::Spelled());

TEST(FullFileName, HoldsPathsOfUpTo255Characters) {
  EditorFixture f;
  const std::string fits(255 - 8, 'n');  // after "C:\WORK\"
  EXPECT_EQ(norvile::FullFileName(fits), "C:\\WORK\\" + std::string(fits.size(), 'N'));
  EXPECT_TRUE(norvile::FullFileNameRanToEnd(fits));
  // One more does not fit: the name is refused, never cut.
  EXPECT_FALSE(norvile::FullFileNameRanToEnd(fits + "n"));
}

}  // namespace
