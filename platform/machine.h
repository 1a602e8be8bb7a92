// The stand-in PC: video memory and the BIOS video services, the BIOS
// keyboard, the colour adapter's ports, the DOS file and clock services and
// the heap, all owned by one Machine. The editor reaches it only through
// these calls, as a DOS program reaches its PC through interrupts.
//
// A Frontend connects the machine to the world: the terminal (platform/terminal)
// or the headless rig that tests use (platform/headless.h).
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/dos_volume.h"
#include "platform/screen_coords.h"

namespace pc {

// Segments of text-mode video memory.
constexpr uint16_t kMonoSegment = 0xB000;
constexpr uint16_t kColourSegment = 0xB800;
// Each segment's size; rows of 80 two-byte cells (40 in modes 0 and 1),
// 25 rows as the PC starts.
constexpr size_t kVideoBytes = 0x8000;
constexpr int kTextColumns = 80;
constexpr int kNarrowTextColumns = 40;
constexpr int kTextRows = 25;

enum class Adapter : uint8_t {
  kMda,             // monochrome display adapter: mode 7 only, no EGA answer
  kCga,             // colour graphics adapter: no EGA answer, snow without retrace wait
  kEga,             // EGA/VGA class, active, colour display
  kEgaMono,         // EGA/VGA class, active, monochrome display
  kCgaWithIdleEga,  // a CGA is the active display, an EGA sits inactive
};

// Reply of the EGA information query (video service 12h, sub-function 10h).
struct EgaInfo {
  uint8_t bh;  // 0 colour mode, 1 monochrome mode
  uint8_t bl;  // 10h left unchanged: no EGA answered
};

// The program ends through this exception, thrown by Machine::Terminate,
// so that every front end can restore its terminal on the way out.
struct ProgramEnd {
  int code;
};

// Thrown by a front end when the terminal went away (hang-up, end of its
// input) or the program was asked to terminate: the program saves what it
// can and ends.
struct Hangup {};

class Machine;

// What the world outside the PC provides.
class Frontend {
 public:
  virtual ~Frontend() = default;
  // Moves keys that have arrived into the BIOS keyboard buffer. With block
  // true the machine has nothing else to do: the front end may wait a few
  // milliseconds for input and brings the screen up to date first.
  virtual void Pump(Machine& m, bool block) = 0;
  // The BIOS beep.
  virtual void Beep() {}
  // Whether a picture would go out now if the machine let the front end
  // draw: long work that can leave out drawing that no picture shows asks.
  virtual bool FrameDue() { return true; }
  // One byte written to the printer handle.
  virtual void PrinterByte(uint8_t) {}
  // The printer handle is closed at the end of a print command.
  virtual void PrinterFlush() {}
  // Current local date and time.
  struct DateTime {
    int year, month, day, hour, minute, second, hundredths;
  };
  virtual DateTime Now() = 0;
  // Waits the given time (delay units of 0.5 ms): real or simulated.
  // Keys that arrive meanwhile are in m's keyboard buffer when it ends.
  virtual void Sleep(Machine& m, uint32_t microseconds) = 0;
  // Rows and columns of text the display has room for now (a terminal's
  // size).
  virtual int DisplayRows() { return kTextRows; }
  virtual int DisplayColumns() { return kTextColumns; }
};

class Machine {
 public:
  Machine(Frontend& frontend, Adapter adapter, std::unique_ptr<DosVolume> volume);

  Frontend& frontend() { return *frontend_; }
  DosVolume& dos() { return *volume_; }

  // --- Video memory (segments B000h and B800h, 32 KB each) ---------------
  uint8_t* VideoMemory(uint16_t segment);
  // The segment that the current mode displays.
  uint16_t DisplaySegment() const { return mode_ == 7 ? kMonoSegment : kColourSegment; }
  // The cell at (row, column) of the displayed page: low byte character.
  uint16_t Cell(int row, int col) const;
  uint8_t CharAt(int row, int col) const { return static_cast<uint8_t>(Cell(row, col)); }
  uint8_t AttrAt(int row, int col) const { return static_cast<uint8_t>(Cell(row, col) >> 8); }
  // Text of one row of the screen (CP437 bytes as chars).
  std::string RowText(int row) const;

  // --- BIOS video service (interrupt 10h) ---------------------------------
  uint8_t GetVideoMode() const { return mode_; }  // function 0Fh
  void SetVideoMode(uint8_t mode);                // function 00h: clears the screen
  int Columns() const { return (mode_ == 0 || mode_ == 1) ? kNarrowTextColumns : kTextColumns; }
  // Rows of the text mode: kTextRows unless set otherwise. A taller or shorter
  // text mode (as the adapter's character generator allows) keeps video
  // memory as it is; it holds kMaxRows rows of kTextColumns.
  static constexpr int kMinRows = 9;  // the title screen's rows 0 to 8
  static constexpr int kMaxRows = 204;
  int Rows() const { return rows_; }
  void SetRows(int rows);
  // The text mode's rows that fit the display best.
  int DisplayRows() const;
  // Where a display smaller than the screen shows part of it and the
  // cursor is off the screen: the cell in the display's top left corner,
  // as a viewer that pans the screen asks. Without it the display stays
  // where it was.
  void SetViewOrigin(int row, int col) { view_origin_ = {row, col}; }
  void ClearViewOrigin() { view_origin_ = {-1, -1}; }
  bool ViewOriginSet() const { return view_origin_[0] >= 0; }
  int ViewRow() const { return view_origin_[0]; }
  int ViewColumn() const { return view_origin_[1]; }
  void SetCursor(ScreenRow row, ScreenCol col);          // function 02h, page 0
  void GetCursor(ScreenRow& row, ScreenCol& col) const;  // function 03h
  // The same in plain numbers, row first, where a place is only numbers
  // (a front end, a test).
  void SetCursor(uint8_t row, uint8_t col) { SetCursor(ScreenRow(row), ScreenCol(col)); }
  void GetCursor(uint8_t& row, uint8_t& col) const;
  // Functions 06h and 07h: scroll the rectangle up or down by lines (0 =
  // clear it), filling with blanks in attr.
  void ScrollUp(uint8_t lines, uint8_t attr, ScreenRow top, ScreenCol left, ScreenRow bottom, ScreenCol right);
  void ScrollDown(uint8_t lines, uint8_t attr, ScreenRow top, ScreenCol left, ScreenRow bottom, ScreenCol right);
  // Function 09h: character with attribute at the cursor; the cursor stays.
  void WriteCharAttr(uint8_t ch, uint8_t attr);
  // Function 0Eh: teletype output; only BEL is used (the beep).
  void Teletype(uint8_t ch);
  EgaInfo QueryEga() const;    // function 12h, BL = 10h
  uint8_t BiosData87() const;  // byte at 0040h:0087h
  Adapter adapter() const { return adapter_; }
  bool ColourAdapter() const { return adapter_ != Adapter::kMda && adapter_ != Adapter::kEgaMono; }

  // --- I/O ports (3D8h mode control, 3DAh status) ------------------------
  void OutPort(uint16_t port, uint8_t value);
  uint8_t InPort(uint16_t port);
  uint8_t ModeControl() const { return mode_control_; }
  // Every value written to a port, in order: the rig's record.
  struct PortWrite {
    uint16_t port;
    uint8_t value;
  };
  const std::vector<PortWrite>& port_writes() const { return port_writes_; }

  // --- BIOS keyboard (interrupt 16h) --------------------------------------
  // A key word: low byte the character (0 for an extended key), high byte
  // the scan code. Ctrl-Break is the word 0000h.
  uint16_t ReadKey();  // function 00h: waits
  // Work that need not hold up the next picture but must be done before
  // the program acts on a key: it runs once, when the front end next waits
  // for input or ReadKey gives a key, whichever comes first.
  void WhenIdle(std::function<void()> work) { idle_work_ = std::move(work); }
  void RunIdleWork() {
    if (idle_work_) std::exchange(idle_work_, nullptr)();
  }
  // Whether the key that ReadKey gave last came in a paste: text to be
  // inserted as it stands, never a command.
  bool LastKeyPasted() const { return last_pasted_; }
  // Nothing to do until input arrives: lets the front end wait a little.
  void WaitForInput() { frontend_->Pump(*this, true); }
  bool KeyWaiting();                                   // function 01h: does not take the key
  uint8_t ShiftState() const { return shift_state_; }  // function 02h
  void SetShiftState(uint8_t s) { shift_state_ = s; }
  // Front ends put keys here. Ctrl-Break (the word 0000h) is also noted
  // apart, as its own interrupt would on a PC, for the console layer.
  void PushKey(uint16_t key_word, bool pasted = false) {
    if (key_word == 0 && !pasted) ctrl_break_ = true;
    keys_.push_back({key_word, pasted});
  }
  // Whether Ctrl-Break was pressed since the last call; clears the note.
  bool TakeCtrlBreak() {
    bool b = ctrl_break_;
    ctrl_break_ = false;
    return b;
  }
  bool KeyBufferEmpty() const { return keys_.empty(); }

  // --- Heap ----------------------------------------------------------------
  // Largest block the heap can give (the stand-in PC has room for one text
  // buffer of the full size unless a test says otherwise).
  uint32_t LargestFreeBlock() const { return heap_free_; }
  void SetLargestFreeBlock(uint32_t n) { heap_free_ = n; }
  // A zeroed block that lives as long as the machine: nothing is given
  // back before the program ends.
  uint8_t* HeapAlloc(size_t n) {
    heap_.push_back(std::make_unique<ZeroedBytes>(n));
    return heap_.back()->data();
  }

  // --- Clock and delay -----------------------------------------------------
  Frontend::DateTime Now() { return frontend_->Now(); }
  void DelayUnits(uint32_t units) { frontend_->Sleep(*this, units * 500); }

  // --- Program end ---------------------------------------------------------
  [[noreturn]] void Terminate(int code);
  // The process ends next: the mapped blocks are left to the system, which
  // takes them back with the rest; unmapped one by one after the program
  // waited, each costs a flush of the page tables on every processor it
  // ran on, and that holds up the end.
  void LeaveMemoryToExit();

  // Called when the screen changed a lot and long work goes on: lets the
  // front end show progress (at most about every 30 ms on a terminal).
  void Tick() { frontend_->Pump(*this, false); }
  // While frames are held, long work draws no picture (keys still come
  // in): video memory may then show what no picture is to show.
  bool FrameDue() { return frontend_->FrameDue(); }
  void HoldFrames(bool hold) { frames_held_ = hold; }
  bool FramesHeld() const { return frames_held_; }

 private:
  void Scroll(bool up, uint8_t lines, uint8_t attr, ScreenRow top, ScreenCol left, ScreenRow bottom, ScreenCol right);

  Frontend* frontend_;
  Adapter adapter_;
  std::unique_ptr<DosVolume> volume_;
  // Zeroed memory whose pages the system gives only once they are used:
  // most of video memory never is.
  struct ZeroedBytes {
    explicit ZeroedBytes(size_t n);
    ~ZeroedBytes();
    ZeroedBytes(const ZeroedBytes&) = delete;
    ZeroedBytes& operator=(const ZeroedBytes&) = delete;
    uint8_t* data() { return bytes; }
    const uint8_t* data() const { return bytes; }
    size_t size() const { return length; }
    uint8_t& operator[](size_t i) { return bytes[i]; }
    uint8_t operator[](size_t i) const { return bytes[i]; }
    // Forgets a mapped block, left to the system.
    void Leave() {
      if (!mapped) return;
      bytes = nullptr;
      mapped = false;
    }
    uint8_t* bytes;
    size_t length;
    bool mapped;
  };
  void BlankRowsUpTo(int rows);
  ZeroedBytes& Segment(int i) { return i == 0 ? mono_mem_ : colour_mem_; }
  ZeroedBytes mono_mem_;
  ZeroedBytes colour_mem_;
  size_t blank_bytes_ = 0;                 // of each segment used, blanked from its start
  bool segment_used_[2] = {false, false};  // mono, colour
  uint8_t mode_ = 3;
  int rows_ = kTextRows;
  uint8_t cursor_row_ = 0, cursor_col_ = 0;
  std::array<int, 2> view_origin_ = {-1, -1};
  uint8_t mode_control_ = 0x29;
  uint8_t status_toggle_ = 0;
  std::vector<PortWrite> port_writes_;
  struct QueuedKey {
    uint16_t word;
    bool pasted;
  };
  std::deque<QueuedKey> keys_;
  std::function<void()> idle_work_;
  bool last_pasted_ = false;
  uint8_t shift_state_ = 0;
  bool ctrl_break_ = false;
  bool frames_held_ = false;
  uint32_t heap_free_ = 0x60000;
  std::vector<std::unique_ptr<ZeroedBytes>> heap_;
};

// The PC the program runs on. Like interrupts on a real PC, its services
// are reachable from anywhere; the program (or a test) installs it first.
Machine& Pc();
void InstallPc(Machine* m);

}  // namespace pc
