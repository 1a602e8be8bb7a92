// Engine micro-benchmarks on the headless rig, on a text of 59,000 bytes.
// Each benchmark runs inside a live edit: the editor is started on the
// text, and the measured loop runs while it waits for a key.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "editor/editing/line_buffer.h"
#include "editor/editing/typing.h"
#include "editor/engine/display.h"
#include "editor/engine/entry.h"
#include "editor/interface/operations.h"
#include "editor/interface/setup.h"
#include "platform/headless.h"
#include "platform/machine.h"

namespace {

constexpr uint8_t kExitKeys[] = {2, 0x00, 0x3B, 1, 0x1B, 2, 0x00, 0x2D, 2, 0x0B, 0x18, 1, 0x0A, 0};

// 952 lines of lowercase words, 59,000 bytes in all.
std::string SampleText() {
  static const char* words[] = {"the", "editor", "keeps", "every", "line", "here", "one", "memo",
                                "field", "text", "when", "key", "press", "screen", "row"};
  std::string text;
  unsigned seed = 1;
  while (text.size() < 59000 - 70) {
    std::string line;
    while (line.size() < 58) {
      seed = seed * 1103515245 + 12345;
      if (!line.empty()) line += ' ';
      line += words[(seed >> 16) % 15];
    }
    text += line + "\r\n";
  }
  text += std::string(59000 - text.size() - 2, 'x') + "\r\n";
  return text;
}

// Starts an edit on the sample text, types keys, then runs fn inside the
// editor while it waits.
void InsideEditor(const std::string& keys, const std::function<void(norvile::Engine&)>& fn) {
  pc::HeadlessFrontend fe;
  char tmpl[] = "/tmp/norvile-bench-XXXXXX";
  std::string root = mkdtemp(tmpl);
  {
    pc::Machine m(fe, pc::Adapter::kEga, std::make_unique<pc::DosVolume>(root, "/"));
    pc::InstallPc(&m);
    norvile::HostDescriptor desc{};
    norvile::InitEditor(desc, 65504, 0, 0, 24, 79, 3, "", kExitKeys, nullptr);
    std::strcpy(desc.d.FileNamePtr, "C:\\BENCH.TXT");
    const std::string text = SampleText();
    std::memcpy(desc.d.TextSeg + desc.d.TextBase, text.data(), text.size());
    desc.d.TextEnd = static_cast<uint16_t>(text.size());
    norvile::ResetEditor(desc);
    std::vector<uint16_t> words;
    for (unsigned char c : keys) words.push_back(c);
    fe.Keys(words);
    fe.Then([&] { fn(norvile::EngineOf(desc.d.BufferSeg)); });
    try {
      norvile::RunEditor(desc, "");
    } catch (pc::ScriptEnd&) {
    }
    pc::InstallPc(nullptr);
    norvile::ForgetRememberedBuffer();
  }
  std::filesystem::remove_all(root);
}

void BM_StoreChangedLineNearStart(benchmark::State& state) {
  InsideEditor("\x18", [&](norvile::Engine& e) {  // on the second line
    bool longer = true;
    for (auto _ : state) {
      norvile::EnsureLineLoaded(e);
      if (longer)
        norvile::OpenColumn(e, 1), e.Line[1] = 'x';
      else
        norvile::DeleteColumn(e, 1);
      longer = !longer;
      norvile::StoreLine(e);
    }
  });
}
BENCHMARK(BM_StoreChangedLineNearStart);

void BM_TypeCharInLongLine(benchmark::State& state) {
  InsideEditor("\x11\x03", [&](norvile::Engine& e) {  // the last line: 200 columns of x
    e.CursorPtr = 100;
    for (auto _ : state) {
      norvile::TypeChar(e, 'y');
      --e.CursorPtr;
      norvile::DeleteColumn(e, e.CursorPtr);
    }
  });
}
BENCHMARK(BM_TypeCharInLongLine);

void BM_FullWindowRepaint(benchmark::State& state) {
  InsideEditor("\x03", [&](norvile::Engine& e) {
    for (auto _ : state) {
      e.RepaintFromRow = 1;
      norvile::FinishRepaint(e);
    }
  });
}
BENCHMARK(BM_FullWindowRepaint);

void BM_LineCountFromTheEnd(benchmark::State& state) {
  InsideEditor("\x11\x03", [&](norvile::Engine& e) {
    for (auto _ : state) {
      e.StatusLineStart = 0;
      norvile::UpdateStatusLine(e);
    }
  });
}
BENCHMARK(BM_LineCountFromTheEnd);

}  // namespace

BENCHMARK_MAIN();
