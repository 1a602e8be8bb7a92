#include "platform/console.h"

#include "platform/machine.h"

namespace pc::console {
namespace {

uint8_t g_normal_attr = 0x07;
uint8_t g_pending_scan = 0;  // second half of an extended key; 0 = none
bool g_ending = false;       // "^C" is being written on the way out

// A Ctrl-Break noted since the last read or write ends the program here.
void CheckBreak() {
  Machine& m = Pc();
  if (g_ending || !m.TakeCtrlBreak()) return;
  g_ending = true;
  Write("^C");
  WriteLineEnd();
  m.Terminate(255);
}

ScreenCol LastColumn() { return ScreenCol(Pc().Columns() - 1); }

void LineFeed(ScreenRow& row) {
  Machine& m = Pc();
  const ScreenRow last_row(m.Rows() - 1);
  if (row >= last_row) {
    m.ScrollUp(1, g_normal_attr, ScreenRow(0), ScreenCol(0), last_row, LastColumn());
    row = last_row;
  } else {
    ++row;
  }
}

}  // namespace

void Startup() {
  Machine& m = Pc();
  const uint8_t mode = m.GetVideoMode();
  if (mode > 3 && mode != 7) m.SetVideoMode(3);
  // Text as tall as the display: the window below the status line follows.
  m.SetRows(m.DisplayRows());
  uint8_t row, col;
  m.GetCursor(row, col);
  g_normal_attr = static_cast<uint8_t>(m.AttrAt(row, col) & 0x7F);
  g_pending_scan = 0;
  g_ending = false;
  // Breaks from before the start are not the program's.
  m.TakeCtrlBreak();
}

uint8_t NormalAttr() { return g_normal_attr; }

uint8_t ReadChar() {
  CheckBreak();
  uint8_t ch;
  if (g_pending_scan) {
    ch = g_pending_scan;
    g_pending_scan = 0;
  } else {
    const uint16_t key = Pc().ReadKey();
    ch = static_cast<uint8_t>(key);
    if (ch == 0) g_pending_scan = static_cast<uint8_t>(key >> 8);
  }
  // The key just read may itself be the Ctrl-Break.
  CheckBreak();
  return ch;
}

bool KeyPressed() { return g_pending_scan != 0 || Pc().KeyWaiting(); }

void Write(uint8_t ch) {
  CheckBreak();
  Machine& m = Pc();
  ScreenRow row;
  ScreenCol col;
  m.GetCursor(row, col);
  switch (ch) {
    case 0x07: m.Teletype(ch); return;
    case 0x08:
      if (col > ScreenCol(0)) --col;
      break;
    case 0x0A: LineFeed(row); break;
    case 0x0D: col = ScreenCol(0); break;
    default:
      m.WriteCharAttr(ch, g_normal_attr);
      if (col >= LastColumn()) {
        col = ScreenCol(0);
        LineFeed(row);
      } else {
        ++col;
      }
  }
  m.SetCursor(row, col);
}

void Write(std::string_view s) {
  for (char c : s) Write(static_cast<uint8_t>(c));
}

void WriteLineEnd() { Write("\r\n"); }

// Not a write: leaving the program after a Ctrl-Break that no read or
// write met ends normally.
void ClearToEndOfRow() {
  Machine& m = Pc();
  ScreenRow row;
  ScreenCol col;
  m.GetCursor(row, col);
  if (row.value() >= m.Rows() || col > LastColumn()) return;
  m.ScrollUp(0, g_normal_attr, row, col, row, LastColumn());
}

}  // namespace pc::console
