// An editing run on the headless rig without the program around it: the
// host's set-up, a text put into the buffer, then Edit on typed keys; or
// an engine only started, for calling its functions directly.
#pragma once

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "editor/control/entry.h"
#include "editor/engine/engine.h"
#include "editor/interface/operations.h"
#include "editor/interface/setup.h"
#include "rig.h"
#include "text_coords_print.h"

// The program's exit keys: F1, Esc, Alt-X, ^K^X, Ctrl-Enter.
inline constexpr uint8_t kTestExitKeys[] = {2, 0x00, 0x3B, 1, 0x1B, 2, 0x00, 0x2D, 2, 0x0B, 0x18, 1, 0x0A, 0};

struct EditorFixture {
  rig::Rig rig;
  norvile::HostDescriptor desc{};

  explicit EditorFixture(const std::string& text = "", pc::Adapter adapter = pc::Adapter::kEga, uint16_t options = 3,
                         uint16_t buffer_size = 65504)
      : rig(adapter) {
    norvile::InitEditor(desc, buffer_size, 0, 0, 24, 79, options, "", kTestExitKeys, nullptr);
    std::strcpy(desc.d.FileNamePtr, "C:\\WORK\\TEST.TXT");
    Load(text);
  }

  // Puts text into the buffer as a load does, then resets the engine.
  void Load(const std::string& text) {
    std::memcpy(desc.d.TextSeg + desc.d.TextBase, text.data(), text.size());
    desc.d.TextEnd = static_cast<uint16_t>(text.size());
    desc.d.TextSeg[desc.d.TextBase + text.size()] = 0;
    norvile::ResetEditor(desc);
  }

  // Runs Edit on the keys; gives the exit code (FFFFh for ^K^D), or -1
  // when the keys ran out while the editor waited. The engine is then
  // stopped inside Edit for good: look at engine() and the screen, but do
  // not call Edit again (to look in the middle of a run, use rig.Then
  // before the keys that follow).
  int Edit(const std::string& keys) {
    if (stopped_) {
      ADD_FAILURE() << "Edit called after an Edit whose keys ran out: use rig.Then to look inside one run";
      return -2;
    }
    rig.Type(keys);
    try {
      return norvile::RunEditor(desc, "");
    } catch (pc::ScriptEnd&) {
      stopped_ = true;
      return -1;
    }
  }

  norvile::Engine& engine() { return norvile::EngineOf(desc.d.BufferSeg); }

  // The text as the host sees it after Edit returned.
  std::string Text() const {
    return std::string(reinterpret_cast<const char*>(desc.d.TextSeg + desc.d.TextBase), desc.d.TextEnd);
  }
  // The text while Edit runs (with the CR LF that Edit appends).
  std::string EngineText() {
    norvile::Engine& e = engine();
    return std::string(reinterpret_cast<const char*>(e.buf + e.TextBase().value()), e.TextEnd + 1 - e.TextBase());
  }
  // The current line buffer's columns 1..n as text.
  std::string LineColumns(int n) {
    return std::string(reinterpret_cast<const char*>(engine().Line + 1), static_cast<size_t>(n));
  }
  std::string Row(int r) const { return rig.Row(r); }
  std::string Screen() const { return rig.Screen(); }
  uint8_t Attr(int row, int col) { return rig.pc().AttrAt(row, col); }

 private:
  bool stopped_ = false;
};

// The engine as Init, Reset and the edit's start leave it (the text with
// its closing CR LF, the cursor's line loaded), without the edit loop:
// tests call engine functions on it directly, and a command that is
// abandoned reaches the test as a thrown AbandonCommand.
struct StartedEngine : EditorFixture {
  explicit StartedEngine(const std::string& text = "", uint16_t buffer_size = 65504)
      : EditorFixture(text, pc::Adapter::kEga, 3, buffer_size) {
    norvile::StartEdit(&desc.d);
  }
  int Edit(const std::string&) = delete;  // the loop is not entered
};
