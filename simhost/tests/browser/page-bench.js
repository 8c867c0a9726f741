#!/usr/bin/env node
// The page's own latency, measured in the page: headless Chromium drives
// simhost --serve and prints, at 22 and at 100,000 phrases, the median and
// 95th percentile of a double-click on a list row to the composed text in
// the field and to the next animation frame after it, beside the bare /api
// round trips timed from the same page. Figures only: nothing is checked.
//   node simhost/tests/browser/page-bench.js [SIMHOST] [ROUNDS]
const fs = require("fs");
const path = require("path");
const { chromium } = require("@playwright/test");
const { serve, scratch } = require("./session");

const simhostArg = process.argv[2];
if (simhostArg) process.env.SIMHOST = path.resolve(simhostArg);
const ROUNDS = Number(process.argv[3]) || 200;

function bigDialog(count) {
  const lines = ['dialog "Описание операции"', 'menu BLO_FILE "Загрузить список..." "Сохранить список..."',
    'list LIST_DESCR "Шаблоны"'];
  for (let i = 1; i <= count; i++) lines.push(`item "ФРАЗА ${i}"`);
  lines.push('text WIDE_S_DESC "Описание"', 'button ACTION_ADD_TEMPLATE "В список"', 'button ACTION_DEL "Очистить"',
    'button ACTION_ABOUT "О программе..."');
  const folder = scratch("simhost-page-bench-");
  fs.writeFileSync(path.join(folder, "big.dlg"), lines.join("\n") + "\n");
  return path.join(folder, "big.dlg");
}

// One round in the page: Clear, a click on the row (its pick answered), then
// the double-click, timed from its event to the text and to the next frame.
async function doubleClicks(page, rounds) {
  return page.evaluate(async (rounds) => {
    const $ = (s) => document.querySelector(s);
    const tick = () => new Promise((r) => { const c = new MessageChannel(); c.port1.onmessage = r; c.port2.postMessage(0); });
    const until = async (done) => {
      const limit = performance.now() + 10000;
      while (!done()) {
        if (performance.now() > limit) throw new Error("the page did not get there in 10 s");
        await tick();
      }
    };
    const idle = () => until(() => !document.body.classList.contains("waiting"));
    const field = $('[data-item="WIDE_S_DESC"]');
    const clear = $('[data-item="ACTION_DEL"]');
    const text = [], frame = [];
    for (let i = 0; i < rounds; i++) {
      clear.click();
      await idle();
      // Rows are drawn afresh with each state: each event on the row as it now is.
      const row = () => $('[data-item="LIST_DESCR"] [data-index="2"]');
      const want = " " + row().querySelector(".list-text").textContent;
      row().dispatchEvent(new MouseEvent("click", { bubbles: true, detail: 1 }));
      await idle();
      const t0 = performance.now();
      row().dispatchEvent(new MouseEvent("dblclick", { bubbles: true, detail: 2 }));
      await until(() => field.value === want);
      const t1 = performance.now();
      await new Promise((r) => requestAnimationFrame(r));
      text.push(t1 - t0);
      frame.push(performance.now() - t0);
      await idle();
    }
    return { text, frame };
  }, rounds);
}

// The bare round trips, from the same page with its token.
async function roundTrips(page, rounds) {
  return page.evaluate(async (rounds) => {
    const token = sessionStorage.getItem("simhost-token");
    const headers = { "X-Simhost-Token": token, "Content-Type": "application/json" };
    const get = [], post = [];
    for (let i = 0; i < rounds; i++) {
      let t0 = performance.now();
      await (await fetch("/api/state", { headers, cache: "no-store" })).json();
      get.push(performance.now() - t0);
      t0 = performance.now();
      await (await fetch("/api/act", { method: "POST", headers, body: JSON.stringify({ actions: [{ do: "pick", item: 2 }] }) })).json();
      post.push(performance.now() - t0);
    }
    return { get, post };
  }, rounds);
}

function figures(ms) {
  const s = [...ms].sort((a, b) => a - b);
  const at = (q) => s[Math.min(s.length - 1, Math.ceil(q * s.length) - 1)];
  return `median ${at(0.5).toFixed(2).padStart(6)} ms   p95 ${at(0.95).toFixed(2).padStart(6)} ms`;
}

async function measure(browser, phrases) {
  const args = phrases === 22 ? [] : ["--dialog", bigDialog(phrases)];
  const served = await serve(args);
  const page = await browser.newPage({ viewport: { width: 1280, height: 860 } });
  try {
    await page.goto(served.url);
    await page.locator('[data-node="NC_PROGRAM"]').waitFor();
    await page.locator("[data-run]").click();
    await page.locator('[data-item="LIST_DESCR"] [data-index="2"]').waitFor();
    await doubleClicks(page, 10); // warm up
    const d = await doubleClicks(page, ROUNDS);
    const r = await roundTrips(page, ROUNDS);
    const label = (phrases === 22 ? "22" : phrases.toLocaleString("en")).padStart(7) + " phrases";
    console.log(`${label}  double-click to the text        ${figures(d.text)}`);
    console.log(`${label}  double-click to the next frame  ${figures(d.frame)}`);
    console.log(`${label}  GET /api/state round trip       ${figures(r.get)}`);
    console.log(`${label}  POST /api/act round trip        ${figures(r.post)}`);
  } finally {
    await page.close();
    await served.stop();
  }
}

(async () => {
  const root = typeof process.getuid === "function" && process.getuid() === 0;
  const browser = await chromium.launch({ executablePath: process.env.SIMHOST_CHROMIUM || "/usr/bin/chromium",
    headless: true, args: root ? ["--no-sandbox"] : [] });
  console.log(`page benchmark: ${ROUNDS} rounds each, headless Chromium, ${process.env.SIMHOST || "build/native/bin/simhost"}`);
  try {
    for (const phrases of [22, 100000]) await measure(browser, phrases);
  } finally {
    await browser.close();
  }
  process.exit(0);
})().catch((e) => { console.error(e); process.exit(1); });
