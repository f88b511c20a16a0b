// After one visit the page starts and runs with the network gone: the
// service worker keeps every file of the site in a cache named after the
// version and the site's digest, and takes away the caches of older
// versions. The manifest and
// icons make it installable, and the tab has its icon. In headless Chromium.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { cpSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync, utimesSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, relative } from "node:path";
import { chromium, expectedScreen, fillFolder, folderState, NOTE, screenText, serve, site, startRun, version } from "./harness.js";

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
  const digest = readFileSync(join(site, "sw.js"), "utf8").match(/^\/\/ site ([0-9a-f]{64})$/m)[1];
  assert.deepEqual(kept.names, ["andere-seite", `quibrax-${version}-${digest}`, "quibrax-pages"]);
  // Every file but the worker, which the browser fetches itself.
  assert.deepEqual(kept.urls.sort(), ["", ...siteFiles().filter((f) => f !== "sw.js")].sort());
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
    assert.equal(state.note, NOTE.repeat(3));
  }
});

// The site built from a copy of the sources, then again after each change
// to one of them: each change of any file of the site, the modules' too,
// brings a new service worker, which the browser installs anew, refreshing
// its cache under the same version; a build that changes nothing brings
// the same one.
test("the service worker changes whenever any file of the site does, and only then", () => {
  const scratch = mkdtempSync(join(tmpdir(), "quibrax-worker-"));
  try {
    const sources = join(scratch, "sources");
    cpSync(new URL("../..", import.meta.url).pathname, sources, {
      recursive: true, filter: (path) => !/\/(build|dist|node_modules|\.git)$/.test(path) });
    const cmake = (...args) => {
      const run = spawnSync(process.env.CMAKE || "cmake", args, { encoding: "utf8" });
      assert.equal(run.status, 0, run.stdout + run.stderr);
    };
    const built = join(scratch, "site");
    cmake("-S", sources, "-B", join(scratch, "build"), "-DQUIBRAX_TARGET=web", "-DCMAKE_BUILD_TYPE=MinSizeRel",
          `-DQUIBRAX_WEB_SITE=${built}`);
    const worker = () => {
      cmake("--build", join(scratch, "build"));
      return readFileSync(join(built, "sw.js"), "utf8");
    };
    const edit = (file, from, to) => {
      const text = readFileSync(join(sources, file), "utf8");
      assert.ok(text.includes(from), `${file}: no ${from}`);
      writeFileSync(join(sources, file), text.replace(from, to));
    };
    const workers = [worker()];
    for (const [what, change] of [
      ["the style", () => edit("web/style.css", "#000", "#010101")],
      ["a script", () => edit("web/screen.js", "const COLUMNS = 80;", "const COLUMNS = 81;")],
      ["the page", () => edit("web/index.html", "<title>", "<title>Neu: ")],
      ["the run, so both modules", () => edit("run/run.cpp", "wird komprimiert.", "wird komprimiert!")],
    ]) {
      change();
      const now = worker();
      assert.ok(!workers.includes(now), `a change of ${what} left the worker as it was`);
      workers.push(now);
    }
    const later = new Date(Date.now() + 5000);
    utimesSync(join(sources, "web/style.css"), later, later);
    utimesSync(join(sources, "run/run.cpp"), later, later);
    assert.equal(worker(), workers.at(-1), "a build that changed nothing changed the worker");
  } finally {
    rmSync(scratch, { recursive: true, force: true });
  }
});
