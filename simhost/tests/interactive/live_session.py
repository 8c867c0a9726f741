#!/usr/bin/env python3
"""A person's session with simhost -i, typed through a pseudo-terminal.

Types a session the way a person would (with Tab completion and answers
given at the prompts), checks what the screen shows after each step, then
replays the recorded script with simhost in a fresh folder and checks that
it ends with the same part.

    live_session.py SIMHOST WORKDIR
"""
import fcntl
import os
import pty
import re
import select
import shutil
import struct
import subprocess
import sys
import termios
import tty
import time

# Only to notice a hang; no step takes long.
PATIENCE = 30
# Terminal control, and the bell libedit rings as it completes.
ESCAPES = re.compile(rb"\x1b(\[[0-9;?]*[A-Za-z]|[=>])|\x07")


class Shown:
    """What the terminal has shown, escapes and carriage returns taken out.

    The pseudo-terminal hands output over in pieces that may end inside a
    UTF-8 character or an escape sequence; cleaning each piece on its own
    turned such a character into two U+FFFD and left the rest of an escape
    in the text, so a wait for a line that had come failed now and then.
    The whole output is cleaned again as it grows.
    """

    def __init__(self):
        self.raw = b""
        self.text = ""

    def take(self, data):
        self.raw += data
        self.text = ESCAPES.sub(b"", self.raw).replace(b"\r", b"").decode("utf-8", "replace")


class Screen:
    """simhost on a pseudo-terminal: what it has shown, and a person typing."""

    def __init__(self, command, folder, rows=60, columns=200, controlling=False, raw=False):
        self.master, slave = pty.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))
        if raw:  # keys reach the program as typed, whenever it starts reading
            tty.setraw(slave)
        env = dict(os.environ, TERM="xterm", LANG="C.UTF-8", LC_ALL="C.UTF-8", INPUTRC="/dev/null")
        if controlling:  # the terminal is simhost's own, so Ctrl-C sends it SIGINT as at a shell
            self.process = subprocess.Popen(command, cwd=folder, env=env, stdin=slave, stdout=slave, stderr=slave,
                                            preexec_fn=take_terminal)
        else:
            self.process = subprocess.Popen(command, cwd=folder, env=env, stdin=slave, stdout=slave, stderr=slave,
                                            start_new_session=True)
        os.close(slave)
        self.output = Shown()
        self.seen = 0    # where the next wait starts looking

    @property
    def shown(self):
        return self.output.text

    def read_some(self, timeout):
        ready, _, _ = select.select([self.master], [], [], timeout)
        if not ready:
            return True
        try:
            data = os.read(self.master, 65536)
        except OSError:  # the other side closed
            return False
        if not data:
            return False
        self.output.take(data)
        return True

    def wait_for(self, text, step):
        """Waits until text shows after what was already waited for."""
        deadline = time.monotonic() + PATIENCE
        while True:
            at = self.shown.find(text, self.seen)
            if at >= 0:
                self.seen = at + len(text)
                return self.shown[at:self.seen]
            if time.monotonic() > deadline or not self.read_some(0.2):
                fail(step, "the screen to show " + repr(text), self.shown[self.seen:][-3000:])

    def type(self, keys):
        os.write(self.master, keys.encode("utf-8"))

    def line(self, text):
        self.type(text + "\r")


def check_split_pieces():
    """Output cut at every byte reads the same as output read whole."""
    whole = "\x1b[?2004h│ Описание  \" ЧЕРНОВАЯ\"\r\n\x1b[Kdialog> ".encode("utf-8")
    expected = "│ Описание  \" ЧЕРНОВАЯ\"\ndialog> "
    for cut in range(1, len(whole)):
        shown = Shown()
        shown.take(whole[:cut])
        shown.take(whole[cut:])
        if shown.text != expected:
            fail("reading output cut at byte %d" % cut, repr(expected), repr(shown.text))


def take_terminal():
    os.setsid()
    fcntl.ioctl(0, termios.TIOCSCTTY, 0)


def fail(step, expected, found):
    sys.stderr.write("FAILED at %s\n  expected: %s\n  found:\n%s\n" % (step, expected, found))
    sys.exit(1)


# (what the person types, then Enter, and what the screen must then show, in
# order). "\t" is the Tab key; None types nothing.
SESSION = [
    (None, ["simhost> "]),
    ("help", ["The user's actions (while the dialog is open):", "double-click N", "show | show part", "simhost> "]),
    ("select ROUGH_POCKET FINISH_POCKET_FLOOR", ["navigator selection: ROUGH_POCKET, FINISH_POCKET_FLOOR"]),
    ("run", ['dialog "Описание операции" opened', "┌─ Описание операции ─", "│      1  ЧЕРНОВАЯ ОБРАБОТКА",
             '│ Описание  ""', "│ [О программе...]  press ACTION_ABOUT", "│   Из детали...         file 4",
             "│ status line:", "navigator selection: ROUGH_POCKET, FINISH_POCKET_FLOOR", "dialog> "]),
    ("double-click 1", ["│   >  1  ЧЕРНОВАЯ ОБРАБОТКА", '│ Описание  " ЧЕРНОВАЯ ОБРАБОТКА"', "dialog> "]),
    ("dou\t13", ["double-click 13", "│   > 13  ФРЕЗА D16", '│ Описание  " ЧЕРНОВАЯ ОБРАБОТКА ФРЕЗА D16"', "dialog> "]),
    ("apply", ["│ status line: ADD PARAM (2)(DESC1)= ЧЕРНОВАЯ ОБРАБОТКА ФРЕЗА D16", "dialog> "]),
    ("pick 99", ["error: there is no list item 99: the list holds 22 items", "dialog> "]),
    ("frobnicate", ['error: unknown command "frobnicate" (help lists the commands)', "dialog> "]),
    ("file 1", ['file box " Output Specification"', "file (Tab completes; an empty line takes 1.txt, cancel closes the box): "]),
    ("phrases.txt", ["chosen: phrases.txt (typed here)", "dialog> "]),
    ("file 2", ["│   (empty)", "dialog> "]),
    ("file 0", ["file (Tab completes; an empty line or cancel closes the box): "]),
    ("phr\t", ["phrases.txt", "chosen: phrases.txt (typed here)", 'message dialog "Merge List with file..?"',
               "answer 1 Rewrite, 2 Append or 3 Cancel? "]),
    ("r", ["answered Rewrite", "│      1  ЧЕРНОВАЯ ОБРАБОТКА", "│     22  DRILL", "dialog> "]),
    ("file 4", ['message dialog "Merge List with PRT..?"', "answer 1 Rewrite, 2 Append or 3 Cancel? "]),
    ("keep", ['"keep" is none of the buttons', "answer 1 Rewrite, 2 Append or 3 Cancel? "]),
    ("Append", ["answered Append", "output: DESC1 = ОП10 ФРЕЗЕРНАЯ, УСТАНОВ А (STRING)",
                "│   >  1  FINISH SLOT 12H7", "│      2  ФАСКА 0.5x45", "dialog> "]),
    ("press ACTION_ABOUT", ['message dialog "About program..." with [Ok]:', "| заполнения по шаблону",
                            "press Enter for [Ok] "]),
    ("", ["answered Ok (the only button)", "dialog> "]),
    ("show part", ["program tree, DESC1 of each object (* selected in the navigator):",
                   "│  ├─ ROUGH_POCKET *", '" ЧЕРНОВАЯ ОБРАБОТКА ФРЕЗА D16"',
                   "│  ├─ FINISH_POCKET_FLOOR *", '" ЧЕРНОВАЯ ОБРАБОТКА ФРЕЗА D16"',
                   "│  ├─ FINISH_POCKET_WALLS ", "(no DESC1)", "dialog> "]),
    ("ok", ["dialog closed (OK)", "host memory:", "ok: the host's accounting of the run", "simhost> "]),
    ("expect attribute ROUGH_POCKET DESC1 \" ЧЕРНОВАЯ ОБРАБОТКА ФРЕЗА D16\"", ["ok", "simhost> "]),
    ("quit", ["part saved to live.json", "2 passed, 0 failed"]),
]

# The recorded script: the answers given live stand before the action that
# asked, and what was refused or only looked up is not there.
RECORDED = """# A session recorded by simhost -i. Replay it: simhost session.sim
select ROUGH_POCKET FINISH_POCKET_FLOOR
run
double-click 1
double-click 13
apply
filebox phrases.txt
file 1
file 2
filebox phrases.txt
answer Rewrite
file 0
answer Append
file 4
press ACTION_ABOUT
show part
ok
expect attribute ROUGH_POCKET DESC1 " ЧЕРНОВАЯ ОБРАБОТКА ФРЕЗА D16"
quit
"""


def main():
    check_split_pieces()
    simhost, work = sys.argv[1], sys.argv[2]
    live, replay = os.path.join(work, "live"), os.path.join(work, "replay")
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(live)
    os.makedirs(replay)

    screen = Screen([simhost, "-i", "--record", "session.sim", "--save-part", "live.json"], live)
    run_steps(screen, SESSION)
    wait_end(screen, "the end")

    with open(os.path.join(live, "session.sim"), encoding="utf-8") as f:
        recorded = f.read()
    if recorded != RECORDED:
        fail("the recording", RECORDED, recorded)

    # The replay starts where the person started: without the file the
    # session wrote.
    shutil.copy(os.path.join(live, "session.sim"), replay)
    result = subprocess.run([simhost, "session.sim", "--save-part", "replay.json"], cwd=replay,
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=PATIENCE)
    transcript = result.stdout.decode("utf-8", "replace")
    if result.returncode != 0:
        fail("the replay", "exit status 0", "%d\n%s" % (result.returncode, transcript[-3000:]))
    with open(os.path.join(live, "live.json"), "rb") as f:
        live_part = f.read()
    with open(os.path.join(replay, "replay.json"), "rb") as f:
        replay_part = f.read()
    if live_part != replay_part:
        fail("the replay", "the part as the live session left it", replay_part.decode("utf-8", "replace"))
    print("the typed session and its replay agree")
    check_ctrl_c(simhost, os.path.join(work, "ctrl-c"))
    check_short_narrow_terminal(simhost, os.path.join(work, "short"))
    check_select_and_proposed_name(simhost, os.path.join(work, "names"))
    check_filebox_listing_everything(simhost, os.path.join(work, "everything"))
    check_eighty_columns_long_list(simhost, os.path.join(work, "eighty"))
    check_line_typed_at_a_box(simhost, os.path.join(work, "kept"))


def run_steps(screen, steps, name=None):
    """(keys, shows) steps as in SESSION; keys ending in Tab wait for the
    completion before Enter."""
    for number, (keys, shows) in enumerate(steps, 1):
        step = "step %d (%r)" % (number, keys)
        if name:
            step = name + ", " + step
        if keys is not None:
            if keys.endswith("\t"):
                screen.type(keys)
                screen.wait_for(shows[0], step)  # the completion shows before Enter
                screen.type("\r")
                shows = shows[1:]
            else:
                screen.line(keys)
        for text in shows:
            screen.wait_for(text, step)


def wait_end(screen, name, status=0):
    try:
        found = screen.process.wait(timeout=PATIENCE)
    except subprocess.TimeoutExpired:
        screen.process.kill()
        fail(name, "simhost to end", "still running")
    if found != status:
        fail(name, "exit status %d" % status, "%d\n%s" % (found, screen.shown[-3000:]))


def check_ctrl_c(simhost, folder):
    """Ctrl-C ends the session as Ctrl-D does: the open dialog is closed, the
    closing line written, the recording kept; a line half typed is dropped."""
    os.makedirs(folder)
    screen = Screen([simhost, "-i", "--record", "session.sim"], folder, controlling=True)
    run_steps(screen, [(None, ["simhost> "]), ("run", ["dialog> "]),
                       ("double-click 1", ['" ЧЕРНОВАЯ ОБРАБОТКА"', "dialog> "])], "Ctrl-C")
    screen.type("pick 3")
    screen.wait_for("pick 3", "Ctrl-C, the half-typed line")
    screen.type("\x03")
    screen.wait_for("the session ends with the dialog open: it is closed as Cancel would close it", "Ctrl-C")
    screen.wait_for("1 passed, 0 failed", "Ctrl-C")
    wait_end(screen, "Ctrl-C")
    with open(os.path.join(folder, "session.sim"), encoding="utf-8") as f:
        recorded = f.read()
    wanted = "# A session recorded by simhost -i. Replay it: simhost session.sim\nrun\ndouble-click 1\n"
    if recorded != wanted:
        fail("Ctrl-C, the recording", wanted, recorded)


def frame_lines(text):
    return [line for line in text.split("\n") if line.lstrip()[:1] in ("┌", "│", "├", "└")]


def check_short_narrow_terminal(simhost, folder):
    """On a terminal of 24 lines and 60 columns: help and the dialog's frame
    fit the width, and an action shows only what it changed."""
    os.makedirs(folder)
    screen = Screen([simhost, "-i"], folder, rows=24, columns=60)
    long_text = "Ж" * 3000
    run_steps(screen, [(None, ["simhost> "]),
                       ("help", ["Setting the scene", "Up and Down", "simhost> "])], "short terminal")
    help_text = screen.shown[screen.shown.find("Setting the scene"):screen.seen]
    if "Ctrl-C" not in help_text:
        fail("short terminal, help", "Ctrl-C among the ways to end", help_text)
    too_wide = [line for line in help_text.split("\n") if len(line) > 60]
    if too_wide:
        fail("short terminal, help", "lines of at most 60 columns", "\n".join(too_wide))
    run_steps(screen, [("run", ["only what changes is shown", "dialog> "]),
                       ("double-click 2", ["list item 2 selected:", 'text field now " ПОЛУЧИСТОВАЯ"', "dialog> "]),
                       ("type " + long_text, ["text field now", "dialog> "])], "short terminal")
    changes = screen.shown[screen.shown.find("only what changes is shown"):screen.seen]
    if frame_lines(changes):
        fail("short terminal, compact", "no frame after an action", changes[-2000:])
    start = screen.seen
    run_steps(screen, [("show", ["navigator selection:", "dialog> "])], "short terminal")
    frame = frame_lines(screen.shown[start:screen.seen])
    too_wide = [line for line in frame if len(line) > 60]
    if not frame or too_wide:
        fail("short terminal, show", "a frame of at most 60 columns", "\n".join(too_wide or ["no frame"]))
    if sum(line.count("Ж") for line in frame) != 3000:
        fail("short terminal, show", "the whole text in the frame", "%d of 3000 characters" %
             sum(line.count("Ж") for line in frame))
    run_steps(screen, [("cancel", ["dialog closed"]), ("quit", ["1 passed, 0 failed"])], "short terminal")
    wait_end(screen, "short terminal")


def check_filebox_listing_everything(simhost, folder):
    """Under the host's reading that a file box lists every file, Tab offers
    a name its filter (*.txt) does not match."""
    os.makedirs(folder)
    for name in ("keep.txt", "keep.json"):
        with open(os.path.join(folder, name), "w", encoding="ascii") as f:
            f.write("ONE\n")
    screen = Screen([simhost, "-i", "--reading", "filebox-filter=everything"], folder)
    run_steps(screen, [(None, ["simhost> "]), ("run", ["dialog> "]), ("file 0", ["file ("]),
                       ("keep.j\t", ["keep.json", "chosen: keep.json (typed here)", "answer 1 Rewrite"]),
                       ("3", ["answered Cancel", "dialog> "]),
                       ("cancel", ["dialog closed"]), ("quit", ["1 passed, 0 failed"])], "everything")
    wait_end(screen, "everything")


def check_select_and_proposed_name(simhost, folder):
    """Tab after select completes an object's name; Tab in a file box offers
    only what its filter (*.txt) matches, and folders; Enter alone takes the
    name it proposes."""
    os.makedirs(folder)
    for name in ("keep.txt", "keep.json", "keep.sim"):
        with open(os.path.join(folder, name), "w", encoding="ascii") as f:
            f.write("ONE\n")
    os.makedirs(os.path.join(folder, "kit", "inner"))
    for name in ("more.sim", "ok.txt"):
        with open(os.path.join(folder, "kit", "inner", name), "w", encoding="ascii") as f:
            f.write("x\n")
    screen = Screen([simhost, "-i"], folder)
    run_steps(screen, [(None, ["simhost> "]),
                       ("select ROUGH_P\t", ["select ROUGH_POCKET", "navigator selection: ROUGH_POCKET"]),
                       ("select ROUGH_POCKET DRI\t", ["DRILL_HOLES", "navigator selection: ROUGH_POCKET, DRILL_HOLES"]),
                       ("run", ["dialog> "]),
                       ("file 0", ["file ("]),
                       ("kee\t", ["keep.txt", "chosen: keep.txt (typed here)", "answer 1 Rewrite"]),
                       ("3", ["answered Cancel", "dialog> "]),
                       ("file 0", ["file ("]),
                       ("ki\t\t\t", ["kit/inner/ok.txt", "chosen: kit/inner/ok.txt (typed here)", "answer 1 Rewrite"]),
                       ("3", ["answered Cancel", "dialog> "]),
                       ("file 1", ["an empty line takes 1.txt, cancel closes the box): "]),
                       ("", ["chosen: 1.txt (an empty answer: the proposed name)", "dialog> "]),
                       ("cancel", ["dialog closed"]), ("quit", ["1 passed, 0 failed"])], "names")
    wait_end(screen, "names")
    if not os.path.exists(os.path.join(folder, "1.txt")):
        fail("names", "the list saved as 1.txt", "no 1.txt in " + folder)


def check_eighty_columns_long_list(simhost, folder):
    """At 80 columns help keeps its two columns apart and within the width; a
    list of 2,022 items shows 20 rows around the selected one in the frame,
    and show list FROM [COUNT] any others; undo takes an Apply back."""
    os.makedirs(folder)
    with open(os.path.join(folder, "long.txt"), "w", encoding="cp1251", newline="\r\n") as f:
        for n in range(1, 2001):
            f.write("ПУНКТ %d\n" % n)
    screen = Screen([simhost, "-i"], folder, rows=60, columns=80)
    run_steps(screen, [(None, ["simhost> "]), ("help", ["Setting the scene", "Ctrl-C", "simhost> "])], "80 columns")
    help_text = screen.shown[screen.shown.find("Setting the scene"):screen.seen]
    too_wide = [line for line in help_text.split("\n") if len(line) > 80]
    if too_wide:
        fail("80 columns, help", "lines of at most 80 columns", "\n".join(too_wide))
    for usage, about in (("pick N", "select list item N"), ("enter", "run the text field's"), ("undo", "the host's Undo")):
        rows = [line for line in help_text.split("\n") if line.strip().startswith(usage + " ")]
        if not rows or not re.search(re.escape(usage) + " {2,}" + re.escape(about), rows[0]) or \
                rows[0].index(about) != 33:
            fail("80 columns, help", "%r then, at column 34, %r" % (usage, about), "\n".join(rows) or help_text)
    start = screen.seen
    run_steps(screen, [("run", ["dialog> "]), ("file 0", ["file ("]), ("long.txt", ["answer 1 Rewrite"]),
                       ("Append", ["dialog> "]), ("pick 1500", ["navigator selection:", "dialog> "])], "80 columns")
    frames = screen.shown[start:screen.seen]
    last = frames[frames.rfind("┌─"):]
    rows = [line for line in frame_lines(last) if "ПУНКТ" in line]
    if len(rows) != 20 or "> 1500  ПУНКТ 1478" not in last or "⋮ items 1–1489 above" not in last or \
            "⋮ items 1510–2022 below" not in last:
        fail("80 columns, long list", "20 rows around item 1500 and what is above and below", last)
    too_wide = [line for line in frame_lines(frames) if len(line) > 80]
    if too_wide:
        fail("80 columns, frame", "lines of at most 80 columns", "\n".join(too_wide[:5]))
    run_steps(screen, [("show list 2020", ['list "Шаблоны": items 2020–2022 of 2022', "  2022  ПУНКТ 2000",
                                           "dialog> "]),
                       ("show list 2023", ["there is no list item 2023: the list holds 2022 items", "dialog> "]),
                       ("show list 3 2", ["items 3–4 of 2022", "dialog> "]),
                       # the host's Undo at the terminal
                       ("select ROUGH_POCKET", ["navigator selection: ROUGH_POCKET", "dialog> "]),
                       ("type X", ["dialog> "]), ("apply", ["ADD PARAM (1)(DESC1)=X", "dialog> "]),
                       ("undo", ["undo: back to the mark 'velmora: DESC1 = \"X\" on 1 object'",
                                 'ROUGH_POCKET DESC1: "X" back to "ЧЕРНОВАЯ ОБРАБОТКА КАРМАНА Z-12.0"', "dialog> "]),
                       ("cancel", ["dialog closed"]), ("quit", ["1 passed, 0 failed"])], "80 columns")
    wait_end(screen, "80 columns")


def check_line_typed_at_a_box(simhost, folder):
    """A line typed where a box waits for Enter is not thrown away: Enter
    closes the box and the line runs next, then the session goes on."""
    os.makedirs(folder)
    screen = Screen([simhost, "-i", "--record", "session.sim"], folder)
    run_steps(screen, [(None, ["simhost> "]), ("run", ["dialog> "]),
                       ("file 0", ["file ("]),
                       ("missing.txt", ["File not exists", "press Enter to close the message box "]),
                       ("double-click 2", ['kept: "double-click 2" runs once the box is closed',
                                           "dialog> double-click 2", '│ Описание  " ПОЛУЧИСТОВАЯ"', "dialog> "]),
                       ("cancel", ["dialog closed"]), ("quit", ["1 passed, 0 failed"])], "kept line")
    wait_end(screen, "kept line")
    with open(os.path.join(folder, "session.sim"), encoding="utf-8") as f:
        recorded = f.read()
    if "\ndouble-click 2\n" not in recorded:
        fail("kept line, the recording", "double-click 2 among the lines", recorded)


if __name__ == "__main__":
    main()
