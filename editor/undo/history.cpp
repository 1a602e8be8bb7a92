/*
 * Keeps undo and redo steps as byte changes plus a captured document state. A command is bracketed
 * by CommandStarts and CommandEnds; in between, Observe collects each text change into the open
 * group, and Close decides whether the group becomes a step, extends the last one or is folded in
 * silently. Undo and Redo swap bytes between the text and the record, so one record serves both
 * directions, and then restore the state around it. All steps share one byte budget, which Account
 * keeps and Trim enforces.
 */
#include "editor/undo/history.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "editor/engine/on_scope_end.h"
#include "editor/text/text.h"

namespace norvile::undo {
namespace {

// Every allocation costs a header besides its bytes.
constexpr size_t kAllocation = 16;

// The text's in_text bytes at pos and the record's in_record bytes trade
// places.
void Trade(Engine& e, TextPos pos, uint16_t in_text, uint8_t* record, uint16_t in_record) {
  // The text's bytes are set aside first, because ReplaceText overwrites them while it still reads
  // the record. They reach the record only after ReplaceText returns, so a refused change leaves
  // the record as it was.
  static std::vector<uint8_t> held;
  const uint8_t* text = e.buf + pos.value();
  held.assign(text, text + in_text);
  ReplaceText(e, pos, in_text, record, in_record);
  if (in_text) std::memcpy(record, held.data(), in_text);
}

}  // namespace

// Blocks double from 64 bytes up to 64 KB, and a larger request gets a block of its own size. With
// 60 of 64 bytes used, a request for 10 opens a block of 128. Full blocks are never resized, so
// pointers handed out stay valid when blocks_ grows.
uint8_t* Changes::Room(size_t n) {
  constexpr size_t kFirstBlock = 64, kLargestBlock = 64 << 10;
  if (blocks_.empty() || blocks_.back().size - blocks_.back().used < n) {
    const size_t grown = blocks_.empty() ? kFirstBlock : std::min(2 * blocks_.back().size, kLargestBlock);
    const size_t size = std::max(n, grown);
    blocks_.push_back({std::make_unique_for_overwrite<uint8_t[]>(size), size, 0});
    block_bytes_ += size;
  }
  Block& b = blocks_.back();
  uint8_t* at = b.data.get() + b.used;
  b.used += n;
  return at;
}

void Changes::Add(const TextChange& c, const uint8_t* inserted) {
  // A line stored as it was loaded writes its own bytes back.
  if (c.removed_count == c.inserted_count && std::memcmp(c.removed, inserted, c.removed_count) == 0) return;
  // Room for the longer side, since Trade later puts the other side here: 3 bytes replaced by 5
  // take 5, hold the 3 now and the 5 after a Revert. The new bytes need no copy until then, as the
  // text has them.
  uint8_t* at = Room(std::max(c.removed_count, c.inserted_count));
  // c.removed may be null where nothing was removed.
  if (c.removed_count) std::memcpy(at, c.removed, c.removed_count);
  list_.push_back({c.pos, c.removed_count, c.inserted_count, at});
}

// The bytes are copied into this object's own blocks, so later may be destroyed afterwards. Its
// changes go behind the existing ones, which keeps the order that Revert and Apply depend on.
void Changes::Append(const Changes& later) {
  for (Change c : later.list_) {
    const size_t n = std::max(c.removed, c.inserted);
    uint8_t* at = Room(n);
    std::memcpy(at, c.bytes, n);
    c.bytes = at;
    list_.push_back(c);
  }
}

// True when the sole change replaced exactly the line that was loaded in s, as storing the line
// buffer does.
bool Changes::StoreOf(const DocumentState& s) const {
  if (list_.size() != 1 || !(s.line.LineState & kLineLoaded)) return false;
  const Change& c = list_[0];
  return c.pos == s.positions.CurLineStart && c.removed == s.line.LoadedLineLength;
}

int32_t Changes::Growth() const {
  int32_t n = 0;
  for (const Change& c : list_) n += c.inserted - c.removed;
  return n;
}

// Counts capacity, not use, because the budget is about memory held; the 2 stands for the arrays
// of list_ and blocks_ themselves.
size_t Changes::Bytes() const {
  return list_.capacity() * sizeof(Change) + blocks_.capacity() * sizeof(Block) + block_bytes_ +
         (2 + blocks_.size()) * kAllocation;
}

void Changes::Shrink() {
  list_.shrink_to_fit();
  blocks_.shrink_to_fit();
  // The last block is mostly empty at times: its bytes move to one that
  // fits them.
  if (blocks_.empty()) return;
  Block& last = blocks_.back();
  // Moves only if at least half is spare: 40 used of 64 stays, 20 used of 64 moves to a block of
  // 20.
  if (last.size - last.used < last.used) return;
  auto fitted = std::make_unique_for_overwrite<uint8_t[]>(std::max<size_t>(last.used, 1));
  std::memcpy(fitted.get(), last.data.get(), last.used);
  // The pointers lie in different blocks: compared in the total order.
  const uint8_t* from = last.data.get();
  for (Change& c : list_)
    if (!std::less<>()(c.bytes, from) && std::less<>()(c.bytes, from + last.size))
      c.bytes = fitted.get() + (c.bytes - from);
  block_bytes_ -= last.size - std::max<size_t>(last.used, 1);
  last.size = std::max<size_t>(last.used, 1);
  last.data = std::move(fitted);
}

// Newest first, because each position counts in the text as the changes before it left it. Apply
// goes oldest first for the same reason.
void Changes::Revert(Engine& e) {
  for (auto c = list_.rbegin(); c != list_.rend(); ++c) Trade(e, c->pos, c->inserted, c->bytes, c->removed);
}

void Changes::Apply(Engine& e) {
  for (Change& c : list_) Trade(e, c.pos, c.removed, c.bytes, c.inserted);
}

void History::Clear() {
  done_.clear();
  redo_.clear();
  detour_.reset();
  group_ = Group{};
  bytes_ = 0;
  lost_ = false;
}

// The open group is not in bytes_ yet; it is added here until Close hands its changes to a step.
size_t History::Bytes() const { return bytes_ + (group_.open ? group_.changes.Bytes() : 0); }

// The previous group must be closed first: it compares the line with its own before state, which
// is then replaced by a new capture.
void History::CommandStarts(Engine& e, Kind kind) {
  Close(e);
  // The host gave the engine another text since: the steps are not its.
  if (e.TextEnd != known_end_ && (!done_.empty() || !redo_.empty() || detour_)) {
    Clear();
    lost_ = true;
  }
  known_end_ = e.TextEnd;
  group_.open = true;
  group_.overflowed = false;
  group_.kind = kind;
  group_.before = Capture(e);
}

// Changes made between commands fall into a group of their own, which is never made a step but
// joins one silently.
void History::CommandEnds(Engine& e) { CommandStarts(e, Kind::kBetween); }

void History::Observe(Engine& e, const TextChange& c) {
  // Noted even while undoing, or the next CommandStarts would take the changed length for another
  // text and clear the history.
  known_end_ = e.TextEnd;
  if (applying_ || !group_.open || group_.overflowed) return;
  group_.changes.Add(c, e.buf + c.pos.value());
  if (bytes_ + group_.changes.Bytes() + sizeof(Step) > kHistoryLimit) Trim(group_.changes.Bytes() + sizeof(Step));
}

void History::Close(Engine& e) {
  if (!group_.open) return;
  group_.open = false;
  Group& g = group_;
  if (g.kind == Kind::kUndo || g.overflowed) return;
  const bool line_changed = LineChanged(e, g.before);
  if (g.changes.empty() && !line_changed) {
    // A command without effect, such as a cursor movement, still ends a run of typing, so that
    // typing after it is undone separately.
    EndRun(g.kind);
    return;
  }
  // A command that only moved about may have stored the line that the
  // steps before it changed: that belongs with them.
  if (!line_changed && (g.kind == Kind::kOther || g.kind == Kind::kBetween || g.changes.StoreOf(g.before))) {
    AddSilently(g);
    return;
  }
  if (Extends(e, g)) return;
  AddStep(e, g);
}

void History::EndRun(Kind kind) {
  if (kind == Kind::kBetween || done_.empty() || done_.back().run == kind) return;
  done_.back().run = Kind::kNone;
}

// Typing that stays in the line buffer changes no text, so the run's first before state is enough
// to take it all back: three letters typed in one line make one step. A stored line, another line
// or a pending redo starts a new step.
bool History::Extends(const Engine& e, const Group& g) const {
  if (g.kind != Kind::kTyping && g.kind != Kind::kDeleting) return false;
  if (done_.empty() || !redo_.empty() || detour_ || !g.changes.empty()) return false;
  const Step& top = done_.back();
  return top.run == g.kind && top.changes.empty() && g.before.positions.CurLineStart == top.run_line &&
         e.CurLineStart == top.run_line;
}

// After an undo, such changes would shift the text under the steps to redo. They are held apart in
// detour_, with the state before the first of them, so that UndoDetour can remove them and redo
// still fits.
void History::AddSilently(Group& g) {
  if (!redo_.empty()) {
    if (!detour_) {
      detour_.emplace();
      detour_->before = std::move(g.before);
    }
    detour_->changes.Append(g.changes);
    Account(*detour_);
  } else if (!done_.empty()) {
    Step& top = done_.back();
    top.changes.Append(g.changes);
    top.run = Kind::kNone;
    Account(top);
  } else {
    Step& s = done_.emplace_back();
    s.before = std::move(g.before);
    s.changes = std::move(g.changes);
    Account(s);
  }
  g.changes = Changes{};
  Trim(0);
}

// A new step makes the redo steps unreachable, so their cost is returned and they are dropped.
void History::AddStep(Engine& e, Group& g) {
  FoldDetour();
  for (const Step& s : redo_) bytes_ -= s.cost;
  redo_.clear();
  Step& s = done_.emplace_back();
  s.before = std::move(g.before);
  s.changes = std::move(g.changes);
  s.changes.Shrink();
  g.changes = Changes{};
  if ((g.kind == Kind::kTyping || g.kind == Kind::kDeleting) && s.changes.empty()) {
    s.run = g.kind;
    s.run_line = e.CurLineStart;
  }
  Account(s);
  Trim(0);
}

// The detour stays: what was done again is not any longer.
void History::FoldDetour() {
  if (!detour_) return;
  bytes_ -= detour_->cost;
  if (!done_.empty()) {
    done_.back().changes.Append(detour_->changes);
    Account(done_.back());
  } else {
    Step& s = done_.emplace_back(std::move(*detour_));
    // The detour's cost was already taken off bytes_ above; left in place, Account would subtract
    // it twice.
    s.cost = 0;
    Account(s);
  }
  detour_.reset();
}

void History::UndoDetour(Engine& e) {
  if (!detour_) return;
  detour_->changes.Revert(e);
  Restore(e, detour_->before);
  bytes_ -= detour_->cost;
  detour_.reset();
}

// Takes the old cost off before adding the new one, so it can be called again whenever a step has
// changed.
void History::Account(Step& s) {
  bytes_ -= s.cost;
  s.cost = sizeof(Step) + kAllocation + HeldBytes(s.before) + s.changes.Bytes() +
           (s.after ? sizeof(DocumentState) + kAllocation + HeldBytes(*s.after) : 0);
  bytes_ += s.cost;
}

// Lets the oldest steps go until room more bytes fit; those to do again
// go last, the farthest first.
void History::Trim(size_t room) {
  while (bytes_ + room > kHistoryLimit && !done_.empty()) {
    bytes_ -= done_.front().cost;
    done_.pop_front();
    lost_ = true;
  }
  while (bytes_ + room > kHistoryLimit && !redo_.empty()) {
    bytes_ -= redo_.front().cost;
    // The next step to redo is at the back, so the front is the farthest.
    redo_.erase(redo_.begin());
  }
  if (bytes_ + room > kHistoryLimit) Overflow();
}

// One command changed more than the history holds: nothing before it can
// be taken back, nor it.
void History::Overflow() {
  const bool open = group_.open;
  Clear();
  lost_ = true;
  // The group stays open but marked, so Observe ignores the rest of this command; the next
  // CommandStarts lifts the mark.
  group_.open = open;
  group_.overflowed = true;
}

History::Outcome History::Undo(Engine& e) {
  applying_ = true;
  // Reset on leaving the scope, as ReplaceText may abandon the command with an exception.
  const OnScopeEnd applied([this] { applying_ = false; });
  UndoDetour(e);
  if (done_.empty()) return lost_ ? Outcome::kNoLonger : Outcome::kNothing;
  Step s = std::move(done_.back());
  done_.pop_back();
  // The recorded positions fit only a text of the expected length: 1000 bytes before and a growth
  // of 2 must give 1002 now. Otherwise the whole history is given up.
  if (e.TextEnd != s.before.text_end + s.changes.Growth()) {
    bytes_ -= s.cost;
    Clear();
    lost_ = true;
    return Outcome::kNoLonger;
  }
  // Captured before Revert moves the positions, for Redo to return to.
  s.after = std::make_unique<DocumentState>(Capture(e));
  s.changes.Revert(e);
  Restore(e, s.before);
  // Ends the run, so that typing after a redo does not extend this step.
  s.run = Kind::kNone;
  Step& back = redo_.emplace_back(std::move(s));
  Account(back);
  Trim(0);
  e.SetModified();
  return Outcome::kDone;
}

History::Outcome History::Redo(Engine& e) {
  applying_ = true;
  const OnScopeEnd applied([this] { applying_ = false; });
  UndoDetour(e);
  if (redo_.empty()) return Outcome::kNothing;
  Step s = std::move(redo_.back());
  redo_.pop_back();
  if (e.TextEnd != s.before.text_end) {
    bytes_ -= s.cost;
    Clear();
    lost_ = true;
    return Outcome::kNothing;
  }
  s.changes.Apply(e);
  Restore(e, *s.after);
  // Undo captures a fresh one, so the memory is released before Account measures the step.
  s.after.reset();
  Step& back = done_.emplace_back(std::move(s));
  Account(back);
  e.SetModified();
  return Outcome::kDone;
}

}  // namespace norvile::undo
