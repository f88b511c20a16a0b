// The hour in a hidden tab, measured for real: headful Chromium and Firefox
// ESR on a display of their own (Xvfb), without the flags that keep a test
// browser's background timers awake. A run over 600 files (steps of 50 ms)
// starts in a tab; after 20 s another tab comes in front and stays there
// for QUIBRAX_HIDDEN_S seconds (600 unless told; Chromium wakes a hidden
// page once a second, after five minutes once a minute); then the run's tab
// comes back. Every minute and on the return: how far the run stands behind
// the wall clock, read off its screen (file and counter).
// Usage, after `cmake --build --preset web`: node bench/web_hidden_bench.mjs [chromium] [firefox]
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { CHROMIUM, CHROMIUM_FLAGS, FIREFOX, puppeteer, serve, sleep, startXvfb } from "../tests/web/harness.js";

const FILES = 600;
const SHARE_MS = 30000 / FILES;  // each of a file's 120 steps
const HIDDEN_S = Number(process.env.QUIBRAX_HIDDEN_S || 600);
const THROTTLING_OFF = ["--disable-background-timer-throttling", "--disable-backgrounding-occluded-windows",
                        "--disable-renderer-backgrounding"];

const BROWSERS = {
  chromium: (env, profile) => puppeteer.launch({
    browser: "chrome", executablePath: CHROMIUM, headless: false, userDataDir: profile, env,
    ignoreDefaultArgs: THROTTLING_OFF, defaultViewport: null,
    args: [...CHROMIUM_FLAGS, ...(process.getuid?.() === 0 ? ["--no-sandbox"] : [])],
  }),
  // The remote agent's preferences for automation stay out: a user's browser.
  firefox: (env, profile) => puppeteer.launch({
    browser: "firefox", executablePath: FIREFOX, headless: false, userDataDir: profile, env, defaultViewport: null,
    extraPrefsFirefox: { "network.proxy.type": 0, "browser.shell.checkDefaultBrowser": false,
                         "remote.prefs.recommended": false },
  }),
};

// Where the run stands, in ms of its schedule, and how far behind the
// wall clock since its start.
function standing(page) {
  return page.evaluate((share) => {
    const lines = window.quibrax.screenLines();
    const line = lines.findLast((l) => /^D\d{4}\.TXT/.test(l));
    if (!line) return { at: 0, behind: performance.now() - window.benchStart, hidden: document.hidden };
    const file = Number(line.slice(1, 5));
    const counter = /(\d+) %/.exec(line.slice(19));
    const at = (file * 120 + (counter ? Number(counter[1]) + 1 : 0)) * share;
    return { at, behind: performance.now() - window.benchStart - at, hidden: document.hidden };
  }, SHARE_MS);
}

async function measure(name, server, x) {
  const profile = mkdtempSync(join(tmpdir(), `quibrax-bench-${name}-`));
  const browser = await BROWSERS[name]({ ...process.env, ...x.env }, profile);
  try {
    const page = (await browser.pages())[0] ?? await browser.newPage();
    await page.goto(server.url);
    await page.waitForFunction(() => window.quibrax);
    await page.evaluate((files) => {
      const names = Array.from({ length: files }, (_, i) => `D${String(i).padStart(4, "0")}.TXT`);
      window.benchStart = performance.now();
      window.quibrax.start(names.map((n) => new File([new Uint8Array(1)], n)));
    }, FILES);
    await sleep(20_000);
    const shown = (s) => `${(s.at / 1000).toFixed(1)} s of the schedule, ${(s.behind / 1000).toFixed(2)} s behind`;
    console.log(`${name}: visible, 20 s: ${shown(await standing(page))}`);
    const other = await browser.newPage();
    await other.bringToFront();
    await other.goto("about:blank");
    for (let s = 60; s <= HIDDEN_S; s += 60) {
      await sleep(Math.min(60, HIDDEN_S - s + 60) * 1000);
      const now = await standing(page);
      console.log(`${name}: hidden ${s} s${now.hidden ? "" : " (not hidden!)"}: ${shown(now)}`);
    }
    await page.bringToFront();
    await page.waitForFunction(() => !document.hidden);
    // The pending sleep wakes on its own: what the counter shows at once,
    // then a second later.
    await sleep(100);
    console.log(`${name}: back in front: ${shown(await standing(page))}`);
    await sleep(1000);
    console.log(`${name}: a second after: ${shown(await standing(page))}`);
  } finally {
    await browser.close().catch(() => {});
    rmSync(profile, { recursive: true, force: true });
  }
}

const chosen = process.argv.slice(2).length ? process.argv.slice(2) : Object.keys(BROWSERS);
const dir = mkdtempSync(join(tmpdir(), "quibrax-bench-x-"));
const x = await startXvfb(dir);
const server = await serve();
try {
  await Promise.all(chosen.map((name) => measure(name, server, x)));
} finally {
  server.close();
  x.close();
  rmSync(dir, { recursive: true, force: true });
}
