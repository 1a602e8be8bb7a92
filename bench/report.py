#!/usr/bin/env python3
"""Writes the benchmark table: the terminal benchmark's figures (ptybench.py
JSON) with the editor beside each peer and the ratio, the goals and whether
this run meets them, and the engine micro-benchmarks (Google Benchmark
JSON), each as the median with min and max over the runs; the drawing
scenarios again for each taller terminal measured.

    report.py --pty PTY.json --engine ENGINE.json [--undo UNDO.json] --out results.md
"""
import argparse
import datetime
import json
import os
import platform
import statistics

OURS = "norvile"


def spread(values):
    values = [v for v in values if v is not None]
    if not values:
        return None
    return statistics.median(values), min(values), max(values)


def fmt(s, unit="", digits=1):
    if s is None:
        return "–"
    med, lo, hi = s
    f = f"{{:.{digits}f}}"
    if lo == hi:
        return f"{f.format(med)}{unit}"
    return f"{f.format(med)}{unit} ({f.format(lo)}–{f.format(hi)})"


def startup_times(r):
    """A run's start-ups: several where they were taken again."""
    return r.get("startup_ms_all", r["startup"]["ms"])


# Each row: title, how to get one run's value, unit, digits, whether less is better.
ROWS = [
    ("Start-up to the first full screen", startup_times, " ms", 1),
    ("Start-up: bytes written", lambda r: r["startup"]["bytes"], " B", 0),
    ("Open, then quit at once (Esc for norvile): first screen, then key to end", lambda r: r["open_quit_ms"], " ms", 1),
    ("One character typed mid-line: bytes", lambda r: r["type"]["bytes"], " B", 0),
    ("One character typed mid-line: time", lambda r: r["type"]["ms"], " ms", 2),
    ("Yes typed at a replace question: time until the screen shows the replacement",
     lambda r: r.get("answer_ms"), " ms", 1),
    ("A key typed at a \". Press <ESC>\" wait: time until the next picture", lambda r: r.get("press_esc_ms"), " ms", 1),
    ("Cursor down at the last usable row: bytes", lambda r: r.get("scroll", {}).get("bytes"), " B", 0),
    ("Cursor down at the last usable row: lines the window moved", lambda r: r.get("scroll", {}).get("lines"), "", 0),
    ("Page down: bytes per line moved", lambda r: r["page"]["per_line"], " B", 1),
    ("Page down: lines moved", lambda r: r["page"]["lines"], "", 0),
    ("Replace every e by o: time", lambda r: r.get("replace", {}).get("ms"), " ms", 1),
    ("Replace every e by o: bytes", lambda r: r.get("replace", {}).get("bytes"), " B", 0),
    ("Peak memory (VmHWM) after start-up", lambda r: r["memory_kb"], " kB", 0),
    ("Peak memory (VmHWM) after replace-all", lambda r: r.get("memory_after_replace_kb"), " kB", 0),
]


# The drawing scenarios in taller terminals.
TALL_ROWS = [
    ("Start-up to the first full screen", startup_times, " ms", 1),
    ("Start-up: bytes written", lambda r: r["startup"]["bytes"], " B", 0),
    ("One character typed mid-line: bytes", lambda r: r["type"]["bytes"], " B", 0),
    ("Cursor down at the last usable row: bytes", lambda r: r.get("scroll", {}).get("bytes"), " B", 0),
    ("Page down: bytes per line moved", lambda r: r["page"]["per_line"], " B", 1),
    ("Replace every e by o: time", lambda r: r.get("replace", {}).get("ms"), " ms", 1),
]


def column(ed, get):
    """The spread of a figure over the runs; a run may give several."""
    values = []
    for r in ed["runs"]:
        v = safe(get, r)
        values.extend(v if isinstance(v, list) else [v])
    return spread(values)


def safe(get, r):
    try:
        return get(r)
    except (KeyError, TypeError):
        return None


def pty_tables(pty, rows=ROWS):
    eds = pty["editors"]
    names = [OURS] + [n for n in eds if n != OURS]
    lines = ["| Scenario | " + " | ".join(names) + " |", "|---|" + "---|" * len(names)]
    for title, get, unit, digits in rows:
        ours = column(eds[OURS], get) if OURS in eds else None
        cells = [fmt(ours, unit, digits)]
        for n in names[1:]:
            peer = column(eds[n], get)
            cell = fmt(peer, unit, digits)
            if ours and peer and peer[0]:
                cell += f" · ×{ours[0] / peer[0]:.2f}"
            cells.append(cell)
        lines.append(f"| {title} | " + " | ".join(cells) + " |")
    idle = [spread(eds[n].get("idle_cpu_percent", [])) for n in names]
    idle = idle if rows is ROWS else []
    if any(idle):
        lines.append("| Idle CPU over 10 s | " + " | ".join(fmt(s, " %", 2) for s in idle) + " |")
    return "\n".join(lines)


def goals(pty):
    eds = pty["editors"]
    if OURS not in eds:
        return "The editor was not measured."
    peers = [n for n in eds if n != OURS]

    def med(name, get):
        s = column(eds[name], get)
        return s[0] if s else None

    def beats(get, who=None):
        ours = med(OURS, get)
        others = [(n, med(n, get)) for n in (who if who is not None else peers)]
        others = [(n, v) for n, v in others if v is not None]
        if ours is None or not others:
            return None, ours, others
        return all(ours < v for _, v in others), ours, others

    out = []

    def line(text, result):
        ok, ours, others = result if isinstance(result, tuple) else (result, None, [])
        mark = "met" if ok else ("not measured" if ok is None else "**not met**")
        best = min(others, key=lambda x: x[1]) if others else None
        detail = f" (ours {ours:.1f}, best peer {best[0]} {best[1]:.1f})" if ours is not None and best else ""
        if ours is not None and not best:
            detail = f" (ours {ours:.1f})"
        out.append(f"- {text}: {mark}{detail}")

    line("Start-up faster than every peer", beats(startup_times))
    line("Open, then quit at once faster than every peer", beats(lambda r: r["open_quit_ms"]))
    typed = med(OURS, lambda r: r["type"]["bytes"])
    line("One typed character: at most 24 bytes", (typed is not None and typed <= 24, typed, []))
    line("One-line scroll: fewer bytes than every peer", beats(lambda r: r["scroll"]["bytes"]))
    line("Page down: fewer bytes per line than every peer", beats(lambda r: r["page"]["per_line"]))
    line("Replace-all faster than every peer that can",
         beats(lambda r: r["replace"]["ms"], [n for n in peers if eds[n].get("replace")]))
    replace_ms = med(OURS, lambda r: r["replace"]["ms"])
    line("Replace-all at most 1 ms", (replace_ms <= 1.0 if replace_ms is not None else None, replace_ms, []))
    shortest = [u for r in eds[OURS]["runs"] if (u := r.get("replace", {}).get("updates", {}).get("shortest_ms"))]
    if shortest:
        out.append(f"- Terminal updated at most every 30 ms during the replace: "
                   f"{'met' if min(shortest) >= 25 else '**not met**'} (shortest gap between updates "
                   f"{min(shortest):.1f} ms)")
    for title, key in (("Yes at a replace question", "answer_ms"), ("A key at a Press-Esc wait", "press_esc_ms")):
        at_once = med(OURS, lambda r: r[key])
        line(f"{title} shown within one wait of the place (about 50 ms)",
             (at_once is not None and at_once <= 50 if at_once is not None else None, at_once, []))
    idle = spread(eds[OURS].get("idle_cpu_percent", []))
    if idle:
        line("Idle below 0.1% of one core", (idle[0] < 0.1, idle[0], []))
    line("Peak memory below every peer but e3",
         beats(lambda r: r["memory_kb"], [n for n in peers if not n.startswith("e3")]))
    line("Peak memory at start-up at most 1500 kB",
         (lambda m: (m is not None and m <= 1500 if m is not None else None, m, []))(med(OURS, lambda r: r["memory_kb"])))
    for size, table in pty.get("tall", {}).items():
        tall = table["editors"]
        if OURS not in tall:
            continue
        tall_peers = [n for n in tall if n != OURS]
        for title, get, _, _ in TALL_ROWS:
            who = [n for n in tall_peers if tall[n].get("replace")] if "Replace" in title else tall_peers
            ours = column(tall[OURS], get)
            others = [(n, column(tall[n], get)) for n in who]
            others = [(n, v[0]) for n, v in others if v]
            ok = all(ours[0] < v for _, v in others) if ours and others else None
            line(f"{size}: {title.lower()} ahead of every peer", (ok, ours[0] if ours else None, others))
    return "\n".join(out)


def engine_table(engine):
    runs = {}
    for b in engine.get("benchmarks", []):
        if b.get("run_type") == "aggregate":
            continue
        name = b.get("run_name", b["name"])
        label = b.get("label", "")
        key = name + (f" ({label})" if label else "")
        unit = b.get("time_unit", "ns")
        runs.setdefault(key, (unit, []))[1].append(b["real_time"])
    lines = ["| Benchmark | Time per iteration |", "|---|---|"]
    for key, (unit, values) in runs.items():
        lines.append(f"| {key} | {fmt(spread(values), ' ' + unit, 3 if unit == 'ms' else 0)} |")
    return "\n".join(lines)


# Undo and redo (undobench.py): one row per figure, with the frame goal.
UNDO_ROWS = [
    ("Undo of the replace of every e: time to the screen as it was", lambda r: r.get("undo_ms"), " ms", 1),
    ("Redo of it: time to the screen replaced again", lambda r: r.get("redo_ms"), " ms", 1),
    ("Peak memory (VmHWM) after start-up", lambda r: r["memory_kb"], " kB", 0),
    ("Peak memory (VmHWM) after 10,000 edits", lambda r: r["memory_after_edits_kb"], " kB", 0),
]
FRAME_MS = 16


def undo_section(undo):
    eds = undo["editors"]
    table = pty_tables({"editors": eds}, UNDO_ROWS)
    ours = eds.get(OURS)
    out = ["## Undo and redo", "",
           f"The same 80x25 terminal and text, {undo['runs']} runs each. Undo is typed after the replace of "
           "every e by o (^U for norvile, u for vim, M-U for nano), redo after it (^Q^U, ^R, M-E); "
           f"the {undo['edits']:,} edits are a character typed, the cursor moved back and the character "
           "deleted, over and over: each typing and each deletion a step of its own. A dash: the editor's "
           "undo did not bring the text back.", "",
           table, ""]
    if ours:
        for title, key in (("Undo", "undo_ms"), ("Redo", "redo_ms")):
            s = spread([r.get(key) for r in ours["runs"]])
            if s:
                verdict = "met" if s[2] <= FRAME_MS else "not met"
                out.append(f"- {title} within one frame ({FRAME_MS} ms), every run: {verdict} "
                           f"(slowest {s[2]:.1f} ms).")
        grown = spread([r["memory_after_edits_kb"] - r["memory_kb"] for r in ours["runs"]])
        if grown:
            out.append(f"- Memory grown by the history after 10,000 edits: {grown[0]:.0f} kB "
                       f"(it holds at most 4,096 kB).")
        out.append("")
    return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--pty", required=True)
    ap.add_argument("--engine")
    ap.add_argument("--undo")
    ap.add_argument("--out", required=True)
    args = ap.parse_args()
    with open(args.pty) as f:
        pty = json.load(f)
    engine = {}
    if args.engine and os.path.exists(args.engine):
        with open(args.engine) as f:
            engine = json.load(f)

    text = [
        "# Benchmark results",
        "",
        f"Written by `make bench` on {datetime.date.today()}, {platform.machine()}, "
        f"{os.cpu_count()} CPUs; {pty['runs']} runs each: median (min–max). "
        "Ratios are ours divided by the peer (below 1: ours is smaller or faster).",
        "",
        "The program measured is the one `make build` makes and `make install` installs: "
        f"{pty.get('norvile', 'build/norvile')}, a Release build (-O3, with debug information). "
        "Times are wall-clock times on a machine that others may share: the figures are "
        "medians of the runs, and the load average when the run began was "
        f"{pty.get('load', '?')}. Work on the engine is best judged by instruction counts, "
        "which the load does not change: `valgrind --tool=callgrind` on the engine "
        "micro-benchmarks.",
        "",
        "## In an 80x25 pseudo-terminal",
        "",
        "TERM=xterm-256color, an empty HOME, the same 59,000-byte text of 952 lines "
        "(12,205 letters e): CR LF lines for norvile, nano, vim and jstar, LF lines for "
        "e3ws and mg. Times run from the key (or the start) to the last byte written "
        "before the output pauses. Each editor is started with posix_spawn, as the "
        "leader of a new session with the terminal as its controlling terminal; the "
        "start-up includes the spawn. norvile shows a clock: it is started, and measured "
        "keys are typed, just after the clock changed. Start-up and open-then-quit are "
        f"taken {pty.get('starts_per_run', 1)} times in each run: their times jump now and "
        "then, whoever is started.",
        "",
        pty_tables(pty),
        "",
    ]
    if pty.get("skipped"):
        text += ["Not installed, so not measured: " + ", ".join(pty["skipped"]) + ".", ""]
    no_replace = [n for n, e in pty["editors"].items() if not e.get("replace")]
    if no_replace:
        text += ["No replace-all answer without questions in: " + ", ".join(no_replace) + ".", ""]
    for size, table in pty.get("tall", {}).items():
        text += [f"## In a {size} pseudo-terminal", "",
                 f"The same text and terminal, {table['runs']} runs each: the drawing scenarios "
                 f"(the start-up taken {pty.get('starts_per_run', 1)} times in each run).", "",
                 pty_tables(table, TALL_ROWS), ""]
    if args.undo and os.path.exists(args.undo):
        with open(args.undo) as f:
            text += undo_section(json.load(f))
    text += ["## Goals in this run", "", goals(pty), ""]
    if engine:
        text += ["## Engine micro-benchmarks (headless, on the same text)", "", engine_table(engine), ""]
    with open(args.out, "w") as f:
        f.write("\n".join(text))


if __name__ == "__main__":
    main()
