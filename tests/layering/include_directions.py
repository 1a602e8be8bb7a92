#!/usr/bin/env python3
"""Checks every #include "..." line of the program's sources against the
allowed directions written in a rules file (include_directions.txt).

Usage: include_directions.py SOURCE_ROOT RULES_FILE
Prints each include that goes the wrong way and exits 1 if there is one."""
import pathlib
import re
import sys

FOLDERS = ("platform", "editor", "shell", "installer")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def read_rules(path):
    rules = []
    for number, line in enumerate(path.read_text().splitlines(), 1):
        line = line.split("#", 1)[0].strip()
        if not line:
            continue
        if "->" not in line:
            sys.exit(f"{path}:{number}: a rule needs \"->\"")
        left, right = line.split("->", 1)
        targets = right.split()
        rules.append((left.split(), [t for t in targets if not t[0] == "!"], [t[1:] for t in targets if t[0] == "!"]))
    return rules


def holds(name, stem):
    return stem.startswith(name) if name.endswith("/") else stem == name


def most_specific(names, stem):
    """The length of the most specific name that holds stem, or -1."""
    return max((len(n) for n in names if holds(n, stem)), default=-1)


def rule_for(rules, stem):
    best, best_len = None, -1
    for rule in rules:
        length = most_specific(rule[0], stem)
        if length > best_len:
            best, best_len = rule, length
    return best


def main():
    root, rules = pathlib.Path(sys.argv[1]), read_rules(pathlib.Path(sys.argv[2]))
    wrong = []
    for folder in FOLDERS:
        for path in sorted((root / folder).rglob("*")):
            if path.suffix not in (".h", ".cpp"):
                continue
            stem = path.relative_to(root).with_suffix("").as_posix()
            rule = rule_for(rules, stem)
            for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                target = pathlib.PurePosixPath(m.group(1)).with_suffix("").as_posix()
                if target == stem:
                    continue
                if rule is None:
                    wrong.append(f"{path.relative_to(root)}:{number}: no rule covers this file")
                    continue
                allowed, refused = most_specific(rule[1], target), most_specific(rule[2], target)
                if allowed < 0 or refused >= allowed:
                    wrong.append(f"{path.relative_to(root)}:{number}: includes {m.group(1)}, "
                                 f"which the rule for {' '.join(rule[0])} does not allow")
    for w in wrong:
        print(w)
    if wrong:
        return 1
    print("include directions: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
