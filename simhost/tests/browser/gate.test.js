// Who may drive a browser session: its own page, nothing else. A page that
// another server on 127.0.0.1 serves, open in the same browser, tries what
// any page can make a browser send: a fetch with credentials and a plain
// text body, and a form posted as text/plain.
const { test, expect } = require("@playwright/test");
const fs = require("fs");
const http = require("http");
const path = require("path");
const { serve } = require("./session");

let served, other;
test.afterEach(async () => {
  if (served) await served.stop();
  if (other) await new Promise((resolve) => other.close(resolve));
  served = other = null;
});

// A server on another port that records every request it is sent.
async function otherServer(html) {
  const seen = [];
  const server = http.createServer((req, res) => {
    let body = "";
    req.on("data", (d) => { body += d; });
    req.on("end", () => {
      seen.push(`${req.method} ${req.url}\n${JSON.stringify(req.headers)}\n${body}`);
      res.writeHead(200, { "Content-Type": "text/html; charset=utf-8" });
      res.end(req.url === "/" ? html : "");
    });
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return { server, seen, port: server.address().port };
}

test("a page on another port of 127.0.0.1 cannot drive the session and is never sent its token", async ({ page, context, request }) => {
  served = await serve();
  await page.goto(served.url);
  await expect(page.locator('[data-node="NC_PROGRAM"]')).toBeVisible();
  // The token has left the address bar, and nothing holds it in a cookie.
  expect(page.url()).toBe(`http://127.0.0.1:${served.port}/`);

  const api = `http://127.0.0.1:${served.port}/api/act`;
  const written = path.join(served.folder, "taken.json");
  const actions = JSON.stringify({ actions: [
    { do: "select", names: ["ROUGH_POCKET"] },
    { do: "command", line: `save-part ${written}` },
  ] });
  // A text/plain form posts NAME=VALUE: the name holds the JSON up to a
  // last text that swallows the "=".
  const formName = actions.slice(0, -1) + ',"x":"';
  const html = `<!DOCTYPE html><html><body>
<form id="f" method="POST" action="${api}" enctype="text/plain" target="sink">
<input type="hidden" name='${formName.replace(/'/g, "&#39;")}' value='"}'>
</form>
<iframe name="sink"></iframe>
<script>
async function byFetch(body) {
  try {
    await fetch(${JSON.stringify(api)}, { method: "POST", mode: "no-cors", credentials: "include",
                                          headers: { "Content-Type": "text/plain" }, body });
  } catch (e) {
    // The session's answer is not this page's to read.
  }
  // And to its own server: whatever the browser adds to a request.
  await fetch("/after", { credentials: "include" });
}
</script></body></html>`;
  const o = await otherServer(html);
  other = o.server;

  const to = await context.newPage();
  const answered = [];
  to.on("response", (r) => { if (r.url() === api) answered.push(r.status()); });
  await to.goto(`http://127.0.0.1:${o.port}/`);
  await to.evaluate((body) => byFetch(body), actions);
  await Promise.all([
    to.waitForResponse((r) => r.url() === api && r.request().method() === "POST"),
    to.evaluate(() => document.getElementById("f").submit()),
  ]);
  // The fetch's answer may be withheld from this page altogether
  // (Cross-Origin-Resource-Policy); what it is shown is a refusal.
  expect(answered.length).toBeGreaterThan(0);
  for (const status of answered) expect(status).toBe(403);

  // Nothing reached the session.
  const state = await (await request.get(`http://127.0.0.1:${served.port}/api/state`,
    { headers: { "X-Simhost-Token": served.token } })).json();
  expect(state.selection).toEqual([]);
  expect(fs.existsSync(written)).toBe(false);
  await expect(page.locator('[data-node="ROUGH_POCKET"]')).toHaveAttribute("aria-selected", "false");

  // The session's own page still works, after a reload too (the tab keeps
  // the token), and it never sent the token anywhere else.
  await page.reload();
  await page.locator('[data-node="ROUGH_POCKET"]').click();
  await expect(page.locator('[data-node="ROUGH_POCKET"]')).toHaveAttribute("aria-selected", "true");
  await to.reload();
  expect(o.seen.length).toBeGreaterThanOrEqual(3);
  for (const r of o.seen) expect(r).not.toContain(served.token);
  for (const c of await context.cookies()) expect(c.value).not.toContain(served.token);
});
