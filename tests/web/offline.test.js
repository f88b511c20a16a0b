// After one visit the page starts and runs with the network gone: the
// service worker keeps every file of the site in a cache named after the
// version and the site's digest, and takes away the caches of older
// versions. The manifest and
// icons make it installable, and the tab has its icon. In headless Chromium.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync, readdirSync, statSync } from "node:fs";
import { join, relative } from "node:path";
import { chromium, expectedScreen, fillFolder, folderState, screenText, serve, site, startRun, version } from "./harness.js";

let server, browser, page;
const responses = [];
before(async () => {
  server = await serve();
  browser = await chromium();
  page = await browser.browser.newPage();
  page.on("response", (r) => responses.push({ url: r.url(), status: r.status() }));
});
after(async () => {
  await browser?.close();
  server?.close();
});

function siteFiles(dir = site) {
  return readdirSync(dir).flatMap((name) => {
    const path = join(dir, name);
    return statSync(path).isDirectory() ? siteFiles(path) : [relative(site, path)];
  });
}

test("the first visit: every file kept under the version's and digest's name, older versions' caches gone", async () => {
  // What an older release and another page of the same host left.
  const before = await browser.browser.newPage();
  await before.goto(`${server.url}fonts/LICENSE.txt`);
  await before.evaluate(async () => { await caches.open("quibrax-0.79"); await caches.open("andere-seite"); });
  await before.close();
  await page.goto(server.url);
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
  const kept = await page.evaluate(async () => ({
    names: (await caches.keys()).sort(),
    urls: (await (await caches.open((await caches.keys()).find((n) => /^quibrax-[0-9.]+-/.test(n)))).keys())
      .map((r) => new URL(r.url).pathname.slice(1)),
  }));
  // Beside the site's own cache, the worker's record of which cache serves the page.
  const digest = readFileSync(join(site, "sw.js"), "utf8").match(/const SITE = "([0-9a-f]{64})"/)[1];
  assert.deepEqual(kept.names, ["andere-seite", `quibrax-${version}-${digest}`, "quibrax-pages"]);
  assert.deepEqual(kept.urls.sort(), ["", ...siteFiles()].sort());
});

test("the visit asked for nothing the site lacks, and the tab has the page's own icon", async () => {
  const failed = responses.filter((r) => r.status >= 400);
  assert.deepEqual(failed, []);
  assert.ok(responses.some((r) => r.url === `${server.url}icons/icon-32.png` && r.status === 200));
  assert.ok(!responses.some((r) => r.url.endsWith("/favicon.ico")));
});

test("installable: the manifest in German and black, no installability error", async () => {
  const cdp = await page.createCDPSession();
  const { installabilityErrors } = await cdp.send("Page.getInstallabilityErrors");
  assert.deepEqual(installabilityErrors, []);
  const manifest = await cdp.send("Page.getAppManifest");
  assert.deepEqual(manifest.errors, []);
  const data = JSON.parse(manifest.data);
  assert.equal(data.lang, "de");
  assert.match(data.name, /Fraktalbasiertes Archivierungssystem/);
  assert.equal(data.background_color, "#000000");
  assert.equal(data.theme_color, "#000000");
});

test("the network gone: the page starts again, with its font, and runs with either module", async () => {
  server.close();
  await assert.rejects(page.evaluate((url) => fetch(url, { cache: "no-store", mode: "no-cors" }), `${server.url}not-kept`));
  for (const engine of ["jspi", "asyncify"]) {
    await page.reload();
    await page.waitForFunction(() => window.quibrax);
    assert.equal(await page.$eval("#pick", (b) => b.hidden), false);
    assert.equal(await page.evaluate(async () => (await document.fonts.load('16px "IBM VGA 8x16"')).length), 1);
    await fillFolder(page, engine, [{ name: "EINS.TXT" }, { name: "ZWEI.DAT" }]);
    const { status } = await startRun(page, engine, engine);
    assert.equal(status, 78);
    const state = await folderState(page, engine);
    const names = state.entries.map((e) => e.name);
    assert.deepEqual(await screenText(page), expectedScreen(names));
    assert.equal(state.note, "April, April!  ".repeat(3));
  }
});
