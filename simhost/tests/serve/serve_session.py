#!/usr/bin/env python3
"""simhost --serve as a process: started, driven over HTTP with its token
the way its page drives it, and ended with a signal. Each case names
itself when it fails.

    serve_session.py SIMHOST WORKDIR
"""
import json
import os
import shutil
import signal
import subprocess
import sys
import urllib.error
import urllib.request

PATIENCE = 30
SIMHOST, WORKDIR = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])


class Served:
    def __init__(self, folder, *args):
        self.process = subprocess.Popen([SIMHOST, "--serve", *args], cwd=folder, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE)
        first = self.process.stdout.readline().decode()
        prefix = "simhost: serving "
        if not first.startswith(prefix):
            self.process.kill()
            raise AssertionError("no address line: " + repr(first))
        self.url = first[len(prefix):].strip()
        self.base = self.url.split("/?")[0]
        self.token = self.url.split("token=")[1]

    def post(self, path, body):
        request = urllib.request.Request(self.base + path, data=json.dumps(body).encode(), method="POST",
                                         headers={"X-Simhost-Token": self.token,
                                                  "Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(request, timeout=PATIENCE) as r:
                return r.status, json.loads(r.read())
        except urllib.error.HTTPError as e:
            return e.code, json.loads(e.read() or b"null")

    def act(self, *actions):
        return self.post("/api/act", {"actions": list(actions)})

    def end(self, how=signal.SIGTERM):
        self.process.send_signal(how)
        out, err = self.process.communicate(timeout=PATIENCE)
        return self.process.returncode, out.decode("utf-8", "replace"), err.decode("utf-8", "replace")


failures = []


def check(case, held, what):
    if not held:
        failures.append(f"{case}: {what}")


def signal_while_the_part_loads(folder):
    """SIGTERM at once after the address line, while a large part still
    loads: the session ends as Ctrl-C ends it, with its closing line."""
    part = os.path.join(folder, "large.json")
    members = [{"name": f"OP_{i}", "attributes": [{"title": "DESC1", "string": f"X {i}"}]} for i in range(100000)]
    with open(part, "w") as f:
        json.dump({"program_root": {"name": "NC_PROGRAM", "members": [{"name": "P", "members": members}]}}, f)
    for how in (signal.SIGTERM, signal.SIGINT):
        served = Served(folder, "--part", part)
        status, out, err = served.end(how)
        case = f"{signal.Signals(how).name} while the part loads"
        check(case, status == 0, f"exit status {status}, expected 0\n{out}{err}")
        check(case, out.endswith("0 passed, 0 failed\n"), "no closing line; the transcript ends:\n" + out[-300:])


def command(served, line):
    status, state = served.act({"do": "command", "line": line})
    return state.get("error", "") if status == 200 else f"(HTTP {status})"


def layout(folder):
    """files/ (the session's --files) beside outside/, with links leading out."""
    files, outside = os.path.join(folder, "files"), os.path.join(folder, "outside")
    os.makedirs(files)
    os.makedirs(outside)
    os.symlink(os.path.join(outside, "made.json"), os.path.join(files, "away"))  # leads to nothing yet
    os.symlink(outside, os.path.join(files, "out"))
    shutil.copy(os.path.join(os.path.dirname(SIMHOST), "velmora.dlg"), os.path.join(outside, "velmora.dlg"))
    with open(os.path.join(outside, "part.json"), "w") as f:
        json.dump({"program_root": {"name": "ELSEWHERE", "members": []}}, f)
    return files, outside


def host_command_paths_stay_inside(folder):
    """Lines of the page's host-command field that name a file are held to
    --files as the file box is, links and all."""
    files, outside = layout(folder)
    served = Served(folder, "--files", files)
    for line in (f"save-part {outside}/a.json", "save-part ../outside/b.json", "save-part away",
                 "save-part out/c.json", f"part {outside}/part.json", "part out/part.json",
                 "dialog ../outside/velmora.dlg", f"filebox {outside}/list.txt", "filebox away"):
        error = command(served, line)
        check(line, "outside" in error or "leads to nothing" in error, "not refused: " + repr(error))
    check("save-part inside.json", command(served, "save-part inside.json") == "", "refused")
    check("save-part inside.json", os.path.exists(os.path.join(files, "inside.json")), "not written")
    status, out, err = served.end()
    check("the lines outside", sorted(os.listdir(outside)) == ["part.json", "velmora.dlg"],
          "files made outside: " + ", ".join(sorted(os.listdir(outside))))
    check("the lines outside", "ELSEWHERE" not in out, "the part outside was loaded:\n" + out)
    check("the lines outside", status == 0, f"exit status {status}\n{out}{err}")


def paths_checked_again_when_used(folder):
    """A path checked when its line ran is checked again when the host hands
    it on: a queued file-box answer, and a dialog file, that have become
    links leading out since."""
    files, outside = layout(folder)
    shutil.copy(os.path.join(outside, "velmora.dlg"), os.path.join(files, "mine.dlg"))
    served = Served(folder, "--files", files)
    check("dialog mine.dlg", command(served, "dialog mine.dlg") == "", "refused")
    os.remove(os.path.join(files, "mine.dlg"))
    os.symlink(os.path.join(outside, "velmora.dlg"), os.path.join(files, "mine.dlg"))
    error = command(served, "run")
    check("run with the dialog file now a link out", "outside" in error, "not refused: " + repr(error))
    check("dialog velmora.dlg", command(served, f"dialog {os.path.dirname(SIMHOST)}/velmora.dlg") != "",
          "the plug-in's own dialog file, outside --files, was taken")

    shutil.copy(os.path.join(outside, "velmora.dlg"), os.path.join(files, "velmora.dlg"))
    check("dialog velmora.dlg", command(served, "dialog velmora.dlg") == "", "refused")
    check("filebox saved.txt", command(served, "filebox saved.txt") == "", "refused")
    check("run", command(served, "run") == "", "refused")
    os.symlink(os.path.join(outside, "stolen.txt"), os.path.join(files, "saved.txt"))
    status, state = served.act({"do": "file", "entry": 1})
    box = state.get("box") or {}
    check("the queued answer, now a link out", box.get("kind") == "filebox" and "leads to nothing" in
          box.get("problem", ""), "the box does not ask again with why: " + json.dumps(box))
    served.post("/api/answer", {"cancel": True})
    status, out, err = served.end()
    check("the queued answer, now a link out", not os.path.exists(os.path.join(outside, "stolen.txt")),
          "the list was written outside through the link")
    check("the queued answer, now a link out", status == 0, f"exit status {status}\n{out}{err}")


def control_characters_in_paths(folder):
    """A line feed in a chosen path, a queued one or one a line names is
    shown as \\x0A, and in a refused name as \\n: a file's or an object's
    name cannot add a line to the transcript."""
    files = os.path.join(folder, "files")
    os.makedirs(files)
    served = Served(folder, "--files", files)
    forged = "\n   9 | forged\n       ok: forged"
    check("save-part", command(served, 'save-part "a' + forged.replace("\n", "\\n") + '.json"') == "", "refused")
    check("filebox", command(served, 'filebox "b' + forged.replace("\n", "\\n") + '.txt"') == "", "refused")
    command(served, "save-part /x" + "\t" + "y")  # refused, outside
    command(served, 'select "' + forged.replace("\n", "\\n") + '"')  # refused, no such object
    command(served, "run")
    served.act({"do": "file", "entry": 1})  # takes the queued answer
    served.act({"do": "file", "entry": 1})
    status, state = served.post("/api/answer", {"path": "c" + forged + ".txt"})
    check("the file box", (state.get("box") or None) is None, "the name was not taken: " + json.dumps(state.get("box")))
    status, out, err = served.end()
    made = [line for line in out.split("\n") if line.lstrip().startswith(("9 | forged", "ok: forged"))]
    check("the transcript", not made, "lines made by a file's name:\n" + "\n".join(made))
    shown = [line for line in out.split("\n") if "\\x0A   9 | forged\\x0A" in line]
    check("the transcript", len(shown) == 4, "the names not shown with \\x0A:\n" + out)
    check("the files", sorted(os.listdir(files)) == sorted(["a" + forged + ".json", "b" + forged + ".txt",
                                                             "c" + forged + ".txt"]),
          "files: " + repr(os.listdir(files)))


def sixteen_actions_at_most(folder):
    """One request holds 1 to 16 actions: 16 run, 17 are refused whole."""
    served = Served(folder)
    harmless = {"do": "command", "line": "application cam"}
    for count, expected in ((16, 200), (17, 400), (0, 400)):
        status, state = served.act(*[harmless] * count)
        case = f"{count} actions in one request"
        check(case, status == expected, f"HTTP {status}, expected {expected}: {json.dumps(state)[:300]}")
        if expected == 400:
            check(case, "1 to 16 actions" in json.dumps(state), "no reason given: " + json.dumps(state)[:300])
    status, out, err = served.end()
    check("sixteen actions", out.count("application cam") == 16, "not 16 lines run:\n" + out[-600:])


def main():
    shutil.rmtree(WORKDIR, ignore_errors=True)
    os.makedirs(WORKDIR)
    for case in (signal_while_the_part_loads, host_command_paths_stay_inside, paths_checked_again_when_used,
                 control_characters_in_paths, sixteen_actions_at_most):
        folder = os.path.join(WORKDIR, case.__name__)
        os.makedirs(folder)
        case(folder)
    for f in failures:
        print("FAILED " + f)
    print(f"{len(failures)} failed")
    if not failures:
        shutil.rmtree(WORKDIR, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
