#!/usr/bin/env python3
"""The benchmark text: 952 lines of lowercase words, 59,000 bytes with
CR LF line ends, 12,205 letters e, every line different, none longer than
a terminal row. The same text with LF ends is for editors that show a CR
as ^M.

    sample_text.py FILE [--lf]   writes the text to FILE
"""
import sys

LINES = 952
CRLF_BYTES = 59000
E_COUNT = 12205

WORDS = ("the editor keeps every line here one memo field text when key press "
         "screen row needle between seven letters three were never seen echo "
         "deep cedar level fence sheep green tree queen ever jewel keen window "
         "cursor block marker find word tab insert column file disk print "
         "mark auto scroll").split()


def _random(seed):
    while True:
        seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
        yield seed >> 8


def sample_lines():
    """The text's lines, without their ends."""
    rng = _random(20261222)
    body = CRLF_BYTES - 2 * LINES  # letters and blanks in all
    lines = []
    for i in range(LINES):
        # Each line takes its share of what is left, so the last one ends
        # the text at the exact size.
        want = (body - sum(map(len, lines))) // (LINES - i)
        words = []
        while len(" ".join(words)) < want:
            words.append(WORDS[next(rng) % len(WORDS)])
        line = " ".join(words)[:want]
        if line.endswith(" "):
            line = line[:-1] + "s"
        lines.append(line)
    # Bring the count of e to the figure, touching letters that are not e
    # (or e itself) spread over the whole text; lengths do not change.
    count = sum(line.count("e") for line in lines)
    step = 0
    while count != E_COUNT:
        i = (step * 389) % LINES
        step += 1
        line = lines[i]
        if count > E_COUNT and "e" in line:
            lines[i] = line.replace("e", "a", 1)
            count -= 1
        elif count < E_COUNT:
            j = next((k for k, c in enumerate(line) if c in "aiou"), -1)
            if j >= 0:
                lines[i] = line[:j] + "e" + line[j + 1:]
                count += 1
    return lines


def sample_text(crlf=True):
    end = "\r\n" if crlf else "\n"
    return "".join(line + end for line in sample_lines()).encode("ascii")


def _check():
    lines = sample_lines()
    text = sample_text()
    assert len(lines) == LINES and len(set(lines)) == LINES
    assert len(text) == CRLF_BYTES, len(text)
    assert text.count(b"e") == E_COUNT
    assert max(map(len, lines)) < 79


if __name__ == "__main__":
    _check()
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    with open(sys.argv[1], "wb") as f:
        f.write(sample_text(crlf="--lf" not in sys.argv[2:]))
