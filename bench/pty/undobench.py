#!/usr/bin/env python3
"""Undo and redo beside the editors a user would pick instead, on the
benchmark's text in an 80x25 pseudo-terminal: the time from the undo key
after a replace of every e by o until the screen shows the text as it was,
the same for redo until it shows the replacement again, and the peak
memory (VmHWM) after start-up and after 10,000 edits (5,000 times a
character typed and a cursor move, then a deletion).

    undobench.py --norvile PATH [--runs N] [--json OUT]

report.py --undo OUT puts the figures into the results.
"""
import argparse
import json
import os
import statistics
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ptybench import LINES, REPLACED, editors, session  # noqa: E402

# Rows that only the text as it was, or only the replaced one, shows.
ORIGINAL = set(LINES) - REPLACED
ONLY_REPLACED = REPLACED - set(LINES)
EDITS = 10000

# Per editor: undo key, redo key, and one round of two edits (a character
# typed, a move, a character deleted) with the keys that leave it as it was.
KEYS = {
    "norvile": (b"\x15", b"\x11\x15", b"x\x13\x07"),
    "nano": (b"\x1bu", b"\x1be", b"x\x1b[D\x1b[3~"),
    "vim": (b"u", b"\x12", b"ix\x1bx"),
}


def shows(screen, lines):
    return sum(screen.text(r) in lines for r in range(screen.rows)) >= 10


def one_run(ed, base):
    undo, redo, edit = KEYS[ed.name.split()[0]]
    r = {}
    with session(ed, base) as run:
        run.startup()
        prep, last = ed.replace
        run.keys(prep)
        run.keys([last])
        run.s.quiet(0.5)
        if not shows(run.s.screen, ONLY_REPLACED):
            return r
        secs = run.until(undo, lambda: shows(run.s.screen, ORIGINAL))
        r["undo_ms"] = secs * 1000 if secs is not None else None
        if secs is not None:
            secs = run.until(redo, lambda: shows(run.s.screen, ONLY_REPLACED))
            r["redo_ms"] = secs * 1000 if secs is not None else None
    with session(ed, base) as run:
        run.startup()
        r["memory_kb"] = run.s.status_kb("VmHWM")
        for _ in range(EDITS // 2 // 250):
            run.s.send(edit * 250)
            run.s.quiet(0.3, limit_s=60)
        r["memory_after_edits_kb"] = run.s.status_kb("VmHWM")
    return r


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--norvile", required=True)
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--json")
    args = ap.parse_args()
    eds = [e for e in editors(os.path.abspath(args.norvile)) if e.name.split()[0] in KEYS and e.available()]
    base = tempfile.mkdtemp(prefix="norvile-undobench-")
    runs = {ed.name: [] for ed in eds}
    for i in range(args.runs):
        for ed in eds:
            runs[ed.name].append(one_run(ed, base))
            print(f"{ed.name} run {i + 1}: {runs[ed.name][-1]}", file=sys.stderr)
    result = {"runs": args.runs, "edits": EDITS, "editors": {name: {"runs": r} for name, r in runs.items()}}
    if args.json:
        with open(args.json, "w") as f:
            json.dump(result, f, indent=1)
    rows = [("Undo of the replace of every e: time to the screen as it was", "undo_ms", " ms"),
            ("Redo of it: time to the screen replaced again", "redo_ms", " ms"),
            ("Peak memory (VmHWM) after start-up", "memory_kb", " kB"),
            (f"Peak memory (VmHWM) after {EDITS:,} edits", "memory_after_edits_kb", " kB")]
    names = [ed.name for ed in eds]
    print("| Measure | " + " | ".join(names) + " |")
    print("|---|" + "---|" * len(names))
    for title, key, unit in rows:
        cells = []
        for name in names:
            values = [r[key] for r in runs[name] if r.get(key) is not None]
            if not values:
                cells.append("–")
                continue
            med = statistics.median(values)
            cells.append(f"{med:.1f}{unit} ({min(values):.1f}–{max(values):.1f})" if len(values) > 1 else f"{med:.1f}{unit}")
        print(f"| {title} | " + " | ".join(cells) + " |")


if __name__ == "__main__":
    main()
