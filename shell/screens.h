// The title screen and the help pages: run-length-coded full screens
// (kScreenCells) decoded into an off-screen buffer and copied to video
// memory in one go.
//
// An image is a run of 16-bit words. A word whose top five bits are not
// all set is one literal cell (character low, attribute high). A marker
// word F800h|n is followed by a cell word: the next n cells become that
// cell, or, when the cell word is the skip cell 07FAh, are passed over and
// stay 0. A cell with an attribute of F8h or above can only be coded as a
// run of one.
#pragma once

#include <cstddef>
#include <cstdint>

#include "editor/engine/screen_layout.h"

namespace norvile {

constexpr uint16_t kMarkerMask = 0xF800;
constexpr uint16_t kSkipCell = 0x07FA;
constexpr size_t kScreenBytes = kCellBytes * kScreenCells;

// Program start: allocates the screen buffer and notes the display kind.
void ScreenBufferStartup();
// Shows the title screen (no file named on the command line).
void ShowTitleScreen();
// The help viewer for F1: PgUp and PgDn page, Esc or F1 leave; the page
// is remembered for the next call. On a display smaller than a page the
// cursor keys move the part shown over the page.
void ShowHelp();

// Stores count copies of cell from base + offset on.
void FillCells(uint8_t* base, size_t offset, size_t count, uint16_t cell);
// Copies the kScreenBytes of buffer to the start of video memory, with the
// video signal of a colour display switched off meanwhile.
void CopyToScreen(const uint8_t* buffer);
// Decodes count words of image into the screen buffer and shows it. An
// image that ends with a run has its cell word read behind the count.
void ShowScreenImage(const uint16_t* image, uint16_t count);

}  // namespace norvile
