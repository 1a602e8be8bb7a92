// InitEditor: the host prepares one editing run.
#pragma once

#include <cstdint>
#include <string>

#include "editor/engine/descriptor.h"
#include "editor/interface/unix_text.h"
#include "platform/dos_volume.h"

namespace norvile {

constexpr size_t kFileNameArea = 256;  // full paths of up to 255 characters
constexpr size_t kUnixPathArea = 4096;  // Unix text mode: any path the system takes

// The host's descriptor: the engine's record and the block that holds the
// text buffer, which only the host knows.
struct HostDescriptor {
  EditorDescriptor d;
  uint8_t* BufferBlock;
  // Before loading: whether the file may be Unix text and how a new one is
  // written; after it: how the loaded file goes back.
  TextForm form;
  // The edited file's full path in the case typed, by which it is opened
  // and saved (the file-name area holds it in upper case), and the file as
  // it stood when it was loaded or last saved.
  char FilePath[kUnixPathArea];
  pc::FileStamp OnDisk;
};

// 0 ready, 1 the buffer does not fit into the largest free block.
uint16_t InitEditor(HostDescriptor& desc, uint16_t buffer_size, uint8_t top, uint8_t left,
                    uint8_t bottom, uint8_t right, uint16_t options, const std::string& default_ext,
                    const uint8_t* exit_keys, IdleProc idle);

}  // namespace norvile
