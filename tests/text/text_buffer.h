// The text layer on its own: an engine's state in a buffer of its own,
// with a text put in through ReplaceText and framed as an edit frames it
// (CR LF behind), nothing else started. Records what the hooks hear.
#pragma once

#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "editor/engine/engine.h"
#include "editor/text/text.h"

namespace textbuf {

struct Heard {
  norvile::TextPos pos;
  std::string removed;
  std::string inserted;
};

class TextBuffer {
 public:
  explicit TextBuffer(std::string_view text, uint16_t buffer_size = 65504) : bytes_(buffer_size) {
    norvile::Engine& e = *new (bytes_.data()) norvile::Engine{};
    e.buf = bytes_.data();
    e.d.TextBase = norvile::kTextBase;
    e.TextEnd = e.TextBase();
    e.TextLimit = norvile::TextPos(buffer_size - 1);
    e.BlockBegin = e.BlockEnd = e.TextBase();
    for (norvile::TextPos* p :
         {&e.CurLineStart, &e.WindowTopLine, &e.PrevLineStart, &e.Prev2LineStart, &e.HeldPosition, &e.SearchRangeBegin,
          &e.SearchRangeEnd, &e.Marker[0], &e.Marker[1], &e.Marker[2], &e.Marker[3]})
      *p = e.TextBase();
    std::memset(e.Line, ' ', sizeof e.Line);
    e.LineAt(norvile::kLineTail) = 0x0D;
    e.LineAt(norvile::kLineTail + 1) = 0x0A;
    e.CursorPtr = norvile::LineCol(1);
    e.LoadedLineLength = 1;
    norvile::AddClosingCrLf(e);
    norvile::ReplaceText(e, e.TextBase(), 0, reinterpret_cast<const uint8_t*>(text.data()),
                         static_cast<uint16_t>(text.size()));
    e.Hooks.notice = [](norvile::Engine& en, norvile::TextNotice n, uint16_t free_bytes) {
      Of(en).notices.push_back({n, free_bytes});
    };
    e.Hooks.observer = [](void* self, norvile::Engine& en, const norvile::TextChange& c) {
      static_cast<TextBuffer*>(self)->heard.push_back(
          {c.pos, std::string(reinterpret_cast<const char*>(c.removed), c.removed_count),
           std::string(reinterpret_cast<const char*>(en.buf + c.pos.value()), c.inserted_count)});
    };
    e.Hooks.observer_context = this;
  }
  TextBuffer(const TextBuffer&) = delete;
  TextBuffer& operator=(const TextBuffer&) = delete;

  norvile::Engine& engine() { return norvile::EngineOf(bytes_.data()); }
  norvile::TextPos At(int offset) { return engine().TextBase() + offset; }
  // The text with its closing CR LF.
  std::string Text() {
    const norvile::Engine& e = engine();
    return std::string(reinterpret_cast<const char*>(e.buf + e.TextBase().value()), e.TextEnd + 1 - e.TextBase());
  }
  void Replace(int offset, uint16_t removed, std::string_view with) {
    norvile::ReplaceText(engine(), At(offset), removed, reinterpret_cast<const uint8_t*>(with.data()),
                         static_cast<uint16_t>(with.size()));
  }

  struct Notice {
    norvile::TextNotice notice;
    uint16_t free_bytes;
  };
  std::vector<Notice> notices;
  std::vector<Heard> heard;

 private:
  // The buffer's state is the engine at its start; the fixture's own
  // object is found from it through the observer's context.
  static TextBuffer& Of(norvile::Engine& e) { return *static_cast<TextBuffer*>(e.Hooks.observer_context); }
  std::vector<uint8_t> bytes_;
};

}  // namespace textbuf
