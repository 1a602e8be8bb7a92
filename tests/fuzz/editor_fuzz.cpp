// Fuzz target: a file's contents and a stream of keys run through the
// whole program on the headless rig. Whenever the program waits for a key
// the engine's invariants are checked; a broken one aborts the run.
//
// Input: two bytes of text length (little-endian; from F000h on, the file
// is edited in Unix text mode and is that many bytes over F000h long), the
// text, then keys:
// a byte below F0h is that character; F0h-FDh followed by a byte gives an
// extended key (00h plus that byte as scan code); FEh followed by a byte
// below 80h pastes that byte, and by a byte from 80h on gives the display
// 9 + (byte - 80h) rows; FFh ends a key group, so that the keys after it
// arrive once the program has caught up.
//
// At the end, while the edit loop waits for a command, every step is
// taken back (^U), which must give the text as first shown, and then
// done again (^Q^U), which must give the text and the line being edited
// as they were.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "editor/engine/remembered_buffer.h"
#include "editor/undo/undo.h"
#include "platform/headless.h"
#include "platform/machine.h"
#include "shell/driver.h"
#include "tests/invariants.h"

namespace {

void CheckEngine(pc::Machine& m) {
  const std::string broken = invariants::Broken(m);
  if (broken.empty()) return;
  std::fprintf(stderr, "invariant broken: %s\n", broken.c_str());
  std::abort();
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

// The text with its closing CR LF, and the line buffer when it holds one.
struct Shown {
  std::string text, line;
  bool operator==(const Shown&) const = default;
};

// The text as the edit loop waits for its first command.
Shown g_first;
bool g_first_seen = false;

norvile::Engine* EditingEngine() {
  uint8_t* buffer = norvile::RememberedBuffer();
  if (!buffer) return nullptr;
  norvile::Engine& e = norvile::EngineOf(buffer);
  return e.Editing && e.AwaitingCommand ? &e : nullptr;
}

Shown ShownBy(const norvile::Engine& e) {
  Shown s;
  s.text.assign(reinterpret_cast<const char*>(e.buf + e.d.TextBase), e.TextEnd.value() + 1u - e.d.TextBase);
  if (e.LineState & norvile::kLineLoaded)
    s.line.assign(reinterpret_cast<const char*>(e.Line + 1), norvile::kLineColumns);
  return s;
}

void Broken(const char* what) {
  std::fprintf(stderr, "undo broken: %s\n", what);
  if (const norvile::Engine* e = EditingEngine()) {
    std::string a = g_first.text, b = ShownBy(*e).text;
    for (char& c : a)
      if (c == 0) c = '@';
    for (char& c : b)
      if (c == 0) c = '@';
    std::fprintf(stderr, "first [%s]\nnow   [%s]\n", a.c_str(), b.c_str());
  }
  std::abort();
}

// Takes back every step and does them again, with the checks between.
void UndoEverything(pc::HeadlessFrontend& fe, pc::Machine& m) {
  fe.Then([&fe, &m] {
    const norvile::Engine* e = EditingEngine();
    if (!e) return;
    const norvile::undo::History& h = norvile::undo::TheHistory();
    // The changes since the last command (the line stored as an edit
    // ended) become a step of their own at the first undo.
    const size_t steps = h.UndoSteps() + 1;
    const bool complete = h.Complete();
    const bool redo_after = h.RedoSteps() == 0;
    static Shown last;
    last = ShownBy(*e);
    for (size_t i = 0; i < steps; ++i) m.PushKey(0x15);
    fe.Then([&fe, &m, steps, complete, redo_after] {
      const norvile::Engine* u = EditingEngine();
      if (!u) return;
      if (complete && g_first_seen && ShownBy(*u).text != g_first.text)
        Broken("undoing every step does not give the first text");
      for (size_t i = 0; i < steps; ++i) {
        m.PushKey(0x11);
        m.PushKey(0x15);
      }
      fe.Then([redo_after] {
        const norvile::Engine* r = EditingEngine();
        if (r && redo_after && !(ShownBy(*r) == last)) Broken("redoing every step does not give the last text");
      });
    });
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  size_t n = data[0] | data[1] << 8;
  const bool unix_text = n >= 0xF000;
  if (unix_text) n -= 0xF000;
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
  g_first_seen = false;
  fe.OnEveryWait([] {
    if (norvile::undo::TheHistory().Started()) return;
    if (const norvile::Engine* e = EditingEngine()) {
      g_first = ShownBy(*e);
      g_first_seen = true;
    }
  });
  for (size_t i = 2 + n; i < size; ++i) {
    uint8_t b = data[i];
    if (b == 0xFF) {
      fe.Keys(group);
      group.clear();
      fe.Then([&m] { CheckEngine(m); });
    } else if (b == 0xFE && i + 1 < size) {
      const uint8_t x = data[++i];
      fe.Keys(group);
      group.clear();
      if (x < 0x80)
        fe.Then([&m, x] { m.PushKey(x == 0 ? 0x0300 : x, true); });
      else
        fe.Then([&fe, x] { fe.display_rows = 9 + (x - 0x80); });
    } else if (b >= 0xF0 && i + 1 < size) {
      group.push_back(static_cast<uint16_t>(data[++i] << 8));
    } else {
      group.push_back(b);
    }
  }
  fe.Keys(group);
  fe.Then([&m] { CheckEngine(m); });
  UndoEverything(fe, m);
  try {
    norvile::RunProgram({"norvile", "memo.txt"}, {unix_text, true, 0});
  } catch (pc::ProgramEnd&) {
  } catch (pc::ScriptEnd&) {
  }
  pc::InstallPc(nullptr);
  return 0;
}
