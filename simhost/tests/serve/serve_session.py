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


class Served:
    def __init__(self, simhost, folder, *args):
        self.process = subprocess.Popen([simhost, "--serve", *args], cwd=folder, stdout=subprocess.PIPE,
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


def signal_while_the_part_loads(simhost, folder):
    """SIGTERM at once after the address line, while a large part still
    loads: the session ends as Ctrl-C ends it, with its closing line."""
    part = os.path.join(folder, "large.json")
    members = [{"name": f"OP_{i}", "attributes": [{"title": "DESC1", "string": f"X {i}"}]} for i in range(100000)]
    with open(part, "w") as f:
        json.dump({"program_root": {"name": "NC_PROGRAM", "members": [{"name": "P", "members": members}]}}, f)
    for how in (signal.SIGTERM, signal.SIGINT):
        served = Served(simhost, folder, "--part", part)
        status, out, err = served.end(how)
        case = f"{signal.Signals(how).name} while the part loads"
        check(case, status == 0, f"exit status {status}, expected 0\n{out}{err}")
        check(case, out.endswith("0 passed, 0 failed\n"), "no closing line; the transcript ends:\n" + out[-300:])


def main():
    simhost, workdir = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    shutil.rmtree(workdir, ignore_errors=True)
    os.makedirs(workdir)
    for case in (signal_while_the_part_loads,):
        folder = os.path.join(workdir, case.__name__)
        os.makedirs(folder)
        case(simhost, folder)
    for f in failures:
        print("FAILED " + f)
    print(f"{len(failures)} failed")
    if not failures:
        shutil.rmtree(workdir, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
