// Where the File System Access API is missing (Firefox, Safari): the files
// of a folder input give names and sizes, and at the end the note file is
// offered as a download named LIESMICH.QBX. In Debian's Firefox ESR.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { expectedScreen, firefox, serve } from "./harness.js";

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

test("a full run on the input's files ends with the note offered as a download", async () => {
  const result = await page.evaluate(async () => {
    // As a folder input gives them: paths below the picked folder; one in
    // a subdirectory and one hidden file are not the folder's own.
    const file = (path, size = 0) => {
      const f = new File([new Uint8Array(size)], path.split("/").pop());
      Object.defineProperty(f, "webkitRelativePath", { value: path });
      return f;
    };
    const files = [file("Daten/EINS.TXT"), file("Daten/ZWEI.DAT"), file("Daten/DREI"),
                   file("Daten/sub/TIEF.TXT"), file("Daten/.versteckt")];
    const status = await window.quibrax.start(files);
    const link = document.getElementById("note-download");
    return {
      status,
      name: link?.download,
      note: link ? await (await fetch(link.href)).text() : null,
      screen: window.quibrax.screenLines(),
    };
  });
  assert.equal(result.status, 78);
  assert.equal(result.name, "LIESMICH.QBX");
  assert.equal(result.note, "April, April!  ".repeat(4));
  assert.deepEqual(result.screen, expectedScreen(["EINS.TXT", "ZWEI.DAT", "DREI", "LIESMICH.QBX"]));
});
