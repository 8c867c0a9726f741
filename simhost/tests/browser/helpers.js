// What the page tests use to reach the page's parts and drive a session.
const { expect } = require("@playwright/test");
const { serve } = require("./session");

const list = (page) => page.locator('[data-item="LIST_DESCR"]');
const row = (page, n) => page.locator(`[data-item="LIST_DESCR"] [data-index="${n}"]`);
const field = (page) => page.locator('[data-item="WIDE_S_DESC"]');
const node = (page, name) => page.locator(`[data-node="${name}"]`);
const box = (page) => page.locator("[data-box]");

// The page's own row height, as its style sheet defines it.
async function rowHeight(page) {
  return page.evaluate(() => parseFloat(getComputedStyle(document.documentElement).getPropertyValue("--row")));
}

// A session served for one test, ended by stop().
async function open(page, args, files, env) {
  const served = await serve(args, files, env);
  await page.goto(served.url);
  await expect(node(page, "NC_PROGRAM")).toBeVisible();
  return served;
}

async function run(page) {
  await page.locator("[data-run]").click();
  await expect(page.locator("[data-dialog]")).toBeVisible();
  await expect(page.locator("[data-run]")).toBeDisabled();
}

async function fileMenu(page, entry) {
  await page.locator('[data-item="BLO_FILE"] .menu-title').click();
  await page.locator(`[data-item="BLO_FILE"] [data-entry="${entry}"]`).click();
}

module.exports = { list, row, field, node, box, rowHeight, open, run, fileMenu };
