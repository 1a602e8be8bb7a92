#!/usr/bin/env python3
"""The editor side by side with the editors a user would pick instead, each
in an 80x25 pseudo-terminal (TERM=xterm-256color, an empty HOME) on the
same 59,000-byte text: bytes written to the terminal and the time until
the output is quiet, per scenario, over several runs; then the drawing
scenarios again in taller terminals (120x40 and 200x60 unless told).

    ptybench.py --norvile PATH [--runs N] [--json OUT] [--only NAME,...] [--tall 120x40,...]

The results (every run's figures) go to OUT as JSON; report.py turns them
into the table.
"""
import argparse
import contextlib
import json
import os
import shutil
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sample_text import sample_lines, sample_text  # noqa: E402
from session import Session  # noqa: E402

SETTLE_S = 0.15   # quiet that ends the reaction to a key
QUIET_S = 0.5     # quiet that ends a measured step
# Once output has begun, the answer to a key ends at the first pause this
# long: what comes later (a clock that ticks) is not part of it.
GAP_S = 0.1
IDLE_S = 10.0     # the idle measurement
# Start-ups are short and their times jump by a few milliseconds now and
# then (the process lands on a processor the host must wake): they are
# taken this many times in each round, so that the median stands.
STARTS_PER_RUN = 5
LINES = sample_lines()
LINE_NO = {line: i for i, line in enumerate(LINES)}
REPLACED = {line.replace("e", "o") for line in LINES}
MIDDLE = 30       # the column typed at on the first line


class Editor:
    """How to drive one editor. Keys are byte strings; a list of them is
    sent one after the other, each once the editor is quiet again."""

    def __init__(self, name, argv, crlf, right, down, page_down, quit, quit_at_once, replace=None,
                 type_start=(), type_done=(), ticks=False, answer=None, press_esc=None):
        self.name = name
        self.argv = argv          # the program and its options; the file name follows
        self.crlf = crlf          # takes CR LF lines (or shows CR as ^M)
        self.right = right        # one column to the right
        self.down = down
        self.page_down = page_down
        self.quit = quit          # keys that end it without saving
        self.quit_at_once = quit_at_once  # keys that end it while the text is unchanged
        self.replace = replace    # (keys up to the last, the last key), or None
        # (keys up to a replace question at the text's first e, the key that
        # answers yes), or None
        self.answer = answer
        # (keys up to a wait for Esc after a message, the key), or None
        self.press_esc = press_esc
        self.type_start = type_start  # keys that enter a typing mode before the typed character
        self.type_done = type_done    # and that leave it after
        # The editor shows a clock: it is started, and a measured key is
        # typed, just after the clock changed, so that its change does not
        # fall into the measurement.
        self.ticks = ticks

    def available(self):
        return shutil.which(self.argv[0]) is not None or os.path.isfile(self.argv[0])


def editors(norvile):
    return [
        Editor("norvile", [norvile], True, b"\x04", b"\x18", b"\x03", [b"\x1b", b"n"], b"\x1b",
               replace=([b"\x11\x01", b"e\r", b"o\r", b"GN"], b"\r"), ticks=True,
               answer=([b"\x11\x01", b"e\r", b"o\r", b"\r"], b"y"),
               press_esc=([b"\x11\x06", b"zqxj\r", b"\r"], b"\x1b")),
        Editor("nano", ["nano"], True, b"\x06", b"\x0e", b"\x16", [b"\x18", b"n"], b"\x18",
               replace=([b"\x1br", b"e\r", b"o\r"], b"a"), answer=([b"\x1br", b"e\r", b"o\r"], b"y")),
        Editor("vim --clean", ["vim", "--clean"], True, b"l", b"j", b"\x06", [b"\x1b", b":qa!\r"], b":qa!\r",
               replace=([b":%s/e/o/g"], b"\r"), type_start=[b"i"], type_done=[b"\x1b"],
               answer=([b":%s/e/o/gc\r"], b"y")),
        Editor("jstar", ["jstar"], True, b"\x04", b"\x18", b"\x03", [b"\x0bq", b"y"], b"\x0bq",
               replace=([b"\x11\x01", b"e\r", b"\r", b"o\r"], b"r"),
               answer=([b"\x11\x01", b"e\r", b"\r", b"o\r"], b"y")),
        # Its find and replace has no "all" answer in this key set.
        Editor("e3ws", ["e3ws"], False, b"\x04", b"\x18", b"\x03", [b"\x0bq", b"y"], b"\x0bq"),
        Editor("mg", ["mg"], False, b"\x06", b"\x0e", b"\x16", [b"\x18\x03", b"yes\r"], b"\x18\x03",
               replace=([b"\x1b%", b"e\r", b"o\r"], b"!"), answer=([b"\x1b%", b"e\r", b"o\r"], b"y")),
    ]


# --- what the screen shows ---------------------------------------------------
def top_line(screen):
    """Index in the text of the first text line on the screen, or None."""
    for r in range(screen.rows):
        i = LINE_NO.get(screen.text(r))
        if i is not None:
            return i - r_offset(screen, r, i)
    return None


def r_offset(screen, r, i):
    # Lines above the first matched row that are on the screen too (the
    # first text row may be a changed line, e.g. after typing into it).
    k = 0
    while r - k - 1 >= 0 and i - k - 1 >= 0 and screen.text(r - k - 1).startswith(LINES[i - k - 1][:MIDDLE]):
        k += 1
    return k


def shows_replaced(screen):
    rows = [screen.text(r) for r in range(screen.rows)]
    return sum(r in REPLACED for r in rows) >= 10


# --- one run -----------------------------------------------------------------
def answer(reads, t0):
    """The reads (time from t0, bytes) that answer what happened at t0: up
    to the first pause of GAP_S once output has begun."""
    out = []
    for t, n in reads:
        if out and t - t0 - out[-1][0] > GAP_S:
            break
        out.append((t - t0, n))
    return out


class Run:
    def __init__(self, ed, workdir, home, size=(25, 80)):
        self.ed = ed
        name = "text.txt"
        with open(os.path.join(workdir, name), "wb") as f:
            f.write(sample_text(crlf=ed.crlf))
        env = {"TERM": "xterm-256color", "HOME": home, "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
               "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"}
        if ed.ticks:
            # The clock changes as the wall clock's second does: started
            # just after that, its first change falls outside the start-up.
            time.sleep(1.005 - time.time() % 1.0)
        self.s = Session(ed.argv + [name], workdir, env, *size)

    def keys(self, seq):
        for k in seq:
            self.s.send(k)
            self.s.quiet(SETTLE_S)

    def settle(self):
        s = self.s
        s.quiet(SETTLE_S)
        if self.ed.ticks:
            s.wait_output(3.0)
            s.quiet(0.02)

    def measure(self, key):
        """Sends key once the editor is quiet; bytes written and seconds to
        the last of them, and the reads (time from the key, bytes)."""
        s = self.s
        self.settle()
        i0 = len(s.reads)
        t0 = time.monotonic()
        s.send(key)
        s.quiet(QUIET_S)
        reads = []
        reads = answer(s.reads[i0:], t0)
        return sum(n for _, n in reads), (reads[-1][0] if reads else 0.0), reads

    def until(self, key, done, limit_s=2.0):
        """Sends key once the editor is quiet: the seconds until the screen
        shows what done() looks for, or None."""
        self.settle()
        t0 = time.monotonic()
        self.s.send(key)
        t = self.s.wait_until(done, limit_s)
        return t - t0 if t is not None else None

    def startup(self):
        s = self.s
        ok = s.quiet(QUIET_S, limit_s=10, until=lambda: top_line(s.screen) == 0)
        reads = answer(s.reads, s.started)
        return sum(n for _, n in reads), (reads[-1][0] if reads else None), ok

    def close(self):
        self.s.close()


def scroll_presses(ed, base, size=(25, 80)):
    """How many cursor-down keys from the first line make the window
    scroll: the last is the one at the window's last usable row."""
    with tempfile.TemporaryDirectory(dir=base) as work:
        home = os.path.join(work, "home")
        os.mkdir(home)
        run = Run(ed, os.path.join(work), home, size)
        try:
            run.startup()
            for n in range(1, size[0] + 15):
                run.keys([ed.down])
                if top_line(run.s.screen) not in (0, None):
                    return n
            return None
        finally:
            run.close()


def one_run(ed, base, presses, size=(25, 80)):
    """Every scenario in one session; in a taller terminal (size) the
    drawing ones only."""
    r = {}
    full = size == (25, 80)
    with tempfile.TemporaryDirectory(dir=base) as work:
        home = os.path.join(work, "home")
        os.mkdir(home)
        run = Run(ed, work, home, size)
        s = run.s
        try:
            nbytes, secs, ok = run.startup()
            r["startup"] = {"bytes": nbytes, "ms": secs * 1000 if secs is not None else None, "ok": ok}
            if full:
                r["memory_kb"] = s.status_kb("VmHWM")

            run.keys([ed.right * MIDDLE, *ed.type_start])
            nbytes, secs, _ = run.measure(b"x")
            row = next((s.screen.text(i) for i in range(s.screen.rows)
                        if s.screen.text(i).startswith(LINES[0][:MIDDLE] + "x" + LINES[0][MIDDLE:MIDDLE + 10])), None)
            r["type"] = {"bytes": nbytes, "ms": secs * 1000, "ok": row is not None}
            run.keys(ed.type_done)

            if presses:
                run.keys([ed.down * (presses - 1)])
                before = top_line(s.screen)
                nbytes, secs, _ = run.measure(ed.down)
                after = top_line(s.screen)
                # Some editors move the window by more than a line here.
                r["scroll"] = {"bytes": nbytes, "ms": secs * 1000,
                               "lines": after - before if before is not None and after is not None else None,
                               "ok": before is not None and after is not None and after > before}

            before = top_line(s.screen)
            nbytes, secs, _ = run.measure(ed.page_down)
            after = top_line(s.screen)
            moved = after - before if before is not None and after is not None else None
            r["page"] = {"bytes": nbytes, "ms": secs * 1000, "lines": moved,
                         "per_line": nbytes / moved if moved else None, "ok": bool(moved)}

            if ed.replace:
                prep, last = ed.replace
                run.keys(prep)
                nbytes, secs, reads = run.measure(last)
                r["replace"] = {"bytes": nbytes, "ms": secs * 1000, "ok": shows_replaced(s.screen),
                                "updates": updates(reads)}
                if full:
                    r["memory_after_replace_kb"] = s.status_kb("VmHWM")
            if not full:
                return r

            t0 = time.monotonic()
            run.keys(ed.quit[:1])
            s.send(b"".join(ed.quit[1:]))
            r["quit_ms"] = (time.monotonic() - t0) * 1000 if s.wait_exit(2.0) else None
        finally:
            run.close()
    return r


@contextlib.contextmanager
def session(ed, base, size=(25, 80)):
    """The editor on the text in a folder of its own with an empty HOME."""
    with tempfile.TemporaryDirectory(dir=base) as work:
        home = os.path.join(work, "home")
        os.mkdir(home)
        run = Run(ed, work, home, size)
        try:
            yield run
        finally:
            run.close()


def startup_ms(ed, base, size=(25, 80)):
    """Milliseconds from the start to the first full screen, or None."""
    with session(ed, base, size) as run:
        _, secs, _ = run.startup()
        return secs * 1000 if secs is not None else None


def open_then_quit(ed, base):
    """Starts the editor on the text and ends it as soon as it shows it,
    the text unchanged: the milliseconds to the first full screen and from
    the quitting key to the end (the quiet awaited in between is left
    out), or None when it did not end."""
    with session(ed, base) as run:
        _, secs, _ = run.startup()
        t0 = time.monotonic()
        run.s.send(ed.quit_at_once)
        if secs is None or not run.s.wait_exit(2.0):
            return None
        return (secs + time.monotonic() - t0) * 1000


def answers(ed, base):
    """Milliseconds from a yes typed at a replace question at the text's
    first e to the screen showing that e replaced, and from a key typed
    at a wait for Esc to the picture without the message."""
    out = {}
    with session(ed, base) as run:
        run.startup()
        screen = run.s.screen
        if ed.answer:
            prep, key = ed.answer
            replaced = LINES[0].replace("e", "o", 1)[:MIDDLE]
            run.keys(prep)
            secs = run.until(key, lambda: any(screen.text(r).startswith(replaced) for r in range(screen.rows)))
            out["answer_ms"] = secs * 1000 if secs is not None else None
        if ed.press_esc:
            run.keys([b"\x15"])  # ^U: the replace request ends
            prep, key = ed.press_esc
            run.keys(prep)

            def message():
                return any("Press <ESC>" in screen.text(r) for r in range(screen.rows))
            if message():
                secs = run.until(key, lambda: not message())
                out["press_esc_ms"] = secs * 1000 if secs is not None else None
    return out


def updates(reads, gap_s=0.004):
    """The output of a long run as bursts: their number and the shortest
    time from one burst's start to the next while the run goes on (the
    last burst, the picture at its end, may follow at once)."""
    starts = []
    last = None
    for t, _ in reads:
        if last is None or t - last > gap_s:
            starts.append(t)
        last = t
    during = starts[:-1]
    shortest = min((b - a for a, b in zip(during, during[1:])), default=None)
    return {"bursts": len(starts), "shortest_ms": shortest * 1000 if shortest is not None else None}


def idle_cpu(ed, base, out):
    with session(ed, base) as run:
        run.startup()
        c0, t0 = run.s.cpu_seconds(), time.monotonic()
        run.s.drain(IDLE_S)
        c1, t1 = run.s.cpu_seconds(), time.monotonic()
        out.append(100.0 * (c1 - c0) / (t1 - t0))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--norvile", required=True)
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--json")
    ap.add_argument("--only", default="")
    ap.add_argument("--no-idle", action="store_true")
    ap.add_argument("--tall", default="120x40,200x60", help="taller terminals, COLSxROWS, or none")
    args = ap.parse_args()
    tall = [tuple(int(x) for x in t.split("x"))[::-1] for t in args.tall.split(",") if "x" in t]

    eds = editors(os.path.abspath(args.norvile))
    if args.only:
        wanted = args.only.split(",")
        eds = [e for e in eds if e.name.split()[0] in wanted]
    result = {"runs": args.runs, "starts_per_run": STARTS_PER_RUN, "editors": {}, "skipped": [], "norvile": args.norvile,
              "load": " ".join(f"{x:.1f}" for x in os.getloadavg()), "tall": {}}
    present = []
    for ed in eds:
        if ed.available():
            present.append(ed)
        else:
            result["skipped"].append(ed.name)
            print(f"{ed.name}: not installed, skipped", file=sys.stderr)

    base = tempfile.mkdtemp(prefix="norvile-ptybench-")
    try:
        # Round after round, each editor once in every round: the machine's
        # load changes over the minutes of a run, and each round meets all
        # the editors alike.
        presses = {ed.name: scroll_presses(ed, base) for ed in present}
        runs = {ed.name: [] for ed in present}
        for i in range(args.runs):
            for ed in present:
                r = one_run(ed, base, presses[ed.name])
                r["startup_ms_all"] = [r["startup"]["ms"]]
                r["open_quit_ms"] = []
                r.update(answers(ed, base))
                runs[ed.name].append(r)
                print(f"{ed.name} run {i + 1}: " + summary(r), file=sys.stderr)
            # The short start-ups editor after editor, so that a slow spell
            # of the machine meets them all alike.
            for _ in range(STARTS_PER_RUN - 1):
                for ed in present:
                    runs[ed.name][-1]["startup_ms_all"].append(startup_ms(ed, base))
            for _ in range(STARTS_PER_RUN):
                for ed in present:
                    runs[ed.name][-1]["open_quit_ms"].append(open_then_quit(ed, base))
        for ed in present:
            result["editors"][ed.name] = {"runs": runs[ed.name], "scroll_presses": presses[ed.name],
                                          "crlf": ed.crlf, "replace": ed.replace is not None}
        # The drawing scenarios again in taller terminals, in fewer runs.
        tall_runs = max(1, (args.runs + 1) // 2)
        for rows, cols in tall:
            name = f"{cols}x{rows}"
            presses = {ed.name: scroll_presses(ed, base, (rows, cols)) for ed in present}
            runs = {ed.name: [] for ed in present}
            for i in range(tall_runs):
                for ed in present:
                    r = one_run(ed, base, presses[ed.name], (rows, cols))
                    r["startup_ms_all"] = [r["startup"]["ms"]]
                    runs[ed.name].append(r)
                    print(f"{ed.name} {name} run {i + 1}: " + summary(r), file=sys.stderr)
                for _ in range(STARTS_PER_RUN - 1):
                    for ed in present:
                        runs[ed.name][-1]["startup_ms_all"].append(startup_ms(ed, base, (rows, cols)))
            result["tall"][name] = {"runs": tall_runs, "editors": {
                ed.name: {"runs": runs[ed.name], "scroll_presses": presses[ed.name], "replace": ed.replace is not None}
                for ed in present}}
        if not args.no_idle:
            # Idle editors do not disturb each other: they are measured side by side.
            idle = {ed.name: [] for ed in present}
            for _ in range(args.runs):
                threads = [threading.Thread(target=idle_cpu, args=(ed, base, idle[ed.name])) for ed in present]
                for t in threads:
                    t.start()
                for t in threads:
                    t.join()
            for name, values in idle.items():
                result["editors"][name]["idle_cpu_percent"] = values
                print(f"{name} idle CPU %: " + " ".join(f"{v:.2f}" for v in values), file=sys.stderr)
    finally:
        shutil.rmtree(base, ignore_errors=True)

    text = json.dumps(result, indent=1)
    if args.json:
        with open(args.json, "w") as f:
            f.write(text + "\n")
    else:
        print(text)


def summary(r):
    parts = []
    for k in ("startup", "type", "scroll", "page", "replace"):
        if k in r:
            v = r[k]
            ms = f"{v['ms']:.1f}ms" if v.get("ms") is not None else "-"
            parts.append(f"{k} {v['bytes']}B {ms}{'' if v.get('ok') else ' (!)'}")
    for k in ("answer_ms", "press_esc_ms"):
        if r.get(k) is not None:
            parts.append(f"{k} {r[k]:.1f}")
    if "memory_kb" in r:
        parts.append(f"hwm {r.get('memory_kb')}kB")
    return ", ".join(parts)


if __name__ == "__main__":
    main()
