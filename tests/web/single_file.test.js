// The page as one file, as a prankster carries it on a stick: opened from
// file:// in Chromium, Firefox ESR and WebKitGTK (Safari's engine), asking
// for nothing but itself, a run
// on a real folder through the folder input, and the note offered as a
// download that lands on the disk. QUIBRAX_SINGLE_FILE names the file (the
// release's, or the web build's own).
import { after, describe, test } from "node:test";
import assert from "node:assert/strict";
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { basename, join, resolve } from "node:path";
import { pathToFileURL } from "node:url";
import { chromium, CLOSING, engineChosen, firefox, NOTE, serve, version, waitForFile } from "./harness.js";
import { webkit, webkitMissing } from "./webkit.js";

// Run as a script (as CTest does) for WebKit alone, that it cannot run here
// is told by the exit status.
if (process.env.QUIBRAX_ENGINES === "webkit" && webkitMissing()) process.exitCode = 77;

const here = new URL(".", import.meta.url).pathname;
const built = resolve(process.env.QUIBRAX_SINGLE_FILE || join(here, `../../build/web/quibrax-${version}.html`));

const scratch = mkdtempSync(join(tmpdir(), "quibrax-single-"));
after(() => rmSync(scratch, { recursive: true, force: true }));
// Alone on the stick: nothing beside it to fetch.
mkdirSync(join(scratch, "stick"));
const file = join(scratch, "stick", basename(built));
copyFileSync(built, file);
const url = pathToFileURL(file).href;

// The victim's folder: two empty files, one hidden, one in a subfolder.
function victim(name) {
  const folder = join(scratch, name, "Daten");
  mkdirSync(join(folder, "Unterordner"), { recursive: true });
  for (const f of ["EINS.TXT", "ZWEI.DAT", ".versteckt", "Unterordner/TIEF.TXT"]) writeFileSync(join(folder, f), "");
  return folder;
}

// Opens the file, hands the folder to the input as its dialog would, and
// plays on as the victim: a further button the start screen may show then
// is pressed, and after the closing text a key. Gives what the page asked for, the
// start screen's line and the screen at the end.
async function play(page, pick) {
  const requests = [];
  page.on?.("request", (r) => requests.push(r.url()));
  await page.goto(url);
  await page.waitForFunction(() => window.quibrax);
  const refusal = await page.$eval("#refusal", (p) => (p.hidden ? "" : p.textContent));
  // German on purpose: no browser offers to translate it.
  const marks = await page.evaluate(() => [document.documentElement.getAttribute("translate"),
                                            document.querySelector('meta[name="google"]')?.content]);
  assert.deepEqual(marks, ["no", "notranslate"]);
  await pick(await page.$("#folder-input"));
  await page.waitForFunction(() => {
    for (const b of document.querySelectorAll("#start button:not(#pick)")) if (b.checkVisibility()) b.click();
    return (window.quibrax.screenLines()[22] || "").startsWith("FEHLER");
  }, { timeout: 60000, polling: 200 });
  await page.keyboard.press("Enter");
  // WebDriver sees no requests: the page's own timing lists what it fetched.
  if (page.requests) requests.push(...await page.requests());
  return { requests, refusal, screen: await page.evaluate(() => window.quibrax.screenLines()) };
}

function expectCarried(requests) {
  const elsewhere = requests.filter((r) => r !== url && !r.startsWith("data:"));
  assert.deepEqual(elsewhere, [], "the single file asked for more than itself");
}

// Firefox's driver and WebKitGTK's dialog hand an input files, not a
// folder: the folder's own files, as the dialog gives them. The run on them,
// and its note where the browser saves downloads (`note`).
async function playOnFiles(page, folder, note) {
  const { requests, refusal, screen } = await play(page, (input) =>
    input.uploadFile(...["EINS.TXT", "ZWEI.DAT", ".versteckt"].map((f) => join(folder, f))));
  expectCarried(requests);
  assert.equal(refusal, "");
  assert.equal(screen[22], CLOSING);
  assert.ok(!screen.join("\n").includes(".versteckt"));
  assert.equal(await waitForFile(note), NOTE.repeat(3));
}

describe("the single file from file://", () => {
  // Without JSPI (as in browsers that lack it) the run is the asyncified
  // module's, which the file carries as well.
  for (const jspi of [true, false]) {
    test(`Chromium${jspi ? "" : " without JSPI"}: runs on the folder picked in the input, the note lands in the downloads`,
         { skip: !engineChosen("chromium") }, async () => {
      const folder = victim(`chromium-${jspi}`);
      const downloads = join(scratch, `chromium-${jspi}-downloads`);
      mkdirSync(downloads);
      const browser = await chromium();
      try {
        const page = await browser.browser.newPage();
        const cdp = await page.createCDPSession();
        await cdp.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: downloads });
        // As in a browser without the directory picker: the folder input.
        await page.evaluateOnNewDocument((jspi) => {
          delete window.showDirectoryPicker;
          if (!jspi) { delete WebAssembly.Suspending; delete WebAssembly.promising; }
        }, jspi);
        const { requests, refusal, screen } = await play(page, (input) => input.uploadFile(folder));
        assert.equal(await page.evaluate(() => typeof WebAssembly.Suspending === "function"), jspi);
        expectCarried(requests);
        assert.equal(refusal, "");
        assert.equal(screen[22], CLOSING);
        const names = screen.join("\n");
        for (const name of ["EINS.TXT", "ZWEI.DAT", "LIESMICH.QBX"]) assert.ok(names.includes(name), names);
        assert.ok(!names.includes("TIEF.TXT") && !names.includes(".versteckt"), names);
        assert.equal(await waitForFile(join(downloads, "LIESMICH.QBX")), NOTE.repeat(3));
        assert.equal(existsSync(join(folder, "LIESMICH.QBX")), false);
      } finally {
        await browser.close();
      }
    });
  }

  test("Firefox ESR: runs on the folder's files in the input, the note lands in the downloads",
       { skip: !engineChosen("firefox") }, async () => {
    const folder = victim("firefox");
    const downloads = join(scratch, "firefox-downloads");
    mkdirSync(downloads);
    const browser = await firefox({
      "browser.download.folderList": 2,
      "browser.download.dir": downloads,
      "browser.download.useDownloadDir": true,
      "browser.download.always_ask_before_handling_new_types": false,
      "browser.download.alwaysOpenPanel": false,
    });
    try {
      await playOnFiles(await browser.browser.newPage(), folder, join(downloads, "LIESMICH.QBX"));
    } finally {
      await browser.close();
    }
  });

  // WebKitGTK saves a download where the desktop keeps them: the XDG
  // download folder, as xdg-user-dirs names it.
  test("WebKitGTK: runs on the folder's files in the input, the note lands in the downloads",
       { skip: !engineChosen("webkit") || webkitMissing() }, async () => {
    const folder = victim("webkit");
    const home = join(scratch, "webkit-home");
    mkdirSync(join(home, ".config"), { recursive: true });
    mkdirSync(join(home, "Downloads"));
    writeFileSync(join(home, ".config", "user-dirs.dirs"), 'XDG_DOWNLOAD_DIR="$HOME/Downloads"\n');
    const browser = await webkit({ home });
    try {
      await playOnFiles(browser.page, folder, join(home, "Downloads", "LIESMICH.QBX"));
    } finally {
      await browser.close();
    }
  });
});

// Put on a web server, the file carries its own files: it registers no
// service worker, and asks for nothing but itself.
test("the single file served over http: it runs and registers no worker", { skip: !engineChosen("chromium") }, async () => {
  const folder = join(scratch, "served");
  mkdirSync(folder);
  copyFileSync(built, join(folder, basename(built)));
  const server = await serve(folder);
  const browser = await chromium();
  try {
    const page = await browser.browser.newPage();
    await page.goto(server.url + basename(built));
    await page.waitForFunction(() => window.quibrax);
    assert.equal(await page.$eval("#refusal", (p) => p.hidden), true);
    const status = await page.evaluate(() => window.quibrax.start([new File([], "EINS.TXT")]));
    assert.equal(status, 78);
    assert.equal(await page.evaluate(async () => (await navigator.serviceWorker.getRegistrations()).length), 0);
    assert.deepEqual(server.requests, [`/${basename(built)}`]);
  } finally {
    await browser.close();
    server.close();
  }
});
