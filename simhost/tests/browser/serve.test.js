// The plug-in used in a browser as a CAM engineer uses it in the host, on
// the built-in sample part and the plug-in's own dialog.
const { test, expect } = require("@playwright/test");
const fs = require("fs");
const path = require("path");
const { serve, replay, scratch } = require("./session");
const { list, row, field, node, box, rowHeight, run, fileMenu, open: openSession } = require("./helpers");

// The list draws the rows in view only: scroll row n into it first.
async function shown(page, n) {
  const height = await rowHeight(page);
  await list(page).evaluate((el, top) => {
    el.scrollTop = top;
  }, (n - 1) * height);
  return row(page, n);
}

let served;
test.afterEach(async () => {
  if (served) await served.stop();
  served = null;
});

async function open(page, args, files) {
  served = await openSession(page, args, files);
}

test("compose from two phrases, apply to two operations, see DESC1 in the navigator", async ({ page }) => {
  await open(page);
  await node(page, "ROUGH_POCKET").click();
  await node(page, "FINISH_POCKET_WALLS").click({ modifiers: ["Control"] });
  await expect(node(page, "ROUGH_POCKET")).toHaveAttribute("aria-selected", "true");
  await expect(node(page, "FINISH_POCKET_WALLS")).toHaveAttribute("aria-selected", "true");
  await expect(node(page, "FINISH_POCKET_WALLS")).not.toHaveAttribute("data-desc", /./);
  await run(page);
  await expect(page.locator("[data-dialog]")).toContainText("Описание операции");
  await expect(row(page, 1)).toHaveText(/ЧЕРНОВАЯ ОБРАБОТКА/);
  await row(page, 1).dblclick();
  await expect(field(page)).toHaveValue(" ЧЕРНОВАЯ ОБРАБОТКА");
  await row(page, 6).dblclick();
  await expect(field(page)).toHaveValue(" ЧЕРНОВАЯ ОБРАБОТКА ВЫБОРКА КАРМАНА");
  await expect(row(page, 6)).toHaveAttribute("aria-selected", "true");
  await page.locator('[data-button="apply"]').click();
  for (const name of ["ROUGH_POCKET", "FINISH_POCKET_WALLS"])
    await expect(node(page, name)).toHaveAttribute("data-desc", " ЧЕРНОВАЯ ОБРАБОТКА ВЫБОРКА КАРМАНА");
  await expect(node(page, "FACE_MILL_TOP")).toHaveAttribute("data-desc", "ФРЕЗЕРОВАНИЕ ТОРЦА ФРЕЗА D63");
  await expect(page.locator("[data-status]")).toHaveText("ADD PARAM (2)(DESC1)= ЧЕРНОВАЯ ОБРАБОТКА ВЫБОРКА КАРМАНА");
  await page.locator('[data-button="ok"]').click();
  await expect(page.locator("[data-dialog]")).toHaveCount(0);
  await expect(page.locator("[data-balance]")).toHaveText(/host memory: \d+ handed out, \d+ given back; contexts balanced/);
  await expect(page.locator("[data-run]")).toBeEnabled();
  expect(await served.stop()).toBe(0);
  expect(served.out).toMatch(/\n1 passed, 0 failed\n$/);
});

test("Shift-click selects a range, Ctrl-click takes one out", async ({ page }) => {
  await open(page);
  await node(page, "FACE_MILL_TOP").click();
  await node(page, "FINISH_POCKET_WALLS").click({ modifiers: ["Shift"] });
  for (const name of ["FACE_MILL_TOP", "ROUGH_POCKET", "FINISH_POCKET_FLOOR", "FINISH_POCKET_WALLS"])
    await expect(node(page, name)).toHaveAttribute("aria-selected", "true");
  await node(page, "ROUGH_POCKET").click({ modifiers: ["Control"] });
  await expect(node(page, "ROUGH_POCKET")).toHaveAttribute("aria-selected", "false");
  await expect(node(page, "ROUGH_CONTOUR")).toHaveAttribute("aria-selected", "false");
  await expect(node(page, "FINISH_POCKET_WALLS")).toHaveAttribute("aria-selected", "true");
});

test("a node the host refuses: the plug-in's message comes as a modal box", async ({ page }) => {
  await open(page);
  await node(page, "ROUGH_POCKET").click();
  await node(page, "FINISH_CONTOUR").click({ modifiers: ["Control"] });
  await run(page);
  await field(page).fill("ЧИСТОВАЯ");
  // A scene line, as a script writes it: the next attribute write fails.
  await page.locator("[data-command]").fill("fail UF_ATTR_assign");
  await page.locator("[data-command]").press("Enter");
  await page.locator('[data-button="apply"]').click();
  await expect(page.locator('[data-box="message"]')).toBeVisible();
  await expect(page.locator("[data-box] [data-line]").nth(1)).toHaveText(
    "1 of 2 selected nodes refused the attribute DESC1:\nthey keep their old value.");
  await page.locator('[data-box] [data-answer="OK"]').click();
  await expect(box(page)).toHaveCount(0);
  await expect(node(page, "ROUGH_POCKET")).toHaveAttribute("data-desc", "ЧЕРНОВАЯ ОБРАБОТКА КАРМАНА Z-12.0");
  await expect(node(page, "FINISH_CONTOUR")).toHaveAttribute("data-desc", "ЧИСТОВАЯ");
});

test("save and load the phrase list through the file box; the merge prompt answered Rewrite", async ({ page }) => {
  await open(page);
  await run(page);
  await field(page).fill("СВОЯ ФРАЗА");
  await page.locator('[data-item="ACTION_ADD_TEMPLATE"]').click();
  await expect(row(page, 1)).toHaveText(/СВОЯ ФРАЗА/);
  await fileMenu(page, 1);
  await expect(page.locator('[data-box="filebox"]')).toBeVisible();
  await page.locator("[data-box] input[data-path]").fill("phrases.txt");
  await page.locator("[data-box] input[data-path]").press("Enter");
  await expect(box(page)).toHaveCount(0);
  expect(fs.readFileSync(path.join(served.folder, "phrases.txt")).length).toBeGreaterThan(0);

  await fileMenu(page, 2); // clear the list
  await expect(row(page, 1)).toHaveCount(0);
  await fileMenu(page, 0);
  await expect(page.locator('[data-box="filebox"]')).toBeVisible();
  await page.locator('[data-box] [data-file="phrases.txt"]').click();
  await expect(page.locator("[data-box] input[data-path]")).toHaveValue("phrases.txt");
  await page.locator('[data-box] [data-answer="ok"]').click();
  await expect(page.locator('[data-box="message"]')).toBeVisible();
  await expect(page.locator('[data-box] [data-answer="Rewrite"]')).toBeVisible();
  await page.locator('[data-box] [data-answer="Rewrite"]').click();
  await expect(box(page)).toHaveCount(0);
  await expect(row(page, 1)).toHaveText(/СВОЯ ФРАЗА/);
  await expect(await shown(page, 23)).toHaveText(/DRILL/);
});

test("the file box stays inside its folder and says so", async ({ page }) => {
  await open(page);
  await run(page);
  await fileMenu(page, 1);
  const path_ = page.locator("[data-box] input[data-path]");
  for (const outside of ["/etc/passwd", "../escape.txt"]) {
    await path_.fill(outside);
    await page.locator('[data-box] [data-answer="ok"]').click();
    await expect(page.locator("[data-box] [data-problem]")).toContainText("is outside");
    await expect(page.locator('[data-box="filebox"]')).toBeVisible();
  }
  await page.keyboard.press("Escape");
  await expect(box(page)).toHaveCount(0);
  expect(fs.existsSync(path.join(path.dirname(served.folder), "escape.txt"))).toBe(false);
});

test("Escape closes a box as its Cancel does", async ({ page }) => {
  await open(page);
  await run(page);
  await fileMenu(page, 0);
  await expect(page.locator('[data-box="filebox"]')).toBeVisible();
  await page.keyboard.press("Escape");
  await expect(box(page)).toHaveCount(0);
  await expect(page.locator("[data-dialog]")).toBeVisible();
  // The merge prompt of the part's descriptions: Escape is its Cancel.
  await fileMenu(page, 4);
  await expect(page.locator('[data-box] [data-answer="Cancel"]')).toBeVisible();
  await page.keyboard.press("Escape");
  await expect(box(page)).toHaveCount(0);
  await expect(await shown(page, 22)).toHaveText(/DRILL/);
  await expect(row(page, 23)).toHaveCount(0);
  // No box asking: Escape is the dialog's Cancel.
  await page.keyboard.press("Escape");
  await expect(page.locator("[data-dialog]")).toHaveCount(0);
  expect(await served.stop()).toBe(0);
  expect(served.out).toContain("closed without a choice");
  expect(served.out).toContain("answered Cancel");
});

test("keyboard: Enter in the text field, Enter on a list row", async ({ page }) => {
  await open(page);
  await run(page);
  await list(page).focus();
  await page.keyboard.press("ArrowDown");
  await page.keyboard.press("ArrowDown");
  await page.keyboard.press("Enter");
  await expect(field(page)).toHaveValue(" ПОЛУЧИСТОВАЯ");
  await field(page).fill("НОВАЯ");
  await field(page).press("Enter");
  // Enter in the text field changes nothing the page shows: the answer to its
  // request is what says the host has had it.
  await expect(page.locator("body")).not.toHaveClass(/\bwaiting\b/);
  expect(await served.stop()).toBe(0);
  expect(served.out).toMatch(/\| type НОВАЯ\n/);
  expect(served.out).toMatch(/\| enter\n/);
});

test("a text outside code page 1251 is refused with the scripts' message", async ({ page }) => {
  await open(page);
  await run(page);
  await field(page).fill("Деталь ä");
  await field(page).press("Enter");
  await expect(page.locator("[data-error]")).toContainText("'ä' (U+00E4) is not in code page 1251");
  await expect(page.locator("[data-dialog]")).toBeVisible();
});

test("requests without the token, or to another Host, get 403 and change nothing", async ({ page, request }) => {
  await open(page);
  const base = `http://127.0.0.1:${served.port}`;
  const select = { actions: [{ do: "select", names: ["ROUGH_POCKET"] }] };
  const refused = {
    "no token": await request.get(base + "/api/state"),
    "a wrong token in the query": await request.get(base + "/?token=wrong"),
    "an action without a token": await request.post(base + "/api/act", { data: select }),
    "a token one letter off": await request.post(base + "/api/act", { data: select, headers: { "X-Simhost-Token": (served.token[0] === "x" ? "y" : "x") + served.token.slice(1) } }),
    "another Host": await request.post(base + "/api/act", { data: select, headers: { "X-Simhost-Token": served.token, Host: "evil.example:" + served.port } }),
    "the token in a cookie": await request.post(base + "/api/quit", { data: {}, headers: { Cookie: "simhost_token_" + served.port + "=" + served.token } }),
  };
  for (const [what, r] of Object.entries(refused)) expect(r.status(), what).toBe(403);
  const big = await request.post(base + "/api/act", { data: "x".repeat(70 * 1024),
    headers: { "X-Simhost-Token": served.token, "Content-Type": "application/json" } });
  expect(big.status()).toBe(413);
  const hostile = await request.post(base + "/api/act", { data: '{"actions":[{"do":"pick","item":1e99}]}',
    headers: { "X-Simhost-Token": served.token, "Content-Type": "application/json" } });
  expect(hostile.status()).toBe(400);
  for (const file of ["%zz", "%4", 7]) {
    const r = await request.post(base + "/api/answer", { data: { file },
      headers: { "X-Simhost-Token": served.token } });
    expect(r.status(), `file id ${file}`).toBe(400);
  }
  expect(await hostile.text()).not.toMatch(/at .*\(|Traceback|terminate/);
  const state = await (await request.get(base + "/api/state", { headers: { "X-Simhost-Token": served.token } })).json();
  expect(state.selection).toEqual([]);
  await expect(node(page, "ROUGH_POCKET")).toHaveAttribute("aria-selected", "false");
  expect(served.child.exitCode).toBe(null);
});

test("an action made from another view than the host's gets 409 and runs nothing", async ({ page, request }) => {
  await open(page);
  const base = `http://127.0.0.1:${served.port}`;
  const headers = { "X-Simhost-Token": served.token };
  const state = await (await request.get(base + "/api/state", { headers })).json();
  expect(state.view).toMatch(/^[0-9a-f]{16}$/);
  const select = (view) => request.post(base + "/api/act", { headers,
    data: { actions: [{ do: "select", names: ["ROUGH_POCKET"] }], view } });
  const stale = await select("0".repeat(16));
  expect(stale.status()).toBe(409);
  const refused = await stale.json();
  expect(refused.error).toContain("another tab changed the session");
  expect(refused.selection).toEqual([]);
  expect(refused.view).toBe(state.view);
  const fresh = await select(state.view);
  expect(fresh.status()).toBe(200);
  const now = await fresh.json();
  expect(now.selection).toEqual(["ROUGH_POCKET"]);
  expect(now.view).not.toBe(state.view);
  expect(await served.stop()).toBe(0);
  expect(served.out.match(/\| select ROUGH_POCKET\n/g) || []).toHaveLength(1);
});

test("a recorded browser session replays with 0 failed and leaves the same part", async ({ page }) => {
  await open(page, ["--record", "session.sim"]);
  await node(page, "ROUGH_CONTOUR").click();
  await node(page, "FINISH_CONTOUR").click({ modifiers: ["Control"] });
  await run(page);
  await row(page, 3).dblclick();
  await row(page, 14).dblclick();
  await page.locator('[data-button="apply"]').click();
  await expect(node(page, "FINISH_CONTOUR")).toHaveAttribute("data-desc", " ЧИСТОВАЯ ФРЕЗА D10 R2");
  await fileMenu(page, 1);
  await page.locator("[data-box] input[data-path]").fill("kept.txt");
  await page.locator('[data-box] [data-answer="ok"]').click();
  await expect(box(page)).toHaveCount(0);
  await fileMenu(page, 4);
  await page.locator('[data-box] [data-answer="Append"]').click();
  await expect(box(page)).toHaveCount(0);
  await page.locator('[data-button="ok"]').click();
  await expect(page.locator("[data-dialog]")).toHaveCount(0);
  const shown = {};
  for (const r of await page.locator("[data-node]").all())
    shown[await r.getAttribute("data-node")] = await r.getAttribute("data-desc");
  await page.locator("[data-quit]").click();
  await expect(page.locator("[data-ended]")).toBeVisible();
  expect(await served.exited).toBe(0);

  const script = path.join(served.folder, "session.sim");
  fs.rmSync(path.join(served.folder, "kept.txt"));
  const again = replay(script, ["--save-part", "replayed.json"]);
  expect(again.err).toBe("");
  expect(again.out).toMatch(/\n\d+ passed, 0 failed\n$/);
  expect(again.status).toBe(0);
  const part = JSON.parse(fs.readFileSync(path.join(served.folder, "replayed.json"), "utf8"));
  const replayed = {};
  const walk = (o) => {
    const d = (o.attributes || []).find((a) => a.title === "DESC1" && "string" in a);
    replayed[o.name] = d ? d.string : null;
    (o.members || []).forEach(walk);
  };
  walk(part.program_root);
  expect(replayed).toEqual(shown);
});

test("a recording lost to a full disk ends the browser session with status 2 and says so", async ({ page }) => {
  await open(page, ["--record", "/dev/full"]);
  await page.locator("[data-quit]").click();
  await expect(page.locator("[data-ended]")).toBeVisible();
  expect(await served.exited).toBe(2);
  expect(served.err).toMatch(
    /\nsimhost: --record \/dev\/full: the recording is incomplete \(No space left on device\): \d+ lines? (was|were) lost, 0 kept; it does not replay the session\n$/);
});

// A dialog file whose list holds COUNT phrases, item(i) each; its folder.
function bigDialog(count, item = (i) => `ФРАЗА ${i}`) {
  const dialog = ['dialog "Описание операции"', 'menu BLO_FILE "Загрузить список..." "Сохранить список..."',
    'list LIST_DESCR "Шаблоны"'];
  for (let i = 1; i <= count; i++) dialog.push(`item "${item(i)}"`);
  dialog.push('text WIDE_S_DESC "Описание"', 'button ACTION_ADD_TEMPLATE "В список"', 'button ACTION_DEL "Очистить"',
    'button ACTION_ABOUT "О программе..."');
  const folder = scratch("simhost-big-");
  fs.writeFileSync(path.join(folder, "big.dlg"), dialog.join("\n") + "\n");
  return folder;
}

test("a list of 2,000 phrases: no row stays pending at any scroll position", async ({ page }) => {
  const folder = bigDialog(2000);
  await open(page, ["--dialog", path.join(folder, "big.dlg")]);
  await run(page);
  await expect(row(page, 1)).toHaveText(/ФРАЗА 1$/);
  // Block edges, rows just past them, jumps back and forth, the end.
  for (const n of [121, 127, 131, 140, 141, 1091, 239, 240, 241, 600, 119, 1, 1999, 2000, 1500, 361, 962]) {
    await list(page).evaluate((el, n) => {
      el.scrollTop = (n - 1) * parseFloat(getComputedStyle(document.documentElement).getPropertyValue("--row"));
    }, n);
    await expect(row(page, n), `row ${n}`).toHaveText(new RegExp(`ФРАЗА ${n}$`));
    await expect(page.locator("[data-item=LIST_DESCR] .pending"), `pending rows near ${n}`).toHaveCount(0);
  }
});

test("a list of 100,000 phrases: the page holds the visible rows only", async ({ page }) => {
  const folder = bigDialog(100000);
  await open(page, ["--dialog", path.join(folder, "big.dlg")]);
  await run(page);
  await expect(row(page, 1)).toHaveText(/ФРАЗА 1$/);
  expect(await page.locator("[data-item=LIST_DESCR] [data-index]").count()).toBeLessThan(60);
  await list(page).evaluate((el) => { el.scrollTop = el.scrollHeight; });
  await expect(row(page, 100000)).toHaveText(/ФРАЗА 100000$/);
  expect(await page.locator("[data-item=LIST_DESCR] [data-index]").count()).toBeLessThan(60);
  const last = await rowParts(page, 100000);
  expect(last.gap, "six digits: gap between number and text").toBeGreaterThanOrEqual(6);
  expect(last.numberWhole).toBe(true);
  const sizes = [];
  page.on("response", async (r) => { if (r.url().endsWith("/api/act")) sizes.push((await r.body()).length); });
  await row(page, 100000).dblclick();
  await expect(field(page)).toHaveValue(" ФРАЗА 100000");
  expect(Math.max(...sizes)).toBeLessThan(20000);
});

test("screenshot of the page for the README", async ({ page }) => {
  await open(page);
  await node(page, "ROUGH_POCKET").click();
  await node(page, "FINISH_POCKET_FLOOR").click({ modifiers: ["Control"] });
  await run(page);
  await row(page, 1).dblclick();
  await row(page, 6).dblclick();
  await row(page, 8).dblclick();
  await page.locator('[data-button="apply"]').click();
  await expect(node(page, "ROUGH_POCKET")).toHaveAttribute("data-desc", " ЧЕРНОВАЯ ОБРАБОТКА ВЫБОРКА КАРМАНА ПО Z-УРОВНЯМ");
  const shot = test.info().outputPath("simhost-serve.png");
  await page.screenshot({ path: shot });
  // SIMHOST_SCREENSHOT=PATH keeps it there (docs/simhost-serve.png for the README).
  if (process.env.SIMHOST_SCREENSHOT) fs.copyFileSync(shot, process.env.SIMHOST_SCREENSHOT);
});

// 1366x768 and 1920x1080 at 150% scaling: 911x512 and 1280x720 CSS pixels.
const SCALED = [
  { name: "1366x768 at 150%", viewport: { width: 911, height: 512 } },
  { name: "1920x1080 at 150%", viewport: { width: 1280, height: 720 } },
];

async function inView(page, locator, what) {
  const size = page.viewportSize();
  const b = await locator.boundingBox();
  expect(b, what + " is drawn").not.toBeNull();
  const where = `${what}: ${JSON.stringify(b)} in ${size.width}x${size.height}`;
  expect(b.x >= 0 && b.y >= 0 && b.x + b.width <= size.width + 0.5 && b.y + b.height <= size.height + 0.5, where).toBe(true);
}

for (const scaled of SCALED) {
  test(`${scaled.name}: the dialog, its title and its buttons, and each box stay in view`, async ({ browser }) => {
    const context = await browser.newContext({ viewport: scaled.viewport, deviceScaleFactor: 1.5 });
    const page = await context.newPage();
    await open(page);
    await node(page, "ROUGH_POCKET").click();
    await run(page);
    await row(page, 1).dblclick();
    await expect(field(page)).toHaveValue(" ЧЕРНОВАЯ ОБРАБОТКА");
    const dialog = page.locator("[data-dialog]");
    for (const [what, locator] of [["the dialog", dialog], ["its title", page.locator(".dialog-title")],
      ["the File menu", page.locator('[data-item="BLO_FILE"]')], ["the list", list(page)], ["the text field", field(page)],
      ["OK", page.locator('[data-button="ok"]')], ["Apply", page.locator('[data-button="apply"]')],
      ["Cancel", page.locator('[data-button="cancel"]')]])
      await inView(page, locator, what);
    // The list may give up height, but shows four rows at least.
    const rowPx = await page.evaluate(() => parseFloat(getComputedStyle(document.documentElement).getPropertyValue("--row")));
    expect((await list(page).boundingBox()).height).toBeGreaterThanOrEqual(4 * rowPx);
    const shots = test.info().outputPath("");
    await page.screenshot({ path: path.join(shots, "dialog.png") });

    await fileMenu(page, 1);
    await expect(page.locator('[data-box="filebox"]')).toBeVisible();
    for (const [what, locator] of [["the file box", box(page)], ["its title", page.locator(".box-title")],
      ["its name field", page.locator("[data-box] input[data-path]")], ["its OK", page.locator('[data-box] [data-answer="ok"]')],
      ["its Cancel", page.locator('[data-box] [data-answer="cancel"]')]])
      await inView(page, locator, what);
    await page.screenshot({ path: path.join(shots, "filebox.png") });
    await page.keyboard.press("Escape");
    await expect(box(page)).toHaveCount(0);

    await fileMenu(page, 4);
    await expect(page.locator('[data-box] [data-answer="Rewrite"]')).toBeVisible();
    for (const label of ["Rewrite", "Append", "Cancel"])
      await inView(page, page.locator(`[data-box] [data-answer="${label}"]`), label);
    await expect(page.locator('[data-box] [data-answer="Cancel"]')).toBeFocused();
    await page.screenshot({ path: path.join(shots, "question.png") });
    await context.close();
  });
}

// What has the keyboard's focus, as the tests name it.
function focusedName(page) {
  return page.evaluate(() => {
    const a = document.activeElement;
    if (!a || a === document.body) return "body";
    const d = a.dataset;
    if (d.node) return d.node;
    if (d.button) return d.button;
    if (d.answer) return d.answer;
    if (d.entry !== undefined) return "entry " + d.entry;
    if (d.file) return "file " + d.file;
    if (d.path !== undefined) return "path";
    if (d.item) return d.item;
    if (a.hasAttribute("data-run")) return "run";
    if (a.hasAttribute("data-quit")) return "quit";
    if (a.hasAttribute("data-command")) return "command";
    return a.className || a.tagName;
  });
}

async function tabTo(page, want, key = "Tab") {
  const seen = [];
  for (let i = 0; i < 30; i++) {
    const now = await focusedName(page);
    if (now === want) return;
    seen.push(now);
    await page.keyboard.press(key);
  }
  throw new Error(`${key} never reached ${want}; went through ${seen.join(", ")}`);
}

test("a whole session by keyboard alone", async ({ page }) => {
  await open(page);
  await tabTo(page, "NC_PROGRAM");
  for (let i = 0; i < 3; i++) await page.keyboard.press("ArrowDown");
  expect(await focusedName(page)).toBe("ROUGH_POCKET");
  await page.keyboard.press("Space");
  await expect(node(page, "ROUGH_POCKET")).toHaveAttribute("aria-selected", "true");
  await page.keyboard.press("Shift+ArrowDown");
  await expect(node(page, "FINISH_POCKET_FLOOR")).toHaveAttribute("aria-selected", "true");
  await page.keyboard.press("ArrowDown");
  await page.keyboard.press("ArrowDown");
  expect(await focusedName(page)).toBe("ROUGH_CONTOUR");
  await page.keyboard.press("Control+Space");
  await expect(node(page, "ROUGH_CONTOUR")).toHaveAttribute("aria-selected", "true");
  for (const [name, selected] of [["ROUGH_POCKET", "true"], ["FINISH_POCKET_FLOOR", "true"], ["FINISH_POCKET_WALLS", "false"]])
    await expect(node(page, name), name).toHaveAttribute("aria-selected", selected);

  await tabTo(page, "run", "Shift+Tab");
  await page.keyboard.press("Enter");
  await expect(page.locator("[data-dialog]")).toBeVisible();
  await expect(field(page)).toBeFocused();
  await page.keyboard.press("Shift+Tab");
  expect(await focusedName(page)).toBe("LIST_DESCR");
  await page.keyboard.press("ArrowDown");
  await page.keyboard.press("Enter");
  await expect(field(page)).toHaveValue(" ЧЕРНОВАЯ ОБРАБОТКА");
  for (let i = 0; i < 5; i++) await page.keyboard.press("ArrowDown");
  await page.keyboard.press("Enter");
  await expect(field(page)).toHaveValue(" ЧЕРНОВАЯ ОБРАБОТКА ВЫБОРКА КАРМАНА");
  await tabTo(page, "apply");
  await page.keyboard.press("Enter");
  for (const name of ["ROUGH_POCKET", "FINISH_POCKET_FLOOR", "ROUGH_CONTOUR"])
    await expect(node(page, name), name).toHaveAttribute("data-desc", " ЧЕРНОВАЯ ОБРАБОТКА ВЫБОРКА КАРМАНА");
  expect(await focusedName(page)).toBe("apply");

  // A box of one button: it has the focus, and gives it back on Enter.
  await tabTo(page, "ACTION_ABOUT", "Shift+Tab");
  await page.keyboard.press("Enter");
  await expect(page.locator('[data-box="message"]')).toBeVisible();
  expect(await focusedName(page)).toBe("Ok");
  await page.keyboard.press("Enter");
  await expect(box(page)).toHaveCount(0);
  expect(await focusedName(page)).toBe("ACTION_ABOUT");

  // File > Save by the arrow keys; the box gives the focus back to the menu.
  await tabTo(page, "menu-title", "Shift+Tab");
  await page.keyboard.press("ArrowDown");
  expect(await focusedName(page)).toBe("entry 0");
  await page.keyboard.press("ArrowDown");
  await page.keyboard.press("Enter");
  await expect(page.locator('[data-box="filebox"]')).toBeVisible();
  expect(await focusedName(page)).toBe("path");
  await page.keyboard.press("Control+A");
  await page.keyboard.type("kb.txt");
  await page.keyboard.press("Enter");
  await expect(box(page)).toHaveCount(0);
  expect(await focusedName(page)).toBe("menu-title");
  expect(fs.existsSync(path.join(served.folder, "kb.txt"))).toBe(true);

  // File > Load, the file taken from the box's list by keys; the merge
  // question has Cancel as its default and keeps Tab inside.
  await page.keyboard.press("Enter");
  expect(await focusedName(page)).toBe("entry 0");
  await page.keyboard.press("Enter");
  await expect(page.locator('[data-box] [data-file="kb.txt"]')).toBeVisible();
  await page.keyboard.press("Shift+Tab");
  expect(await focusedName(page)).toBe("file kb.txt");
  await page.keyboard.press("Enter");
  await expect(page.locator('[data-box] [data-answer="Rewrite"]')).toBeVisible();
  expect(await focusedName(page)).toBe("Cancel");
  const round = [];
  for (let i = 0; i < 4; i++) {
    await page.keyboard.press("Tab");
    round.push(await focusedName(page));
  }
  expect(round).toEqual(["Rewrite", "Append", "Cancel", "Rewrite"]);
  await page.keyboard.press("Tab");
  await page.keyboard.press("Enter");
  await expect(box(page)).toHaveCount(0);
  expect(await focusedName(page)).toBe("menu-title");
  await expect(page.locator("[data-dialog] .list-count")).toHaveText("44 items");

  await tabTo(page, "ok");
  await page.keyboard.press("Enter");
  await expect(page.locator("[data-dialog]")).toHaveCount(0);
  expect(await focusedName(page)).toBe("run");
  await tabTo(page, "quit", "Shift+Tab");
  await page.keyboard.press("Enter");
  await expect(page.locator("[data-ended]")).toBeVisible();
  expect(await served.exited).toBe(0);
  expect(served.out).toMatch(/answered Append/);
  expect(served.out).toMatch(/\n1 passed, 0 failed\n$/);
});

test("while an action runs the page shows it and its buttons do nothing", async ({ page }) => {
  await open(page);
  await node(page, "ROUGH_POCKET").click();
  await run(page);
  let release;
  const held = new Promise((r) => { release = r; });
  // The host answers at once; the answer reaches the page when released.
  await page.route("**/api/act", async (route) => {
    const response = await route.fetch();
    await held;
    await route.fulfill({ response });
  });
  await field(page).fill("ДЕРЖИМ");
  await page.locator('[data-button="apply"]').click();
  await expect(page.locator("body")).toHaveClass(/\bwaiting\b/);
  await expect(page.locator("[data-working]")).toBeVisible();
  for (const b of ["ok", "apply", "cancel"]) await expect(page.locator(`[data-button="${b}"]`), b).toBeDisabled();
  for (const id of ["ACTION_ADD_TEMPLATE", "ACTION_DEL", "ACTION_ABOUT"]) await expect(page.locator(`[data-item="${id}"]`), id).toBeDisabled();
  await expect(page.locator('[data-item="BLO_FILE"] .menu-title')).toBeDisabled();
  await expect(field(page)).not.toBeEditable();
  await page.screenshot({ path: test.info().outputPath("busy.png") });
  await page.locator('[data-button="cancel"]').dispatchEvent("click");
  release();
  await expect(page.locator("body")).not.toHaveClass(/\bwaiting\b/);
  await expect(page.locator("[data-working]")).toBeHidden();
  await expect(page.locator('[data-button="cancel"]')).toBeEnabled();
  await expect(field(page)).toBeEditable();
  await expect(node(page, "ROUGH_POCKET")).toHaveAttribute("data-desc", "ДЕРЖИМ");
  // The Cancel clicked while Apply ran did nothing.
  await expect(page.locator("[data-dialog]")).toBeVisible();
  await page.unroute("**/api/act");
});

test("a second tab on the session: an action from a stale view is refused and the tab brought up to date", async ({ page, context }) => {
  await open(page);
  await node(page, "ROUGH_POCKET").click();
  await run(page);
  const other = await context.newPage();
  await other.goto(served.url);
  await expect(other.locator("[data-dialog]")).toBeVisible();
  await row(other, 1).dblclick();
  await expect(field(other)).toHaveValue(" ЧЕРНОВАЯ ОБРАБОТКА");
  await node(other, "FINISH_CONTOUR").click();
  await expect(node(other, "FINISH_CONTOUR")).toHaveAttribute("aria-selected", "true");
  // The first tab still shows its own selection and an empty field.
  await expect(field(page)).toHaveValue("");
  await expect(node(page, "ROUGH_POCKET")).toHaveAttribute("aria-selected", "true");
  await page.locator('[data-button="apply"]').click();
  await expect(page.locator("[data-error]")).toContainText("another tab changed the session");
  await expect(field(page)).toHaveValue(" ЧЕРНОВАЯ ОБРАБОТКА");
  await expect(node(page, "FINISH_CONTOUR")).toHaveAttribute("aria-selected", "true");
  await expect(node(page, "ROUGH_POCKET")).toHaveAttribute("aria-selected", "false");
  await expect(node(page, "ROUGH_POCKET")).toHaveAttribute("data-desc", "ЧЕРНОВАЯ ОБРАБОТКА КАРМАНА Z-12.0");
  await expect(node(page, "FINISH_CONTOUR")).not.toHaveAttribute("data-desc", /./);
  // Now it shows the host as it is, and Apply acts on what it shows.
  await page.locator('[data-button="apply"]').click();
  await expect(node(page, "FINISH_CONTOUR")).toHaveAttribute("data-desc", " ЧЕРНОВАЯ ОБРАБОТКА");
  await expect(page.locator("[data-error]")).toHaveText("");
  await expect(node(page, "ROUGH_POCKET")).toHaveAttribute("data-desc", "ЧЕРНОВАЯ ОБРАБОТКА КАРМАНА Z-12.0");
  await other.close();
});

// Row n's number and text: apart, the number whole, the text cut or not.
// Measured once the row is drawn with its text (rows are redrawn as blocks
// arrive, so a row found before may be gone).
async function rowParts(page, n) {
  await expect(await shown(page, n)).not.toHaveClass(/pending/);
  let parts = null;
  await expect.poll(async () => {
    parts = await page.evaluate((n) => {
      const el = document.querySelector(`[data-item="LIST_DESCR"] [data-index="${n}"]`);
      if (!el || el.classList.contains("pending")) return null;
      const num = el.querySelector(".list-number"), text = el.querySelector(".list-text");
      const a = num.getBoundingClientRect(), b = text.getBoundingClientRect();
      if (!a.width || !b.width) return null;
      return { gap: b.left - a.right, numberWhole: num.scrollWidth <= num.clientWidth,
        cut: text.scrollWidth > text.clientWidth, title: el.title, number: num.textContent };
    }, n);
    return parts !== null;
  }, `row ${n} drawn`).toBe(true);
  return parts;
}

test("long rows read whole on hover; row numbers never touch the text", async ({ page }) => {
  const long = (i) => `ФРАЗА ${i} ` + "ОЧЕНЬ ДЛИННОЕ ОПИСАНИЕ ПЕРЕХОДА ".repeat(4) + "КОНЕЦ";
  const folder = bigDialog(12000, long);
  await open(page, ["--dialog", path.join(folder, "big.dlg")]);
  await run(page);
  for (const n of [1, 99, 9999, 10000, 12000]) {
    const p = await rowParts(page, n);
    expect(p.number, `row ${n}`).toBe(String(n));
    expect(p.gap, `row ${n}: gap between number and text`).toBeGreaterThanOrEqual(6);
    expect(p.numberWhole, `row ${n}: number whole`).toBe(true);
    expect(p.cut, `row ${n}: cut short`).toBe(true);
    expect(p.title, `row ${n}: tooltip`).toBe(long(n));
  }
  await (await shown(page, 10000)).hover();
  await page.screenshot({ path: test.info().outputPath("long-rows.png") });
  // The navigator's rows name their whole DESC1 on hover too.
  await expect(node(page, "ROUGH_POCKET")).toHaveAttribute("title", /ЧЕРНОВАЯ ОБРАБОТКА КАРМАНА Z-12\.0/);
});

test("the file box: a refused name stays, with why; a name that is not UTF-8 can be chosen", async ({ page }) => {
  await open(page);
  await run(page);
  await fileMenu(page, 1);
  const name = page.locator("[data-box] input[data-path]");
  const tooLong = "д".repeat(140) + ".txt";
  await name.fill(tooLong);
  await name.press("Enter");
  await expect(page.locator("[data-box] [data-problem]")).toHaveText(/^the path is \d+ bytes; a file box holds at most \d+$/);
  await expect(name).toHaveValue(tooLong);
  await expect(name).toBeFocused();
  await page.screenshot({ path: test.info().outputPath("refused-name.png") });
  await name.fill("phrases.txt");
  await name.press("Enter");
  await expect(box(page)).toHaveCount(0);

  // Refused again inside a subfolder: the box still shows that folder.
  fs.mkdirSync(path.join(served.folder, "sub"));
  await fileMenu(page, 1);
  await page.locator('[data-box] [data-file="sub"]').click();
  await expect(page.locator('[data-box] [data-file=".."]')).toBeVisible();
  await name.fill("sub/" + tooLong);
  await name.press("Enter");
  await expect(page.locator("[data-box] [data-problem]")).toContainText("bytes; a file box holds at most");
  await expect(name).toHaveValue("sub/" + tooLong);
  await expect(page.locator('[data-box] [data-file=".."]')).toBeVisible();
  await expect(page.locator(".file-where").last()).toHaveText(/^Look in: .*\/sub$/);
  await page.keyboard.press("Escape");
  await expect(box(page)).toHaveCount(0);

  // "При.txt" in code page 1251: not UTF-8.
  const raw = Buffer.concat([Buffer.from(served.folder + "/"), Buffer.from([0xcf, 0xf0, 0xe8]), Buffer.from(".txt")]);
  fs.renameSync(path.join(served.folder, "phrases.txt"), raw);
  await fileMenu(page, 2);
  await expect(row(page, 1)).toHaveCount(0);
  await fileMenu(page, 0);
  const entry = page.locator('[data-box] [data-file="\uFFFD\uFFFD\uFFFD.txt"]');
  await entry.click();
  await expect(name).toHaveValue("\uFFFD\uFFFD\uFFFD.txt");
  await page.locator('[data-box] [data-answer="ok"]').click();
  await expect(page.locator('[data-box] [data-answer="Rewrite"]')).toBeVisible();
  await page.locator('[data-box] [data-answer="Rewrite"]').click();
  await expect(box(page)).toHaveCount(0);
  await expect(row(page, 1)).toHaveText(/ЧЕРНОВАЯ ОБРАБОТКА/);
  await expect(page.locator("[data-error]")).toHaveText("");

  // A folder so named is opened by the keyboard and a file in it chosen.
  const rawFolder = Buffer.concat([Buffer.from(served.folder + "/"), Buffer.from([0xc4, 0xe5, 0xf2])]);
  fs.mkdirSync(rawFolder);
  fs.renameSync(raw, Buffer.concat([rawFolder, Buffer.from("/list.txt")]));
  await fileMenu(page, 0);
  const folderEntry = page.locator('[data-box] [data-file="\uFFFD\uFFFD\uFFFD"]');
  await expect(folderEntry).toBeVisible();
  await folderEntry.focus();
  await page.keyboard.press("Enter");
  await expect(page.locator('[data-box] [data-file=".."]')).toBeFocused();
  await page.keyboard.press("ArrowDown");
  await expect(page.locator('[data-box] [data-file="list.txt"]')).toBeFocused();
  await page.keyboard.press("Enter");
  await page.locator('[data-box] [data-answer="Append"]').click();
  await expect(box(page)).toHaveCount(0);
  await expect(page.locator("[data-dialog] .list-count")).toHaveText("44 items");
  await expect(page.locator("[data-error]")).toHaveText("");
});

test("every question has its least harmful answer as the default: Enter takes nothing away", async ({ page }) => {
  const before = "ЧЕРНОВАЯ ОБРАБОТКА КАРМАНА Z-12.0";
  const questions = [
    { what: "the merge of the part's descriptions", answers: ["Rewrite", "Append", "Cancel"],
      ask: () => fileMenu(page, 4), back: "menu-title" },
    { what: "Apply on an empty text", answers: ["Clear", "Cancel"],
      ask: () => page.locator('[data-button="apply"]').click(), back: "apply" },
  ];
  await open(page);
  await node(page, "ROUGH_POCKET").click();
  await run(page);
  for (const q of questions) {
    await q.ask();
    await expect(box(page), q.what).toBeVisible();
    await expect(page.locator("[data-box] [data-answer]"), q.what).toHaveText(q.answers);
    expect(await focusedName(page), q.what).toBe("Cancel");
    await page.screenshot({ path: test.info().outputPath(q.answers.join("-") + ".png") });
    await page.keyboard.press("Enter");
    await expect(box(page), q.what).toHaveCount(0);
    expect(await focusedName(page), q.what).toBe(q.back);
    await expect(page.locator("[data-dialog] .list-count"), q.what).toHaveText("22 items");
    await expect(node(page, "ROUGH_POCKET"), q.what).toHaveAttribute("data-desc", before);
  }
  expect(await served.stop()).toBe(0);
  expect(served.out.match(/answered Cancel/g) || []).toHaveLength(2);
});
