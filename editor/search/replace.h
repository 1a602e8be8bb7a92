// One match of a replace request: shown, asked about unless "N" is set,
// and replaced.
#pragma once

#include <cstdint>
#include <optional>

#include "editor/engine/engine.h"

namespace norvile {

// What a replace without questions holds back while its run lasts: the
// terminal's frames, and the cursor row's drawing (HoldCursorRow). Each
// match takes the holds as it needs them (ReplaceMatch); the run owns
// this object, which lets both go when the run ends, however it ends.
class ReplaceHolds {
 public:
  explicit ReplaceHolds(Engine& e) : e_(e) {}
  ~ReplaceHolds() { LetGo(); }
  ReplaceHolds(const ReplaceHolds&) = delete;
  ReplaceHolds& operator=(const ReplaceHolds&) = delete;

  // Frames held; the cursor row's drawing held when cursor_row is set,
  // and let go otherwise.
  void Hold(bool cursor_row);
  void LetFramesGo();
  bool FramesHeld() const;

 private:
  void LetGo();
  Engine& e_;
};

// The match runs from p to end; pos is where the run would go on without
// a replacement. Gives where it goes on, or nothing when storing the
// match's line moved the text under the match, so that the match must be
// looked for again. line_loaded: on the way in, whether the line buffer
// is as the last call left it; on the way out, whether it loaded the line.
// May abandon the command.
std::optional<TextPos> ReplaceMatch(Engine& e, ReplaceHolds& holds, TextPos p, TextPos end, TextPos pos,
                                    bool& line_loaded);

}  // namespace norvile
