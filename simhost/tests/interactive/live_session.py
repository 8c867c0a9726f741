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
ESCAPES = re.compile(rb"\x1b(\[[0-9;?]*[A-Za-z]|[=>])")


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

    def __init__(self, command, folder, raw=False):
        self.master, slave = pty.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 60, 200, 0, 0))
        if raw:  # keys reach the program as typed, whenever it starts reading
            tty.setraw(slave)
        env = dict(os.environ, TERM="xterm", LANG="C.UTF-8", LC_ALL="C.UTF-8", INPUTRC="/dev/null")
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
    ("file 1", ['file box " Output Specification"', "file (Tab completes; an empty line or cancel closes the box): "]),
    ("phrases.txt", ["chosen: phrases.txt (typed here)", "dialog> "]),
    ("file 2", ["│   (empty)", "dialog> "]),
    ("file 0", ["file (Tab completes; an empty line or cancel closes the box): "]),
    ("phr\t", ["phrases.txt", "chosen: phrases.txt (typed here)", 'message dialog "Merge List with file..?"',
               "answer 1 Rewrite, 2 Append or 3 Cancel? "]),
    ("r", ["answered Rewrite", "│      1  ЧЕРНОВАЯ ОБРАБОТКА", "│     22  DRILL", "dialog> "]),
    ("file 4", ['message dialog "Merge List with PRT..?"', "answer 1 Rewrite, 2 Append or 3 Cancel? "]),
    ("keep", ['"keep" is none of the buttons', "answer 1 Rewrite, 2 Append or 3 Cancel? "]),
    ("Append", ["answered Append", "output: DESC1 = ОП10 ФРЕЗЕРНАЯ, УСТАНОВ А (STRING)",
                "│   >  1  ОП20 СВЕРЛЕНИЕ", "│      2  ОП10 ФРЕЗЕРНАЯ, УСТАНОВ А", "dialog> "]),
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
    for number, (keys, shows) in enumerate(SESSION, 1):
        step = "step %d (%r)" % (number, keys)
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
    try:
        status = screen.process.wait(timeout=PATIENCE)
    except subprocess.TimeoutExpired:
        screen.process.kill()
        fail("the end", "simhost to end after quit", "still running")
    if status != 0:
        fail("the end", "exit status 0", str(status))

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


if __name__ == "__main__":
    main()
