// The page in headless Chromium: the run from the WebAssembly module, on
// folders of the origin private file system handed to it as the picker
// would, with JSPI and with asyncify.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { ACTION, chromium, CLOSING, counterColumns, DECOMPOSED, expectedScreen, fillFolder, folderState, NOTE,
         screenText, serve, startRun, until, waitForTheEnd } from "./harness.js";

let server, browser, page;
before(async () => {
  server = await serve();
  browser = await chromium();
  page = await browser.browser.newPage();
  page.on("dialog", (d) => { page.dialogSeen = true; d.dismiss(); });
  await page.goto(server.url);
});
after(async () => {
  await browser?.close();
  server?.close();
});

async function freshPage() {
  await page.reload();
  await page.waitForFunction(() => window.quibrax);
}

// The files the run listed, in the folder's order.
function listed(state) {
  return state.entries.filter((e) => e.kind === "file" && !e.name.startsWith(".")).map((e) => e.name);
}

test("before the run: one German start screen with the button to pick the folder", async () => {
  await freshPage();
  assert.equal(await page.$eval("#pick", (b) => b.textContent), "Verzeichnis wählen …");
  assert.equal(await page.$eval("#screen", (s) => s.hidden), true);
  assert.equal(await page.$eval("html", (h) => h.lang), "de");
  // German on purpose: no browser offers to translate it.
  assert.deepEqual(await page.evaluate(() => [document.documentElement.translate,
                                               document.querySelector('meta[name="google"]')?.content]),
                   [false, "notranslate"]);
  // The PC font is the page's own, not one of the system's.
  assert.equal(await page.evaluate(async () => (await document.fonts.load('16px "IBM VGA 8x16"')).length), 1);
});

const FOLDER = [{ name: "EINS.TXT" }, { name: "ZWEI.DAT" }, { name: "DREI" }, { name: ".versteckt" },
                { name: "sub", directory: true }];

for (const engine of ["jspi", "asyncify"]) {
  describe(`a full run (${engine})`, () => {
    // An old note is cut first and listed once where the folder has it
    // (its 3 MB make every other share 0).
    for (const [what, entries] of [["without a note", FOLDER],
                                   ["with an old note", [...FOLDER, { name: "LIESMICH.QBX", size: 3_000_000 }]]]) {
      test(`${what}: the 25-line screen of every back end and one note text per listed file`, async () => {
        await freshPage();
        await fillFolder(page, "full", entries);
        const { status } = await startRun(page, "full", engine);
        assert.equal(status, 78);
        const state = await folderState(page, "full");
        const names = listed(state);
        assert.deepEqual([...names].sort(), ["DREI", "EINS.TXT", "LIESMICH.QBX", "ZWEI.DAT"]);
        assert.deepEqual(await screenText(page), expectedScreen(names));
        assert.equal(state.note, NOTE.repeat(4));
      });
    }

    // All of them scroll the first listed name off the screen; with two
    // names it stays, so がくせい's mark is seen wherever the folder lists it.
    const wide = DECOMPOSED.filter((d) => d.name.includes("\u3099"));
    for (const [what, folder] of [["names as macOS writes them", DECOMPOSED],
                                  ["a mark after a wide character, listed first or not", [...wide, { name: "A.TXT" }]]]) {
      test(`${what}: each mark joins its letter, the counter stays at column 20`, async () => {
        await freshPage();
        await fillFolder(page, "decomposed", folder.map(({ name }) => ({ name })));
        const { status } = await startRun(page, "decomposed", engine);
        assert.equal(status, 78);
        const shown = Object.fromEntries(folder.map((d) => [d.name, d.shown]));
        const names = listed(await folderState(page, "decomposed")).map((n) => shown[n] || n);
        assert.deepEqual(await screenText(page), expectedScreen(names));
        assert.deepEqual(await counterColumns(page), new Array(names.length).fill(19));
      });
    }
  });
}

test("a folder without ordinary files: the banner only, no note, status 255", async () => {
  await freshPage();
  await fillFolder(page, "none", [{ name: "sub", directory: true }, { name: ".hidden" }]);
  const { status } = await startRun(page, "none");
  assert.equal(status, 255);
  const screen = await screenText(page);
  assert.equal(screen[8], ACTION);
  assert.ok(!screen.join("\n").includes("FEHLER"));
  assert.equal((await folderState(page, "none")).entries.some((e) => e.name === "LIESMICH.QBX"), false);
});

// What the page cannot take for an ordinary note: a directory, and an
// empty file, which the browser lists as it lists a FIFO, a socket or a
// device.
for (const [what, entry, note] of [["a directory", { directory: true }, null], ["an empty file", {}, ""]]) {
  test(`${what} named LIESMICH.QBX is left as it is and the run goes on`, async () => {
    await freshPage();
    await fillFolder(page, "notedir", [{ name: "LIESMICH.QBX", ...entry }, { name: "A.TXT" }]);
    const { status } = await startRun(page, "notedir");
    assert.equal(status, 78);
    const state = await folderState(page, "notedir");
    assert.deepEqual(state.entries.find((e) => e.name === "LIESMICH.QBX"),
                     { name: "LIESMICH.QBX", kind: entry.directory ? "directory" : "file" });
    assert.equal(state.note, note);
    assert.equal((await screenText(page))[22], CLOSING);
  });
}

// An old note whose contents do not come as listed (a stalled network or
// FUSE file, a read error, a file shorter than its size): the browser's
// file of it stood in for, in the survey, the passes and the page's check
// alike. It is left as it is, and the run goes on without a note.
const UNREADABLE = [
  ["its read hangs", "new ReadableStream({})"],
  ["its read fails", "new ReadableStream({ pull: (c) => c.error(new DOMException('EIO', 'NotReadableError')) })"],
  ["it is shorter than listed", "new Blob([old]).stream()", 1],
];
for (const [what, stream, extra = 0] of UNREADABLE) {
  test(`an old note left as it is where ${what}`, { timeout: 30_000 }, async () => {
    await freshPage();
    await fillFolder(page, "unread", [{ name: "LIESMICH.QBX", size: 3 }, { name: "A.TXT" }]);
    await page.evaluate((stream, extra) => {
      // The survey finds it empty, so that the run takes no time.
      const getFile = FileSystemFileHandle.prototype.getFile;
      let asked = 0;
      FileSystemFileHandle.prototype.getFile = async function () {
        const old = await getFile.call(this);
        if (this.name !== "LIESMICH.QBX") return old;
        return { name: old.name, size: asked++ === 0 ? 0 : old.size + extra, stream: () => eval(stream),
                 text: () => old.text() };
      };
    }, stream, extra);
    const { status } = await startRun(page, "unread");
    assert.equal(status, 78);
    const state = await folderState(page, "unread");
    assert.equal(state.note, "\0\0\0");
    assert.deepEqual(await screenText(page), expectedScreen(listed(state)));
  });
}

test("hostile names show as text, shortened to 18 columns, never as markup", async () => {
  await freshPage();
  const markup = "<img src=x onerror=alert(1)>";
  const rockets = "🚀".repeat(10);
  await fillFolder(page, "hostile", [{ name: markup }, { name: rockets }, { name: "a\u202eevil.txt" }]);
  const { status } = await startRun(page, "hostile");
  assert.equal(status, 78);
  assert.equal(await page.$("#screen img"), null);
  assert.equal(page.dialogSeen, undefined);
  const screen = (await screenText(page)).join("\n");
  assert.ok(screen.includes("<img src=x onerro~"), screen);
  assert.ok(screen.includes("🚀".repeat(8) + "~"), screen);
  assert.ok(screen.includes("a?evil.txt"), screen);
  // Nothing of a name reaches column 20: each wide character is one box
  // of two cells, so the counter starts at the twentieth cell.
  const left = await page.$$eval("#screen .cell.wide", (cells) => cells.map((c) => c.getBoundingClientRect().width));
  assert.ok(left.length >= 8 && left.every((w) => Math.abs(w - left[0]) < 0.01));
});

// A module that fails to load or link (a half upload, a broken server): the
// start screen stays, with one German line and the button; once the module
// is served whole, the same page runs. With either module.
const BROKEN = [
  { what: "is no WebAssembly", body: () => Buffer.from("<html>502 Bad Gateway</html>") },
  // An import the page does not give: (module (import "quibrax" "neu" (func)))
  { what: "does not link", body: () => Buffer.from("0061736d0100000001040160000002" +
                                                   "0f01077175696272617803" + "6e65750000", "hex") },
];
for (const engine of ["jspi", "asyncify"]) {
  for (const broken of BROKEN) {
    test(`a module that ${broken.what} (${engine}): the start screen again, one line, and a second try`, async () => {
      const tab = await browser.browser.newPage();
      await tab.setBypassServiceWorker(true);
      let serveBroken = true;
      await tab.setRequestInterception(true);
      tab.on("request", (request) => {
        if (!serveBroken || !request.url().endsWith(".wasm")) return request.continue();
        request.respond({ contentType: "application/wasm", body: broken.body() });
      });
      const errors = [];
      tab.on("pageerror", (e) => errors.push(e.message));
      await tab.goto(server.url);
      await tab.waitForFunction(() => window.quibrax);
      await fillFolder(tab, "kaputt", [{ name: "A.TXT" }]);
      const shown = () => tab.evaluate(() => ({
        start: !document.getElementById("start").hidden,
        screen: !document.getElementById("screen").hidden,
        button: !document.getElementById("pick").hidden,
        line: document.getElementById("failure").hidden ? "" : document.getElementById("failure").textContent,
        running: document.body.classList.contains("running"),
      }));
      assert.equal((await startRun(tab, "kaputt", engine)).status, null);
      assert.deepEqual(await shown(), { start: true, screen: false, button: true, running: false,
                                        line: "Quibrax konnte nicht starten. Bitte noch einmal versuchen." });
      serveBroken = false;
      assert.equal((await startRun(tab, "kaputt", engine)).status, 78);
      assert.deepEqual(await shown(), { start: false, screen: true, button: true, line: "", running: true });
      assert.equal((await folderState(tab, "kaputt")).note, NOTE.repeat(2));
      assert.deepEqual(errors, []);
      await tab.close();
    });
  }
}

// The way a prankster comes in: the button, the picker, full screen and a
// wake lock. The browser's own dialogs are stood in for, and counted.
test("the button: the picked folder, full screen, a wake lock for the hour, then the run", async () => {
  const tab = await browser.browser.newPage();
  await tab.evaluateOnNewDocument(() => {
    window.calls = [];
    window.showDirectoryPicker = async (options) => {
      window.calls.push(`picker ${options.mode}`);
      return (await navigator.storage.getDirectory()).getDirectoryHandle("clicked");
    };
    Element.prototype.requestFullscreen = async function () { window.calls.push("full screen"); };
    Object.defineProperty(navigator, "wakeLock", {
      value: { request: async (type) => { window.calls.push(`wake lock ${type}`); return {}; } },
    });
  });
  await tab.goto(server.url);
  await tab.waitForFunction(() => window.quibrax);
  await fillFolder(tab, "clicked", [{ name: "A.TXT" }]);
  await tab.click("#pick");
  await waitForTheEnd(tab);
  assert.deepEqual(await tab.evaluate(() => window.calls), ["picker readwrite", "full screen", "wake lock screen"]);
  assert.equal(await tab.$eval("#start", (s) => s.hidden), true);
  assert.equal((await folderState(tab, "clicked")).note, NOTE.repeat(2));
  await tab.close();
});

// Without the picker (as on plain http from another machine) the folder
// input answers with an event that is no gesture, and Chromium refuses full
// screen there: a second German button takes the victim's click, and the
// run goes full screen without a mouse pointer. Until that click the page
// is driven as script, not as a gesture (puppeteer's own evaluate is one).
test("the folder input where full screen is refused on its answer: the second button", async () => {
  const tab = await browser.browser.newPage();
  await tab.evaluateOnNewDocument(() => { delete window.showDirectoryPicker; });
  await tab.goto(server.url);
  const cdp = await tab.createCDPSession();
  const script = async (f) => {
    const { result, exceptionDetails } = await cdp.send("Runtime.evaluate", {
      expression: `(${f})()`, awaitPromise: true, returnByValue: true, userGesture: false });
    assert.equal(exceptionDetails, undefined);
    return result.value;
  };
  assert.ok(await until(() => script(() => !!window.quibrax), 10_000, 50));
  await script(() => {
    const files = new DataTransfer();
    files.items.add(new File([], "EINS.TXT"));
    const input = document.getElementById("folder-input");
    input.files = files.files;
    input.dispatchEvent(new Event("change"));
  });
  assert.ok(await until(() => script(() => !document.getElementById("go").hidden), 10_000, 50));
  assert.deepEqual(await script(() => [navigator.userActivation.hasBeenActive, document.fullscreenElement,
                                       document.getElementById("pick").hidden, document.getElementById("go").textContent]),
                   [false, null, true, "Komprimieren"]);
  await tab.click("#go");
  await waitForTheEnd(tab);
  assert.equal(await tab.evaluate(() => document.fullscreenElement === document.documentElement), true);
  assert.equal(await tab.$eval("#screen", (s) => getComputedStyle(s).cursor), "none");
  await tab.close();
});
