// What every page test needs: a static server of our own on 127.0.0.1
// (the File System Access API and the origin private file system need a
// secure context, which file:// is not) and Debian's browsers, started by
// their own executables.
import { execFileSync, spawn } from "node:child_process";
import { randomBytes } from "node:crypto";
import { createServer } from "node:http";
import { createServer as createNetServer } from "node:net";
import { mkdtempSync, readFileSync, rmSync, existsSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { extname, join, normalize, resolve } from "node:path";
import puppeteer from "puppeteer-core";

// For the benchmarks beside the suites, which have no packages of their own.
export { puppeteer };

const here = new URL(".", import.meta.url).pathname;
export const site = resolve(process.env.QUIBRAX_WEB_SITE || join(here, "../../build/web/site"));
// The version, as project() says it, asked of the script every test asks.
export const version = execFileSync("bash", [join(here, "../../scripts/version.sh")], { encoding: "utf8" }).trim();

const TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".wasm": "application/wasm",
  ".ttf": "font/ttf",
  ".woff2": "font/woff2",
  ".png": "image/png",
  ".webmanifest": "application/manifest+json",
  ".txt": "text/plain; charset=utf-8",
};

// `root`: the folder served (the site unless told), or a function that gives
// it for each request's path; `requests` has the paths asked for.
export async function serve(root = site) {
  const requests = [];
  const server = createServer((request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url, "http://x").pathname));
    requests.push(path);
    const base = typeof root === "function" ? root(path) : root;
    let file = join(base, path);
    if (!file.startsWith(base)) file = base;
    if (path.endsWith("/")) file = join(file, "index.html");
    try {
      const body = readFileSync(file);
      response.writeHead(200, { "content-type": TYPES[extname(file)] || "application/octet-stream" });
      response.end(body);
    } catch {
      response.writeHead(404);
      response.end();
    }
  });
  await new Promise((done) => server.listen(0, "127.0.0.1", done));
  // Closed, it ends the connections the browser keeps open too: gone.
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    port: server.address().port,
    requests,
    close: () => { server.close(); server.closeAllConnections(); },
  };
}

function firstThere(...paths) {
  return paths.find((p) => p && existsSync(p));
}

// Debian's browsers: Chromium's executable itself, not Debian's wrapper
// script; Firefox ESR.
export const CHROMIUM = firstThere(process.env.CHROMIUM, "/usr/lib/chromium/chromium");
export const FIREFOX = firstThere(process.env.FIREFOX, "/usr/lib/firefox-esr/firefox-esr");
// Chromium for a test: no GPU, nothing of its own on the network, no first-run pages.
export const CHROMIUM_FLAGS = ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
                               "--disable-component-update", "--disable-sync", "--mute-audio"];

// The texts of a run as the page shows them; the version is project()'s.
export const NOTE = "April, April!  ";
export const TITLE = `Quibrax ${version}  (C) Die Quibrax-Entwickler`;
export const RULE = "--------------------------------------- Fraktalbasiertes Archivierungssystem";
export const BETA = "Dies ist eine BetaVersion und darf nur für Vorführzwecke verwendet werden!";
export const ACTION = "Das Verzeichnis wird komprimiert.";
export const CLOSING = "FEHLER! Bitte lesen Sie für weitere Informationen die Datei LIESMICH.QBX";

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The one poll of the suites: what `condition` gives once it gives
// something, asked every `every` ms for up to `ms`; null if it never does.
export async function until(condition, ms, every = 100) {
  for (const end = Date.now() + ms; ; await sleep(every)) {
    const value = await condition();
    if (value) return value;
    if (Date.now() >= end) return null;
  }
}

// The text of file `path` once it is there and not empty (a browser may
// make it before it writes it), or null after `ms`.
export function waitForFile(path, ms = 20000) {
  return until(() => (existsSync(path) ? readFileSync(path, "utf8") : ""), ms);
}

// Whether `program` is on the PATH.
export function onPath(program) {
  try {
    execFileSync("sh", ["-c", `command -v ${program}`], { stdio: "ignore" });
    return true;
  } catch {
    return false;
  }
}

// A port no one listens on just now.
export async function freePort() {
  const server = createNetServer();
  await new Promise((done) => server.listen(0, "127.0.0.1", done));
  const { port } = server.address();
  await new Promise((done) => server.close(done));
  return port;
}

// A display of our own, WIDTH x HEIGHT, with a cookie in `dir`: Xvfb picks
// a free number itself (-displayfd), so tests started together never take
// the same one. Gives { display, xauthority, env, close }.
export async function startXvfb(dir, { width = 1280, height = 1024 } = {}) {
  const xauthority = join(dir, "Xauthority");
  const cookie = randomBytes(16).toString("hex");
  // The server takes every cookie of its file, whatever display an entry
  // names; clients look for their display's, added once it is known.
  writeFileSync(xauthority, "");
  execFileSync("xauth", ["-q", "-f", xauthority, "add", ":0", "MIT-MAGIC-COOKIE-1", cookie]);
  const child = spawn("Xvfb", ["-displayfd", "3", "-screen", "0", `${width}x${height}x24`, "-nolisten", "tcp",
                               "-auth", xauthority], { stdio: ["ignore", "ignore", "pipe", "pipe"], detached: true });
  const said = [];
  child.stderr.on("data", (chunk) => said.push(chunk.toString()));
  // Ended by SIGTERM, the server takes its lock file and socket away.
  const close = () => { try { process.kill(child.pid, "SIGTERM"); } catch { /* gone */ } };
  const number = await new Promise((resolve) => {
    let text = "";
    const timer = setTimeout(() => resolve(null), 10_000);
    child.stdio[3].on("data", (chunk) => {
      text += chunk.toString();
      if (text.includes("\n")) { clearTimeout(timer); resolve(text.trim()); }
    });
    child.on("exit", () => { clearTimeout(timer); resolve(null); });
  });
  if (!/^\d+$/.test(number ?? "")) {
    close();
    throw new Error(`no display could be started: ${said.join("").slice(-2000)}`);
  }
  const display = `:${number}`;
  execFileSync("xauth", ["-q", "-f", xauthority, "add", display, "MIT-MAGIC-COOKIE-1", cookie]);
  // No session bus found through the display: where dbus-x11 is
  // installed, GLib would start one there, whose portals open other file
  // dialogs than GTK's own and outlive the test (the WebKit driver has a
  // bus of its own).
  return { display, xauthority, env: { DISPLAY: display, XAUTHORITY: xauthority, DBUS_SESSION_BUS_ADDRESS: "disabled:" },
           close };
}

// `extra`: more of its command line.
export async function chromium(extra = []) {
  const profile = mkdtempSync(join(tmpdir(), "quibrax-chromium-"));
  const args = [...CHROMIUM_FLAGS, ...extra];
  // Chromium will not start as root with its sandbox.
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({
    browser: "chrome",
    executablePath: CHROMIUM,
    headless: true,
    userDataDir: profile,
    args,
    dumpio: !!process.env.QUIBRAX_BROWSER_LOG,
  });
  return { browser, close: async () => { await browser.close(); rmSync(profile, { recursive: true, force: true }); } };
}

// Whether a suite runs in engine `key` (chromium, firefox, webkit): those
// QUIBRAX_ENGINES names, comma-separated, or every one.
export function engineChosen(key) {
  const chosen = process.env.QUIBRAX_ENGINES;
  return !chosen || chosen.split(",").includes(key);
}

// `prefs`: more of its preferences.
export async function firefox(prefs = {}) {
  const browser = await puppeteer.launch({
    browser: "firefox",
    executablePath: FIREFOX,
    headless: true,
    extraPrefsFirefox: { "network.proxy.type": 0, "browser.shell.checkDefaultBrowser": false, ...prefs },
  });
  return { browser, close: () => browser.close() };
}

// Until the run on `page` has shown its closing text.
export function waitForTheEnd(page, options = {}) {
  return page.waitForFunction((closing) => (window.quibrax.screenLines()[22] || "") === closing, options, CLOSING);
}

// The page's 25 lines as the DOM has them, without trailing blanks.
export async function screenText(page) {
  const text = await page.$eval("#screen", (e) => e.innerText);
  return text.split("\n").map((l) => l.replace(/\s+$/, ""));
}

// The screen every back end leaves after a run from an empty screen of 25
// lines over `names`, in listing order (the first on its own line).
export function expectedScreen(names) {
  const rows = new Array(25).fill("");
  const put = (row, text) => { if (row >= 0) rows[row] = text; };
  const k = names.length;
  const scrolls = k - 1 + 6;
  put(3 - scrolls, TITLE);
  put(4 - scrolls, RULE);
  put(6 - scrolls, BETA);
  put(8 - scrolls, ACTION);
  put(10 - scrolls, names[0]);
  put(24 - scrolls, "                   119 %");
  // Padded by columns: marks, joiners and variation selectors take none,
  // East Asian wide characters two.
  const columns = (name) => [...name.replace(/[\p{Mn}\p{Me}\u200b-\u200d\ufe00-\ufe0f]/gu, "")]
    .reduce((sum, c) => sum + (/[\u1100-\u115f\u2e80-\ua4cf\uac00-\ud7a3\uf900-\ufaff\uff00-\uff60]/u.test(c) ? 2 : 1), 0);
  for (let i = 1; i < k; ++i) put(24 - (k - 1 - i) - 6, names[i] + " ".repeat(19 - columns(names[i])) + "119 %");
  rows[22] = CLOSING;
  return rows;
}

// Names as macOS writes them: letters and their marks decomposed (U and
// U+0308 for Ü). Each mark, joiner and variation selector joins the cell
// before it; one at the start of a name has none to join and shows as "?".
// The second is cut by the run to 18 columns, its last mark kept; in the
// last the mark joins a wide character, both its cells.
export const DECOMPOSED = [
  { name: "Pra\u0308sentation.pptx", shown: "Präsentation.pptx" },
  { name: "Bu\u0308ro_Gru\u0308n_Mu\u0308ller.docx", shown: "Büro_Grün_Mü~.docx" },
  { name: "Herz\u2764\ufe0f.txt", shown: "Herz\u2764\ufe0f.txt" },
  { name: "\u0301Akzent.txt", shown: "?Akzent.txt" },
  { name: "\u304b\u3099\u304f\u305b\u3044.txt", shown: "\u304c\u304f\u305b\u3044.txt" },
];

// The column (from 0) where each "119 %" on the screen starts, as drawn.
export async function counterColumns(page) {
  return page.$eval("#screen", (pre) => {
    const cell = pre.getBoundingClientRect().width / 80;
    const columns = [];
    for (const node of pre.childNodes) {
      if (node.nodeType !== Node.TEXT_NODE) continue;
      for (let at = node.data.indexOf("119 %"); at >= 0; at = node.data.indexOf("119 %", at + 1)) {
        const range = document.createRange();
        range.setStart(node, at);
        range.setEnd(node, at + 1);
        columns.push(Math.round((range.getBoundingClientRect().left - pre.getBoundingClientRect().left) / cell));
      }
    }
    return columns;
  });
}

// Fills folder `name` of the origin private file system afresh: `entries`
// of { name, size } (files of zero bytes, or `size` of them) and
// { name, directory: true }.
export async function fillFolder(page, name, entries) {
  await page.evaluate(async (name, entries) => {
    const root = await navigator.storage.getDirectory();
    await root.removeEntry(name, { recursive: true }).catch(() => {});
    const folder = await root.getDirectoryHandle(name, { create: true });
    for (const e of entries) {
      if (e.directory) {
        await folder.getDirectoryHandle(e.name, { create: true });
        continue;
      }
      const stream = await (await folder.getFileHandle(e.name, { create: true })).createWritable();
      await stream.write(new Uint8Array(e.size || 0));
      await stream.close();
    }
  }, name, entries);
}

// Starts the run on that folder as the picker would hand it over; gives a
// promise of { status, at } (performance.now() at the end).
export function startRun(page, name, engine) {
  return page.evaluate(async (name, engine) => {
    const folder = await (await navigator.storage.getDirectory()).getDirectoryHandle(name);
    const status = await window.quibrax.start(folder, engine);
    return { status, at: performance.now() };
  }, name, engine);
}

// The folder's entries in its own order, and the note file's text.
export async function folderState(page, name) {
  return page.evaluate(async (name) => {
    const folder = await (await navigator.storage.getDirectory()).getDirectoryHandle(name);
    const entries = [];
    let note = null;
    for await (const [n, handle] of folder.entries()) {
      entries.push({ name: n, kind: handle.kind });
      if (n === "LIESMICH.QBX" && handle.kind === "file") note = await (await handle.getFile()).text();
    }
    return { entries, note };
  }, name);
}
