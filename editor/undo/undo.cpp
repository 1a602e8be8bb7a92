#include "editor/undo/undo.h"

#include <array>
#include <initializer_list>

#include "editor/engine/area_layout.h"
#include "editor/engine/prompts.h"

namespace norvile {
namespace undo {
namespace {

// What each command does to the text, by CommandCode: typed characters
// and the deletions in a line run on as one step; each other command that
// changes the text is a step of its own, and the rest only move about
// (the line they store goes with the step that changed it).
constexpr std::array<Kind, kCommandCount> KindsOfCommands() {
  std::array<Kind, kCommandCount> k{};
  for (Kind& x : k) x = Kind::kOther;
  for (int c : {0, 29, 30, 31, 43, 44, 45, 46, 58, 60, 61}) k[c] = Kind::kEditing;
  for (int c : {32, 33, 34}) k[c] = Kind::kDeleting;
  for (int c : {51, 62}) k[c] = Kind::kTyping;
  k[17] = k[18] = Kind::kUndo;
  return k;
}
constexpr std::array<Kind, kCommandCount> kKinds = KindsOfCommands();

Kind KindOf(const Command& c) {
  switch (c.kind) {
    case Command::kChar:
    case Command::kPasted: return Kind::kTyping;
    case Command::kCommand: return c.value < kCommandCount ? kKinds[c.value] : Kind::kOther;
    default: return Kind::kOther;
  }
}

void Observe(void* history, Engine& e, const TextChange& change) { static_cast<History*>(history)->Observe(e, change); }

// Held until the next key, as the text layer's notices are.
void Tell(Engine& e, const char* message) {
  TakeMessageLine(e, false);
  WriteError(e, message);
  e.LineState |= kMessageHeld;
}

void TellOutcome(Engine& e, History::Outcome outcome, const char* nothing) {
  if (outcome == History::Outcome::kNothing) Tell(e, nothing);
  if (outcome == History::Outcome::kNoLonger) Tell(e, "Nothing more to undo: older changes are not kept");
}

}  // namespace

History& TheHistory() {
  static History history;
  return history;
}

void StartHistory(Engine& e) {
  TheHistory().Clear();
  e.Hooks.observer = Observe;
  e.Hooks.observer_context = &TheHistory();
}

void CommandStarts(Engine& e, const Command& c) { TheHistory().CommandStarts(e, KindOf(c)); }
void CommandEnds(Engine& e) { TheHistory().CommandEnds(e); }

}  // namespace undo

void Undo(Engine& e) { undo::TellOutcome(e, undo::TheHistory().Undo(e), "Nothing to undo"); }
void Redo(Engine& e) { undo::TellOutcome(e, undo::TheHistory().Redo(e), "Nothing to redo"); }

}  // namespace norvile
