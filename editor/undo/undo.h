// Undo and redo: the two commands, and the marks that the edit loop sets
// around every command so that the history knows which changes make one
// step. The history hears of the changes through the text's observer hook.
#pragma once

#include "editor/engine/engine.h"
#include "editor/engine/key_source.h"
#include "editor/undo/history.h"

namespace norvile {

void Undo(Engine& e);  // 17
void Redo(Engine& e);  // 18

namespace undo {

// The one history, beside the engine's state; Init starts it empty.
History& TheHistory();
void StartHistory(Engine& e);
void CommandStarts(Engine& e, const Command& c);
void CommandEnds(Engine& e);

}  // namespace undo
}  // namespace norvile
