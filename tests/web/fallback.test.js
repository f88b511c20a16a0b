// Where the File System Access API is missing (Firefox, Safari): the files
// of a folder input give names and sizes, and after the end the note file
// is offered as a download named LIESMICH.QBX at the victim's first key.
// In Debian's Firefox ESR.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { counterColumns, DECOMPOSED, expectedScreen, firefox, NOTE, serve } from "./harness.js";

let server, browser, page;
before(async () => {
  server = await serve();
  browser = await firefox();
  page = await browser.browser.newPage();
  await page.goto(server.url);
  await page.waitForFunction(() => window.quibrax);
});
after(async () => {
  await browser?.close();
  server?.close();
});

test("Firefox has no directory picker: the page takes the folder input's files", async () => {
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
    const link = await page.$eval("#note-download", async (a) => ({ name: a.download, note: await (await fetch(a.href)).text() }));
    assert.equal(link.name, "LIESMICH.QBX");
    assert.equal(link.note, NOTE.repeat(4));
  });
}

// Names as macOS writes them, and names the browser hands over empty or
// could not read (a lone surrogate comes as U+FFFD): "?" for each such
// character, never blanks.
test("in Firefox too: each mark joins its letter, an empty or unreadable name shows as ?", async () => {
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
