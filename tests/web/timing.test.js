// The page's pacing: an hour of waits made to pass in seconds on a clock
// of the test's own, and a short run in real time whose shares are not zero.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { chromium, expectedScreen, fillFolder, folderState, NOTE, screenText, serve, startRun } from "./harness.js";

let server, browser;
before(async () => {
  server = await serve();
  browser = await chromium();
});
after(async () => {
  await browser?.close();
  server?.close();
});

// Before the page loads: a clock that jumps to each timer's wake-up at
// once, and otherwise moves a quarter of a millisecond each time it is
// read, as a fast machine's would. The run itself is unchanged; only the
// browser's time is the test's. Timers fire by message, which no browser
// clamps. `hidden`, where given: the page is hidden from `from` to `until`
// (ms of this clock), and its timers wake as Chromium wakes a hidden
// page's, at the next whole second, once it has been hidden five minutes
// at the next whole minute; `asleep`: the first timer due at `at` or later
// wakes `ms` later still, as on a machine that slept. The screen on the
// return is kept as `onReturn`.
function virtualClock({ hidden = null, asleep = null } = {}) {
  let now = 0;
  let isHidden = false;
  let returned = false;
  const channel = new MessageChannel();
  const due = [];
  channel.port1.onmessage = () => due.shift()();
  if (hidden) {
    Object.defineProperty(document, "hidden", { get: () => isHidden });
    Object.defineProperty(document, "visibilityState", { get: () => (isHidden ? "hidden" : "visible") });
  }
  const turn = () => {
    const hide = !!hidden && now >= hidden.from && now < hidden.until;
    if (hide === isHidden) return;
    isHidden = hide;
    document.dispatchEvent(new Event("visibilitychange"));
    returned = !hide;
  };
  performance.now = () => (now += 0.25);
  window.setTimeout = (callback, ms = 0, ...args) => {
    // The screen on the return, once the run sleeps again: as it is drawn.
    if (returned && !window.onReturn) window.onReturn = { at: now, lines: window.quibrax.screenLines() };
    let wake = now + Math.max(0, Number(ms) || 0);
    if (isHidden) {
      const period = now - hidden.from >= 300_000 ? 60_000 : 1000;
      wake = Math.min(Math.ceil(wake / period) * period, Math.max(wake, hidden.until));
    }
    if (asleep && wake >= asleep.at) {
      wake += asleep.ms;
      asleep = null;
    }
    now = wake;
    due.push(() => { turn(); callback(...args); });
    channel.port2.postMessage(0);
    return 0;
  };
  window.virtualNow = () => now;
}

test("an hour of waits: one file of the folder's only byte takes 120 steps of 30 s", async () => {
  const page = await browser.browser.newPage();
  await page.evaluateOnNewDocument(virtualClock);
  await page.goto(server.url);
  await page.waitForFunction(() => window.quibrax);
  await fillFolder(page, "hour", [{ name: "A.TXT", size: 1 }]);
  const started = Date.now();
  const begin = await page.evaluate(() => window.virtualNow());
  const { status, at } = await startRun(page, "hour");
  const realSeconds = (Date.now() - started) / 1000;
  assert.equal(status, 78);
  const elapsed = at - begin;
  // The note file's own 120 steps find the hour spent and do not wait.
  assert.ok(elapsed >= 3_600_000 && elapsed < 3_600_000 * 1.001, `virtual ${elapsed} ms`);
  assert.ok(realSeconds < 60, `took ${realSeconds} s`);
  const state = await folderState(page, "hour");
  assert.equal(state.note, NOTE.repeat(2));
  assert.deepEqual(await screenText(page), expectedScreen(state.entries.map((e) => e.name)));
  console.log(`an hour of waits: ${elapsed} ms of the test's clock in ${realSeconds} s`);
  await page.close();
});

// Where a run over 200 files of one byte each (steps of 150 ms) stands:
// ms of its schedule, by the file on the screen's last line and its counter.
function scheduled(lines) {
  const line = lines.findLast((l) => /^D\d{3}\.TXT/.test(l));
  const counter = /(\d+) %/.exec(line.slice(19));
  return (Number(line.slice(1, 4)) * 120 + (counter ? Number(counter[1]) + 1 : 0)) * 150;
}

// A hidden page's timers wake late, every wake beyond the pacer's limit
// for a visible page: the run makes that up, so that on the return it
// stands where it would have stood visible, and the hour is an hour. A
// machine that slept meanwhile is not raced after: the pace starts anew.
const HIDDEN = [
  { what: "ten minutes hidden", hidden: { from: 600_000, until: 1_200_000 }, behind: 0 },
  { what: "twenty minutes hidden, the machine asleep for half an hour of it",
    hidden: { from: 600_000, until: 3_000_000 }, asleep: { at: 900_000, ms: 1_800_000 }, behind: 1_800_000 },
];
for (const c of HIDDEN) {
  test(`a hidden page: ${c.what}`, async () => {
    const page = await browser.browser.newPage();
    await page.evaluateOnNewDocument(virtualClock, { hidden: c.hidden, asleep: c.asleep });
    await page.goto(server.url);
    await page.waitForFunction(() => window.quibrax);
    const { status, begin, end, back } = await page.evaluate(async () => {
      const files = Array.from({ length: 200 }, (_, i) => new File([new Uint8Array(1)], `D${String(i).padStart(3, "0")}.TXT`));
      const begin = window.virtualNow();
      const status = await window.quibrax.start(files);
      return { status, begin, end: window.virtualNow(), back: window.onReturn };
    });
    assert.equal(status, 78);
    assert.ok(back, "the page was never shown again");
    const behind = back.at - begin - scheduled(back.lines);
    assert.ok(Math.abs(behind - c.behind) <= 2000, `on the return ${behind} ms behind, not ${c.behind}`);
    const took = end - begin;
    assert.ok(Math.abs(took - 3_600_000 - c.behind) <= 2000, `the run took ${took} ms`);
    await page.close();
  });
}

// Each save opens the note's writable stream once: counted, and at each
// sleep the note's size on disk.
function countSaves() {
  window.saves = 0;
  window.noteAtSleeps = [];
  const createWritable = FileSystemFileHandle.prototype.createWritable;
  FileSystemFileHandle.prototype.createWritable = function (...args) {
    if (this.name === "LIESMICH.QBX") ++window.saves;
    return createWritable.apply(this, args);
  };
  const setTimeout = window.setTimeout;
  window.setTimeout = (callback, ms, ...args) => setTimeout(async () => {
    const folder = await (await navigator.storage.getDirectory()).getDirectoryHandle("saves");
    window.noteAtSleeps.push((await (await folder.getFileHandle("LIESMICH.QBX")).getFile()).size);
    callback(...args);
  }, ms);
}

// An old note file of one byte between the folder's files, and the one byte of
// the folder in the file listed last. The note is listed with the copies
// written before it, all still unsaved, so it takes the hour; at each of its
// sleeps those and its own are on disk. Counted as the note's saved size
// alone, it would take no time and the hour would go to the last file.
test("the note is saved before each sleep and at the end, and listed with every copy written", async () => {
  const page = await browser.browser.newPage();
  await page.evaluateOnNewDocument(virtualClock);
  await page.evaluateOnNewDocument(countSaves);
  await page.goto(server.url);
  await page.waitForFunction(() => window.quibrax);
  const entries = ["A.TXT", "B.TXT", "LIESMICH.QBX", "M.TXT", "N.TXT"].map((name) => ({ name }));
  entries[2].size = 1;
  await fillFolder(page, "saves", entries);
  const names = (await folderState(page, "saves")).entries.map((e) => e.name);
  const note = names.indexOf("LIESMICH.QBX");
  assert.ok(note > 0 && note < names.length - 1, `the folder's order: ${names}`);
  entries.find((e) => e.name === names.at(-1)).size = 1;
  await fillFolder(page, "saves", entries);
  assert.deepEqual((await folderState(page, "saves")).entries.map((e) => e.name), names);

  await page.evaluate(() => { window.saves = 0; });
  const { status } = await startRun(page, "saves");
  assert.equal(status, 78);
  assert.equal((await folderState(page, "saves")).note, NOTE.repeat(5));
  const sizes = await page.evaluate(() => window.noteAtSleeps);
  assert.ok(sizes.length >= 120, `${sizes.length} sleeps`);
  assert.deepEqual([...new Set(sizes)], [15 * (note + 1)]);
  // Cut, saved before the first sleep, and at the end.
  assert.equal(await page.evaluate(() => window.saves), 3);
  await page.close();
});

// At the first sleep, the file of `name` in folder "fresh" is emptied.
function emptyAtFirstSleep(name) {
  const setTimeout = window.setTimeout;
  let done = false;
  window.setTimeout = (callback, ms, ...args) => setTimeout(async () => {
    if (!done) {
      done = true;
      const folder = await (await navigator.storage.getDirectory()).getDirectoryHandle("fresh");
      const stream = await (await folder.getFileHandle(name)).createWritable();
      await stream.close();
    }
    callback(...args);
  }, ms);
}

// Sizes are asked for several at once, but none across a sleep: a file
// emptied during the first file's waits is listed empty and takes no time.
// (An old note makes the total 3 MB, so that the new one's share is 0.)
test("a size is read when the run comes to its file, not before the waits that come first", async () => {
  const page = await browser.browser.newPage();
  await page.evaluateOnNewDocument(virtualClock);
  await page.evaluateOnNewDocument(emptyAtFirstSleep, "A.TXT");
  await page.goto(server.url);
  await page.waitForFunction(() => window.quibrax);
  await fillFolder(page, "fresh", [{ name: "A.TXT", size: 1_000_000 }, { name: "LIESMICH.QBX", size: 1_000_000 },
                                   { name: "Z.TXT", size: 1_000_000 }]);
  const names = (await folderState(page, "fresh")).entries.map((e) => e.name);
  assert.equal(names.indexOf("Z.TXT"), 0, `the folder's order: ${names}`);
  const begin = await page.evaluate(() => window.virtualNow());
  const { status, at } = await startRun(page, "fresh");
  assert.equal(status, 78);
  // Z.TXT's third of the hour; A.TXT, emptied, and the note take none.
  const elapsed = at - begin;
  assert.ok(elapsed >= 1_200_000 && elapsed < 1_200_000 * 1.001, `virtual ${elapsed} ms`);
  await page.close();
});

test("a short real run: a large old note file, cut at the start, makes every share small", async () => {
  const page = await browser.browser.newPage();
  await page.setViewport({ width: 1280, height: 800 });
  await page.goto(server.url);
  await page.waitForFunction(() => window.quibrax);
  await fillFolder(page, "short", [{ name: "LIESMICH.QBX", size: 3_000_000 }, { name: "ANGEBOT.XLS", size: 2000 },
                                   { name: "Urlaubsfotos_2024_Mallorca.zip", size: 4000 }, { name: "leer.txt" },
                                   { name: "notizen.txt", size: 1000 }]);
  const total = 3_007_000;
  const scheduled = 120 * [2000, 4000, 1000].reduce((sum, size) => sum + Math.floor((size * 30000) / total), 0);
  const begin = await page.evaluate(() => performance.now());
  const run = startRun(page, "short");
  // Mid-run, for the README: into build/, or QUIBRAX_SCREENSHOTS.
  await new Promise((r) => setTimeout(r, 2500));
  const shots = process.env.QUIBRAX_SCREENSHOTS || new URL("../../build", import.meta.url).pathname;
  await page.screenshot({ path: `${shots}/web-midrun.png` });
  const { status, at } = await run;
  assert.equal(status, 78);
  const elapsed = at - begin;
  assert.ok(elapsed >= scheduled && elapsed < scheduled * 1.01 + 500, `${elapsed} ms for ${scheduled} scheduled`);
  console.log(`short real run: ${elapsed.toFixed(1)} ms, ${scheduled} ms scheduled`);
  assert.equal((await folderState(page, "short")).note, NOTE.repeat(5));
  await page.close();
});
