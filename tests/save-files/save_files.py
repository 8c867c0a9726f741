#!/usr/bin/env python3
"""Saving a template file where the file system is not as plain as it looks.

Each case prepares a folder (modes, owners, hard links, a taken temporary
name, a link at it, a FIFO put in the file's place while the question waits,
two saves at once), runs a simhost session on it, and checks what the folder
holds afterwards. Linux only: these are the file system's rules, not the
plug-in's on Windows. With a loader (Wine) the Windows build runs the cases
that hold there too: a taken temporary name, and hard links.

    save_files.py SIMHOST WORKDIR [LOADER]
"""
import os
import shutil
import stat
import subprocess
import sys
import tempfile
import time

SIMHOST, WORKDIR = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
LOADER = sys.argv[3:4]
HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.geteuid() == 0
PATIENCE = 60
NOBODY = 65534
SHARED_GROUP = 4242  # a group of the old file's that the user saving it is a member of

OLD = b"OLD ONE\nOLD TWO\n"
LIST = ["ROUGH", "FINISH"]
NEW = b"FINISH\r\nROUGH\r\n" if LOADER else b"FINISH\nROUGH\n"  # each added item goes to the top


def script(*lines):
    """A session that composes LIST, then runs the given lines in the open dialog."""
    head = ["#! args --part part.json --dialog small.dlg", "run", "file 2"]
    for item in LIST:
        head += ["type " + item, "press ACTION_ADD_TEMPLATE"]
    return "\n".join(head + list(lines) + ["cancel", ""])


def rewrite(name="f.txt"):
    """A session that saves LIST over the file NAME, answering Rewrite to the question whether to."""
    return script("filebox " + name, "answer Rewrite", "file 1", "expect some-message", "expect no-message")


def simhost(folder, text, cwd=None, user=None, groups=None):
    with open(os.path.join(folder, "s.sim"), "w") as f:
        f.write(text)
    command = LOADER + [SIMHOST, "s.sim" if cwd is None else os.path.join(folder, "s.sim")]
    if user is not None:
        member = "--groups=%s" % ",".join(map(str, groups)) if groups else "--clear-groups"
        command = ["setpriv", "--reuid=%d" % user, "--regid=%d" % user, member] + command
    done = subprocess.run(command, cwd=cwd or folder, capture_output=True, timeout=PATIENCE)
    return done.returncode, (done.stdout + done.stderr).decode("utf-8", "replace")


def fresh(name):
    folder = os.path.join(WORKDIR, name)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    for fixture in ("part.json", "small.dlg"):
        shutil.copy(os.path.join(HERE, "..", "templates", fixture), folder)
    return folder


def write(path, data, mode=None):
    with open(path, "wb") as f:
        f.write(data)
    if mode is not None:
        os.chmod(path, mode)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def leftovers(folder, keep):
    return sorted(n for n in os.listdir(folder) if n.startswith("~") and n not in keep)


def case_mode_kept(folder):
    f = os.path.join(folder, "f.txt")
    write(f, OLD, 0o600)
    status, out = simhost(folder, rewrite())
    mode = stat.S_IMODE(os.stat(f).st_mode)
    return [p for p in [
        status != 0 and "status %d:\n%s" % (status, out),
        read(f) != NEW and "f.txt holds %r" % read(f),
        mode != 0o600 and "mode: expected 600, found %o" % mode,
    ] if p]


def case_owner_kept(folder):
    if not ROOT:
        return None  # only root may give a file to another user
    f = os.path.join(folder, "f.txt")
    write(f, OLD, 0o640)
    os.chown(f, NOBODY, NOBODY)
    status, out = simhost(folder, rewrite())
    s = os.stat(f)
    return [p for p in [
        status != 0 and "status %d:\n%s" % (status, out),
        read(f) != NEW and "f.txt holds %r" % read(f),
        (s.st_uid, s.st_gid) != (NOBODY, NOBODY) and "owner: expected %d:%d, found %d:%d" % (
            NOBODY, NOBODY, s.st_uid, s.st_gid),
        stat.S_IMODE(s.st_mode) != 0o640 and "mode: expected 640, found %o" % stat.S_IMODE(s.st_mode),
    ] if p]


def case_group_rights_dropped(folder):
    # A file of nobody's in a group nobody is not in: its copy cannot keep
    # the group, so it gets none of the group's rights.
    if not ROOT:
        return None
    reach = subprocess.run(["setpriv", "--reuid=%d" % NOBODY, "--regid=%d" % NOBODY, "--clear-groups",
                            "test", "-x", SIMHOST, "-a", "-r", folder], capture_output=True)
    if reach.returncode != 0:
        return None
    f = os.path.join(folder, "f.txt")
    write(f, OLD, 0o664)
    os.chmod(folder, 0o777)
    for name in os.listdir(folder):
        os.chown(os.path.join(folder, name), NOBODY, NOBODY)
    os.chown(f, NOBODY, 0)
    status, out = simhost(folder, rewrite(), user=NOBODY)
    s = os.stat(f)
    return [p for p in [
        status != 0 and "status %d:\n%s" % (status, out),
        read(f) != NEW and "f.txt holds %r" % read(f),
        s.st_gid != NOBODY and "group: expected %d, found %d" % (NOBODY, s.st_gid),
        stat.S_IMODE(s.st_mode) != 0o604 and "mode: expected 604, found %o" % stat.S_IMODE(s.st_mode),
    ] if p]


def case_group_kept_by_a_member(folder):
    # A file of root's in a group nobody is a member of: nobody cannot give
    # the copy root as its owner, but can give it the group, with its rights.
    if not ROOT:
        return None
    reach = subprocess.run(["setpriv", "--reuid=%d" % NOBODY, "--regid=%d" % NOBODY, "--clear-groups",
                            "test", "-x", SIMHOST, "-a", "-r", folder], capture_output=True)
    if reach.returncode != 0:
        return None
    f = os.path.join(folder, "f.txt")
    write(f, OLD, 0o664)
    os.chmod(folder, 0o777)
    for name in os.listdir(folder):
        os.chown(os.path.join(folder, name), NOBODY, NOBODY)
    os.chown(f, 0, SHARED_GROUP)
    status, out = simhost(folder, rewrite(), user=NOBODY, groups=[SHARED_GROUP])
    s = os.stat(f)
    return [p for p in [
        status != 0 and "status %d:\n%s" % (status, out),
        read(f) != NEW and "f.txt holds %r" % read(f),
        s.st_gid != SHARED_GROUP and "group: expected %d, found %d" % (SHARED_GROUP, s.st_gid),
        stat.S_IMODE(s.st_mode) != 0o664 and "mode: expected 664, found %o" % stat.S_IMODE(s.st_mode),
    ] if p]


def case_read_only_attribute(folder):
    # Windows: the attribute itself refuses, by Rewrite and Append, even to
    # root, whom Wine lets write any file.
    if not LOADER:
        return None
    f = os.path.join(folder, "f.txt")
    write(f, OLD, 0o444)
    refused = ['expect message "Merge List with file..?" "FILE - exists ?"',
               'expect message "The file is read-only:\\nit was not changed."']
    status, out = simhost(folder, script("filebox f.txt", "answer Rewrite", "file 1", *refused) + "\n".join(
        ["run", "filebox f.txt", "answer Append", "file 1"] + refused + ["expect no-message", "cancel", ""]))
    return [p for p in [
        status != 0 and "status %d:\n%s" % (status, out),
        read(f) != OLD and "f.txt holds %r" % read(f),
        leftovers(folder, []) and "left: %s" % leftovers(folder, []),
    ] if p]


def case_read_only_refused(folder):
    # As root every file is writable: the session runs as nobody then.
    f = os.path.join(folder, "f.txt")
    write(f, OLD, 0o444)
    user = None
    if ROOT:
        # A build tree nobody may enter (under /root, say) leaves this case to a non-root run.
        reach = subprocess.run(["setpriv", "--reuid=%d" % NOBODY, "--regid=%d" % NOBODY, "--clear-groups",
                                "test", "-x", SIMHOST, "-a", "-r", folder], capture_output=True)
        if reach.returncode != 0:
            return None
        os.chmod(folder, 0o777)
        for name in os.listdir(folder):
            os.chown(os.path.join(folder, name), NOBODY, NOBODY)
        user = NOBODY
    status, out = simhost(folder, script(
        "filebox f.txt", "answer Rewrite", "file 1",
        'expect message "Merge List with file..?" "FILE - exists ?"',
        'expect message "Cannot OPEN or Read File for WRITE|APPEND !!!\\n break .."'), user=user)
    return [p for p in [
        status != 0 and "status %d:\n%s" % (status, out),
        read(f) != OLD and "f.txt holds %r" % read(f),
        leftovers(folder, []) and "left: %s" % leftovers(folder, []),
    ] if p]


def case_temporary_taken(folder):
    # ~f.txt is someone's file, ~1~f.txt a link to a file that must not be made.
    f = os.path.join(folder, "f.txt")
    write(f, OLD)
    write(os.path.join(folder, "~f.txt"), b"KEEP\n")
    if LOADER:
        os.mkdir(os.path.join(folder, "~1~f.txt"))
    else:
        os.symlink("victim.txt", os.path.join(folder, "~1~f.txt"))
    status, out = simhost(folder, rewrite())
    return [p for p in [
        status != 0 and "status %d:\n%s" % (status, out),
        read(f) != NEW and "f.txt holds %r" % read(f),
        not stat.S_ISREG(os.lstat(f).st_mode) and "f.txt is no longer a regular file",
        read(os.path.join(folder, "~f.txt")) != b"KEEP\n" and "~f.txt was changed",
        os.path.lexists(os.path.join(folder, "victim.txt")) and "the link at ~1~f.txt was followed",
        leftovers(folder, ["~f.txt", "~1~f.txt"]) and "left: %s" % leftovers(folder, ["~f.txt", "~1~f.txt"]),
    ] if p]


def case_beside_the_file(folder):
    # Run from a folder on another file system: a temporary made there could
    # not be renamed onto the file.
    elsewhere = tempfile.mkdtemp(dir="/dev/shm") if os.path.isdir("/dev/shm") else None
    if elsewhere is None or os.stat(elsewhere).st_dev == os.stat(folder).st_dev:
        return None
    try:
        f = os.path.join(folder, "f.txt")
        write(f, OLD)
        status, out = simhost(folder, rewrite(f), cwd=elsewhere)
        return [p for p in [
            status != 0 and "status %d:\n%s" % (status, out),
            read(f) != NEW and "f.txt holds %r" % read(f),
            os.listdir(elsewhere) and "made in the current folder: %s" % os.listdir(elsewhere),
        ] if p]
    finally:
        shutil.rmtree(elsewhere, ignore_errors=True)


def case_hard_links(folder):
    f, g = os.path.join(folder, "f.txt"), os.path.join(folder, "g.txt")
    write(f, OLD)
    os.link(f, g)
    status, out = simhost(folder, script(
        "filebox f.txt", "answer Rewrite", "file 1",
        'expect message "Merge List with file..?" "FILE - exists ?"',
        'expect message "The file has 2 names (hard links), and Rewrite would change it under this one alone:\\n'
        'the file was not changed. Append adds to it under every name."',
        "filebox g.txt", "answer Append", "file 1", "expect some-message", "expect no-message"))
    return [p for p in [
        status != 0 and "status %d:\n%s" % (status, out),
        read(f) != OLD + NEW and "f.txt holds %r" % read(f),
        os.stat(f).st_ino != os.stat(g).st_ino and "f.txt and g.txt are no longer one file",
        leftovers(folder, []) and "left: %s" % leftovers(folder, []),
    ] if p]


def save_while_replaced(folder, answer, replace):
    """Saves over f.txt, which replace(path) turns into something else while
    the question waits, answering ANSWER (1 Rewrite, 2 Append): the status,
    the transcript, or None when the session waited past 15 s."""
    f = os.path.join(folder, "f.txt")
    write(f, OLD)
    command = [SIMHOST, "-i", "--part", "part.json", "--dialog", "small.dlg"]
    process = subprocess.Popen(command, cwd=folder, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                               stderr=subprocess.STDOUT)
    process.stdin.write(b"run\nfilebox f.txt\nfile 1\n")
    process.stdin.flush()
    seen = b""
    os.set_blocking(process.stdout.fileno(), False)
    deadline = time.time() + PATIENCE
    while b"answer 1 Rewrite" not in seen and time.time() < deadline and process.poll() is None:
        time.sleep(0.05)
        seen += process.stdout.read() or b""
    os.remove(f)
    replace(f)
    try:
        process.stdin.write(b"%d\ncancel\n" % answer)
        process.stdin.close()
        status = process.wait(timeout=15)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
        return None, None
    os.set_blocking(process.stdout.fileno(), True)
    seen += process.stdout.read()
    return status, seen.decode("utf-8", "replace")


def case_fifo_while_asked(folder):
    # The file becomes a FIFO while the question waits; Append must refuse it,
    # not wait for a reader that never comes.
    status, out = save_while_replaced(folder, 2, os.mkfifo)
    if status is None:
        return ["Append waited on the FIFO (killed after 15 s)"]
    return [p for p in [
        status != 0 and "status %d:\n%s" % (status, out),
        "Cannot OPEN or Read File for WRITE|APPEND" not in out and "no refusal shown:\n" + out,
    ] if p]


def case_device_while_asked(folder):
    # The file becomes a device (as /dev/null is) while the question waits;
    # Rewrite must refuse it, not put a file of its own in the device's place.
    if not ROOT:
        return None  # only root may make a device

    def device(path):
        os.mknod(path, 0o666 | stat.S_IFCHR, os.makedev(1, 3))

    try:
        device(os.path.join(folder, "probe"))
        os.remove(os.path.join(folder, "probe"))
    except OSError:
        return None  # a container without the right to make devices
    f = os.path.join(folder, "f.txt")
    status, out = save_while_replaced(folder, 1, device)
    if status is None:
        return ["Rewrite waited on the device (killed after 15 s)"]
    return [p for p in [
        status != 0 and "status %d:\n%s" % (status, out),
        "Cannot OPEN or Read File for WRITE|APPEND" not in out and "no refusal shown:\n" + out,
        not stat.S_ISCHR(os.lstat(f).st_mode) and "the device was replaced by a file",
        leftovers(folder, []) and "left: %s" % leftovers(folder, []),
    ] if p]


def case_racing_rewrites(folder):
    # Two sessions rewrite one file at once, each with its own long list: the
    # file is always one whole list, whoever wins.
    items = {name: ["%s %05d %s" % (name, i, "x" * 90) for i in range(3000)] for name in ("A", "B")}
    for name, lines in items.items():
        write(os.path.join(folder, name + ".txt"), ("\n".join(lines) + "\n").encode())
    wholes = {(("\n".join(lines)) + "\n").encode() for lines in items.values()}
    problems = []
    for round in range(20):
        write(os.path.join(folder, "f.txt"), OLD)
        running = []
        for name in items:
            text = "\n".join(["#! args --part part.json --dialog small.dlg", "run",
                              "filebox %s.txt" % name, "answer Rewrite", "file 0",
                              "filebox f.txt", "answer Rewrite", "file 1",
                              "expect some-message", "expect some-message", "expect no-message",
                              "cancel", ""])
            path = os.path.join(folder, "race-%s.sim" % name)
            with open(path, "w") as f:
                f.write(text)
            running.append(subprocess.Popen([SIMHOST, "-q", path], cwd=folder, stdout=subprocess.PIPE,
                                            stderr=subprocess.STDOUT))
        results = [(p.wait(timeout=PATIENCE), p.stdout.read().decode("utf-8", "replace")) for p in running]
        held = read(os.path.join(folder, "f.txt"))
        if any(status == 0 for status, _ in results) and held not in wholes:
            problems.append("round %d: a save told success, and f.txt is no whole list (%d bytes)" % (round, len(held)))
        for status, out in results:
            if status != 0 and "Cannot" not in out:
                problems.append("round %d: status %d:\n%s" % (round, status, out))
        if leftovers(folder, []):
            problems.append("round %d: left: %s" % (round, leftovers(folder, [])))
    return problems


# name, case, whether the Windows build runs it
CASES = [
    ("the mode is kept", case_mode_kept, False),
    ("owner and group are kept", case_owner_kept, False),
    ("a read-only file is not replaced", case_read_only_refused, False),
    ("a group the copy cannot keep gets none of its rights", case_group_rights_dropped, False),
    ("a group the user is a member of is kept with its rights", case_group_kept_by_a_member, False),
    ("a file with the read-only attribute is refused by Rewrite and Append", case_read_only_attribute, True),
    ("taken temporary names (a file, a link or a folder) are passed over", case_temporary_taken, True),
    ("the temporary is made beside the file", case_beside_the_file, False),
    ("a file with two names is refused by Rewrite, appended under both", case_hard_links, True),
    ("a FIFO put in the file's place while asked does not block Append", case_fifo_while_asked, False),
    ("a device put in the file's place while asked is refused by Rewrite", case_device_while_asked, False),
    ("two Rewrites at once leave one whole list", case_racing_rewrites, False),
]

failed = 0
for number, (name, case, on_windows) in enumerate(CASES):
    problems = case(fresh("case-%d" % number)) if on_windows or not LOADER else None
    if problems is None:
        print("skipped here: %s" % name)
    elif problems:
        failed += 1
        print("FAILED: %s\n  %s" % (name, "\n  ".join(problems)))
    else:
        print("ok: %s" % name)
print("%d failed" % failed)
if not failed:
    shutil.rmtree(WORKDIR, ignore_errors=True)
sys.exit(1 if failed else 0)
