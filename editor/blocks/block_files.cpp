#include "editor/blocks/block_files.h"

#include <cstring>
#include <vector>

#include "editor/blocks/block_edit.h"
#include "editor/editing/line_buffer.h"
#include "editor/editing/movement.h"
#include "editor/engine/display.h"
#include "editor/engine/prompts.h"
#include "editor/engine/services.h"
#include "editor/text/text.h"

namespace norvile {
namespace {

// Closes an open file on every way out, also when a command is abandoned.
class OpenFile {
 public:
  explicit OpenFile(uint16_t handle) : handle_(handle) {}
  ~OpenFile() { Close(); }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  uint16_t handle() const { return handle_; }
  void Close() {
    if (open_) FileClose(handle_);
    open_ = false;
  }

 private:
  uint16_t handle_;
  bool open_ = true;
};

// What became of the typed name.
enum class NameStep { kEnd, kPath, kUnusable };

// Asks for the block file's name and completes it into BlockFilePath.
// kEnd when the command is to end here: an empty answer where that ends
// it, or a name that the completion stopped short on. kUnusable when no
// path could be made of it (longer than BlockFilePath holds, say).
NameStep AskFileName(Engine& e, const char* prompt, bool empty_ends) {
  TakeMessageLine(e, true);
  WriteHighlight(e, prompt);
  InputLine(e, e.FileNameInput);
  if (empty_ends && e.FileNameInput.Length == 0) return NameStep::kEnd;
  const char* ext = e.setup.DefaultExtension ? e.setup.DefaultExtension : "";
  e.BlockFilePath[0] = 0;
  if (FullPathWithDefaultExt(ext, reinterpret_cast<const char*>(e.FileNameInput.Text), e.BlockFilePath,
                             sizeof e.BlockFilePath)) {
    return NameStep::kPath;
  }
  return e.BlockFilePath[0] == 0 ? NameStep::kUnusable : NameStep::kEnd;
}

// "<text><NAME><after>" in the error attribute, then the wait for Esc.
// The name is the path, or the typed name where no path was made.
void PathError(Engine& e, const char* text, const char* after = "") {
  TakeMessageLine(e, false);
  WriteError(e, text);
  WriteName(e, e.BlockFilePath[0] ? e.BlockFilePath : reinterpret_cast<const char*>(e.FileNameInput.Text), true);
  WriteText(e, after);
  PressEsc(e);
}

}  // namespace

void WriteBlockFile(Engine& e) {
  if (!e.Opt(OptBlockShown)) return;
  StoreLine(e);
  EnsureLineLoaded(e);
  if (e.BlockBegin >= e.BlockEnd) return;
  TextPos unused;
  PrepareInsertAtCursor(e, unused);
  EnsureLineLoaded(e);

  uint16_t handle;
  bool existed;
  for (;;) {
    const NameStep name = AskFileName(e, "Write block to file", true);
    if (name == NameStep::kEnd) return;
    if (name == NameStep::kUnusable) {
      PathError(e, "Unable to create ");
      continue;
    }
    bool missing;
    if (FileOpenRead(e.BlockFilePath, handle, missing)) {
      FileClose(handle);
      TakeMessageLine(e, false);
      WriteHighlight(e, "Overwrite old ");
      WriteName(e, e.BlockFilePath, true);
      if (!AskYesNo(e)) continue;
    }
    // A file that could not be opened may still be there: only a name
    // that surely held no file may be deleted after a failed write.
    existed = !missing;
    if (FileCreate(e.BlockFilePath, handle)) break;
    PathError(e, "Unable to create ");
  }

  TakeMessageLine(e, false);
  bool written;
  {
    // The block goes out in one write with a ^Z behind it.
    const uint16_t length = static_cast<uint16_t>(e.BlockEnd - e.BlockBegin);
    std::vector<uint8_t> out(e.buf + e.BlockBegin.value(), e.buf + e.BlockEnd.value());
    out.push_back(0x1A);
    // A standard device gets the block without the ^Z.
    const uint16_t count = handle <= 4 ? length : static_cast<uint16_t>(length + 1);
    uint16_t done = 0;
    written = FileWriteClose(handle, count, out.data(), done) && done + 1 >= count;
  }
  if (written) return;
  // A file that was replaced keeps its old contents when the write fails,
  // so only a new name is deleted.
  if (!existed) FileDelete(e.BlockFilePath);
  TakeMessageLine(e, false);
  WriteError(e, "Disk full");
  PressEsc(e);
}

void ReadBlockFile(Engine& e) {
  uint16_t handle;
  for (;;) {
    const NameStep name = AskFileName(e, "Read block from file", false);
    if (name == NameStep::kEnd) return;
    if (name == NameStep::kPath && FileOpenRead(e.BlockFilePath, handle)) break;
    PathError(e, "File ", " not found");
  }
  OpenFile file(handle);
  e.SetModified();
  TextPos pos;
  PrepareInsertAtCursor(e, pos);  // the file goes in also inside or without a block

  // All free space but the low-space margin is opened and read into, so
  // that a file that fills it is known to be too long.
  const int32_t room = (e.TextLimit - e.TextEnd) - kLowSpaceMargin;
  if (room <= 0) {
    file.Close();
    OutOfSpace(e);
  }
  std::vector<uint8_t> in(static_cast<size_t>(room));
  uint16_t n = 0;
  const bool ok = FileRead(file.handle(), static_cast<uint16_t>(room), in.data(), n);
  file.Close();
  if (!ok) {
    PathError(e, "Error reading file ");
    return;
  }
  if (n == room) OutOfSpace(e);
  const void* eof = std::memchr(in.data(), 0x1A, n);
  const uint16_t k = eof ? static_cast<uint16_t>(static_cast<const uint8_t*>(eof) - in.data()) : n;
  ReplaceText(e, pos, 0, in.data(), k);
  e.BlockBegin = pos;
  e.BlockEnd = pos + k;
  e.d.EditOptions |= OptBlockShown;
  // The rows are stale from here on, also for a message of the load below.
  e.RepaintFromRow = 1;
  GoToTextPosition(e, e.BlockBegin);
  DrawCursorRow(e);
}

}  // namespace norvile
