#!/usr/bin/env python3
"""The trial kit as a plant uses it: unpacked from its archive alone into a
folder whose name has spaces and Cyrillic letters, the plant's phrase list
dropped beside velmora.dll, its open-browser-session.cmd run under Wine
(with the Russian ANSI code page of the environment given), the browser's
opening stubbed by a program that notes the address, the page answered and
a session driven over HTTP from Linux; then the Windows file box's hold on
its folder. Each check names itself when it fails.

    check_trial_kit.py KIT.zip WINE WORKDIR
"""
import json
import os
import shutil
import subprocess
import sys
import time
import urllib.request
import zipfile

PATIENCE = 60
KIT, WINE, WORKDIR = os.path.abspath(sys.argv[1]), sys.argv[2], os.path.abspath(sys.argv[3])
PLANT_PHRASES = ["ФРЕЗЕРОВАНИЕ ЦЕХА 5", "PLANT DRILL D8"]
failures = []


def check(case, held, what):
    if not held:
        failures.append(f"{case}: {what}")
    return held


def windows_path(path):
    return "Z:" + path.replace("/", "\\")


def unpack():
    folder = os.path.join(WORKDIR, "Пробный комплект velmora")
    os.makedirs(folder)
    with zipfile.ZipFile(KIT) as z:
        names = z.namelist()
        z.extractall(folder)
    top = {n.split("/")[0] for n in names}
    check("the archive", len(top) == 1, f"expected one folder at the top, found {sorted(top)}")
    root = os.path.join(folder, top.pop())
    host = os.path.join(root, "simhost-only")
    for name in ("simhost.exe", "libhostcore.dll", "libhostui.dll", "velmora.dll", "velmora-hostcheck.dll",
                 "velmora.dlg", "sample-part.json", "NOT-FOR-THE-HOST.txt"):
        check("simhost-only/", os.path.isfile(os.path.join(host, name)), f"lacks {name}")
    # Nothing of the stand-in outside the folder named for it.
    loose = [n for n in names if n.endswith((".dll", ".exe", ".dlg")) and "/simhost-only/" not in n]
    check("the layout", not loose, f"programs outside simhost-only/: {loose}")
    for name in ("README.md", "open-browser-session.cmd", "SHA256SUMS", "licences/cpp-httplib.txt",
                 "licences/gcc-runtime.txt", "licences/velmora.txt"):
        check("the kit", os.path.isfile(os.path.join(root, name)), f"lacks {name}")
    with open(os.path.join(host, "velmora-templates.txt"), "wb") as f:
        f.write("\r\n".join(PLANT_PHRASES).encode("cp1251") + b"\r\n")
    return root


def get(url, token=None):
    headers = {"X-Simhost-Token": token} if token else {}
    with urllib.request.urlopen(urllib.request.Request(url, headers=headers), timeout=PATIENCE) as r:
        return r.status, r.read()


def post(base, token, path, body):
    request = urllib.request.Request(base + path, data=json.dumps(body).encode(), method="POST",
                                     headers={"X-Simhost-Token": token, "Content-Type": "application/json"})
    with urllib.request.urlopen(request, timeout=PATIENCE) as r:
        return json.loads(r.read())


def drive(base, token):
    post(base, token, "/api/act", {"actions": [{"do": "run"}]})
    status, body = get(base + "/api/list?from=1&count=10", token)
    listed = json.loads(body)
    items = listed.get("items", listed) if isinstance(listed, dict) else listed
    texts = [i.get("text", i) if isinstance(i, dict) else i for i in items]
    check("the plant's list", texts == PLANT_PHRASES, f"expected the list {PLANT_PHRASES}, found {listed}")
    state = post(base, token, "/api/act", {"actions": [{"do": "double-click", "item": 1}]})
    text = ((state.get("dialog") or {}).get("text") or {}).get("value")
    check("a double click", (text or "").strip() == PLANT_PHRASES[0], f"expected the text field {PLANT_PHRASES[0]!r}, found {text!r}")
    post(base, token, "/api/act", {"actions": [{"do": "cancel"}]})
    post(base, token, "/api/quit", {})


def address_of(process):
    """The session's address from its first lines: Wine may say something
    of its own on the way (its messages share the pipe)."""
    prefix = "simhost: serving "
    lines = []
    while len(lines) < 50:
        line = process.stdout.readline().decode("utf-8", "replace")
        if not line:
            break
        lines.append(line.strip())
        if lines[-1].startswith(prefix):
            return lines[-1][len(prefix):], lines
    return None, lines


def file_box_stays_inside(root):
    """The Windows file box holds a line's path to --files, through a link
    leading out and whatever the case of its letters."""
    files, outside = os.path.join(WORKDIR, "files"), os.path.join(WORKDIR, "outside")
    os.makedirs(files)
    os.makedirs(outside)
    os.symlink(outside, os.path.join(files, "out"))
    process = subprocess.Popen([WINE, os.path.join(root, "simhost-only", "simhost.exe"), "--serve", "--files", files],
                               cwd=WORKDIR, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                               stderr=subprocess.STDOUT)
    url, lines = address_of(process)
    if check("the file box", url is not None, f"no address line, found {lines!r}"):
        base, token = url.split("/?")[0], url.split("token=")[1]
        for line, inside in (("save-part out/a.json", False), ("save-part OUT/b.json", False),
                             ("save-part ../outside/c.json", False), ("save-part inside.json", True)):
            error = post(base, token, "/api/act", {"actions": [{"do": "command", "line": line}]}).get("error", "")
            check(line, (error == "") == inside, "taken" if inside else f"not refused: {error!r}")
        post(base, token, "/api/quit", {})
    process.communicate(timeout=PATIENCE)
    check("the file box", os.listdir(outside) == [], f"written outside: {os.listdir(outside)}")
    check("the file box", "inside.json" in os.listdir(files), "save-part inside.json wrote nothing")


def main():
    shutil.rmtree(WORKDIR, ignore_errors=True)
    os.makedirs(WORKDIR)
    root = unpack()
    stub = os.path.join(WORKDIR, "note-address.cmd")
    with open(stub, "w") as f:
        f.write('@echo %~1>"%~dp0opened.txt"\r\n')
    env = dict(os.environ, SIMHOST_BROWSER=windows_path(stub))
    process = subprocess.Popen([WINE, "cmd", "/c", "open-browser-session.cmd"], cwd=root, env=env,
                               stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    url, lines = address_of(process)
    first = "\n".join(lines)
    if check("the start", url is not None, f"no address line, found {lines!r}"):
        base, token = url.split("/?")[0], url.split("token=")[1]
        status, page = get(url)
        check("the page", status == 200 and b"<html" in page, f"status {status}, {page[:80]!r}")
        drive(base, token)
        opened = os.path.join(WORKDIR, "opened.txt")
        deadline = time.time() + PATIENCE
        while not os.path.exists(opened) and time.time() < deadline:
            time.sleep(0.2)
        noted = open(opened, encoding="utf-8", errors="replace").read().strip() if os.path.exists(opened) else None
        check("the browser", noted == url, f"expected the browser opened at {url}, it got {noted!r}")
    try:
        out, _ = process.communicate(timeout=PATIENCE)
    except subprocess.TimeoutExpired:
        process.kill()
        out, _ = process.communicate()
    transcript = first + "\n" + out.decode("utf-8", "replace").replace("\r\n", "\n")
    check("the session", process.returncode == 0, f"exit status {process.returncode}\n{transcript}")
    check("the session", "passed, 0 failed" in transcript, "no closing line:\n" + transcript)
    file_box_stays_inside(root)
    for f in failures:
        print("FAILED " + f)
    print(f"{len(failures)} failed")
    if not failures:
        shutil.rmtree(WORKDIR, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
