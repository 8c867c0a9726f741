#!/usr/bin/env python3
"""simhost.exe -i in a Windows console (Wine's, on a pseudo-terminal).

A console shows Cyrillic only when written wide characters: the dialog's
frame and its texts must come out whole, not as the bytes of UTF-8 taken
one by one for characters of the console's code page.

    console_session.py EMULATOR SIMHOST_EXE WORKDIR
"""
import os
import shutil
import sys

from live_session import Screen, run_steps, wait_end

# (what the person types, what the screen must then show, in order). Wine's
# console draws a trailing blank as a cursor move: prompts are waited for
# without it.
SESSION = [
    (None, ["simhost>"]),
    ("run", ["┌─ Описание операции ─", "│      1  ЧЕРНОВАЯ ОБРАБОТКА", "│ [О программе...]", "dialog>"]),
    ("cancel", ["dialog closed (cancel)", "simhost>"]),
    ("quit", ["1 passed, 0 failed"]),
]


def main():
    emulator, simhost, work = sys.argv[1], sys.argv[2], sys.argv[3]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    # Wine's console puts the terminal into raw mode only when it first
    # reads; keys typed before would be taken by the terminal's line editing.
    screen = Screen([emulator, simhost, "-i"], work, raw=True)
    run_steps(screen, SESSION)
    wait_end(screen, "the end")
    print("the console showed the dialog in Cyrillic")


if __name__ == "__main__":
    main()
