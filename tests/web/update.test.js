// An update of the site while a page is open, in headless Chromium: site A
// visited, then site B served, whose module has an import A's scripts do
// not give and whose start screen and closing line differ. A page opened then
// runs A whole or B whole, never A's scripts with B's module, and its run
// works, the worker stopped between the requests as the browser stops an
// idle one, and even with A's cache taken away under A's page; the next
// visit runs B; and once no page uses A, A's cache goes.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { createHash } from "node:crypto";
import { cpSync, mkdtempSync, readFileSync, readdirSync, rmSync, statSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { chromium, CLOSING, expectedScreen, fillFolder, folderState, screenText, serve, site, startRun,
         until } from "./harness.js";

const START_A = "Fraktalbasiertes Archivierungssystem";
const START_B = "Fraktalbasiertes Archivierungssystem, neu";
// The module's closing line, which stays on the screen, up to its first
// letter beyond ASCII; B's as long, so that the module's data keeps its layout.
const CLOSING_A = CLOSING.slice(0, CLOSING.indexOf(" für"));
const CLOSING_B = "FEHLER? Bitte lies doch";
assert.equal(CLOSING_B.length, CLOSING_A.length);

// Site B: A's files with the start screen and the closing line changed, an
// import added to both modules and given by the scripts, and a digest of
// its own.
function makeSiteB(dir) {
  cpSync(site, dir, { recursive: true });
  const index = join(dir, "index.html");
  writeFileSync(index, readFileSync(index, "utf8").replace(START_A, START_B));
  for (const name of readdirSync(dir).filter((n) => n.endsWith(".wasm"))) {
    const wat = join(dir, `${name}.wat`);
    execFileSync("wasm-dis", [join(dir, name), "-o", wat]);
    const lines = readFileSync(wat, "utf8").split("\n");
    const last = lines.findLastIndex((l) => l.trimStart().startsWith("(import "));
    assert.ok(last >= 0, `${name}: no imports`);
    lines.splice(last + 1, 0, ' (import "quibrax" "neu" (func $neu (param i32) (result i32)))');
    const text = lines.join("\n");
    assert.ok(text.includes(CLOSING_A), `${name}: no closing line`);
    writeFileSync(wat, text.replace(CLOSING_A, CLOSING_B));
    execFileSync("wasm-as", ["--all-features", wat, "-o", join(dir, name)]);
    rmSync(wat);
  }
  // The services the module is given, wherever the scripts hold them.
  let given = 0;
  for (const name of readdirSync(dir).filter((n) => n.endsWith(".js") && n !== "sw.js")) {
    const path = join(dir, name);
    const text = readFileSync(path, "utf8");
    const changed = text.replace(/note_close:\s*\(\)\s*=>\s*\w+\.noteSave\(\)/, "$&,neu:(x)=>x");
    if (changed !== text) ++given;
    writeFileSync(path, changed);
  }
  assert.equal(given, 1, "the scripts' services not found");
  // The worker: a cache of B's own name, and the digests of B's files.
  const worker = join(dir, "sw.js");
  let text = readFileSync(worker, "utf8");
  const digestA = text.match(/^\/\/ site ([0-9a-f]{64})$/m)[1];
  const digestB = createHash("sha256").update(`${digestA} B`).digest("hex");
  text = text.replaceAll(digestA, digestB);
  for (const name of readdirSync(dir).filter((n) => n !== "sw.js" && statSync(join(dir, n)).isFile()))
    text = text.replaceAll(integrity(join(site, name)), integrity(join(dir, name)));
  writeFileSync(worker, text);
  return { digestA, digestB };
}

// A file's digest as the worker checks it (Fetch's integrity).
function integrity(path) {
  return `sha256-${createHash("sha256").update(readFileSync(path)).digest("base64")}`;
}

let server, browser, siteB, digests;
let served = site;
before(async () => {
  siteB = mkdtempSync(join(tmpdir(), "quibrax-site-b-"));
  digests = makeSiteB(siteB);
  // One site, or per path (a half-finished upload).
  server = await serve((path) => (typeof served === "function" ? served(path) : served));
  browser = await chromium();
});
after(async () => {
  await browser?.close();
  server?.close();
  if (siteB) rmSync(siteB, { recursive: true, force: true });
});

// Which site the page's start screen is from.
async function startOf(page) {
  const line = await page.$eval("#start p", (p) => p.textContent);
  return line.includes(START_B) ? "B" : line.includes(START_A) ? "A" : line;
}

// Which site the page's address gives when the page asks for it again.
async function fetchedStart(page) {
  const text = await page.evaluate(async () => (await fetch("./")).text());
  return text.includes(START_B) ? "B" : text.includes(START_A) ? "A" : text.slice(0, 200);
}

// A run on the page: its status, and which site's closing line it showed.
async function runOf(page, folder) {
  await fillFolder(page, folder, [{ name: "EINS.TXT" }, { name: "ZWEI.DAT" }]);
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));
  const { status } = await startRun(page, folder).catch((e) => ({ status: e.message }));
  const screen = await screenText(page);
  const names = (await folderState(page, folder)).entries.map((e) => e.name);
  const closing = screen[22].startsWith(CLOSING_B) ? "B" : screen[22].startsWith(CLOSING_A) ? "A" : screen[22];
  const expected = expectedScreen(names);
  if (closing === "B") expected[22] = expected[22].replace(CLOSING_A, CLOSING_B);
  return { status, closing, screenRight: JSON.stringify(screen) === JSON.stringify(expected), errors };
}

// Until the worker of the given digest is the active one, holds its cache,
// is done activating and serves the page.
async function workerOf(page, digest) {
  await page.evaluate(async () => (await navigator.serviceWorker.getRegistration()).update().catch(() => {}));
  const there = await until(() => page.evaluate(async (digest) => {
    const registration = await navigator.serviceWorker.getRegistration();
    return !registration.installing && !registration.waiting && registration.active?.state === "activated" &&
      navigator.serviceWorker.controller === registration.active &&
      (await caches.keys()).some((n) => n.endsWith(digest));
  }, digest), 10_000, 50);
  assert.ok(there, `no cache of ${digest}`);
}

// The worker stopped, as the browser stops an idle one, until none runs:
// what it knows of the pages must outlive it. The next request starts it.
async function stopWorker(page) {
  const session = await page.createCDPSession();
  const running = new Map();
  session.on("ServiceWorker.workerVersionUpdated", ({ versions }) => {
    for (const v of versions) running.set(v.versionId, v.runningStatus);
  });
  await session.send("ServiceWorker.enable");
  await session.send("ServiceWorker.stopAllWorkers");
  // The versions are told by event, after the call.
  await until(() => running.size > 0 && [...running.values()].every((s) => s === "stopped"), 5000, 50);
  const left = [...running.values()].filter((s) => s !== "stopped");
  await session.detach();
  assert.ok(running.size > 0 && left.length === 0, `the worker still runs: ${left.join(" ")}`);
}

test("a page opened as the site is updated runs one site whole, and the next visit runs B", async () => {
  const first = await browser.browser.newPage();
  await first.goto(server.url);
  await first.waitForFunction(() => navigator.serviceWorker.controller !== null);
  assert.equal(await startOf(first), "A");

  served = siteB;
  const opened = await browser.browser.newPage();
  await opened.goto(server.url);
  await opened.waitForFunction(() => window.quibrax);
  const start = await startOf(opened);
  // B's worker takes over while the page is open, before its run. What
  // each page asks for from then on comes from its own site: the first
  // page's from A's cache, the one opened meanwhile from the site it started.
  await workerOf(opened, digests.digestB);
  await workerOf(first, digests.digestB);
  assert.deepEqual([await fetchedStart(first), await fetchedStart(opened)], ["A", start]);
  await stopWorker(opened);
  assert.deepEqual([await fetchedStart(first), await fetchedStart(opened)], ["A", start]);
  const run = await runOf(opened, "offen");
  assert.deepEqual({ ...run, start }, { status: 78, closing: start, screenRight: true, errors: [], start });

  // The first visit's page, served before B was there, is A's to its end,
  // even with A's cache taken away under it (the site's storage cleared).
  await first.evaluate(async (digestA) => {
    for (const name of await caches.keys()) if (name.endsWith(digestA)) await caches.delete(name);
  }, digests.digestA);
  await stopWorker(first);
  const old = await runOf(first, "erste");
  assert.deepEqual(old, { status: 78, closing: "A", screenRight: true, errors: [] });

  const next = await browser.browser.newPage();
  await stopWorker(first);
  await next.goto(server.url);
  await next.waitForFunction(() => window.quibrax);
  assert.equal(await startOf(next), "B");
  assert.deepEqual(await runOf(next, "naechste"), { status: 78, closing: "B", screenRight: true, errors: [] });

  // Once the pages of A are closed, the next visit takes A's cache away.
  await first.close();
  await opened.close();
  const later = await browser.browser.newPage();
  await later.goto(server.url);
  await later.waitForFunction(() => window.quibrax);
  // The pages closed a moment ago are young records yet: let them age.
  await later.evaluate(async () => {
    const pages = await caches.open("quibrax-pages");
    for (const key of await pages.keys())
      await pages.put(key, new Response(JSON.stringify({ ...(await (await pages.match(key)).json()), at: 0 })));
  });
  await later.reload();
  await later.waitForFunction(() => window.quibrax);
  // The tidying follows the navigation's answer.
  const cacheNames = () => later.evaluate(async () => (await caches.keys()).sort());
  await until(async () => !(await cacheNames()).some((n) => n.endsWith(digests.digestA)), 5000, 50);
  const names = await cacheNames();
  assert.ok(names.some((n) => n.endsWith(digests.digestB)), names.join(" "));
  assert.ok(!names.some((n) => n.endsWith(digests.digestA)), names.join(" "));
});

// Half-finished uploads of B over A: B's worker with one part still A's.
// Each file fails its digest, so B's worker is never installed: A's stays
// and every page runs A whole. Once the upload is whole, the worker tries
// again and the next visit runs B.
const HALF_UPLOADS = [
  { what: "B's worker and modules, A's main.js", fromA: ["main.js"] },
  { what: "B's worker, A's modules", fromA: ["quibrax.wasm", "quibrax.async.wasm"] },
  { what: "B's worker, A's page", fromA: ["index.html"] },
];

test("a half-finished upload is never installed: A runs whole, and once B is whole the next visit runs B", async () => {
  const own = await chromium();
  try {
    const page = await own.browser.newPage();
    served = site;
    await page.goto(server.url);
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
    for (const half of HALF_UPLOADS) {
      served = (path) => (half.fromA.includes(path === "/" ? "index.html" : path.slice(1)) ? site : siteB);
      // The browser's own check for a new worker, as a visit makes it: B's
      // worker is tried and thrown away.
      const state = await page.evaluate(async () => {
        const registration = await navigator.serviceWorker.getRegistration();
        await registration.update().catch(() => {});
        const worker = registration.installing;
        if (!worker) return "not tried";
        await new Promise((resolve) => {
          const settled = () => ["redundant", "activated"].includes(worker.state) && resolve();
          worker.addEventListener("statechange", settled);
          settled();
        });
        return worker.state;
      });
      assert.equal(state, "redundant", half.what);
      assert.ok(!(await page.evaluate(() => caches.keys())).some((n) => n.endsWith(digests.digestB)), half.what);
      await page.reload();
      await page.waitForFunction(() => window.quibrax);
      assert.equal(await startOf(page), "A", half.what);
      assert.deepEqual(await runOf(page, "halb"), { status: 78, closing: "A", screenRight: true, errors: [] }, half.what);
    }
    served = siteB;
    await workerOf(page, digests.digestB);
    await page.reload();
    await page.waitForFunction(() => window.quibrax);
    assert.equal(await startOf(page), "B");
    assert.deepEqual(await runOf(page, "ganz"), { status: 78, closing: "B", screenRight: true, errors: [] });
  } finally {
    served = site;
    await own.close();
  }
});
