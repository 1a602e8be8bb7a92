// The line buffer's trips to and from the text: a line is read into it one
// byte per column (tabs spread with 00h fillers, the CR shown as a blank,
// blanks behind) and written back once, when it is stored.
#pragma once

#include <cstdint>

#include "editor/engine/engine.h"
#include "editor/text/line_columns.h"

namespace norvile {

constexpr LineCol kLastContentColumn{248};
constexpr LineCol kTooLongColumn{249};
constexpr LineCol kForcedBreakColumn{243};

// Reads the line at CurLineStart into the line buffer. Gives false for a
// line too long for it that is to be broken (not in Unix text mode): the
// buffer then holds its first 250 columns, and LineTooLong is set. Sets
// shown_otherwise when the line's row drawn from the text would differ
// from the line buffer's.
bool ReadLine(Engine& e, bool& shown_otherwise);
// The same line: storing it gives the text back, so only its loading ends.
void StoreUnchangedLine(Engine& e);
// Replaces text bytes p..end of a line loaded as the text has it
// (kLineAsText) and not changed since by the r bytes of with, in the text
// and in the line buffer alike: what storing the line, replacing and
// loading it again would give. It can where the line stays one that a
// load copies as it stands: with holds no tab, NUL, CR or LF (PlainBytes),
// and the line is not too long then.
bool PlainBytes(const uint8_t* with, uint8_t r);
bool CanReplaceInUnchangedLine(Engine& e, TextPos p, TextPos end, uint8_t r);
// May abandon the command.
void ReplaceInUnchangedLine(Engine& e, TextPos p, TextPos end, const uint8_t* with, uint8_t r);
// The same in two halves, for replacements as long as their matches: the
// line buffer takes each at once, and the text takes the stretch that
// holds them when StoreOverwrittenStretch writes it back. Overwriting
// gives false when the line now ends in a blank, which a store would
// drop: the stretch is then to be written back before anything else.
bool OverwriteInUnchangedLine(Engine& e, TextPos p, const uint8_t* with, uint8_t r);
// May abandon the command.
void StoreOverwrittenStretch(Engine& e, TextPos from, TextPos to);
// Writes the line buffer back in place of the line it was loaded from,
// up to column end_col; the rows that show it otherwise now are marked
// for repainting. May abandon the command.
void StoreLine(Engine& e);
// May abandon the command.
void StoreLineTo(Engine& e, LineCol end_col);

}  // namespace norvile
