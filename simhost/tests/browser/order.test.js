// While an answer is on its way the page keeps what the engineer does: a
// key, a click, a double-click is queued and applied in order, each to the
// row the page showed when it was made. SIMHOST_SERVE_DELAY_MS holds each
// of the server's answers to an action so the next input lands meanwhile.
const { test, expect } = require("@playwright/test");
const { list, row, field, node, open, run } = require("./helpers");

const SLOW = { SIMHOST_SERVE_DELAY_MS: "300" };

let served;
test.afterEach(async () => {
  if (served) await served.stop();
  served = null;
});

// The actions the page sent, in order, as their session lines would read.
function sent(page) {
  const lines = [];
  page.on("request", (r) => {
    if (!r.url().endsWith("/api/act")) return;
    for (const a of JSON.parse(r.postData()).actions) lines.push(a.do + (a.item !== undefined ? " " + a.item : ""));
  });
  return lines;
}

test("a key right after a click reaches the row it moved to, with a slowed server", async ({ page }) => {
  served = await open(page, [], [], SLOW);
  await run(page);
  const cases = [
    { what: "End after a click on 2", click: 2, keys: ["End"], composed: " DRILL" },
    { what: "ArrowDown twice after a click on 3", click: 3, keys: ["ArrowDown", "ArrowDown"], composed: " ФРЕЗЕРОВАНИЕ ТОРЦА" },
    { what: "Home after a click on 6", click: 6, keys: ["Home"], composed: " ЧЕРНОВАЯ ОБРАБОТКА" },
  ];
  for (const c of cases) {
    await field(page).fill("");
    await expect(page.locator("body"), c.what).not.toHaveClass(/\bwaiting\b/);
    await list(page).evaluate((el) => { el.scrollTop = 0; });
    // The keys land while the click's answer is on its way; Enter once it is in.
    await row(page, c.click).click();
    for (const key of c.keys) await page.keyboard.press(key);
    await expect(page.locator("body"), c.what).toHaveClass(/\bwaiting\b/);
    await expect(page.locator("body"), c.what).not.toHaveClass(/\bwaiting\b/, { timeout: 15000 });
    await page.keyboard.press("Enter");
    await expect(page.locator("body"), c.what).not.toHaveClass(/\bwaiting\b/, { timeout: 15000 });
    await expect(field(page), c.what).toHaveValue(c.composed);
  }
});

test("a double-click sends one pick and its double-click, nothing more", async ({ page }) => {
  served = await open(page);
  await run(page);
  const lines = sent(page);
  await row(page, 4).dblclick();
  await expect(field(page)).toHaveValue(" ЧИСТОВАЯ ПО КОНТУРУ");
  await expect(page.locator("body")).not.toHaveClass(/\bwaiting\b/);
  expect(lines).toEqual(["pick 4", "double-click 4"]);
});

test("text typed while an action runs is kept and goes after it, with a slowed server", async ({ page }) => {
  served = await open(page, [], [], SLOW);
  await node(page, "ROUGH_POCKET").click();
  await run(page);
  await row(page, 1).dblclick();
  await expect(page.locator("body")).toHaveClass(/\bwaiting\b/);
  await field(page).press("End");
  await page.keyboard.type(" Z5");
  await page.keyboard.press("Backspace");
  await page.keyboard.type("6");
  await expect(page.locator("body")).not.toHaveClass(/\bwaiting\b/, { timeout: 15000 });
  await expect(field(page)).toHaveValue(" ЧЕРНОВАЯ ОБРАБОТКА Z6");
  await page.locator('[data-button="apply"]').click();
  await expect(node(page, "ROUGH_POCKET")).toHaveAttribute("data-desc", " ЧЕРНОВАЯ ОБРАБОТКА Z6", { timeout: 15000 });
});
