#include "editor/interface/setup.h"

#include <cstring>
#include <new>

#include "editor/control/entry.h"
#include "editor/engine/screen_layout.h"
#include "editor/engine/video.h"
#include "platform/machine.h"

namespace norvile {
namespace {

constexpr AttributeSet kMonoAttrs = {{0x0E, 0x06, 0x06, 0x70}};
constexpr AttributeSet kBlackWhiteAttrs = {{0x0F, 0x07, 0x07, 0x70}};
constexpr AttributeSet kColourAttrs = {{0x0E, 0x06, 0x03, 0x1E}};

// The one idle procedure of the program; the descriptor gets the engine's
// forwarding routine.
IdleProc g_idle = nullptr;
void ForwardIdle(uint16_t changed, uint16_t lock_bits) {
  if (g_idle) g_idle(changed, lock_bits);
}

// Memory taken once from the heap and never given back.
template <class T>
T* Take(size_t n) {
  return reinterpret_cast<T*>(pc::Pc().HeapAlloc(n * sizeof(T)));
}

}  // namespace

uint16_t InitEditor(HostDescriptor& desc, uint16_t buffer_size, uint8_t top, uint8_t left, uint8_t bottom,
                    uint8_t right, uint16_t options, const std::string& default_ext, const uint8_t* exit_keys,
                    IdleProc idle) {
  const std::string ext = default_ext.substr(0, 7);
  pc::Machine& m = pc::Pc();
  const uint8_t mode = m.GetVideoMode();
  bool retrace = mode != 7;
  if (retrace) {
    int check = AdapterCheck();
    if (check == 2 || check == 3) retrace = false;
  }
  std::memset(&desc, 0, sizeof desc);
  if (buffer_size > m.LargestFreeBlock()) return 1;
  EditorDescriptor& d = desc.d;
  d.BufferSize = buffer_size;
  // The buffer starts on a 16-byte boundary inside its block, with spare
  // bytes behind it for the CR LF that the edit loop appends.
  desc.BufferBlock = Take<uint8_t>(buffer_size + 15u + kBufferSpare);
  uintptr_t start = reinterpret_cast<uintptr_t>(desc.BufferBlock);
  d.BufferSeg = desc.BufferBlock + ((16 - start % 16) % 16);
  d.WinTop = top;
  d.WinLeft = left;
  d.WinBottom = bottom;
  d.WinRight = right;
  d.EditOptions = options;
  d.FileNamePtr = Take<char>(kFileNameArea);
  d.PendingKeysPtr = Take<uint8_t>(256);
  d.ErrorListPtr = Take<uint8_t>(8);
  d.ErrorTextFunc = nullptr;
  d.IdleFunc = nullptr;
  if (idle) {
    d.IdleFunc = ForwardIdle;
    g_idle = idle;
  }
  d.TextBase = 0;
  d.TextSeg = nullptr;
  d.TextLimit = 0;
  EditorSetup* setup = new (Take<EditorSetup>(1)) EditorSetup{4, 0, 0x41, 5, nullptr, nullptr, nullptr};
  setup->DefaultExtension = Take<char>(8);
  std::memcpy(setup->DefaultExtension, ext.c_str(), ext.size() + 1);
  const uint8_t retrace_wait = retrace ? 0xFF : 0;
  setup->Screen = new (Take<ScreenSetup>(1))
      ScreenSetup{1, 0, 0, kLastColumn, bottom, mode, retrace_wait, kMonoAttrs, kBlackWhiteAttrs, kColourAttrs};
  d.SetupPtr = setup;
  d.ExitKeysPtr = exit_keys;
  d.TextEnd = d.CursorOffset = d.BlockBegin = d.BlockEnd = d.ModifiedFlags = 0;
  Init(&d);
  return 0;
}

}  // namespace norvile
