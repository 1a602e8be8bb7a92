// The routines that the installation area's handler table can name. The
// shipped table names routine i for CommandCode i.
#include "editor/blocks/block_edit.h"
#include "editor/blocks/block_files.h"
#include "editor/blocks/marking.h"
#include "editor/blocks/printing.h"
#include "editor/editing/deletion.h"
#include "editor/editing/error_list.h"
#include "editor/editing/movement.h"
#include "editor/editing/typing.h"
#include "editor/engine/edit_loop.h"
#include "editor/engine/installation_area.h"
#include "editor/search/search_request.h"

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
    GoToBlockBegin,    // 21 ^Q^B  go to block begin
    GoToBlockEnd,      // 22 ^Q^K  go to block end
    PreviousPosition,  // 23 ^Q^P
    JumpToMarker0,     // 24 ^Q0   jump to marker 0
    JumpToMarker1,     // 25 ^Q1
    JumpToMarker2,     // 26 ^Q2
    JumpToMarker3,     // 27 ^Q3
    ToggleInsert,      // 28 ^V
    InsertLine,        // 29 ^N
    DeleteLine,        // 30 ^Y
    DeleteToLineEnd,   // 31 ^Q^Y
    DeleteWord,        // 32 ^T
    DeleteChar,        // 33 ^G
    DeleteLeft,        // 34 DEL
    MarkBlockBegin,    // 35 ^K^B  begin block
    MarkBlockEnd,      // 36 ^K^K  end block
    MarkWord,          // 37 ^K^T  mark word
    HideShowBlock,     // 38 ^K^H  hide or show block
    SetMarker0,        // 39 ^K0   set marker 0
    SetMarker1,        // 40 ^K1
    SetMarker2,        // 41 ^K2
    SetMarker3,        // 42 ^K3
    CopyBlock,         // 43 ^K^C  copy block
    MoveBlock,         // 44 ^K^V  move block
    DeleteBlock,       // 45 ^K^Y  delete block
    ReadBlockFile,     // 46 ^K^R  read block from file
    WriteBlockFile,    // 47 ^K^W  write block to file
    NoCommand,         // 48
    PrintBlock,        // 49 ^K^P  print
    LeaveEditor,       // 50 ^K^D
    TabCommand,        // 51 ^I
    ToggleAutoIndent,  // 52 ^Q^I
    ToggleFixedTabs,   // 53 ^O^T
    NoCommand,         // 54
    NoCommand,         // 55
    NoCommand,         // 56
    NoCommand,         // 57
    RestoreLine,       // 58 ^Q^L
    Find,              // 59 ^Q^F
    FindAndReplace,    // 60 ^Q^A
    FindNext,          // 61 ^L
    InsertControlChar, // 62 ^P
};

}  // namespace norvile
