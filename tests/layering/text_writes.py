#!/usr/bin/env python3
"""Checks that only the text layer (editor/text/) writes the text.

The engine's state gives the text read-only (a const buffer pointer and a
byte-valued at()), so a write elsewhere does not compile; this check
holds the state to that and looks for the ways around it: the text
layer's private writer, a const_cast of the buffer, and, in the engine,
writes through the raw buffer pointers that the host's side keeps.

Usage: text_writes.py SOURCE_ROOT
Prints each write that goes around the text layer and exits 1 if there is one."""
import pathlib
import re
import sys

FOLDERS = ("platform", "editor", "shell", "installer")
TEXT_LAYER = "editor/text/"
STATE = "editor/engine/engine.h"
# The host's side of the engine loads and saves the text through the
# descriptor, before and after an edit.
HOST_SIDE = "editor/interface/"

READ_ONLY_STATE = (
    (re.compile(r"^\s*const uint8_t\* buf;"), "the text buffer pointer is const"),
    (re.compile(r"^\s*uint8_t at\(TextPos p\) const"), "at() gives a byte, not a reference"),
)
WRITER = re.compile(r"\b(TextWriter|WritableText)\b")
CAST_OF_TEXT = re.compile(r"const_cast\s*<[^>]*>\s*\([^)]*\bbuf\b")
RAW = r"(?:\bTextSeg\b|\bBufferSeg\b|\bg_buffer\b|\bRememberedBuffer\(\))"
WRITE_THROUGH_RAW = (
    re.compile(r"\b(?:memcpy|memmove|memset|copy|copy_n|fill|fill_n)\s*\(\s*[^,;]*" + RAW),
    re.compile(RAW + r"[^;=]*\[[^\]]*\]\s*(?:[-+|&^]?=)(?!=)"),
)


def strip_comment(line):
    return line.split("//", 1)[0]


def main():
    root = pathlib.Path(sys.argv[1])
    wrong = []
    state = (root / STATE).read_text().splitlines()
    for pattern, what in READ_ONLY_STATE:
        if not any(pattern.match(line) for line in state):
            wrong.append(f"{STATE}: {what} no longer")
    for folder in FOLDERS:
        for path in sorted((root / folder).rglob("*")):
            if path.suffix not in (".h", ".cpp"):
                continue
            name = path.relative_to(root).as_posix()
            if name.startswith(TEXT_LAYER):
                continue
            engine = name.startswith("editor/") and not name.startswith(HOST_SIDE)
            for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
                code = strip_comment(line)
                where = f"{name}:{number}: "
                # The state hands the writer its access, and only it.
                if name == STATE:
                    continue
                if WRITER.search(code):
                    wrong.append(where + "uses the text layer's writer")
                if CAST_OF_TEXT.search(code):
                    wrong.append(where + "casts the text's constness away")
                if engine and any(p.search(code) for p in WRITE_THROUGH_RAW):
                    wrong.append(where + "writes the buffer past the text layer")
    for w in wrong:
        print(w)
    if wrong:
        return 1
    print("text writes: only the text layer")
    return 0


if __name__ == "__main__":
    sys.exit(main())
