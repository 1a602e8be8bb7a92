// The commands that remove text: characters, words, the rest of a line,
// whole lines and line breaks; and ^Q^L, which takes back the changes made
// to the current line since it was last stored.
#pragma once

#include "editor/engine/engine.h"

namespace norvile {

// Each may abandon the command.
void DeleteLine(Engine& e);       // 30 ^Y
void DeleteToLineEnd(Engine& e);  // 31 ^Q^Y
void DeleteWord(Engine& e);       // 32 ^T
void DeleteChar(Engine& e);       // 33 ^G, Del
void DeleteLeft(Engine& e);       // 34 DEL, Backspace
void RestoreLine(Engine& e);      // 58 ^Q^L
// Joins the next line onto the current one at the cursor column.
// May abandon the command.
void JoinNextLine(Engine& e);

}  // namespace norvile
