// simhost --serve driven by Debian's chromium: Playwright never downloads a
// browser of its own here (PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 at npm ci).
const { defineConfig } = require("@playwright/test");

const root = typeof process.getuid === "function" && process.getuid() === 0;

module.exports = defineConfig({
  testDir: ".",
  testMatch: "*.test.js",
  outputDir: process.env.SIMHOST_BROWSER_OUT || "test-results",
  workers: 4,
  timeout: 60000,
  expect: { timeout: 10000 },
  reporter: [["list"]],
  use: {
    browserName: "chromium",
    headless: true,
    viewport: { width: 1280, height: 860 },
    launchOptions: {
      executablePath: process.env.SIMHOST_CHROMIUM || "/usr/bin/chromium",
      // Chromium's sandbox cannot start as root.
      args: root ? ["--no-sandbox"] : [],
    },
  },
});
