#!/usr/bin/env python3
"""Writes shell/startup_text.ld: the library code that the program runs
from its start to its first picture and on leaving, placed together at the
front of its code.

The kernel maps a program's code in blocks of 64 kB around each page that
is run, so code that is run seldom but spread over the C library would map
nearly all of it. The program's own code is run nearly all over anyway;
the library members that it runs are what the list gathers.

    startup_text.py --norvile build/norvile --map build/norvile.map [--out FILE]

It runs the program under callgrind in a pseudo-terminal in the C, C.UTF-8
and ISO-8859-1 locales (open, type a character, leave) and lists every
archive member whose code ran. Run it after a change of what the program
does at start; a stale list only costs memory, never correctness.
"""
import argparse
import bisect
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "pty"))
from sample_text import sample_text  # noqa: E402
from session import Session  # noqa: E402

LOCALES = ["C", "C.UTF-8", "en_US.ISO-8859-1"]
VDSO_SETUP = ["dl-object.o", "dl-lookup.o", "dl-setup_hash.o", "pthread_mutex_lock.o", "pthread_mutex_unlock.o"]


def code_sections(map_file):
    """(address, size, section, input file) of every code section placed."""
    lines = open(map_file).read().split("\n")
    start = next(i for i, line in enumerate(lines) if line.startswith("Linker script and memory map"))
    out, pending = [], None
    for line in lines[start:]:
        m = re.match(r"^ (\.\S+)\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S+)", line)
        if m:
            section, addr, size, src = m.groups()
        else:
            long_name = re.match(r"^ (\.\S+)$", line)
            rest = re.match(r"^\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S+)", line)
            if long_name:
                pending = long_name.group(1)
                continue
            if not (pending and rest):
                pending = None
                continue
            section, (addr, size, src), pending = pending, rest.groups(), None
        if section.startswith(".text") and int(size, 16) > 0:
            out.append((int(addr, 16), int(size, 16), section, src))
    return sorted(out)


def run_addresses(profile):
    """Every code address in a callgrind profile written with --dump-instr."""
    out, last = set(), 0
    for line in open(profile):
        word = line.split(maxsplit=1)[0] if line.strip() else ""
        if word.startswith("0x"):
            last = int(word, 16)
        elif word[:1] in "+-" and word[1:].isdigit():
            last += int(word)
        else:
            continue
        out.add(last)
    return out


def profile(norvile, locale, work):
    path = os.path.join(work, f"callgrind.{locale}")
    with open(os.path.join(work, "text.txt"), "wb") as f:
        f.write(sample_text(crlf=True))
    env = {"TERM": "xterm-256color", "HOME": work, "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
           "LC_ALL": locale, "LANG": locale}
    s = Session(["valgrind", "--tool=callgrind", "--dump-instr=yes", f"--callgrind-out-file={path}",
                 norvile, "text.txt"], work, env)
    try:
        s.quiet(1.0, limit_s=60)
        for key in (b"\x04", b"x", b"\x1b", b"n"):
            s.send(key)
            s.quiet(0.5)
        s.wait_exit(30)
    finally:
        s.close()
    return run_addresses(path)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--norvile", required=True)
    ap.add_argument("--map", required=True)
    ap.add_argument("--out", default=os.path.join(os.path.dirname(__file__), "..", "shell", "startup_text.ld"))
    args = ap.parse_args()
    sections = code_sections(args.map)
    starts = [s[0] for s in sections]
    ran = set()
    with tempfile.TemporaryDirectory() as work:
        for locale in LOCALES:
            ran |= profile(os.path.abspath(args.norvile), locale, work)
    members = {}
    for addr in ran:
        i = bisect.bisect_right(starts, addr) - 1
        if i < 0 or addr >= sections[i][0] + sections[i][1]:
            continue
        _, _, section, src = sections[i]
        m = re.match(r".*/(lib[^/]*\.a)\((.*)\)$", src)
        if m and not m.group(1).startswith("libnorvile"):
            members.setdefault(f"*{m.group(1)}:{m.group(2)}({section})", sections[i][0])
    # Valgrind's processor has no AVX-512: where it ran a string function's
    # SSE or AVX variant, a processor that has it runs the EVEX or AVX-512 one.
    for pattern, addr in list(members.items()):
        m = re.match(r"\*libc\.a:(\w+?)-(?:sse2|ssse3|sse4|avx|avx2)[-._]", pattern)
        if not m:
            continue
        for at, _, section, src in sections:
            v = re.match(r".*/libc\.a\((" + re.escape(m.group(1)) + r"-(?:evex|avx512)[^)]*)\)$", src)
            # (not the forms for processors with RTM or without vzeroupper)
            if v and not re.search(r"rtm|no-vzeroupper", v.group(1)):
                members.setdefault(f"*libc.a:{v.group(1)}({section})", addr)
    # Nor does it give the program a vDSO, so the C library's setting up of
    # the vDSO at start never runs there: its members are named here.
    for at, _, section, src in sections:
        v = re.match(r".*/libc\.a\((" + "|".join(map(re.escape, VDSO_SETUP)) + r")\)$", src)
        if v:
            members.setdefault(f"*libc.a:{v.group(1)}({section})", at)
    body = "".join(f"    {pattern}\n" for pattern, _ in sorted(members.items(), key=lambda kv: kv[1]))
    with open(args.out, "w") as f:
        f.write("/* The library code that the program runs at start and on leaving, together\n"
                "   in front of the rest: written by bench/startup_text.py. */\n"
                "SECTIONS\n{\n  .text.startup_path : {\n" + body + "  }\n}\nINSERT BEFORE .text;\n")
    print(f"{len(members)} sections listed in {args.out}", file=sys.stderr)


if __name__ == "__main__":
    main()
