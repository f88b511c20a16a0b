// The prank as a prankster plays it in WebKit, Safari's engine: WebKitGTK's
// MiniBrowser, headful, as a normal user, on a display of its own (Xvfb)
// under a window manager (openbox), so that full screen really fills the
// display. Every step is a real mouse click or key press by xdotool: the
// button, the GTK dialog (a files dialog even for a folder input: the
// folder's files selected, then Open), "Komprimieren" where the answer may
// not go full screen, the key after the end. The browser is not under
// WebDriver (whose automation refuses the dialog); it is only watched,
// through WebKit's remote inspector (over ws, as Node before 22 has no
// WebSocket of its own).
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { existsSync, mkdirSync, statSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import WebSocket from "ws";
import { clickFirstEntry, desk, desktopMissing, geometry, HEIGHT, listedNames, newWindow, owned,
         pressDialogButton, settled, startAsUser, startDesktop, stopDesktop, userHome, WIDTH, windows,
         xdotool } from "./desktop.js";
import { CLOSING, freePort, NOTE, serve, sleep, until, waitForFile } from "./harness.js";
import { MINIBROWSER } from "./webkit.js";

const skip = desktopMissing(["xprop", "openbox"], existsSync(MINIBROWSER) ? [] : ["MiniBrowser"],
                            "xvfb xauth xdotool x11-utils openbox webkit2gtk-driver");
let server;

// The page, watched through WebKit's remote inspector: its targets are
// listed on the inspector's own page, each with its socket; a page's
// messages go through its target.
async function inspect(port, url) {
  const socket = await until(async () => {
    try {
      const list = await (await fetch(`http://127.0.0.1:${port}/`)).text();
      // The page's row; its service worker has a row of the same address.
      return list.split("<tr>").filter((row) => row.includes(`>${url}<`))
        .map((row) => row.match(/\/socket\/\d+\/\d+\/WebPage/)?.[0]).find(Boolean);
    } catch {
      return null;  // not up yet
    }
  }, 15_000);
  if (!socket) throw new Error("the page is not inspectable");
  const ws = new WebSocket(`ws://127.0.0.1:${port}${socket}`);
  let target = null;
  let next = 0;
  const waiting = new Map();
  ws.addEventListener("message", (event) => {
    const message = JSON.parse(event.data);
    if (message.method === "Target.targetCreated") target = message.params.targetInfo.targetId;
    if (message.method !== "Target.dispatchMessageFromTarget") return;
    const inner = JSON.parse(message.params.message);
    waiting.get(inner.id)?.(inner);
    waiting.delete(inner.id);
  });
  await new Promise((resolve, reject) => {
    ws.addEventListener("open", resolve, { once: true });
    ws.addEventListener("error", reject, { once: true });
  });
  await until(() => target, 5000);
  return {
    // The value of `fn` run in the page (no promise).
    async evaluate(fn) {
      const id = ++next;
      const answer = new Promise((resolve) => waiting.set(id, resolve));
      ws.send(JSON.stringify({ id, method: "Target.sendMessageToTarget", params: { targetId: target,
        message: JSON.stringify({ id, method: "Runtime.evaluate",
                                  params: { expression: `JSON.stringify((${fn})())`, returnByValue: true } }) } }));
      const { result, error } = await answer;
      if (error || result.wasThrown) throw new Error(`in the page: ${JSON.stringify(error ?? result.result)}`);
      return JSON.parse(result.result.value ?? "null");
    },
    async waitFor(fn, ms = 10_000) {
      const value = await until(() => this.evaluate(fn), ms);
      if (!value) throw new Error(`waited ${ms} ms for ${fn}`);
      return value;
    },
    close: () => ws.close(),
  };
}

// A real click on an element of the page, where the window shows it: the
// page fills the window's width, below the browser's bar.
async function clickOn(page, window, selector) {
  const [left, top] = await page.evaluate(`() => {
    const r = document.querySelector(${JSON.stringify(selector)}).getBoundingClientRect();
    return [outerWidth - innerWidth + r.left + r.width / 2, outerHeight - innerHeight + r.top + r.height / 2];
  }`);
  xdotool("mousemove", "--window", window, String(Math.round(left)), String(Math.round(top)), "click", "1");
}

// In the GTK dialog, a files dialog even for a folder input: Alt+Home for
// the home, the folder (its first entry) opened with a double click, all
// its files selected (Ctrl+A: hidden ones are not shown), then Open at the
// bottom right.
async function chooseFolderFilesIn(dialog) {
  await sleep(1000);  // drawn and filled
  xdotool("key", "alt+Home");
  await sleep(700);
  clickFirstEntry(dialog, 2);
  await sleep(700);
  xdotool("key", "ctrl+a");
  await sleep(300);
  await pressDialogButton(dialog);
}

before(async () => {
  if (skip) return;
  await startDesktop("quibrax-headful-webkit", { windowManager: true });
  server = await serve();
});
after(async () => {
  await stopDesktop();
  server?.close();
});

describe("headful WebKit, as a prankster plays it", { skip }, () => {
  test("MiniBrowser: its files dialog, Komprimieren, full screen, the run, the note in Downloads", async () => {
    // A home as a desktop makes it (xdg-user-dirs names the download
    // folder), and in it the folder: two small files and a large old note,
    // so that the run takes about two seconds.
    const home = userHome("home");
    const made = (path, contents) => {
      if (contents === undefined) mkdirSync(path);
      else writeFileSync(path, contents);
      return owned(path);
    };
    for (const dir of [".config", "Daten", "Downloads"]) made(join(home, dir));
    made(join(home, ".config", "user-dirs.dirs"), 'XDG_DOWNLOAD_DIR="$HOME/Downloads"\n');
    const folder = join(home, "Daten");
    for (const [file, size] of [["ANGEBOT.XLS", 1000], ["notizen.txt", 1000], ["LIESMICH.QBX", 3_000_000]])
      made(join(folder, file), Buffer.alloc(size, 0x41));
    const port = await freePort();
    const log = [];
    const before = windows();
    startAsUser(MINIBROWSER, [server.url], home, log,
                [`XDG_DATA_HOME=${home}/.local/share`, `WEBKIT_INSPECTOR_HTTP_SERVER=127.0.0.1:${port}`]);
    const browser = await newWindow(before, `MiniBrowser (${log.join("").slice(-2000)})`);
    const page = await inspect(port, server.url);
    try {
      await page.waitFor(() => !!window.quibrax);
      // The button; the dialog, a while in it (longer than a click's
      // gesture lasts); the folder's files.
      const shown = windows();
      await clickOn(page, browser, "#pick");
      const dialog = await newWindow(shown, "the files dialog");
      assert.match(xdotool("getwindowname", dialog), /Select Files|Dateien/);
      await sleep(6000);
      await chooseFolderFilesIn(dialog);
      // WebKit lets the dialog's answer go full screen or not; where not,
      // the second button takes the victim's click.
      const way = await page.waitFor(() => (!document.getElementById("screen").hidden && "at once") ||
                                            (!document.getElementById("go").hidden && "by the button"));
      if (way === "by the button") {
        assert.equal(await page.evaluate(() => document.getElementById("go").textContent), "Komprimieren");
        await clickOn(page, browser, "#go");
      }
      console.log(`WebKitGTK: the run started ${way}`);
      await page.waitFor(() => !document.getElementById("screen").hidden);
      // Full screen over the whole display, no browser bar, no pointer.
      const state = () => page.evaluate(() => ({
        fullScreen: (document.fullscreenElement ?? document.webkitFullscreenElement) === document.documentElement,
        covered: innerWidth >= screen.width && innerHeight >= screen.height,
        chrome: outerWidth <= innerWidth && outerHeight <= innerHeight ? "none" : [outerWidth, outerHeight],
        pointer: getComputedStyle(document.getElementById("screen")).cursor,
      }));
      assert.deepEqual(await settled(state), { fullScreen: true, covered: true, chrome: "none", pointer: "none" });
      const { X, Y, WIDTH: w, HEIGHT: h } = geometry(browser);
      assert.deepEqual([X, Y, w, h], [0, 0, WIDTH, HEIGHT], "the window does not fill the display");
      await page.waitFor(`() => (window.quibrax.screenLines()[22] || "") === ${JSON.stringify(CLOSING)}`, 20_000);
      const lines = await page.evaluate(() => window.quibrax.screenLines());
      assert.deepEqual(listedNames(lines).sort(), ["ANGEBOT.XLS", "LIESMICH.QBX", "notizen.txt"]);
      // Nothing saved until the victim's first key; then into Downloads,
      // without a question; the folder itself untouched.
      const download = join(home, "Downloads", "LIESMICH.QBX");
      await sleep(1000);
      assert.equal(existsSync(download), false);
      xdotool("key", "space");
      assert.equal(await waitForFile(download, 10_000), NOTE.repeat(3), "the note was not downloaded whole");
      assert.equal(statSync(download).uid, desk.uid);
      assert.equal(statSync(join(folder, "LIESMICH.QBX")).size, 3_000_000);
      assert.equal(await page.evaluate(() => !!(document.fullscreenElement ?? document.webkitFullscreenElement)), true);
    } finally {
      page.close();
    }
  });
});
