// The text screen that the engine and the program draw on: the size of
// video memory and of its rows, the screen the title and help pages fill,
// and where the status line puts its fields. A wider screen is a change of
// the base numbers at the top; the rest follows from them.
#pragma once

#include <cstddef>

#include "platform/screen_coords.h"

namespace norvile {

using pc::ScreenCol;
using pc::ScreenRow;

// Video memory: one segment per adapter, cells of a character byte and an
// attribute byte, rows one after the other.
constexpr size_t kVideoBytes = 0x8000;
constexpr int kCellBytes = 2;

// Columns of the 80-column text modes (2, 3 and 7) and of the 40-column
// ones (0 and 1); the rows of the screen that the title and the help pages
// fill.
constexpr int kScreenColumns = 80;
constexpr int kNarrowColumns = 40;
constexpr int kScreenRows = 25;

constexpr int kLastColumn = kScreenColumns - 1;
constexpr int kNarrowLastColumn = kNarrowColumns - 1;
constexpr int kLastRow = kScreenRows - 1;
constexpr int kBytesPerRow = kScreenColumns * kCellBytes;
constexpr int kNarrowBytesPerRow = kNarrowColumns * kCellBytes;
constexpr int kScreenCells = kScreenColumns * kScreenRows;
static_assert(kScreenCells * kCellBytes <= static_cast<int>(kVideoBytes));
// Rows hold a byte's worth of cells: the engine's row offsets are bytes.
static_assert(kBytesPerRow <= 255);

// The status line: the window's first row. Its fields, from the left:
// "Line " and the line number in 5 digits, "Col " and the column in 3,
// then the mode words, the file's name, and the clock at the right end
// of the screen (drawn by the program, not the engine).
constexpr ScreenRow kStatusRow{0};
constexpr int kLineDigits = 5;
constexpr int kColumnDigits = 3;
constexpr ScreenCol kLineLabelColumn{6};
constexpr ScreenCol kLineNumberColumn = kLineLabelColumn + 5;  // after "Line "
constexpr ScreenCol kColLabelColumn = kLineNumberColumn + kLineDigits;
constexpr ScreenCol kColNumberColumn = kColLabelColumn + 4;  // after "Col "
constexpr ScreenCol kInsertColumn = kColNumberColumn + kColumnDigits + 1;
constexpr ScreenCol kIndentColumn = kInsertColumn + 7;  // "Insert" and a blank
constexpr ScreenCol kTabColumn = kIndentColumn + 7;     // "Indent" and a blank
constexpr ScreenCol kFileNameColumn = kTabColumn + 4;   // "Tab" and a blank
// "hh:mm am": the clock, and the date on the help pages, in the same cells.
constexpr int kClockWidth = 8;
constexpr ScreenCol kClockColumn{kScreenColumns - kClockWidth};
// The name ends before the clock; it is shown only where the window has
// room for a drive and an 8.3 name, and each mode word only where it fits.
constexpr int kFileNameRoom = kClockColumn - kFileNameColumn;
constexpr int kDosNameWidth = 2 + 8 + 1 + 3;
constexpr int kIndentShownFrom = kIndentColumn.value() + 6 - 1;
constexpr int kTabShownFrom = kTabColumn.value() + 3 - 1;
constexpr int kFileNameShownFrom = kFileNameColumn.value() + kDosNameWidth - 1;

static_assert(kLineNumberColumn == ScreenCol{11} && kColLabelColumn == ScreenCol{16});
static_assert(kColNumberColumn == ScreenCol{20} && kInsertColumn == ScreenCol{24});
static_assert(kIndentColumn == ScreenCol{31} && kTabColumn == ScreenCol{38});
static_assert(kFileNameColumn == ScreenCol{42} && kClockColumn.value() + kClockWidth == kScreenColumns);
static_assert(kFileNameRoom >= kDosNameWidth);

}  // namespace norvile
