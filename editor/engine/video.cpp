/*
 * Draws on the text screen by two routes. Single characters go through WriteCharSlot to
 * BiosWriteChar, which moves the cursor and scrolls inside the window OutWin; CopyRow and
 * WriteStringAt store cells straight into video memory and leave the cursor alone. VideoSetup has
 * to run first, since it installs the slots and sets the window and attributes that the rest use.
 * Clearing DisplayEnabled silences cursor moves, echoes, line shifts and row copies, but not
 * WriteChar or WriteStringAt.
 */
#include "editor/engine/video.h"

#include <cstring>

#include "editor/engine/remembered_buffer.h"
#include "editor/engine/services.h"
#include "platform/machine.h"

namespace norvile {
namespace {

// The engine's screen is the machine's.
static_assert(kVideoBytes == pc::kVideoBytes);
static_assert(kScreenColumns == pc::kTextColumns && kNarrowColumns == pc::kNarrowTextColumns);

void BiosWriteChar(Engine& e, uint8_t c) {
  pc::Machine& m = pc::Pc();
  ScreenRow row;
  ScreenCol col;
  m.GetCursor(row, col);
  const ScreenCol left(e.OutWin[0]), right(e.OutWin[2]);
  const ScreenRow top(e.OutWin[1]), bottom(e.OutWin[3]);
  auto scroll = [&] { m.ScrollUp(1, e.CurAttr, top, left, bottom, right); };
  switch (c) {
    case 0x0D: col = left; break;
    case 0x0A:
      // A line feed keeps the column; on the bottom row the window scrolls and the cursor stays
      // there.
      if (++row > bottom) {
        scroll();
        row = bottom;
      }
      break;
    case 0x08:
      // Backspace only moves, and stops at the left edge; erasing takes a blank written between
      // two backspaces, as EraseOne does.
      if (col > left) --col;
      break;
    case 0x07: m.Teletype(0x07); return;
    default:
      m.WriteCharAttr(c, e.CurAttr);
      // The wrap happens as soon as the last column is filled, so a character in the bottom right
      // cell scrolls the window at once.
      if (++col > right) {
        col = left;
        if (++row > bottom) {
          scroll();
          row = bottom;
        }
      }
  }
  m.SetCursor(row, col);
}

// One cell into video memory, after the retrace starts when asked to.
void PutCell(bool retrace, uint8_t* mem, size_t off, uint8_t ch, uint8_t attr) {
  if (off + 1 >= kVideoBytes) return;
  if (retrace) {
    pc::Machine& m = pc::Pc();
    // Bit 0 of the status port is set during retrace. A retrace already under way is waited out
    // first, so that the store falls at the start of a new one.
    while (m.InPort(0x3DA) & 1) {
    }
    while (!(m.InPort(0x3DA) & 1)) {
    }
  }
  mem[off] = ch;
  mem[off + 1] = attr;
}

}  // namespace

void VideoSetup(Engine& e) {
  pc::Machine& m = pc::Pc();
  e.WriteCharSlot = BiosWriteChar;
  e.KeyAvailableSlot = KeyboardAvailable;
  e.ReadKeySlot = KeyboardRead;
  e.PendingScan = 0xFF;
  e.LastLockBits = 0xFF;
  e.OutWin[3] = static_cast<uint8_t>(e.screen.OutBottomPlus1 - 1);
  // FFh asks the machine for its current mode. Modes not listed below end up as mode 3 with the
  // Colour set.
  uint8_t found = e.screen.VideoMode == 0xFF ? m.GetVideoMode() : e.screen.VideoMode;
  uint8_t used = 3, last_col = kLastColumn;
  const AttributeSet* set = &e.screen.Colour;
  // clang-format off
  switch (found) {
    case 7: used = 7; set = &e.screen.Mono; break;
    case 2: used = 2; set = &e.screen.BlackWhite; break;
    case 1: used = 1; last_col = kNarrowLastColumn; break;
    case 0: used = 0; last_col = kNarrowLastColumn; set = &e.screen.BlackWhite; break;
    default: break;
  }
  // clang-format on
  e.OutWin[0] = 0;
  e.OutWin[1] = 0;
  e.OutWin[2] = last_col;
  std::memcpy(e.ActiveAttrs, set->attr, 4);
  if (m.GetVideoMode() != used) m.SetVideoMode(used);
  e.VideoMode = used;
  // FFh matches no index, so SelectAttr cannot return early and CurAttr is loaded from the new
  // set.
  e.CurAttrIndex = 0xFF;
  SelectAttr(e, kNormal);
}

void SelectAttr(Engine& e, AttrIndex index) {
  if (e.CurAttrIndex == index) return;
  e.CurAttrIndex = index;
  e.CurAttr = e.ActiveAttrs[index];
}

void SetCursor(Engine& e, ScreenRow row, ScreenCol col) {
  if (!e.DisplayEnabled) return;
  // CopyRow takes its row from here, so SetCursor has to select the row before a copy.
  e.DrawRow = row.value();
  pc::Pc().SetCursor(row + e.OutWin[1], col + e.OutWin[0]);
}

void WriteChar(Engine& e, uint8_t c) { e.WriteCharSlot(e, c); }

void EchoChar(Engine& e, uint8_t c) {
  if (e.DisplayEnabled) WriteChar(e, c);
}

void Beep(Engine& e) { WriteChar(e, 0x07); }

void DeleteScreenLine(Engine& e) {
  if (!e.DisplayEnabled) return;
  ScreenRow row;
  ScreenCol col;
  pc::Pc().GetCursor(row, col);
  // Rows below the cursor's move up over it, and the window's bottom row comes in blank.
  pc::Pc().ScrollUp(1, e.CurAttr, row, ScreenCol(e.OutWin[0]), ScreenRow(e.OutWin[3]), ScreenCol(e.OutWin[2]));
}

void InsertScreenLine(Engine& e) {
  if (!e.DisplayEnabled) return;
  ScreenRow row;
  ScreenCol col;
  pc::Pc().GetCursor(row, col);
  pc::Pc().ScrollDown(1, e.CurAttr, row, ScreenCol(e.OutWin[0]), ScreenRow(e.OutWin[3]), ScreenCol(e.OutWin[2]));
}

void CopyRow(Engine& e, int n) {
  if (!e.DisplayEnabled || n <= 0) return;
  uint8_t* mem = pc::Pc().VideoMemory(e.VideoSeg);
  // The n cells end at the window's last column: with WinLastCol 79 and n 10, they start at column
  // 70. RowImage holds just those cells, from its start.
  size_t off = e.WindowOffset + static_cast<size_t>(e.DrawRow) * e.BytesPerRow +
               2 * static_cast<size_t>(e.WinLastCol + 1 - n);
  // The block copy is for rows that need no retrace wait and lie inside video memory; otherwise
  // PutCell goes cell by cell and drops what falls outside.
  if (!e.Retrace && off + kCellBytes * static_cast<size_t>(n) < kVideoBytes) {
    std::memcpy(mem + off, e.RowImage, kCellBytes * static_cast<size_t>(n));
    return;
  }
  for (int i = 0; i < n; ++i) PutCell(e.Retrace, mem, off + 2 * i, e.RowImage[2 * i], e.RowImage[2 * i + 1]);
}

void WriteStringAt(ScreenRow row, ScreenCol col, const uint8_t* text) {
  // There is no engine argument, so an entry must have called RememberBuffer before.
  Engine& e = EngineOf(RememberedBuffer());
  uint8_t* mem = pc::Pc().VideoMemory(e.VideoSeg);
  size_t off = static_cast<size_t>(row.value()) * e.BytesPerRow + kCellBytes * static_cast<size_t>(col.value());
  uint8_t attr = e.ActiveAttrs[0];
  for (const uint8_t* p = text; *p; ++p) {
    if (*p == 0xFF) {
      // FFh and a byte from 1 to 4 select attribute 0 to 3 without using a cell. Other values are
      // skipped, and a terminator right after FFh ends the string.
      uint8_t k = *++p;
      if (k == 0) break;
      if (k >= 1 && k <= 4) attr = e.ActiveAttrs[k - 1];
      continue;
    }
    PutCell(e.Retrace, mem, off, *p, attr);
    off += 2;
  }
}

int AdapterCheck() {
  pc::Machine& m = pc::Pc();
  pc::EgaInfo info = m.QueryEga();
  // The BIOS query goes out with BL = 10h, and an unchanged value means that no EGA BIOS answered.
  if (info.bl == 0x10) return 0;
  // Bit 3 of this BIOS byte marks an EGA that is present but not the active display. Otherwise BH
  // tells monochrome (2) from colour (3).
  if (m.BiosData87() & 0x08) return 1;
  return info.bh == 1 ? 2 : 3;
}

}  // namespace norvile
