#include "shell/screens.h"

#include <algorithm>
#include <cstring>

#include "editor/interface/operations.h"
#include "platform/console.h"
#include "platform/machine.h"
#include "shell/clock.h"
#include "shell/screen_images.h"

namespace norvile {
namespace {

uint8_t* ScreenBuffer = nullptr;
bool ColourDisplay = false;
uint16_t VideoSegment = pc::kMonoSegment;
uint8_t HelpPageIndex = 0;

// The colour adapter's mode-control register: 80x25 text, colour burst
// off, blinking on, with the video signal off and on.
constexpr uint16_t kModeControlPort = 0x3D8;
constexpr uint8_t kVideoOff = 0x25;
constexpr uint8_t kVideoOn = 0x2D;

constexpr int kKeyEsc = 27;
constexpr int kKeyF1 = 1059;
constexpr int kKeyPgUp = 1073;
constexpr int kKeyPgDn = 1081;
constexpr int kKeyUp = 1072, kKeyDown = 1080, kKeyLeft = 1075, kKeyRight = 1077;
constexpr int kPanColumns = 8;
constexpr int kExtendedKey = 1000;

// A key as the driver reads it: an extended key is 1000 plus its scan code.
int ReadKeyCode() {
  int key = pc::console::ReadChar();
  if (key == 0 && pc::console::KeyPressed()) key = kExtendedKey + pc::console::ReadChar();
  return key;
}

}  // namespace

void ScreenBufferStartup() {
  pc::Machine& m = pc::Pc();
  ScreenBuffer = m.HeapAlloc(kScreenBytes);
  // The console's start-up has already left any graphics mode.
  ColourDisplay = m.GetVideoMode() != 7;
  VideoSegment = ColourDisplay ? pc::kColourSegment : pc::kMonoSegment;
  HelpPageIndex = 0;
}

void FillCells(uint8_t* base, size_t offset, size_t count, uint16_t cell) {
  uint8_t* p = base + offset;
  for (size_t i = 0; i < count; ++i, p += 2) {
    p[0] = static_cast<uint8_t>(cell);
    p[1] = static_cast<uint8_t>(cell >> 8);
  }
}

void CopyToScreen(const uint8_t* buffer) {
  pc::Machine& m = pc::Pc();
  // Switching the colour display off for the copy hides the snow that
  // writes during the display period cause on early colour adapters.
  if (ColourDisplay) m.OutPort(kModeControlPort, kVideoOff);
  std::memcpy(m.VideoMemory(VideoSegment), buffer, kScreenBytes);
  if (ColourDisplay) m.OutPort(kModeControlPort, kVideoOn);
}

void ShowScreenImage(const uint16_t* image, uint16_t count) {
  std::memset(ScreenBuffer, 0, kScreenBytes);
  size_t position = 0;  // in cells
  for (size_t index = 0; index < count;) {
    const uint16_t w = image[index++];
    if ((w & kMarkerMask) == kMarkerMask) {
      const size_t n = w ^ kMarkerMask;
      const uint16_t cell = image[index++];
      // Cells beyond the screen are dropped.
      const size_t fits = position < kScreenCells ? kScreenCells - position : 0;
      if (cell != kSkipCell) FillCells(ScreenBuffer, 2 * position, n < fits ? n : fits, cell);
      position += n;
    } else {
      if (position < kScreenCells) FillCells(ScreenBuffer, 2 * position, 1, w);
      ++position;
    }
  }
  CopyToScreen(ScreenBuffer);
}

void ShowTitleScreen() { ShowScreenImage(TitleImage.words, TitleImage.count); }

namespace {
// A display smaller than a page shows part of it; the cursor keys move
// that part over the page.
void PanPage(int key, int& row, int& col) {
  pc::Frontend& display = pc::Pc().frontend();
  const int last_row = std::max(0, kScreenRows - display.DisplayRows());
  const int last_col = std::max(0, kScreenColumns - display.DisplayColumns());
  if (key == kKeyUp) --row;
  if (key == kKeyDown) ++row;
  if (key == kKeyLeft) col -= kPanColumns;
  if (key == kKeyRight) col += kPanColumns;
  row = std::clamp(row, 0, last_row);
  col = std::clamp(col, 0, last_col);
  pc::Pc().SetViewOrigin(row, col);
}
}  // namespace

void ShowHelp() {
  pc::Machine& m = pc::Pc();
  // The text mode holds a whole page, also where the display is shorter.
  if (m.Rows() < kScreenRows) m.SetRows(kScreenRows);
  m.SetCursor(ScreenRow(m.Rows() + 1), ScreenCol(0));  // off the visible screen
  int view_row = 0, view_col = 0;
  for (int key = 0;;) {
    PanPage(key, view_row, view_col);
    const ScreenImage& page = HelpImages[HelpPageIndex];
    ShowScreenImage(page.words, page.count);
    WriteAt(ScreenRow(0), kClockColumn, DateString());
    key = ReadKeyCode();
    if (key == kKeyPgDn) HelpPageIndex = static_cast<uint8_t>((HelpPageIndex + 1) % 3);
    if (key == kKeyPgUp) HelpPageIndex = static_cast<uint8_t>((HelpPageIndex + 2) % 3);
    if (key == kKeyEsc || key == kKeyF1) break;
  }
  m.ClearViewOrigin();
}

}  // namespace norvile
