// Fuzz target: a file's contents and a stream of keys run through the
// whole program on the headless rig. Whenever the program waits for a key
// the engine's invariants are checked; a broken one aborts the run.
//
// Input: two bytes of text length (little-endian), the text, then keys:
// a byte below F0h is that character; F0h-FEh followed by a byte gives an
// extended key (00h plus that byte as scan code); FFh ends a key group, so
// that the keys after it arrive once the program has caught up.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "editor/engine/display.h"
#include "editor/engine/engine.h"
#include "editor/engine/entry.h"
#include "platform/headless.h"
#include "platform/machine.h"
#include "shell/driver.h"

namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

void CheckEngine(pc::Machine& m) {
  uint8_t* buffer = norvile::RememberedBuffer();
  if (!buffer) return;
  norvile::Engine& e = norvile::EngineOf(buffer);
  if (!e.Editing) return;
  const uint16_t lo = e.d.TextBase, hi = e.d.TextEnd;
  if (e.at(static_cast<uint16_t>(hi - 1)) != 0x0D || e.at(hi) != 0x0A) Fail("text does not end with CR LF");
  for (uint16_t p : {e.d.BlockBegin, e.d.BlockEnd, e.Marker[0], e.Marker[1], e.Marker[2], e.Marker[3],
                     e.WindowTopLine, e.CurLineStart, e.PrevLineStart, e.Prev2LineStart})
    if (p < lo || p > hi) Fail("tracked position outside the text");
  if (e.CursorPtr < 1 || e.CursorPtr > 250) Fail("cursor outside the line buffer");
  if ((e.LineState & norvile::kLineLoaded) && !e.LineTooLong && (e.Line[249] != ' ' || e.Line[250] != ' '))
    Fail("line buffer content beyond column 248");
  // With nothing pending, the text rows are what a fresh repaint draws.
  // (A message that ran into the text rows covers them until it is done.)
  if (e.RepaintFromRow <= e.WinLastRow || !e.DisplayEnabled || (e.LineState & norvile::kMessageHeld) ||
      e.MessageRows)
    return;
  uint8_t* mem = m.VideoMemory(e.VideoSeg);
  std::vector<uint8_t> before(mem, mem + 4000);
  uint8_t row, col;
  m.GetCursor(row, col);
  const uint8_t attr = e.CurAttr, index = e.CurAttrIndex, draw_row = e.DrawRow;
  e.RepaintFromRow = 1;
  norvile::FinishRepaint(e);
  const bool same = std::memcmp(before.data(), mem, 4000) == 0;
  if (!same) {
    for (int r = 0; r < 25; ++r) {
      if (std::memcmp(before.data() + r * 160, mem + r * 160, 160) == 0) continue;
      std::string was, fresh;
      for (int c = 0; c < 80; ++c) {
        was += static_cast<char>(before[r * 160 + 2 * c]);
        fresh += static_cast<char>(mem[r * 160 + 2 * c]);
      }
      std::fprintf(stderr, "row %d (cursor row %d):\n shown [%s]\n fresh [%s]\n", r, e.CursorRow, was.c_str(),
                   fresh.c_str());
      for (int c = 0; c < 80; ++c)
        if (before[r * 160 + 2 * c + 1] != mem[r * 160 + 2 * c + 1])
          std::fprintf(stderr, " column %d attribute %02X, fresh %02X\n", c, before[r * 160 + 2 * c + 1],
                       mem[r * 160 + 2 * c + 1]);
    }
  }
  std::memcpy(mem, before.data(), 4000);
  m.SetCursor(row, col);
  e.CurAttr = attr;
  e.CurAttrIndex = index;
  e.DrawRow = draw_row;
  if (!same) Fail("window rows differ from a fresh repaint");
}

std::string TempRoot() {
  static std::string root = [] {
    char tmpl[] = "/tmp/norvile-fuzz-XXXXXX";
    std::string r = mkdtemp(tmpl);
    mkdir((r + "/work").c_str(), 0755);
    return r;
  }();
  return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  size_t n = data[0] | data[1] << 8;
  if (n > size - 2) n = size - 2;
  if (n > 59410) n = 59410;
  const std::string root = TempRoot();
  {
    std::ofstream out(root + "/work/memo.txt", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data + 2), static_cast<std::streamsize>(n));
  }
  pc::HeadlessFrontend fe;
  pc::Machine m(fe, pc::Adapter::kEga, std::make_unique<pc::DosVolume>(root, "/work"));
  pc::InstallPc(&m);
  norvile::ForgetRememberedBuffer();
  std::vector<uint16_t> group;
  for (size_t i = 2 + n; i < size; ++i) {
    uint8_t b = data[i];
    if (b == 0xFF) {
      fe.Keys(group);
      group.clear();
      fe.Then([&m] { CheckEngine(m); });
    } else if (b >= 0xF0 && i + 1 < size) {
      group.push_back(static_cast<uint16_t>(data[++i] << 8));
    } else {
      group.push_back(b);
    }
  }
  fe.Keys(group);
  fe.Then([&m] { CheckEngine(m); });
  try {
    norvile::RunProgram({"norvile", "memo.txt"});
  } catch (pc::ProgramEnd&) {
  } catch (pc::ScriptEnd&) {
  }
  pc::InstallPc(nullptr);
  return 0;
}
