// Marking the block, the four markers, and going to the block's bounds and
// to the markers.
#pragma once

#include "editor/engine/engine.h"

namespace norvile {

void MarkBlockBegin(Engine& e);  // 35 ^K^B, F7
void MarkBlockEnd(Engine& e);    // 36 ^K^K, F8
void HideShowBlock(Engine& e);   // 38 ^K^H

// Each may abandon the command.
void MarkWord(Engine& e);    // 37 ^K^T
void SetMarker0(Engine& e);  // 39 ^K0 to 42 ^K3
void SetMarker1(Engine& e);
void SetMarker2(Engine& e);
void SetMarker3(Engine& e);
void JumpToMarker0(Engine& e);  // 24 ^Q0 to 27 ^Q3
void JumpToMarker1(Engine& e);
void JumpToMarker2(Engine& e);
void JumpToMarker3(Engine& e);
void GoToBlockBegin(Engine& e);  // 21 ^Q^B
void GoToBlockEnd(Engine& e);    // 22 ^Q^K

}  // namespace norvile
