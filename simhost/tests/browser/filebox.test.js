// The host's file box in the page: what it lists.
const { test, expect } = require("@playwright/test");
const fs = require("fs");
const path = require("path");
const { box, open, run, fileMenu } = require("./helpers");

let served;
test.afterEach(async () => {
  if (served) await served.stop();
  served = null;
});

test("the file box lists only the names its filter matches, and folders", async ({ page }) => {
  served = await open(page);
  for (const name of ["keep.txt", "LOUD.TXT", "keep.json", "notes.sim", "keep.txt.bak"])
    fs.writeFileSync(path.join(served.folder, name), "ONE\n");
  fs.mkdirSync(path.join(served.folder, "sub.json"));
  fs.writeFileSync(path.join(served.folder, "sub.json", "inner.sim"), "x\n");
  fs.writeFileSync(path.join(served.folder, "sub.json", "inner.txt"), "x\n");
  await run(page);
  await fileMenu(page, 0);
  await expect(page.locator('[data-box="filebox"]')).toContainText("Filter: *.txt");
  const names = page.locator("[data-box] .file-entry");
  await expect(names).toHaveText(["sub.json", "LOUD.TXT", "keep.txt"]);
  await page.locator('[data-box] [data-file="sub.json"]').click();
  await expect(names).toHaveText(["..", "inner.txt"]);
  await page.keyboard.press("Escape");
  await expect(box(page)).toHaveCount(0);
});
