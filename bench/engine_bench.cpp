// Engine micro-benchmarks on the headless rig, on the benchmark text (952
// lines, 59,000 bytes, made by bench/pty/sample_text.py; its path is built
// in, or given with --text=FILE). Each benchmark runs inside a live edit:
// the editor is started on the text, and the measured loop runs while it
// waits for a key.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>

#include "editor/blocks/block_edit.h"
#include "editor/editing/line_buffer.h"
#include "editor/editing/movement.h"
#include "editor/editing/typing.h"
#include "editor/engine/display.h"
#include "editor/engine/remembered_buffer.h"
#include "editor/interface/operations.h"
#include "editor/interface/setup.h"
#include "editor/search/search_request.h"
#include "editor/search/search_run.h"
#include "platform/headless.h"
#include "platform/machine.h"

namespace {

constexpr uint8_t kExitKeys[] = {2, 0x00, 0x3B, 1, 0x1B, 2, 0x00, 0x2D, 2, 0x0B, 0x18, 1, 0x0A, 0};

std::string g_text_path = NORVILE_BENCH_TEXT;

const std::string& SampleText() {
  static const std::string text = [] {
    std::ifstream in(g_text_path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    if (!in || s.str().empty()) {
      std::cerr << "engine_bench: cannot read the text " << g_text_path << "\n";
      std::exit(2);
    }
    return s.str();
  }();
  return text;
}

// Starts an edit on text, types keys, then runs fn inside the editor while
// it waits.
void InsideEditor(const std::string& text, const std::string& keys, const std::function<void(norvile::Engine&)>& fn) {
  pc::HeadlessFrontend fe;
  char tmpl[] = "/tmp/norvile-bench-XXXXXX";
  std::string root = mkdtemp(tmpl);
  {
    pc::Machine m(fe, pc::Adapter::kEga, std::make_unique<pc::DosVolume>(root, "/"));
    pc::InstallPc(&m);
    norvile::HostDescriptor desc{};
    norvile::InitEditor(desc, 65504, 0, 0, 24, 79, 3, "", kExitKeys, nullptr);
    std::strcpy(desc.d.FileNamePtr, "C:\\BENCH.TXT");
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

void InsideEditor(const std::string& keys, const std::function<void(norvile::Engine&)>& fn) {
  InsideEditor(SampleText(), keys, fn);
}

// Puts text back in place of the edited one, with the cursor on the first
// line and the whole window to be drawn.
void PutBack(norvile::Engine& e, const std::string& text) {
  norvile::GoToTextPosition(e, e.TextBase());
  // Written as the host writes a text in, past the engine's text layer.
  std::memcpy(e.d.TextSeg + e.TextBase().value(), text.data(), text.size());
  e.TextEnd = e.TextBase() + static_cast<int>(text.size());
  e.LineState = static_cast<uint8_t>(e.LineState & ~norvile::kLineLoaded);
  norvile::EnsureLineLoaded(e);
  e.RepaintFromRow = 1;
  norvile::FinishRepaint(e);
}

void SetField(norvile::InputField& f, const char* s) {
  f.Length = static_cast<uint8_t>(std::strlen(s));
  std::memcpy(f.Text, s, f.Length + 1u);
}

void BM_StoreChangedLineNearStart(benchmark::State& state) {
  InsideEditor("\x18", [&](norvile::Engine& e) {  // on the second line
    bool longer = true;
    for (auto _ : state) {
      norvile::EnsureLineLoaded(e);
      if (longer)
        norvile::OpenColumn(e, norvile::LineCol(1)), e.Line[1] = 'x';
      else
        norvile::DeleteColumn(e, norvile::LineCol(1));
      longer = !longer;
      norvile::StoreLine(e);
    }
  });
}
BENCHMARK(BM_StoreChangedLineNearStart);

void BM_TypeCharInLongLine(benchmark::State& state) {
  // The text's last line made 200 columns long.
  std::string text = SampleText();
  text.erase(text.rfind("\r\n", text.size() - 3) + 2);
  text += std::string(200, 'x') + "\r\n";
  InsideEditor(text, "\x11\x03", [&](norvile::Engine& e) {  // on the last line
    e.CursorPtr = norvile::LineCol(100);
    for (auto _ : state) {
      norvile::TypeChar(e, 'y');
      --e.CursorPtr;
      norvile::DeleteColumn(e, e.CursorPtr);
    }
  });
}
BENCHMARK(BM_TypeCharInLongLine);

// Every row composed anew: the window scrolled sideways by a tab stop and
// back, in turn.
void BM_FullWindowRepaint(benchmark::State& state) {
  InsideEditor("\x03", [&](norvile::Engine& e) {
    for (auto _ : state) {
      e.HScroll = static_cast<uint16_t>(e.HScroll ^ 8);
      e.RepaintFromRow = 1;
      norvile::FinishRepaint(e);
    }
    e.HScroll = 0;
  });
}
BENCHMARK(BM_FullWindowRepaint);

// The whole window asked for again while nothing on it changed (as after
// each match of a long replace).
void BM_RepaintUnchangedWindow(benchmark::State& state) {
  InsideEditor("\x03", [&](norvile::Engine& e) {
    for (auto _ : state) {
      e.RepaintFromRow = 1;
      norvile::FinishRepaint(e);
    }
  });
}
BENCHMARK(BM_RepaintUnchangedWindow);

void BM_LineCountFromTheEnd(benchmark::State& state) {
  InsideEditor("\x11\x03", [&](norvile::Engine& e) {
    for (auto _ : state) {
      e.StatusLineStart = norvile::TextPos(0);
      norvile::UpdateStatusLine(e);
    }
  });
}
BENCHMARK(BM_LineCountFromTheEnd);

// A text that is not there, looked for through the whole text: exact,
// ignoring case (U), sounding alike (S).
void BM_SearchMissingText(benchmark::State& state) {
  static constexpr uint16_t kModes[] = {0, norvile::kSearchIgnoreCase, norvile::kSearchSoundAlike};
  static const char* const kNames[] = {"exact", "U", "S"};
  const int mode = static_cast<int>(state.range(0));
  state.SetLabel(kNames[mode]);
  InsideEditor("", [&](norvile::Engine& e) {
    SetField(e.FindInput, "kettle");
    e.SearchOptions = kModes[mode];
    e.SearchRangeBegin = e.TextBase();
    e.SearchRangeEnd = e.TextEnd - 1;
    for (auto _ : state) {
      e.SearchPos = e.TextBase();
      norvile::TextPos end;
      if (norvile::SearchText(e, end)) state.SkipWithError("the text is there");
    }
  });
}
BENCHMARK(BM_SearchMissingText)->DenseRange(0, 2);

// ^Q^A e, o, options GN: every e replaced by o, with the answers taken
// from the pending keys. With no picture asked for in between (a run
// shorter than a terminal's frame interval), with a key waiting as well
// (the matches are neither shown nor the window repainted until the end),
// and with a picture of every match.
void BM_ReplaceEveryEByO(benchmark::State& state) {
  const bool key_waiting = state.range(0) == 1;
  const bool every_frame = state.range(0) == 2;
  state.SetLabel(key_waiting ? "keys waiting" : every_frame ? "every match shown" : "no keys waiting");
  const std::string& text = SampleText();
  InsideEditor("", [&](norvile::Engine& e) {
    dynamic_cast<pc::HeadlessFrontend&>(pc::Pc().frontend()).frame_every = every_frame ? 1 : 0;
    for (auto _ : state) {
      state.PauseTiming();
      PutBack(e, text);
      SetField(e.FindInput, "");
      SetField(e.ReplaceInput, "");
      SetField(e.OptionsInput, "");
      // Answers, and a key that stays waiting behind them (^D, never read
      // here).
      uint8_t pending[16] = "e\ro\rGN\r";
      if (key_waiting) std::strcat(reinterpret_cast<char*>(pending), "\x04");
      e.d.PendingKeysPtr = pending;
      state.ResumeTiming();
      norvile::FindAndReplace(e);
      norvile::FinishRepaint(e);
      e.d.PendingKeysPtr = nullptr;
    }
    state.counters["matches"] = static_cast<double>(std::count(text.begin(), text.end(), 'e'));
  });
}
BENCHMARK(BM_ReplaceEveryEByO)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// ^K^C of a marked block of 20,000 bytes to the end of a 39,000-byte text.
void BM_CopyBlock20000(benchmark::State& state) {
  std::string text = SampleText();
  text.erase(text.find("\r\n", 39000) + 2);
  InsideEditor(text, "", [&](norvile::Engine& e) {
    const norvile::TextPos begin = e.TextBase();
    const norvile::TextPos block_end = begin + 20000;
    for (auto _ : state) {
      state.PauseTiming();
      PutBack(e, text);
      e.d.EditOptions |= norvile::OptBlockShown;
      e.BlockBegin = begin;
      e.BlockEnd = block_end;
      // The current line takes its part of the block when it is loaded.
      e.LineState = static_cast<uint8_t>(e.LineState & ~norvile::kLineLoaded);
      norvile::EnsureLineLoaded(e);
      norvile::GoToTextPosition(e, e.TextEnd - 2);
      state.ResumeTiming();
      norvile::CopyBlock(e);
    }
    if (e.BlockEnd - e.BlockBegin != 20000) state.SkipWithError("no copy");
  });
}
BENCHMARK(BM_CopyBlock20000);

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--text=", 7) == 0) g_text_path = argv[i] + 7;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
