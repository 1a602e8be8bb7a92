/*
 * Simulates a text-mode PC's video memory, cursor, ports and key queue on top of a Frontend.
 * Screen contents live in two segments, mono and colour, and mode 7 reads the mono one. A segment
 * gets its blanks when VideoMemory first hands it out, and blank_bytes_ records how far blanking
 * has gone for both. Key calls pump the frontend when the queue is empty. InstallPc must run
 * before Pc, which dereferences the installed pointer unchecked.
 */
#include "platform/machine.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace pc {
namespace {
Machine* g_pc = nullptr;
static_assert(Machine::kMaxRows * kTextColumns * 2 <= kVideoBytes);

// A cell is two bytes, character then attribute; an odd last byte is left alone.
void FillBlank(uint8_t* mem, size_t bytes) {
  for (size_t i = 0; i + 1 < bytes; i += 2) {
    mem[i] = ' ';
    mem[i + 1] = 0x07;
  }
}
}  // namespace

// A block of a few pages or more is mapped: calloc would clear it all
// (touching every page) unless it came fresh from the system.
constexpr size_t kMappedBytes = 16 * 1024;

Machine::ZeroedBytes::ZeroedBytes(size_t n) : length(n), mapped(n >= kMappedBytes) {
  if (mapped) {
    void* p = mmap(nullptr, n, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    bytes = static_cast<uint8_t*>(p);
    return;
  }
  bytes = static_cast<uint8_t*>(std::calloc(n, 1));
  // calloc may return null for zero bytes, which is not a failure.
  if (!bytes && n > 0) throw std::bad_alloc();
}
// Mapped and calloc'd blocks need different release calls, so the choice made at construction is
// kept in mapped.
Machine::ZeroedBytes::~ZeroedBytes() {
  if (mapped)
    munmap(bytes, length);
  else
    std::free(bytes);
}

void Machine::LeaveMemoryToExit() {
  mono_mem_.Leave();
  colour_mem_.Leave();
  for (auto& block : heap_) block->Leave();
}

Machine& Pc() { return *g_pc; }
void InstallPc(Machine* m) { g_pc = m; }

Machine::Machine(Frontend& frontend, Adapter adapter, std::unique_ptr<DosVolume> volume)
    : frontend_(&frontend),
      adapter_(adapter),
      volume_(std::move(volume)),
      mono_mem_(kVideoBytes),
      colour_mem_(kVideoBytes) {
  mode_ = adapter == Adapter::kMda || adapter == Adapter::kEgaMono ? 7 : 3;
  // The screen as the machine starts: blanks in light grey on black.
  BlankRowsUpTo(rows_);
  if (volume_) volume_->set_frontend(frontend_);
}

// Rows are blanked as a text mode first reaches them, not all of video
// memory at the start: its pages come from the system only when used. A
// segment is blanked only once it is used at all: the adapter's other
// one seldom is.
void Machine::BlankRowsUpTo(int rows) {
  const size_t bytes = static_cast<size_t>(rows) * kTextColumns * 2;
  // The mark never goes back: rows hidden by a smaller count keep their contents when they return.
  // At 80 columns, going from 25 to 43 rows blanks only bytes 4000 to 6879.
  if (bytes <= blank_bytes_) return;
  for (int i : {0, 1})
    if (segment_used_[i]) FillBlank(Segment(i).data() + blank_bytes_, bytes - blank_bytes_);
  blank_bytes_ = bytes;
}

uint8_t* Machine::VideoMemory(uint16_t segment) {
  // Every segment value other than kMonoSegment leads to the colour memory.
  const int i = segment == kMonoSegment ? 0 : 1;
  if (!segment_used_[i]) {
    segment_used_[i] = true;
    FillBlank(Segment(i).data(), blank_bytes_);
  }
  return Segment(i).data();
}

uint16_t Machine::Cell(int row, int col) const {
  const int i = mode_ == 7 ? 0 : 1;
  const auto& mem = i == 0 ? mono_mem_ : colour_mem_;
  size_t off = static_cast<size_t>(row * Columns() + col) * 2;
  if (off + 1 >= mem.size()) return 0;
  // A const read cannot blank an unused segment, so it answers what VideoMemory would have put
  // there. Otherwise the character is the low byte and the attribute the high one: 'A' in 0x07
  // reads as 0x0741.
  if (!segment_used_[i]) return off < blank_bytes_ ? 0x0720 : 0;  // as blanked
  return static_cast<uint16_t>(mem[off] | mem[off + 1] << 8);
}

std::string Machine::RowText(int row) const {
  std::string s;
  for (int c = 0; c < Columns(); ++c) s += static_cast<char>(CharAt(row, c));
  return s;
}

void Machine::SetVideoMode(uint8_t mode) {
  // An MDA stays in mode 7 whatever mode is asked for.
  if (adapter_ == Adapter::kMda) mode = 7;
  mode_ = mode;
  FillBlank(VideoMemory(DisplaySegment()), static_cast<size_t>(rows_ * Columns() * 2));
  cursor_row_ = cursor_col_ = 0;
}

void Machine::SetRows(int rows) {
  rows_ = std::clamp(rows, kMinRows, kMaxRows);
  BlankRowsUpTo(rows_);
}

int Machine::DisplayRows() const {
  const int rows = frontend_->DisplayRows();
  return std::clamp(rows, kMinRows, kMaxRows);
}

void Machine::SetCursor(ScreenRow row, ScreenCol col) {
  cursor_row_ = row.value();
  cursor_col_ = col.value();
}

void Machine::GetCursor(ScreenRow& row, ScreenCol& col) const {
  row = ScreenRow(cursor_row_);
  col = ScreenCol(cursor_col_);
}

void Machine::GetCursor(uint8_t& row, uint8_t& col) const {
  row = cursor_row_;
  col = cursor_col_;
}

// Right and bottom are cut to the screen, and an empty window changes nothing. Zero lines, or more
// than the window's height, blanks it whole. Scrolling rows 2 to 10 up by 3 moves rows 5 to 10
// onto 2 to 7 and blanks 8 to 10.
void Machine::Scroll(bool up, uint8_t lines, uint8_t attr, ScreenRow top_row, ScreenCol left_col, ScreenRow bottom_row,
                     ScreenCol right_col) {
  const int cols = Columns();
  const int top = top_row.value(), left = left_col.value();
  int bottom = bottom_row.value(), right = right_col.value();
  if (right >= cols) right = cols - 1;
  if (bottom >= Rows()) bottom = Rows() - 1;
  if (top > bottom || left > right) return;
  uint8_t* mem = VideoMemory(DisplaySegment());
  const int height = bottom - top + 1;
  if (lines == 0 || lines > height) lines = static_cast<uint8_t>(height);
  const size_t width = static_cast<size_t>(right - left + 1) * 2;
  auto row_ptr = [&](int r) { return mem + (static_cast<size_t>(r) * cols + left) * 2; };
  // Copying starts at the edge the text moves towards, so each row is read before another is
  // written over it.
  if (up) {
    for (int r = top; r + lines <= bottom; ++r) std::memmove(row_ptr(r), row_ptr(r + lines), width);
  } else {
    for (int r = bottom; r - lines >= top; --r) std::memmove(row_ptr(r), row_ptr(r - lines), width);
  }
  int first_blank = up ? bottom - lines + 1 : top;
  for (int r = first_blank; r < first_blank + lines; ++r) {
    uint8_t* p = row_ptr(r);
    for (size_t i = 0; i < width; i += 2) {
      p[i] = ' ';
      p[i + 1] = attr;
    }
  }
}

void Machine::ScrollUp(uint8_t lines, uint8_t attr, ScreenRow top, ScreenCol left, ScreenRow bottom, ScreenCol right) {
  Scroll(true, lines, attr, top, left, bottom, right);
}

void Machine::ScrollDown(uint8_t lines, uint8_t attr, ScreenRow top, ScreenCol left, ScreenRow bottom,
                         ScreenCol right) {
  Scroll(false, lines, attr, top, left, bottom, right);
}

// The cursor stays where it is, and a write with the cursor off the screen is dropped.
void Machine::WriteCharAttr(uint8_t ch, uint8_t attr) {
  if (cursor_row_ >= Rows() || cursor_col_ >= Columns()) return;
  uint8_t* mem = VideoMemory(DisplaySegment());
  size_t off = (static_cast<size_t>(cursor_row_) * Columns() + cursor_col_) * 2;
  mem[off] = ch;
  mem[off + 1] = attr;
}

void Machine::Teletype(uint8_t ch) {
  // Only the bell code has an effect; other characters are neither drawn nor move the cursor.
  if (ch == 0x07) frontend_->Beep();
}

EgaInfo Machine::QueryEga() const {
  switch (adapter_) {
    case Adapter::kEga: return {0, 0};
    case Adapter::kEgaMono: return {1, 0};
    case Adapter::kCgaWithIdleEga: return {0, 0};
    default: return {0, 0x10};
  }
}

// QueryEga answers alike for an EGA and an idle one beside a CGA; this byte tells the two apart.
uint8_t Machine::BiosData87() const { return adapter_ == Adapter::kCgaWithIdleEga ? 0x08 : 0x00; }

void Machine::OutPort(uint16_t port, uint8_t value) {
  // Each write is logged in order, whatever the port.
  port_writes_.push_back({port, value});
  if (port == 0x3D8) mode_control_ = value;
}

uint8_t Machine::InPort(uint16_t port) {
  // The status register's retrace bits alternate, so that any wait ends.
  if (port == 0x3DA) return (status_toggle_ ^= 0x09);
  return 0xFF;
}

bool Machine::KeyWaiting() {
  // A pump that does not block may queue keys, so the queue is looked at again afterwards.
  if (keys_.empty()) frontend_->Pump(*this, false);
  return !keys_.empty();
}

uint16_t Machine::ReadKey() {
  while (keys_.empty()) frontend_->Pump(*this, true);
  // The key is still at the front of the queue while the idle work runs, and is taken only
  // afterwards.
  RunIdleWork();
  const QueuedKey k = keys_.front();
  keys_.pop_front();
  last_pasted_ = k.pasted;
  return k.word;
}

// Leaves by exception, so the stack unwinds and the catcher gets the exit code; control never
// returns to the caller.
void Machine::Terminate(int code) { throw ProgramEnd{code}; }

}  // namespace pc
