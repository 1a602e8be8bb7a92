"""A small terminal screen: enough of xterm for what editors send under
TERM=xterm-256color, so that the benchmark can see what is on the screen
(which lines are shown, whether a scroll happened) without counting on
any one editor's way of drawing. Colours and other attributes are
ignored: only characters and the cursor are kept.
"""
import codecs


class Screen:
    def __init__(self, rows=25, cols=80):
        self.rows, self.cols = rows, cols
        self._decoder = codecs.getincrementaldecoder("utf-8")("replace")
        self._state = "text"
        self._seq = ""
        self._alt = None  # the normal screen while the alternate one shows
        # What the terminal answers, for the caller to send back: only the
        # cursor position report, which some editors wait for at start.
        self.replies = []
        self.reset()

    def reset(self):
        self.grid = [[" "] * self.cols for _ in range(self.rows)]
        self.row = self.col = 0
        self.top, self.bottom = 0, self.rows - 1
        self.pending_wrap = False
        self.insert_mode = False
        self.line_drawing = False
        self.saved = (0, 0)
        self.last_char = " "

    def text(self, r):
        return "".join(self.grid[r]).rstrip()

    def dump(self):
        return "\n".join(f"{r:2}|{self.text(r)}" for r in range(self.rows))

    # --- input -------------------------------------------------------------
    def feed(self, data: bytes):
        for ch in self._decoder.decode(data):
            self._char(ch)

    def _char(self, ch):
        st = self._state
        if st == "text":
            if ch == "\x1b":
                self._state, self._seq = "esc", ""
            elif ch < " " or ch == "\x7f":
                self._control(ch)
            else:
                self._print(ch)
        elif st == "esc":
            if ch == "[":
                self._state, self._seq = "csi", ""
            elif ch == "]" or ch in "PX^_":
                self._state = "string"
            elif ch in "()*+":
                self._state, self._seq = "charset", ch
            elif ch in " #%":
                self._state = "skip1"
            else:
                self._state = "text"
                self._escape(ch)
        elif st == "csi":
            if "\x40" <= ch <= "\x7e":
                self._state = "text"
                self._csi(self._seq, ch)
            elif ch == "\x1b":
                self._state = "esc"
            else:
                self._seq += ch
        elif st == "string":
            if ch == "\x07":
                self._state = "text"
            elif ch == "\x1b":
                self._state = "string_esc"
        elif st == "string_esc":
            self._state = "text" if ch == "\\" else "string"
        elif st == "charset":
            if self._seq == "(":
                self.line_drawing = ch == "0"
            self._state = "text"
        elif st == "skip1":
            self._state = "text"

    _LINE_DRAWING = dict(zip("jklmnqtuvwx", "┘┐┌└┼─├┤┴┬│"))

    def _print(self, ch):
        if self.line_drawing:
            ch = self._LINE_DRAWING.get(ch, ch)
        if self.pending_wrap:
            self.pending_wrap = False
            self.col = 0
            self._linefeed()
        line = self.grid[self.row]
        if self.insert_mode:
            line.insert(self.col, ch)
            line.pop()
        else:
            line[self.col] = ch
        self.last_char = ch
        if self.col == self.cols - 1:
            self.pending_wrap = True
        else:
            self.col += 1

    def _control(self, ch):
        if ch == "\r":
            self.col = 0
            self.pending_wrap = False
        elif ch in "\n\x0b\x0c":
            self._linefeed()
        elif ch == "\b":
            if self.col > 0:
                self.col -= 1
            self.pending_wrap = False
        elif ch == "\t":
            self.col = min(self.cols - 1, (self.col // 8 + 1) * 8)
        elif ch == "\x0e":
            self.line_drawing = True
        elif ch == "\x0f":
            self.line_drawing = False

    def _linefeed(self):
        self.pending_wrap = False
        if self.row == self.bottom:
            self._scroll_up(self.top, self.bottom, 1)
        elif self.row < self.rows - 1:
            self.row += 1

    def _reverse_linefeed(self):
        self.pending_wrap = False
        if self.row == self.top:
            self._scroll_down(self.top, self.bottom, 1)
        elif self.row > 0:
            self.row -= 1

    def _scroll_up(self, top, bottom, n):
        n = min(n, bottom - top + 1)
        del self.grid[top:top + n]
        for _ in range(n):
            self.grid.insert(bottom - n + 1, [" "] * self.cols)

    def _scroll_down(self, top, bottom, n):
        n = min(n, bottom - top + 1)
        del self.grid[bottom - n + 1:bottom + 1]
        for _ in range(n):
            self.grid.insert(top, [" "] * self.cols)

    def _escape(self, ch):
        if ch == "7":
            self.saved = (self.row, self.col)
        elif ch == "8":
            self.row, self.col = self.saved
            self.pending_wrap = False
        elif ch == "D":
            self._linefeed()
        elif ch == "E":
            self.col = 0
            self._linefeed()
        elif ch == "M":
            self._reverse_linefeed()
        elif ch == "c":
            self.reset()

    def _csi(self, seq, final):
        private = seq[:1] in ("?", ">", "<", "=")
        body = seq[1:] if private else seq
        body = body.rstrip(" !\"$'")
        try:
            args = [int(a) if a else 0 for a in body.replace(":", ";").split(";")] if body else []
        except ValueError:
            return
        if final == "n" and not private and args == [6]:
            self.replies.append(f"\x1b[{self.row + 1};{self.col + 1}R")
            return
        if private:
            if seq[0] == "?" and final in "hl" and any(a in (47, 1047, 1049) for a in args):
                self._alternate(final == "h")
            return

        def arg(i, default=1):
            v = args[i] if i < len(args) else 0
            return v if v else default

        self.pending_wrap = False if final not in "mhl" else self.pending_wrap
        if final in "Hf":
            self.row = min(self.rows - 1, arg(0) - 1)
            self.col = min(self.cols - 1, arg(1) - 1)
        elif final == "A":
            self.row = max(self.top if self.row >= self.top else 0, self.row - arg(0))
        elif final == "B":
            self.row = min(self.bottom if self.row <= self.bottom else self.rows - 1, self.row + arg(0))
        elif final in "Ca":
            self.col = min(self.cols - 1, self.col + arg(0))
        elif final == "D":
            self.col = max(0, self.col - arg(0))
        elif final in "G`":
            self.col = min(self.cols - 1, arg(0) - 1)
        elif final == "d":
            self.row = min(self.rows - 1, arg(0) - 1)
        elif final == "E":
            self.row = min(self.rows - 1, self.row + arg(0))
            self.col = 0
        elif final == "F":
            self.row = max(0, self.row - arg(0))
            self.col = 0
        elif final == "K":
            line = self.grid[self.row]
            mode = arg(0, 0)
            lo, hi = {0: (self.col, self.cols), 1: (0, self.col + 1), 2: (0, self.cols)}.get(mode, (0, 0))
            line[lo:hi] = [" "] * (hi - lo)
        elif final == "J":
            mode = arg(0, 0)
            if mode == 0:
                self.grid[self.row][self.col:] = [" "] * (self.cols - self.col)
                rows = range(self.row + 1, self.rows)
            elif mode == 1:
                self.grid[self.row][:self.col + 1] = [" "] * (self.col + 1)
                rows = range(0, self.row)
            else:
                rows = range(self.rows)
            for r in rows:
                self.grid[r] = [" "] * self.cols
        elif final == "X":
            n = min(arg(0), self.cols - self.col)
            self.grid[self.row][self.col:self.col + n] = [" "] * n
        elif final == "@":
            line = self.grid[self.row]
            for _ in range(min(arg(0), self.cols - self.col)):
                line.insert(self.col, " ")
                line.pop()
        elif final == "P":
            line = self.grid[self.row]
            for _ in range(min(arg(0), self.cols - self.col)):
                del line[self.col]
                line.append(" ")
        elif final == "L":
            if self.top <= self.row <= self.bottom:
                self._scroll_down(self.row, self.bottom, arg(0))
                self.col = 0
        elif final == "M":
            if self.top <= self.row <= self.bottom:
                self._scroll_up(self.row, self.bottom, arg(0))
                self.col = 0
        elif final == "S":
            self._scroll_up(self.top, self.bottom, arg(0))
        elif final == "T":
            self._scroll_down(self.top, self.bottom, arg(0))
        elif final == "r":
            top, bottom = arg(0) - 1, arg(1, self.rows) - 1
            if top < bottom < self.rows:
                self.top, self.bottom = top, bottom
                self.row = self.col = 0
        elif final == "b":
            for _ in range(arg(0)):
                self._print(self.last_char)
        elif final in "hl":
            if 4 in args:
                self.insert_mode = final == "h"
        elif final == "s":
            self.saved = (self.row, self.col)
        elif final == "u":
            self.row, self.col = self.saved

    def _alternate(self, on):
        if on and self._alt is None:
            self._alt = (self.grid, self.row, self.col)
            self.grid = [[" "] * self.cols for _ in range(self.rows)]
        elif not on and self._alt is not None:
            self.grid, self.row, self.col = self._alt
            self._alt = None
