// The prank as a prankster plays it: real headful Chromium and Firefox ESR
// on a display of their own (Xvfb), run as a normal user (Chromium's
// sandbox refuses root), on a real folder on disk. Every step a user takes
// is a real mouse click or key press by xdotool: the button, the browser's
// own GTK folder dialog (the folder selected in the list, then its button:
// a path typed after Ctrl+L and Enter cancels it), the browser's question,
// the second button where Firefox needs one, the key after the end. The
// browsers are only watched (DevTools, WebDriver BiDi), never steered.
// One driver plays it; a table says what differs from browser to browser,
// another what stands under the note's name (in Chromium, which writes
// into the folder: a FIFO, a socket, a device, each to be left alone).
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, lstatSync, mkdtempSync, readFileSync, readdirSync, statSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import puppeteer from "puppeteer-core";
import { clickFirstEntry, desk, desktopMissing, HEIGHT, listedNames, newWindow, owned, ownedDirectory,
         pressDialogButton, root, settled, startAsUser, startDesktop, stopDesktop, userHome, WIDTH,
         windows, xdotool } from "./desktop.js";
import { CHROMIUM, CHROMIUM_FLAGS, CLOSING, FIREFOX, NOTE, serve, sleep, until, waitForFile,
         waitForTheEnd } from "./harness.js";

const skip = desktopMissing([], [], "xvfb xauth xdotool");
let server;

// What stands in the folder under the note's name, and the size of its
// two other files. An old note of 3 MB, cut, makes the run take about two
// seconds (each share about 9 ms); beside the others, the files are empty
// and the run takes no time. The browser lists a FIFO, a socket and a
// device as empty files: writing the note would put a file in their place.
const NOTES = [
  { what: "an old note", size: 1000, make: (path) => writeFileSync(path, Buffer.alloc(3_000_000, 0x41)) },
  { what: "a FIFO", size: 0, make: (path) => execFileSync("mkfifo", [path]), is: "isFIFO" },
  { what: "a socket", size: 0, is: "isSocket",
    make: (path) => execFileSync("python3", ["-c", "import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])",
                                             path]) },
  // Made by root only; the numbers of /dev/null.
  { what: "a device", size: 0, make: (path) => execFileSync("mknod", [path, "c", "1", "3"]), is: "isCharacterDevice",
    skip: !root && "devices are made by root only" },
];

// A home and in it the folder to "compress": two files and the note's name.
function makeHome(name, note) {
  const home = userHome(name);
  const folder = ownedDirectory(join(home, "Daten"));
  for (const file of ["ANGEBOT.XLS", "notizen.txt"]) writeFileSync(join(folder, file), Buffer.alloc(note.size, 0x41));
  note.make(join(folder, "LIESMICH.QBX"));
  for (const file of readdirSync(folder)) owned(join(folder, file));
  return { home, folder };
}

// The browser's tab with the page, once the page is ready.
async function pageOf(browser) {
  const page = await until(async () => (await browser.pages()).find((p) => p.url().startsWith(server.url)), 10_000);
  if (!page) throw new Error("the page did not open");
  await page.waitForFunction(() => window.quibrax);
  return page;
}

// A real click on an element of the page, where the screen shows it.
async function clickOn(page, selector) {
  const [x, y] = await page.$eval(selector, (e) => {
    const r = e.getBoundingClientRect();
    const left = window.mozInnerScreenX ?? window.screenX + (window.outerWidth - window.innerWidth);
    const top = window.mozInnerScreenY ?? window.screenY + (window.outerHeight - window.innerHeight);
    return [Math.round(left + r.left + r.width / 2), Math.round(top + r.top + r.height / 2)];
  });
  xdotool("mousemove", String(x), String(y), "click", "1");
}

// In the GTK folder dialog: the first entry of the home (the folder) is
// selected with a click in the list, then the dialog's button at its
// bottom right (Open, Upload) is pressed.
async function chooseFolderIn(dialog) {
  await sleep(1000);  // drawn and filled
  clickFirstEntry(dialog);
  await sleep(500);
  await pressDialogButton(dialog, "the folder dialog");
}

// The browser's own question in its window (Chromium's "Allow this site to
// edit files?", Firefox's "upload all files?"): its safe answer has the
// focus, the other is one Tab away. It is drawn in the browser's window,
// not as a window of its own: given time to come.
async function answerYes() {
  await sleep(2000);
  xdotool("key", "Tab");
  await sleep(300);
  xdotool("key", "Return");
}

// The way a user picks the folder: the button, the browser's folder
// dialog, a while in it (longer than a click's gesture lasts, 5 s: full
// screen must come all the same), the folder, then the browser's question.
async function pickFolderAsUser(page, browserName) {
  const before = windows();
  await clickOn(page, "#pick");
  const dialog = await newWindow(before, `${browserName}'s folder dialog`);
  await sleep(6000);
  await chooseFolderIn(dialog);
  await answerYes();
}

// What the page shows mid-run, once its window has settled: full screen
// over the whole display, no browser chrome, no pointer over the screen.
async function midRun(page) {
  await page.waitForFunction(() => !document.getElementById("screen").hidden, { timeout: 10_000 });
  const state = () => page.evaluate(() => ({
    fullScreen: document.fullscreenElement === document.documentElement,
    // Chromium's window without a window manager is a pixel short.
    covered: innerWidth >= screen.width - 1 && innerHeight >= screen.height - 1,
    chrome: outerWidth <= innerWidth && outerHeight <= innerHeight ? "none" : [outerWidth, outerHeight],
    pointer: getComputedStyle(document.getElementById("screen")).cursor,
  }));
  return settled(state);
}

async function theEnd(page) {
  await waitForTheEnd(page, { timeout: 20_000 });
  const lines = await page.evaluate(() => window.quibrax.screenLines());
  assert.equal(lines[22], CLOSING);
  return lines;
}

before(async () => {
  if (skip) return;
  await startDesktop("quibrax-headful");
  server = await serve();
});
after(async () => {
  await stopDesktop();
  server?.close();
});

// What differs between the browsers: how each is started as a user and
// watched, how the run may start once the folder is picked, and where the
// note ends up.
const BROWSERS = [
  {
    name: "Chromium",
    what: "its folder dialog, the question, full screen, the run and the note on disk",
    async start({ home, profile, log }) {
      startAsUser(CHROMIUM, [...CHROMIUM_FLAGS, `--user-data-dir=${profile}`, "--password-store=basic",
                             "--remote-debugging-port=0", "--window-position=0,0", `--window-size=${WIDTH},${HEIGHT}`,
                             server.url], home, log);
      const port = await waitForFile(join(profile, "DevToolsActivePort"), 15_000);
      assert.ok(port, `Chromium did not start: ${log.join("").slice(-2000)}`);
      const [number, path] = port.split("\n");
      return puppeteer.connect({ browserWSEndpoint: `ws://127.0.0.1:${number}${path}`, defaultViewport: null });
    },
    // The folder's answer is the gesture that full screen needs.
    ways: ["at once"],
    specialNotes: true,
    // The Keyboard Lock API: Esc is the page's in full screen.
    escapeLocked: true,
    // The old note, cut, holds one copy per listed file, in the real folder.
    async note({ folder }) {
      const note = join(folder, "LIESMICH.QBX");
      assert.equal(readFileSync(note, "utf8"), NOTE.repeat(3));
      assert.equal(statSync(note).uid, desk.uid);
      assert.deepEqual(readdirSync(folder).sort(), ["ANGEBOT.XLS", "LIESMICH.QBX", "notizen.txt"]);
    },
  },
  {
    name: "Firefox ESR",
    what: "its folder dialog and question, full screen, the download at the first key",
    async start({ home, profile, log }) {
      // A first start's pages and bars would stand over the page; the
      // remote agent's own preferences for automation stay out: the
      // browser is a user's.
      writeFileSync(join(profile, "user.js"), [
        ["browser.shell.checkDefaultBrowser", false], ["browser.startup.homepage_override.mstone", "ignore"],
        ["startup.homepage_welcome_url", ""], ["browser.aboutwelcome.enabled", false],
        ["datareporting.policy.dataSubmissionEnabled", false], ["datareporting.policy.firstRunURL", ""],
        ["toolkit.telemetry.reportingpolicy.firstRun", false], ["browser.tabs.warnOnClose", false],
        ["network.proxy.type", 0], ["app.update.disabledForTesting", true], ["remote.prefs.recommended", false],
      ].map(([k, v]) => `user_pref(${JSON.stringify(k)}, ${JSON.stringify(v)});\n`).join(""));
      owned(join(profile, "user.js"));
      startAsUser(FIREFOX, ["--no-remote", "--profile", profile, "--remote-debugging-port", "0",
                            "--width", String(WIDTH), "--height", String(HEIGHT), server.url], home, log);
      const endpoint = await until(() => log.join("").match(/WebDriver BiDi listening on (ws:\/\/\S+)/)?.[1], 20_000);
      assert.ok(endpoint, `Firefox did not start: ${log.join("").slice(-2000)}`);
      return puppeteer.connect({ browserWSEndpoint: `${endpoint}/session`, protocol: "webDriverBiDi",
                                 defaultViewport: null });
    },
    // Firefox lets the folder's answer ask for full screen; where it is
    // refused, the second button takes the victim's click.
    ways: ["at once", "by the button"],
    // Nothing saved until the victim's first key; then into Downloads.
    async note({ home }) {
      const download = join(home, "Downloads", "LIESMICH.QBX");
      // Nothing to watch for: a second in which no download may come.
      await sleep(1000);
      assert.equal(existsSync(download), false);
      xdotool("key", "space");
      assert.ok(await waitForFile(download, 10_000), "the note was not downloaded");
      // Written in full: the file may stand there empty before.
      await until(() => readFileSync(download, "utf8") === NOTE.repeat(3), 5000);
      assert.equal(readFileSync(download, "utf8"), NOTE.repeat(3));
    },
  },
];

// The prank, played in browser `b` as a user plays it, with `note` under
// the note's name.
async function playIn(b, note) {
  const key = b.name.split(" ")[0].toLowerCase();
  const { home, folder } = makeHome(key, note);
  const profile = owned(mkdtempSync(join(desk.work, `${key}-profile-`)));
  const browser = await b.start({ home, profile, log: [] });
  try {
    const page = await pageOf(browser);
    await pickFolderAsUser(page, b.name);
    const way = await (await page.waitForFunction(() => (!document.getElementById("screen").hidden && "at once") ||
                                                        (!document.getElementById("go").hidden && "by the button"),
                                                  { timeout: 10_000 })).jsonValue();
    assert.ok(b.ways.includes(way), `${b.name}: the run started ${way}`);
    if (way === "by the button") await clickOn(page, "#go");
    console.log(`${b.name}: the run started ${way}`);
    const state = await midRun(page);
    assert.deepEqual(state, { fullScreen: true, covered: true, chrome: "none", pointer: "none" });
    const lines = await theEnd(page);
    assert.deepEqual([...listedNames(lines)].sort(), ["ANGEBOT.XLS", "LIESMICH.QBX", "notizen.txt"]);
    assert.equal(await page.evaluate(() => document.fullscreenElement !== null), true);
    if (note.is) {
      // Left as it was, and nothing of the browser's beside it.
      assert.equal(lstatSync(join(folder, "LIESMICH.QBX"))[note.is](), true, `${note.what} replaced`);
      assert.deepEqual(readdirSync(folder).sort(), ["ANGEBOT.XLS", "LIESMICH.QBX", "notizen.txt"]);
    } else {
      await b.note({ home, folder });
    }
    assert.equal(await page.evaluate(() => document.fullscreenElement !== null), true);
  } finally {
    await browser.close().catch(() => {});
  }
}

// Esc in the middle of a run the victim watches: a long one (each of the
// two files about 35 s beside the old note of 3 MB). One press leaves the
// page full screen and running (the page locks the key); held, as Chromium
// then offers, it leaves full screen.
async function escapeIn(b) {
  const { home } = makeHome("escape", { ...NOTES[0], size: 30_000 });
  const profile = owned(mkdtempSync(join(desk.work, "escape-profile-")));
  const browser = await b.start({ home, profile, log: [] });
  try {
    const page = await pageOf(browser);
    await pickFolderAsUser(page, b.name);
    const state = await midRun(page);
    assert.equal(state.fullScreen, true);
    const shown = () => page.evaluate(() => ({ fullScreen: document.fullscreenElement !== null,
                                               counter: window.quibrax.screenLines()[24] }));
    const before = await shown();
    xdotool("key", "Escape");
    await sleep(1500);
    const after = await shown();
    assert.equal(after.fullScreen, true, "one Esc left full screen");
    assert.notEqual(after.counter, before.counter, "the run stood still");
    assert.match(after.counter, / \d+ %$/, "the run ended");
    xdotool("keydown", "Escape");
    await sleep(3000);
    xdotool("keyup", "Escape");
    assert.ok(await until(() => page.evaluate(() => document.fullscreenElement === null), 3000),
              "holding Esc did not leave full screen");
  } finally {
    await browser.close().catch(() => {});
  }
}

describe("headful, as a prankster plays it", { skip }, () => {
  for (const b of BROWSERS) {
    test(`${b.name}: ${b.what}`, () => playIn(b, NOTES[0]));
    // Only where the note is written into the folder.
    if (b.escapeLocked) test(`${b.name}: one Esc keeps full screen and the run, Esc held leaves`, () => escapeIn(b));
    for (const note of b.specialNotes ? NOTES.slice(1) : []) {
      test(`${b.name}: ${note.what} named LIESMICH.QBX left as it is, the run without a note`, { skip: note.skip },
           () => playIn(b, note));
    }
  }
});
