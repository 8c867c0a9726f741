// The host's Undo on the page's host bar, and the question an empty text
// asks before it empties DESC1 on the selection.
const { test, expect } = require("@playwright/test");
const { serve } = require("./session");

const node = (page, name) => page.locator(`[data-node="${name}"]`);
const field = (page) => page.locator('[data-item="WIDE_S_DESC"]');

let served;
test.afterEach(async () => {
  if (served) await served.stop();
  served = null;
});

test("Undo takes an Apply back; an empty text asks, Cancel writes nothing, Clear empties", async ({ page }) => {
  served = await serve();
  await page.goto(served.url);
  const before = "ЧЕРНОВАЯ ОБРАБОТКА КАРМАНА Z-12.0";
  await expect(node(page, "ROUGH_POCKET")).toHaveAttribute("data-desc", before);
  await node(page, "ROUGH_POCKET").click();
  await node(page, "FINISH_POCKET_WALLS").click({ modifiers: ["Control"] });
  await page.locator("[data-run]").click();
  await expect(page.locator("[data-dialog]")).toBeVisible();

  await expect(page.locator("[data-undo]")).toBeDisabled();
  await field(page).fill("ЧИСТОВАЯ");
  await page.locator('[data-button="apply"]').click();
  await expect(node(page, "FINISH_POCKET_WALLS")).toHaveAttribute("data-desc", "ЧИСТОВАЯ");
  await expect(page.locator("[data-undo]")).toHaveAttribute("title", /velmora: DESC1 = "ЧИСТОВАЯ" on 2 objects/);
  await page.locator("[data-undo]").click();
  await expect(node(page, "ROUGH_POCKET")).toHaveAttribute("data-desc", before);
  await expect(node(page, "FINISH_POCKET_WALLS")).not.toHaveAttribute("data-desc", /./);

  await field(page).fill("");
  await page.locator('[data-button="apply"]').click();
  const question = page.locator('[data-box="message"]');
  await expect(question.locator("[data-line]").first()).toHaveText("The description is empty");
  await expect(question.locator("[data-line]").nth(1)).toHaveText("1 of the 2 selected operations/programs would lose its DESC1.");
  await question.locator('[data-answer="Cancel"]').click();
  await expect(page.locator("[data-box]")).toHaveCount(0);
  await expect(node(page, "ROUGH_POCKET")).toHaveAttribute("data-desc", before);

  await page.locator('[data-button="ok"]').click();
  await question.locator('[data-answer="Clear"]').click();
  await expect(page.locator("[data-dialog]")).toHaveCount(0);
  await expect(node(page, "ROUGH_POCKET")).toHaveAttribute("data-desc", "");
  await expect(node(page, "FINISH_POCKET_WALLS")).toHaveAttribute("data-desc", "");
  await page.locator("[data-undo]").click();
  await expect(node(page, "ROUGH_POCKET")).toHaveAttribute("data-desc", before);
  await expect(node(page, "FINISH_POCKET_WALLS")).not.toHaveAttribute("data-desc", /./);
  await expect(page.locator("[data-undo]")).toBeDisabled();
  expect(await served.stop()).toBe(0);
  expect(served.out).toContain("undo: back to the mark 'velmora: DESC1 cleared on 2 objects'");
});
