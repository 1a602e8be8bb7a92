// The undo history: the steps that can be taken back and done again, each
// the state of the document before it and the changes of the text that
// the text's one writer reported during it. It lives outside the text
// buffer, and holds at most kHistoryLimit bytes: the oldest steps go first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "editor/engine/engine.h"
#include "editor/undo/document_state.h"

namespace norvile::undo {

constexpr size_t kHistoryLimit = 4u << 20;

// The changes of one step, in the order they were made. A change keeps
// the bytes that the text does not hold: those it removed while its step
// stands done, those it inserted while the step stands taken back; undo
// and redo trade them with the text's. They are kept in blocks that grow
// in size and never move: a long command's bytes are copied once and
// touch each page of memory once.
class Changes {
 public:
  void Add(const TextChange& c, const uint8_t* inserted);
  void Append(const Changes& later);
  bool empty() const { return list_.empty(); }
  // Whether the changes are one store of the line loaded in s: the line
  // written back over itself.
  bool StoreOf(const DocumentState& s) const;
  int32_t Growth() const;  // bytes the text grew by
  size_t Bytes() const;
  void Shrink();
  // Revert takes back changes that stand done; Apply does again those
  // taken back.
  void Revert(Engine& e);
  void Apply(Engine& e);

 private:
  struct Change {
    TextPos pos;
    uint16_t removed, inserted;
    uint8_t* bytes;  // in a block, room for the larger of the two counts
  };
  struct Block {
    std::unique_ptr<uint8_t[]> data;
    size_t size, used;
  };
  uint8_t* Room(size_t n);

  std::vector<Change> list_;
  std::vector<Block> blocks_;
  size_t block_bytes_ = 0;  // their sizes
};

// What the command being run does to the text, for the step it makes.
enum class Kind : uint8_t { kNone, kTyping, kDeleting, kEditing, kOther, kBetween, kUndo };

// One step: the state before it, the changes it made, and while it can be
// done again the state after it.
struct Step {
  DocumentState before;
  std::unique_ptr<DocumentState> after;  // while it can be done again
  Changes changes;
  Kind run = Kind::kNone;  // kTyping or kDeleting while the run goes on
  TextPos run_line;
  size_t cost = 0;
};

// The command being run, and what it has changed so far.
struct Group {
  bool open = false;
  bool overflowed = false;
  Kind kind = Kind::kNone;
  DocumentState before;
  Changes changes;
};

class History {
 public:
  enum class Outcome { kDone, kNothing, kNoLonger };

  void Clear();
  // The edit loop's marks around a command; between two commands the
  // changes (the line stored as the edit ends, for one) count as kBetween.
  void CommandStarts(Engine& e, Kind kind);
  void CommandEnds(Engine& e);
  void Observe(Engine& e, const TextChange& c);
  Outcome Undo(Engine& e);
  Outcome Redo(Engine& e);

  size_t Bytes() const;
  size_t UndoSteps() const { return done_.size(); }
  size_t RedoSteps() const { return redo_.size(); }
  // Whether the steps go back to the start of the history: none let go.
  bool Complete() const { return !lost_; }
  // Whether a command has run since the history began: what the editor
  // changes before that (a line too long broken as it is loaded) is no
  // step.
  bool Started() const { return group_.open; }

 private:
  void Close(Engine& e);
  void EndRun(Kind kind);
  bool Extends(const Engine& e, const Group& g) const;
  void AddSilently(Group& g);
  void AddStep(Engine& e, Group& g);
  void FoldDetour();
  void UndoDetour(Engine& e);
  void Account(Step& s);
  void Trim(size_t room);
  void Overflow();

  std::deque<Step> done_;
  std::vector<Step> redo_;  // back() is done again first
  // Changes that no step made (the line stored as the cursor moved on)
  // while there are steps to do again: taken back before a redo.
  std::optional<Step> detour_;
  Group group_;
  size_t bytes_ = 0;  // held by the steps and the detour
  bool applying_ = false;
  bool lost_ = false;  // older steps were let go
  TextPos known_end_;
};

}  // namespace norvile::undo
