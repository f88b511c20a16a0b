// Where the File System Access API is missing (Firefox, Safari): the files
// of a folder input give names and sizes, and after the end the note file
// is offered as a download named LIESMICH.QBX at the victim's first key.
// In Debian's Firefox ESR and in WebKitGTK, Safari's engine.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { counterColumns, DECOMPOSED, engineChosen, expectedScreen, firefox, NOTE, serve } from "./harness.js";
import { webkit, webkitMissing } from "./webkit.js";

const ENGINES = [
  { key: "firefox", name: "Firefox ESR", skip: false, open: async () => {
    const browser = await firefox();
    return { page: await browser.browser.newPage(), close: browser.close };
  } },
  { key: "webkit", name: "WebKitGTK", skip: webkitMissing(), open: () => webkit() },
].filter((e) => engineChosen(e.key));
// Run as a script (as CTest does), an engine that cannot run is told by
// the exit status.
if (ENGINES.length && ENGINES.every((e) => e.skip)) process.exitCode = 77;

let server;
before(async () => { server = await serve(); });
after(() => server?.close());

for (const engine of ENGINES) describe(engine.name, { skip: engine.skip }, () => {
  let browser, page;
  before(async () => {
    browser = await engine.open();
    page = browser.page;
    await page.goto(server.url);
    await page.waitForFunction(() => window.quibrax);
  });
  after(async () => {
    await browser?.close();
  });

  test(`${engine.name} has no directory picker: the page takes the folder input's files`, async () => {
    assert.equal(await page.evaluate(() => typeof window.showDirectoryPicker), "undefined");
    assert.equal(await page.$eval("#folder-input", (i) => i.type === "file" && i.webkitdirectory), true);
  });

  // As a folder input gives them: paths below the picked folder; one in a
  // subdirectory and one hidden file are not the folder's own.
  const FOLDER = [["Daten/EINS.TXT"], ["Daten/ZWEI.DAT"], ["Daten/DREI"], ["Daten/sub/TIEF.TXT"], ["Daten/.versteckt"]];

  // An old note is listed where the folder has it, cut first (its 3 MB make
  // every other share 0); a new one comes after the folder's files.
  for (const { what, files, names } of [
    { what: "without a note", files: FOLDER, names: ["EINS.TXT", "ZWEI.DAT", "DREI", "LIESMICH.QBX"] },
    { what: "with an old note", files: [FOLDER[0], ["Daten/LIESMICH.QBX", 3_000_000], ...FOLDER.slice(1)],
      names: ["EINS.TXT", "LIESMICH.QBX", "ZWEI.DAT", "DREI"] },
  ]) {
    test(`a full run on the input's files ${what}: the note offered as a download at the first key`, async () => {
      await page.reload();
      await page.waitForFunction(() => window.quibrax);
      const result = await page.evaluate(async (files) => {
        const file = ([path, size = 0]) => {
          const f = new File([new Uint8Array(size)], path.split("/").pop());
          Object.defineProperty(f, "webkitRelativePath", { value: path });
          return f;
        };
        const status = await window.quibrax.start(files.map(file));
        // Not by itself: the download panel would come over the closing text.
        await new Promise((r) => setTimeout(r, 300));
        return { status, early: !!document.getElementById("note-download"), screen: window.quibrax.screenLines() };
      }, files);
      assert.equal(result.status, 78);
      assert.equal(result.early, false);
      assert.deepEqual(result.screen, expectedScreen(names));
      await page.keyboard.press("Enter");
      await page.waitForSelector("#note-download");
      const link = await page.$eval("#note-download",
                                    async (a) => ({ name: a.download, note: await (await fetch(a.href)).text() }));
      assert.equal(link.name, "LIESMICH.QBX");
      assert.equal(link.note, NOTE.repeat(4));
    });
  }

  // Full screen as Safari has it, the folder input's answer given as script
  // (no gesture): on an iPhone there is none for pages, and a browser may
  // turn it off, so the run starts at once, with no second button; on an
  // older iPad there is only the prefixed call, refused on the answer, so
  // the second button takes the click and the prefixed call makes it.
  for (const { what, how, engines = ["firefox", "webkit"], button, full } of [
    { what: "no full screen for pages (an iPhone)", how: "none", button: false, full: false },
    { what: "full screen turned off", how: "off", button: false, full: false },
    { what: "only the prefixed call (an older iPad)", how: "prefixed", engines: ["webkit"], button: true, full: true },
  ]) {
    test(`${what}: ${button ? "the second button, then full screen" : "the run at once"}`,
         { skip: !engines.includes(engine.key) && "the engine has no such call" }, async () => {
      await page.reload();
      await page.waitForFunction(() => window.quibrax);
      await page.evaluate((how) => {
        if (how !== "off") delete Element.prototype.requestFullscreen;
        if (how === "none") delete Element.prototype.webkitRequestFullscreen;
        if (how === "off") Object.defineProperty(Document.prototype, "fullscreenEnabled", { get: () => false });
        const files = new DataTransfer();
        files.items.add(new File([], "EINS.TXT"));
        const input = document.getElementById("folder-input");
        input.files = files.files;
        input.dispatchEvent(new Event("change"));
      }, how);
      const shown = await page.waitForFunction(() => (!document.getElementById("screen").hidden && "screen") ||
                                                     (!document.getElementById("go").hidden && "button"));
      assert.equal(await (shown.jsonValue?.() ?? shown), button ? "button" : "screen");
      if (button) await page.click("#go");
      await page.waitForFunction(() => (window.quibrax.screenLines()[22] || "").startsWith("FEHLER"));
      assert.equal(await page.evaluate(() => (document.fullscreenElement ?? document.webkitFullscreenElement ?? null)
                                              === document.documentElement), full);
      if (full) await page.evaluate(() => document.webkitExitFullscreen());
    });
  }

  // Names as macOS writes them, and names the browser hands over empty or
  // could not read (a lone surrogate comes as U+FFFD): "?" for each such
  // character, never blanks.
  test("each mark joins its letter, an empty or unreadable name shows as ?", async () => {
    await page.reload();
    await page.waitForFunction(() => window.quibrax);
    const names = [...DECOMPOSED.map((d) => d.name), "", "a\uD800b.txt", "\uFFFDc\uDC00\uD800.txt"];
    const screen = await page.evaluate(async (names) => {
      const files = names.map((name) => {
        const f = new File([], name);
        Object.defineProperty(f, "webkitRelativePath", { value: `Daten/${name}` });
        return f;
      });
      await window.quibrax.start(files);
      return window.quibrax.screenLines();
    }, names);
    const shown = [...DECOMPOSED.map((d) => d.shown), "?", "a?b.txt", "?c??.txt", "LIESMICH.QBX"];
    assert.deepEqual(screen.map((l) => l.normalize("NFC")), expectedScreen(shown).map((l) => l.normalize("NFC")));
    assert.deepEqual(await counterColumns(page), new Array(shown.length).fill(19));
  });
});
