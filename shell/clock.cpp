#include "shell/clock.h"

#include "editor/engine/screen_layout.h"
#include "editor/interface/operations.h"
#include "platform/machine.h"
#include "shell/driver.h"

namespace norvile {

uint16_t ClockCounter = 0;

namespace {

// Digits of n from the right, one position to the left each time, until
// the quotient is 0: shorter numbers leave the template's character.
void PutDigits(std::string& s, size_t units_pos, int n) {
  size_t pos = units_pos;
  do {
    s[pos] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0 && pos-- > 0);
}

}  // namespace

std::string TimeString() {
  const pc::Frontend::DateTime t = pc::Pc().Now();
  std::string s = "  :0  am";
  int hour = t.hour;
  bool pm = false;
  if (hour == 0) {
    hour = 12;
  } else if (hour == 12) {
    pm = true;
  } else if (hour > 12) {
    hour -= 12;
    pm = true;
  }
  if (pm) s[6] = 'p';
  PutDigits(s, 4, t.minute);
  if (t.second % 2 != 0) s[2] = ' ';
  PutDigits(s, 1, hour);
  return s;
}

std::string DateString() {
  const pc::Frontend::DateTime t = pc::Pc().Now();
  std::string s = "0 /0 /0 ";
  PutDigits(s, 7, t.year % 100);
  PutDigits(s, 4, t.day);
  PutDigits(s, 1, t.month);
  return s;
}

namespace {

// Whether the clock's cells are blank: the status line was drawn anew (or a
// message cleared the row), which erases the clock.
bool ClockPlaceBlank() {
  // From the hour's last digit, which the clock always shows: asked at
  // every idle call, this mostly ends at the first cell.
  auto blank = [](ScreenCol col) {
    const uint8_t ch = pc::Pc().CharAt(0, col.value());
    return ch == ' ' || ch == 0x00;
  };
  if (!blank(kClockColumn + 1) || !blank(kClockColumn)) return false;
  for (int i = 2; i < kClockWidth; ++i)
    if (!blank(kClockColumn + i)) return false;
  return true;
}

}  // namespace

void ClockTick(uint16_t, uint16_t) {
  const WindowGeometry& w = Window();
  // The time is read once in 64 calls; where the row was cleared it is
  // drawn at once, so that the clock shows with the status line.
  if (w.top == 0 && w.width == kScreenColumns && (ClockCounter % 64 == 0 || ClockPlaceBlank()))
    WriteAt(ScreenRow(0), kClockColumn, "\xFF\x04" + TimeString());
  ++ClockCounter;
}

}  // namespace norvile
