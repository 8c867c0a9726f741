// What the engineer sees of the page: the list after a load, the layout of
// a small screen at 150%, a text the host will not take, and the warning
// before text not yet sent goes with a closed tab.
const { test, expect } = require("@playwright/test");
const fs = require("fs");
const path = require("path");
const { list, row, field, node, box, rowHeight, open, run, fileMenu } = require("./helpers");

let served;
test.afterEach(async () => {
  if (served) await served.stop();
  served = null;
});

async function idle(page) {
  await expect(page.locator("body")).not.toHaveClass(/\bwaiting\b/);
}

test("after a load the list shows its selected item, and after a Rewrite its top", async ({ page }) => {
  served = await open(page);
  const lines = Array.from({ length: 300 }, (_, i) => "ФРАЗА " + (i + 1));
  fs.writeFileSync(path.join(served.folder, "long.txt"), lines.join("\r\n") + "\r\n");
  await run(page);
  await row(page, 3).click();
  await idle(page);
  const cases = [
    { answer: "Append", count: "322 items", shows: 3, text: /ЧИСТОВАЯ$/, selected: "true" },
    { answer: "Rewrite", count: "300 items", shows: 1, text: /ФРАЗА 1$/, selected: "false" },
  ];
  for (const c of cases) {
    await list(page).evaluate((el) => { el.scrollTop = el.scrollHeight; });
    await fileMenu(page, 0);
    await page.locator('[data-box] [data-file="long.txt"]').dblclick();
    await page.locator(`[data-box] [data-answer="${c.answer}"]`).click();
    await expect(box(page)).toHaveCount(0);
    await idle(page);
    await expect(page.locator("[data-dialog] .list-count"), c.answer).toHaveText(c.count);
    await expect(row(page, c.shows), c.answer).toHaveText(c.text);
    await expect(row(page, c.shows), c.answer).toHaveAttribute("aria-selected", c.selected);
    await expect(row(page, c.shows), c.answer).toBeInViewport({ ratio: 1 });
  }
  expect(await list(page).evaluate((el) => el.scrollTop), "a Rewrite with nothing selected: the top").toBe(0);
});

test("the Information window keeps the last lines, as many as the state says", async ({ page }) => {
  const folder = path.join(__dirname, "../../../tests/attributes");
  served = await open(page, ["--part", path.join(folder, "large.json")]);
  await run(page);
  await fileMenu(page, 4);
  await page.locator('[data-box] [data-answer="Append"]').click();
  await expect(box(page)).toHaveCount(0);
  await idle(page);
  const { keep, dropped } = await page.evaluate(async () => {
    const r = await fetch("/api/state", { headers: { "X-Simhost-Token": sessionStorage.getItem("simhost-token") } });
    const state = await r.json();
    return { keep: state.limits.output, dropped: state.output.first };
  });
  expect(keep).toBeGreaterThan(0);
  expect(dropped, "the merge wrote more lines than are kept").toBeGreaterThan(0);
  const lines = page.locator("[data-output] [data-line]");
  await expect(lines).toHaveCount(keep);
  await expect(lines.last()).toContainText("=");
});

test("1366x768 at 150%: eight list rows at least, and the navigator's DESC1 readable", async ({ browser }) => {
  const context = await browser.newContext({ viewport: { width: 911, height: 512 }, deviceScaleFactor: 1.5 });
  const page = await context.newPage();
  served = await open(page);
  await node(page, "FINISH_POCKET_FLOOR").click();
  await run(page);
  await row(page, 1).dblclick();
  await row(page, 13).dblclick();
  await expect(field(page)).toHaveValue(" ЧЕРНОВАЯ ОБРАБОТКА ФРЕЗА D16");
  await page.locator('[data-button="apply"]').click();
  await expect(node(page, "FINISH_POCKET_FLOOR")).toHaveAttribute("data-desc", " ЧЕРНОВАЯ ОБРАБОТКА ФРЕЗА D16");
  await idle(page);
  await page.screenshot({ path: test.info().outputPath("911x512.png") });
  const rows = (await list(page).evaluate((el) => el.clientHeight)) / (await rowHeight(page));
  expect(rows, "list rows in view").toBeGreaterThanOrEqual(8);
  const desc = node(page, "FINISH_POCKET_FLOOR").locator("td.desc");
  const cut = await desc.evaluate((td) => ({ needs: td.scrollWidth, has: td.clientWidth }));
  expect(cut.needs, `DESC1 needs ${cut.needs}px and has ${cut.has}px`).toBeLessThanOrEqual(cut.has);
  await expect(desc).toBeInViewport({ ratio: 1 });
  await context.close();
});

test("a text outside code page 1251 is refused beside the field, and the field keeps it", async ({ page }) => {
  served = await open(page);
  await run(page);
  await field(page).fill("ФРЕЗА Ø16");
  await field(page).press("Enter");
  const problem = page.locator("[data-field-problem]");
  await expect(problem).toBeVisible();
  await expect(problem).toHaveAttribute("role", "alert");
  await expect(problem).toContainText("'Ø' (U+00D8) is not in code page 1251 (character 7 of the text)");
  await expect(field(page)).toHaveValue("ФРЕЗА Ø16");
  // Beside the field, not in the status bar alone: right under it, and as wide.
  const f = await field(page).boundingBox(), p = await problem.boundingBox();
  expect(p.y - (f.y + f.height), "the problem right under the field").toBeLessThan(16);
  expect(p.width, "as wide as the field").toBeGreaterThanOrEqual(f.width * 0.9);
  await field(page).fill("ФРЕЗА D16");
  await expect(problem).toBeHidden();
  await field(page).press("Enter");
  await idle(page);
  await expect(problem).toBeHidden();
});

test("closing a tab with text not yet sent asks first; once sent, it closes", async ({ page }) => {
  served = await open(page);
  await run(page);
  await field(page).click();
  await page.keyboard.type("НЕ ОТПРАВЛЕНО");
  const asked = [];
  page.on("dialog", async (d) => { asked.push(d.type()); await d.dismiss(); });
  await page.close({ runBeforeUnload: true });
  await expect.poll(() => asked).toEqual(["beforeunload"]);
  expect(page.isClosed()).toBe(false);
  await expect(field(page)).toHaveValue("НЕ ОТПРАВЛЕНО");
  await field(page).press("Enter");
  await idle(page);
  await page.close({ runBeforeUnload: true });
  await expect.poll(() => page.isClosed()).toBe(true);
  expect(asked).toEqual(["beforeunload"]);
});
