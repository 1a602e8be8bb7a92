// Short names of the 63 commands, by CommandCode, for the installation
// program's list and arguments.
#pragma once

#include <array>
#include <string_view>

#include "editor/engine/area_layout.h"

namespace norvile::install {

constexpr std::array<std::string_view, kCommandCount> kCommandNames = {
    "new-line",        "char-left",      "char-right",    "word-left",      "word-right",        // 0-4
    "line-up",         "line-down",      "scroll-up",     "scroll-down",    "page-up",           // 5-9
    "page-down",       "line-begin",     "line-end",      "window-top",     "window-bottom",     // 10-14
    "file-top",        "file-end",       "unused-17",     "unused-18",      "previous-error",    // 15-19
    "next-error",      "go-block-begin", "go-block-end",  "previous-place", "go-marker-0",       // 20-24
    "go-marker-1",     "go-marker-2",    "go-marker-3",   "insert-mode",    "insert-line",       // 25-29
    "delete-line",     "delete-to-end",  "delete-word",   "delete-char",    "delete-previous",   // 30-34
    "block-begin",     "block-end",      "mark-word",     "hide-block",     "set-marker-0",      // 35-39
    "set-marker-1",    "set-marker-2",   "set-marker-3",  "copy-block",     "move-block",        // 40-44
    "delete-block",    "read-block",     "write-block",   "unused-48",      "print-block",       // 45-49
    "leave",           "tab",            "auto-indent",   "fixed-tabs",     "unused-54",         // 50-54
    "unused-55",       "unused-56",      "unused-57",     "restore-line",   "find",              // 55-59
    "replace",         "find-next",      "control-char",                                         // 60-62
};

}  // namespace norvile::install
