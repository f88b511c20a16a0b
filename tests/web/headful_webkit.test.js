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
import { execFileSync, spawn } from "node:child_process";
import { chmodSync, chownSync, existsSync, mkdirSync, mkdtempSync, rmSync, statSync,
         writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import WebSocket from "ws";
import { CLOSING, NOTE, serve, waitForFile } from "./harness.js";
import { freePort, MINIBROWSER, onPath, startXvfb } from "./webkit.js";

const USER = "quibraxtest";
const WIDTH = 1280;
const HEIGHT = 1024;

const root = process.getuid() === 0;
const missing = ["Xvfb", "xauth", "xdotool", "xprop", "openbox", ...(root ? ["runuser", "useradd"] : [])]
  .filter((p) => !onPath(p));
if (!existsSync(MINIBROWSER)) missing.push("MiniBrowser");
const skip = missing.length ? `cannot run here: ${missing.join(", ")} missing ` +
                              "(Debian: xvfb xauth xdotool x11-utils openbox webkit2gtk-driver)" : false;
// Run as a script (as CTest does), a skip is told by its exit status.
if (skip) process.exitCode = 77;

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
let work, x, server, uid, gid;
const started = [];  // the process groups this test started

// As root, a normal user of our own (made once, maybe by another test at
// the same time); else the user we are.
function testUser() {
  if (!root) return { uid: process.getuid(), gid: process.getgid() };
  const id = (flag) => Number(execFileSync("id", [flag, USER]).toString());
  try {
    return { uid: id("-u"), gid: id("-g") };
  } catch {
    try {
      execFileSync("useradd", ["--create-home", "--shell", "/usr/sbin/nologin", USER], { stdio: "ignore" });
    } catch {
      // made meanwhile
    }
    return { uid: id("-u"), gid: id("-g") };
  }
}

function owned(path) {
  if (root) chownSync(path, uid, gid);
  return path;
}

function xdotool(...args) {
  return execFileSync("xdotool", args, { env: { ...process.env, ...x.env } }).toString().trim();
}

function spawnGroup(command, env, log) {
  const child = spawn(command[0], command.slice(1), { env, stdio: ["ignore", "ignore", "pipe"], detached: true });
  started.push(child);
  child.stderr.on("data", (chunk) => log.push(chunk.toString()));
  return child;
}

// Openbox on our display, once it has said it manages the screen.
async function startWindowManager() {
  const log = [];
  spawnGroup(["openbox"], { ...process.env, ...x.env }, log);
  for (let i = 0; i < 100; ++i) {
    try {
      const check = execFileSync("xprop", ["-root", "_NET_SUPPORTING_WM_CHECK"], { env: { ...process.env, ...x.env } });
      if (/window id/.test(check.toString())) return;
    } catch {
      // not yet
    }
    await sleep(100);
  }
  throw new Error(`openbox did not start: ${log.join("").slice(-2000)}`);
}

// The visible windows' ids, and the one that is new since `before`.
function windows() {
  try {
    return xdotool("search", "--onlyvisible", "--name", ".").split("\n").filter(Boolean);
  } catch {
    return [];
  }
}
async function newWindow(before, what) {
  for (let i = 0; i < 100; ++i) {
    const found = windows().filter((w) => !before.includes(w));
    if (found.length) return found[0];
    await sleep(100);
  }
  throw new Error(`${what} did not open`);
}
function geometry(window) {
  const shell = xdotool("getwindowgeometry", "--shell", window);
  return Object.fromEntries(shell.split("\n").map((l) => l.split("=")).map(([k, v]) => [k, Number(v)]));
}

// The page, watched through WebKit's remote inspector: its targets are
// listed on the inspector's own page, each with its socket; a page's
// messages go through its target.
async function inspect(port, url) {
  let socket = null;
  for (let i = 0; i < 150 && !socket; ++i) {
    try {
      const list = await (await fetch(`http://127.0.0.1:${port}/`)).text();
      // The page's row; its service worker has a row of the same address.
      for (const row of list.split("<tr>"))
        if (row.includes(`>${url}<`)) socket ??= row.match(/\/socket\/\d+\/\d+\/WebPage/)?.[0];
    } catch {
      // not up yet
    }
    if (!socket) await sleep(100);
  }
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
  for (let i = 0; i < 100 && !target; ++i) await sleep(50);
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
      for (const end = Date.now() + ms; Date.now() < end; await sleep(100)) {
        const value = await this.evaluate(fn);
        if (value) return value;
      }
      throw new Error(`waited ${ms} ms for ${fn}`);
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
  xdotool("mousemove", "--window", dialog, "208", "83", "click", "--repeat", "2", "--delay", "80", "1");
  await sleep(700);
  xdotool("key", "ctrl+a");
  await sleep(300);
  const { WIDTH: w, HEIGHT: h } = geometry(dialog);
  xdotool("mousemove", "--window", dialog, String(w - 50), String(h - 24), "click", "1");
  for (let i = 0; i < 100 && windows().includes(dialog); ++i) await sleep(100);
  assert.equal(windows().includes(dialog), false, "the dialog did not close");
}

before(async () => {
  if (skip) return;
  work = mkdtempSync(join(tmpdir(), "quibrax-headful-webkit-"));
  chmodSync(work, 0o755);
  ({ uid, gid } = testUser());
  x = await startXvfb(work, { width: WIDTH, height: HEIGHT });
  owned(x.xauthority);
  await startWindowManager();
  server = await serve();
});
after(() => {
  for (const child of started.reverse()) {
    try {
      process.kill(-child.pid, "SIGKILL");
    } catch {
      // already gone
    }
  }
  x?.close();
  server?.close();
  if (work) rmSync(work, { recursive: true, force: true });
});

describe("headful WebKit, as a prankster plays it", { skip }, () => {
  test("MiniBrowser: its files dialog, Komprimieren, full screen, the run, the note in Downloads", async () => {
    // A home as a desktop makes it (xdg-user-dirs names the download
    // folder), and in it the folder: two small files and a large old note,
    // so that the run takes about two seconds.
    const home = owned(mkdtempSync(join(work, "home-")));
    chmodSync(home, 0o755);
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
    const env = ["env", `HOME=${home}`, `DISPLAY=${x.display}`, `XAUTHORITY=${x.xauthority}`, "LANG=C.UTF-8",
                 `XDG_CONFIG_HOME=${home}/.config`, `XDG_CACHE_HOME=${home}/.cache`,
                 `XDG_DATA_HOME=${home}/.local/share`, `WEBKIT_INSPECTOR_HTTP_SERVER=127.0.0.1:${port}`];
    const command = [...env, MINIBROWSER, server.url];
    const log = [];
    const before = windows();
    spawnGroup(root ? ["runuser", "-u", USER, "--", ...command] : command, process.env, log);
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
      let now = await state();
      for (let i = 0; i < 30 && !(now.fullScreen && now.covered && now.chrome === "none"); ++i) {
        await sleep(100);
        now = await state();
      }
      assert.deepEqual(now, { fullScreen: true, covered: true, chrome: "none", pointer: "none" });
      const { X, Y, WIDTH: w, HEIGHT: h } = geometry(browser);
      assert.deepEqual([X, Y, w, h], [0, 0, WIDTH, HEIGHT], "the window does not fill the display");
      await page.waitFor(`() => (window.quibrax.screenLines()[22] || "") === ${JSON.stringify(CLOSING)}`, 20_000);
      const lines = await page.evaluate(() => window.quibrax.screenLines());
      const listed = lines.map((l) => l.slice(0, 19).trim()).filter((n) => /^(ANGEBOT|LIESMICH|notizen)/.test(n));
      assert.deepEqual(listed.sort(), ["ANGEBOT.XLS", "LIESMICH.QBX", "notizen.txt"]);
      // Nothing saved until the victim's first key; then into Downloads,
      // without a question; the folder itself untouched.
      const download = join(home, "Downloads", "LIESMICH.QBX");
      await sleep(1000);
      assert.equal(existsSync(download), false);
      xdotool("key", "space");
      assert.equal(await waitForFile(download, 10_000), NOTE.repeat(3), "the note was not downloaded whole");
      assert.equal(statSync(download).uid, uid);
      assert.equal(statSync(join(folder, "LIESMICH.QBX")).size, 3_000_000);
      assert.equal(await page.evaluate(() => !!(document.fullscreenElement ?? document.webkitFullscreenElement)), true);
    } finally {
      page.close();
    }
  });
});
