#!/usr/bin/env python3
"""Holds the include check and its rules to the directions they guard: each
case is a tree of one source file with one include, checked against the
program's own rules file; a wrong direction must be refused.

Usage: include_directions_test.py CHECKER RULES_FILE"""
import pathlib
import subprocess
import sys
import tempfile

# The including file, what it includes, and whether the rules allow it.
CASES = [
    # The engine's bottom knows no command.
    ("editor/engine/video.cpp", "editor/control/entry.h", False),
    ("editor/engine/display.cpp", "editor/editing/line_buffer.h", False),
    ("editor/engine/prompts.cpp", "editor/search/search_run.h", False),
    ("editor/engine/key_source.cpp", "editor/blocks/marking.h", False),
    ("editor/engine/video.cpp", "editor/interface/setup.h", False),
    ("editor/engine/prompts.cpp", "editor/engine/display.h", True),
    # The editing routines stand below the block commands and search.
    ("editor/editing/typing.cpp", "editor/blocks/block_edit.h", False),
    ("editor/editing/movement.cpp", "editor/search/search_run.h", False),
    ("editor/editing/typing.cpp", "editor/control/edit_loop.h", False),
    ("editor/editing/deletion.cpp", "editor/engine/display.h", True),
    # Search and the block commands know nothing of each other.
    ("editor/blocks/marking.cpp", "editor/search/replace.h", False),
    ("editor/search/replace.cpp", "editor/blocks/block_edit.h", False),
    ("editor/search/replace.cpp", "editor/editing/movement.h", True),
    ("editor/blocks/block_files.cpp", "editor/editing/line_buffer.h", True),
    # Below the top, only the engine's bottom: not its drawing caches, the
    # remembered buffer or the command list.
    ("editor/editing/movement.cpp", "editor/engine/drawing_caches.h", False),
    ("editor/search/search_run.cpp", "editor/engine/remembered_buffer.h", False),
    ("editor/blocks/printing.cpp", "editor/engine/command_list.h", False),
    ("editor/blocks/printing.cpp", "editor/engine/services.h", True),
    # The top calls every command but not the host's side above it.
    ("editor/control/command_table.cpp", "editor/search/search_request.h", True),
    ("editor/control/edit_loop.cpp", "editor/interface/operations.h", False),
    ("editor/interface/setup.cpp", "editor/control/entry.h", True),
    ("editor/interface/setup.cpp", "editor/control/edit_loop.h", False),
    # Nowhere in the editor the real terminal or the shell; a folder
    # without a rule of its own includes nothing.
    ("editor/search/replace.cpp", "platform/terminal/screen_writer.h", False),
    ("editor/control/entry.cpp", "shell/driver.h", False),
    ("editor/search/replace.cpp", "platform/machine.h", True),
    ("editor/newfolder/thing.cpp", "editor/engine/engine.h", False),
    # The stand-in PC stands below the real terminal.
    ("platform/machine.cpp", "platform/terminal/screen_writer.h", False),
    ("platform/terminal/screen_writer.cpp", "platform/machine.h", True),
]


def check(checker, rules, source, target):
    with tempfile.TemporaryDirectory() as root:
        path = pathlib.Path(root, source)
        path.parent.mkdir(parents=True)
        path.write_text(f'#include "{target}"\n')
        run = subprocess.run([sys.executable, checker, root, rules], capture_output=True, text=True)
        return run.returncode, run.stdout


def main():
    checker, rules = sys.argv[1], sys.argv[2]
    wrong = []
    for source, target, allowed in CASES:
        code, out = check(checker, rules, source, target)
        if allowed and code != 0:
            wrong.append(f"{source} -> {target}: refused, but the rules allow it\n{out}")
        elif not allowed and (code != 1 or f"includes {target}" not in out):
            wrong.append(f"{source} -> {target}: not refused (exit {code})\n{out}")
    for w in wrong:
        print(w)
    if wrong:
        return 1
    print("include directions: every wrong direction refused")
    return 0


if __name__ == "__main__":
    sys.exit(main())
