// A simhost --serve session for a test: started in a folder of its own with
// the fixtures copied in, the page opened at the address simhost prints, and
// ended with SIGTERM (as Ctrl-C ends it) when the test is done.
const { spawn, spawnSync } = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");

const SIMHOST = process.env.SIMHOST || path.resolve(__dirname, "../../../build/native/bin/simhost");
const FIXTURES = path.join(__dirname, "fixtures");

class Served {
  constructor(folder, child) {
    this.folder = folder;
    this.child = child;
    this.out = "";
    this.err = "";
    child.stdout.on("data", (d) => { this.out += d; });
    child.stderr.on("data", (d) => { this.err += d; });
    this.exited = new Promise((resolve) => child.on("exit", (code) => resolve(code)));
  }

  async address() {
    const deadline = Date.now() + 15000;
    while (Date.now() < deadline) {
      const first = this.out.split("\n")[0];
      const m = /^simhost: serving (http:\/\/127\.0\.0\.1:(\d+)\/\?token=([A-Za-z0-9_-]+))$/.exec(first);
      if (m && this.out.includes("\n")) {
        this.url = m[1];
        this.port = Number(m[2]);
        this.token = m[3];
        return this.url;
      }
      if (this.child.exitCode !== null) break;
      await new Promise((r) => setTimeout(r, 20));
    }
    throw new Error("simhost did not print its address:\n" + this.out + this.err);
  }

  // Ends the session as Ctrl-C does; the exit status.
  async stop() {
    if (this.child.exitCode === null) this.child.kill("SIGTERM");
    return this.exited;
  }
}

// Folders made for the tests of this worker, removed when it exits.
const scratches = [];
process.on("exit", () => {
  for (const folder of scratches) fs.rmSync(folder, { recursive: true, force: true });
});

// A new empty folder in the temporary folder, removed at the end.
function scratch(prefix) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), prefix));
  scratches.push(folder);
  return folder;
}

// args: more simhost arguments; files: fixture names copied into the folder;
// env: more variables for simhost (SIMHOST_SERVE_DELAY_MS slows its answers).
async function serve(args = [], files = [], env = {}) {
  const folder = scratch("simhost-browser-");
  for (const f of files) fs.copyFileSync(path.join(FIXTURES, f), path.join(folder, f));
  const child = spawn(SIMHOST, ["--serve", ...args], { cwd: folder, env: { ...process.env, ...env },
    stdio: ["ignore", "pipe", "pipe"] });
  const served = new Served(folder, child);
  await served.address();
  return served;
}

// A script run by simhost; its status and transcript.
function replay(script, args = [], cwd) {
  const r = spawnSync(SIMHOST, [...args, script], { cwd: cwd || path.dirname(script), encoding: "utf8" });
  return { status: r.status, out: r.stdout, err: r.stderr };
}

module.exports = { serve, replay, scratch, SIMHOST };
