// The routines that the installation area's handler table can name. The
// shipped table names routine i for CommandCode i.
#include "editor/editing/error_list.h"
#include "editor/editing/movement.h"
#include "editor/editing/typing.h"
#include "editor/engine/edit_loop.h"
#include "editor/engine/installation_area.h"

namespace norvile {

const std::array<Handler, kCommandCount> kRoutines = {
    NewLine,           // 0  ^M
    CursorLeft,        // 1  ^S
    CursorRight,       // 2  ^D
    WordLeft,          // 3  ^A
    WordRight,         // 4  ^F
    LineUp,            // 5  ^E
    LineDown,          // 6  ^X
    ScrollUp,          // 7  ^W
    ScrollDown,        // 8  ^Z
    PageUp,            // 9  ^R
    PageDown,          // 10 ^C
    LineHome,          // 11 ^Q^S
    LineEnd,           // 12 ^Q^D
    WindowTop,         // 13 ^Q^E
    WindowBottom,      // 14 ^Q^X
    TextTop,           // 15 ^Q^R
    TextBottom,        // 16 ^Q^C
    NoCommand,         // 17
    NoCommand,         // 18
    PreviousError,     // 19 Alt-E
    NextError,         // 20 Alt-X
    NoCommand,         // 21 ^Q^B  go to block begin
    NoCommand,         // 22 ^Q^K  go to block end
    PreviousPosition,  // 23 ^Q^P
    NoCommand,         // 24 ^Q0   jump to marker 0
    NoCommand,         // 25 ^Q1
    NoCommand,         // 26 ^Q2
    NoCommand,         // 27 ^Q3
    ToggleInsert,      // 28 ^V
    InsertLine,        // 29 ^N
    NoCommand,         // 30 ^Y    delete line
    NoCommand,         // 31 ^Q^Y  delete to line end
    NoCommand,         // 32 ^T    delete word
    NoCommand,         // 33 ^G    delete character
    NoCommand,         // 34 DEL   delete previous character
    NoCommand,         // 35 ^K^B  begin block
    NoCommand,         // 36 ^K^K  end block
    NoCommand,         // 37 ^K^T  mark word
    NoCommand,         // 38 ^K^H  hide or show block
    NoCommand,         // 39 ^K0   set marker 0
    NoCommand,         // 40 ^K1
    NoCommand,         // 41 ^K2
    NoCommand,         // 42 ^K3
    NoCommand,         // 43 ^K^C  copy block
    NoCommand,         // 44 ^K^V  move block
    NoCommand,         // 45 ^K^Y  delete block
    NoCommand,         // 46 ^K^R  read block from file
    NoCommand,         // 47 ^K^W  write block to file
    NoCommand,         // 48
    NoCommand,         // 49 ^K^P  print
    LeaveEditor,       // 50 ^K^D
    TabCommand,        // 51 ^I
    ToggleAutoIndent,  // 52 ^Q^I
    ToggleFixedTabs,   // 53 ^O^T
    NoCommand,         // 54
    NoCommand,         // 55
    NoCommand,         // 56
    NoCommand,         // 57
    NoCommand,         // 58 ^Q^L  restore line
    NoCommand,         // 59 ^Q^F  find
    NoCommand,         // 60 ^Q^A  find and replace
    NoCommand,         // 61 ^L    find next
    InsertControlChar, // 62 ^P
};

}  // namespace norvile
