// What every page test needs: a static server of our own on 127.0.0.1
// (the File System Access API and the origin private file system need a
// secure context, which file:// is not) and Debian's browsers, started by
// their own executables.
import { execFileSync } from "node:child_process";
import { createServer } from "node:http";
import { mkdtempSync, readFileSync, rmSync, existsSync } from "node:fs";
import { tmpdir } from "node:os";
import { extname, join, normalize, resolve } from "node:path";
import puppeteer from "puppeteer-core";

const here = new URL(".", import.meta.url).pathname;
export const site = resolve(process.env.QUIBRAX_WEB_SITE || join(here, "../../build/web"));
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

export async function serve() {
  const server = createServer((request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url, "http://x").pathname));
    let file = join(site, path);
    if (!file.startsWith(site)) file = site;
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
    close: () => { server.close(); server.closeAllConnections(); },
  };
}

function firstThere(...paths) {
  return paths.find((p) => p && existsSync(p));
}

// Chromium's executable itself, not Debian's wrapper script.
// `extra`: more of its command line.
export async function chromium(extra = []) {
  const profile = mkdtempSync(join(tmpdir(), "quibrax-chromium-"));
  const args = ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", "--mute-audio", ...extra];
  // Chromium will not start as root with its sandbox.
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({
    browser: "chrome",
    executablePath: firstThere(process.env.CHROMIUM, "/usr/lib/chromium/chromium"),
    headless: true,
    userDataDir: profile,
    args,
    dumpio: !!process.env.QUIBRAX_BROWSER_LOG,
  });
  return { browser, close: async () => { await browser.close(); rmSync(profile, { recursive: true, force: true }); } };
}

// `prefs`: more of its preferences.
export async function firefox(prefs = {}) {
  const browser = await puppeteer.launch({
    browser: "firefox",
    executablePath: firstThere(process.env.FIREFOX, "/usr/lib/firefox-esr/firefox-esr"),
    headless: true,
    extraPrefsFirefox: { "network.proxy.type": 0, "browser.shell.checkDefaultBrowser": false, ...prefs },
  });
  return { browser, close: () => browser.close() };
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
  put(3 - scrolls, `Quibrax ${version}  (C) Die Quibrax-Entwickler`);
  put(4 - scrolls, "--------------------------------------- Fraktalbasiertes Archivierungssystem");
  put(6 - scrolls, "Dies ist eine BetaVersion und darf nur für Vorführzwecke verwendet werden!");
  put(8 - scrolls, "Das Verzeichnis wird komprimiert.");
  put(10 - scrolls, names[0]);
  put(24 - scrolls, "                   119 %");
  // Padded by columns: marks, joiners and variation selectors take none.
  const columns = (name) => [...name.replace(/[\p{Mn}\p{Me}\u200b-\u200d\ufe00-\ufe0f]/gu, "")].length;
  for (let i = 1; i < k; ++i) put(24 - (k - 1 - i) - 6, names[i] + " ".repeat(19 - columns(names[i])) + "119 %");
  rows[22] = "FEHLER! Bitte lesen Sie für weitere Informationen die Datei LIESMICH.QBX";
  return rows;
}

// Names as macOS writes them: letters and their marks decomposed (U and
// U+0308 for Ü). Each mark, joiner and variation selector joins the cell
// before it; one at the start of a name has none to join and shows as "?".
// The second is cut by the run to 19 columns, its last mark kept.
export const DECOMPOSED = [
  { name: "Pra\u0308sentation.pptx", shown: "Präsentation.pptx" },
  { name: "Kundenbu\u0308ro_Mu\u0308nchen.docx", shown: "Kundenbüro_Mü~.docx" },
  { name: "Herz\u2764\ufe0f.txt", shown: "Herz\u2764\ufe0f.txt" },
  { name: "\u0301Akzent.txt", shown: "?Akzent.txt" },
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
