// InitEditor: the host prepares one editing run.
#pragma once

#include <cstdint>
#include <string>

#include "editor/engine/descriptor.h"
#include "editor/interface/edited_file.h"

namespace norvile {

// The host's descriptor: the edited file, with the engine's record (whose
// file-name area is derived from the file) and the block that holds the
// text buffer, which only the host knows.
struct HostDescriptor : EditedFile {
  EditorDescriptor d;
  uint8_t* BufferBlock;
};

// 0 ready, 1 the buffer does not fit into the largest free block.
uint16_t InitEditor(HostDescriptor& desc, uint16_t buffer_size, uint8_t top, uint8_t left, uint8_t bottom,
                    uint8_t right, uint16_t options, const std::string& default_ext, const uint8_t* exit_keys,
                    IdleProc idle);

}  // namespace norvile
